/*
 * Checks two builders of text: the comma-separated list of a region's modules and the printed form
 * of a diagnostic result. For the list, a fake protocol answers from a record that the fixture
 * owns and publishes through a file-wide pointer, which its plain callback functions read. For the
 * reports, a test fills the result with pool texts, the conversion releases them, and the
 * fixture's TearDown checks that the pointers were cleared.
 */
#include <common/RecordText.h>

#include <Library/BaseLib.h>
#include <driver/NvmDimmConfig.h>

#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testsupport::PoolText;
using testsupport::Take;

namespace {

//
// A configuration protocol that answers from a list of module records.
//

struct FakeDriver {
  std::vector<DIMM_INFO>  Dimms;
  EFI_STATUS              CountStatus = EFI_SUCCESS;
  EFI_STATUS              DimmsStatus = EFI_SUCCESS;
  // Holds the categories asked for in the latest module read; 0xFFFF stands until there was one.
  UINT16                  Categories  = 0xFFFF;
};

// Points into the running fixture, so it is valid only as long as that test lives.
FakeDriver  *gDriver;

EFI_STATUS EFIAPI
FakeGetDimmCount (NVMDIMM_CONFIG_PROTOCOL *, UINT32 *pCount)
{
  *pCount = (UINT32)gDriver->Dimms.size ();
  // The count is stored even when a failure is returned, so a caller that ignored the status would
  // carry on with a plausible number.
  return gDriver->CountStatus;
}

EFI_STATUS EFIAPI
FakeGetDimms (NVMDIMM_CONFIG_PROTOCOL *, UINT32 Count, UINT16 Categories, DIMM_INFO *pDimms)
{
  gDriver->Categories = Categories;
  // The loop below copies all records whatever Count says, so a shorter array has to be refused
  // first.
  if (Count < gDriver->Dimms.size ()) {
    return EFI_INVALID_PARAMETER;
  }
  for (size_t Index = 0; Index < gDriver->Dimms.size (); Index++) {
    pDimms[Index] = gDriver->Dimms[Index];
  }
  return gDriver->DimmsStatus;
}

DIMM_INFO
Dimm (UINT32 Handle, const std::u16string &Uid)
{
  DIMM_INFO  Info{};

  Info.DimmHandle = Handle;
  StrCpyS (Info.DimmUid, MAX_DIMM_UID_LENGTH, Uid.c_str ());
  return Info;
}

class RegionMembers : public ::testing::Test {
protected:
  void
  SetUp () override
  {
    gDriver               = &Driver;
    // The members not set here stay null, so a call to another protocol function would crash the
    // test instead of passing unnoticed.
    Protocol.Version      = NVMDIMM_CONFIG_PROTOCOL_VERSION;
    Protocol.GetDimmCount = FakeGetDimmCount;
    Protocol.GetDimms     = FakeGetDimms;
    // The last group of each UID repeats the handle, 0x0011 ending in 00000011, so a mix-up of
    // records shows in the expected text.
    Driver.Dimms          = {
      Dimm (0x0001, u"8089-a2-1748-00000001"),
      Dimm (0x0011, u"8089-a2-1748-00000011"),
      Dimm (0x0101, u"8089-a2-1748-00000101"),
    };
  }

  // The region in a heap block of its exact size, so that a read past it is caught.
  std::unique_ptr<REGION_INFO>
  Region (const std::vector<UINT16> &Handles, UINT16 Count)
  {
    auto  pRegion = std::make_unique<REGION_INFO>();

    for (size_t Index = 0; Index < Handles.size () && Index < REGION_INFO_MAX_DIMMS; Index++) {
      pRegion->DimmHandles[Index] = Handles[Index];
    }
    // Stored as given, apart from the number of handles, so that a test can claim more members
    // than the array holds.
    pRegion->DimmHandleCount = Count;
    return pRegion;
  }

  std::string
  List (const REGION_INFO *pRegion, BOOLEAN UseUid, EFI_STATUS Expected = EFI_SUCCESS)
  {
    CHAR16  *pList = nullptr;

    // EXPECT is needed here, because the ASSERT macros return without a value and do not compile
    // in a function that returns one.
    EXPECT_EQ (ConvertRegionDimmIdsToDimmListStr (pRegion, &Protocol, UseUid, &pList), Expected);
    return Take (pList);
  }

  FakeDriver               Driver;
  NVMDIMM_CONFIG_PROTOCOL  Protocol{};
};

TEST_F (RegionMembers, HandlesOrUids)
{
  auto  pRegion = Region ({ 0x0011, 0x0101 }, 2);

  EXPECT_EQ (List (pRegion.get (), FALSE), "0x0011, 0x0101");
  EXPECT_EQ (List (pRegion.get (), TRUE), "8089-a2-1748-00000011, 8089-a2-1748-00000101");
  EXPECT_EQ (Driver.Categories, DIMM_INFO_CATEGORY_NONE);
}

TEST_F (RegionMembers, UidOfTheLastMatchingRecordAndHandleWithoutOne)
{
  // Handle 0x0011 now has two records and the later one supplies the UID. 0x0222 matches none and
  // is printed as a handle, and 0x0001 stays last because the list follows the region's order, not
  // the driver's.
  Driver.Dimms.push_back (Dimm (0x0011, u"later-record"));
  auto  pRegion = Region ({ 0x0011, 0x0222, 0x0001 }, 3);

  EXPECT_EQ (List (pRegion.get (), TRUE), "later-record, 0x0222, 8089-a2-1748-00000001");
}

TEST_F (RegionMembers, NoModulesOrNoMembers)
{
  Driver.Dimms.clear ();
  // The temporary region lives until the end of the full expression, so the raw pointer stays
  // valid during the call.
  EXPECT_EQ (List (Region ({ 0x0011 }, 1).get (), TRUE), "0x0011");
  EXPECT_EQ (List (Region ({}, 0).get (), FALSE), "");
}

TEST_F (RegionMembers, MemberCountIsClampedToTheArray)
{
  std::vector<UINT16>  Handles;

  for (UINT16 Index = 0; Index < REGION_INFO_MAX_DIMMS; Index++) {
    Handles.push_back ((UINT16)(0x1000 + Index));
  }
  // Taken at its word, a count of 0xFFFF would read far past the heap block. The list has to end
  // at the twelfth handle, 0x1000 + 11 = 0x100b.
  auto  pRegion = Region (Handles, 0xFFFF);

  EXPECT_EQ (List (pRegion.get (), FALSE),
             "0x1000, 0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009, 0x100a, 0x100b");
}

TEST_F (RegionMembers, DriverFailuresAreReturned)
{
  auto    pRegion = Region ({ 0x0011 }, 1);
  // Holds a text beforehand, so that the comparison after both driver failures shows it was
  // neither replaced nor released.
  CHAR16  *pList  = PoolText (u"kept");

  Driver.CountStatus = EFI_DEVICE_ERROR;
  EXPECT_EQ (ConvertRegionDimmIdsToDimmListStr (pRegion.get (), &Protocol, TRUE, &pList), EFI_DEVICE_ERROR);
  Driver.CountStatus = EFI_SUCCESS;
  Driver.DimmsStatus = EFI_NO_RESPONSE;
  EXPECT_EQ (ConvertRegionDimmIdsToDimmListStr (pRegion.get (), &Protocol, TRUE, &pList), EFI_NO_RESPONSE);
  EXPECT_EQ (Take (pList), "kept");

  EXPECT_EQ (ConvertRegionDimmIdsToDimmListStr (nullptr, &Protocol, TRUE, &pList), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ConvertRegionDimmIdsToDimmListStr (pRegion.get (), nullptr, TRUE, &pList), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ConvertRegionDimmIdsToDimmListStr (pRegion.get (), &Protocol, TRUE, nullptr), EFI_INVALID_PARAMETER);
}

//
// Diagnostic reports.
//

// Fills every text of a result from the pool, as the diagnostics do.
class DiagnosticReport : public ::testing::Test {
protected:
  void
  TearDown () override
  {
    // Every text was released and its pointer cleared.
    EXPECT_EQ (Result.TestName, nullptr);
    EXPECT_EQ (Result.Message, nullptr);
    EXPECT_EQ (Result.StateText, nullptr);
    for (int Index = 0; Index < DIAG_MAX_SUBTESTS; Index++) {
      EXPECT_EQ (Result.SubTestName[Index], nullptr);
      EXPECT_EQ (Result.SubTestStateText[Index], nullptr);
      EXPECT_EQ (Result.SubTestMessage[Index], nullptr);
      EXPECT_EQ (Result.SubTestEventCode[Index], nullptr);
    }
  }

  // Fills one slot with separate pool texts, since the conversion releases each of them. The event
  // code stays null unless a test sets it.
  void
  SubTest (int Index, const std::u16string &Name, const std::u16string &State, const std::u16string &Message)
  {
    Result.SubTestName[Index]      = PoolText (Name);
    Result.SubTestStateText[Index] = PoolText (State);
    Result.SubTestMessage[Index]   = PoolText (Message);
  }

  DIAG_TEST_RESULT  Result{};
};

TEST_F (DiagnosticReport, TestHeadingAndSubTests)
{
  Result.TestName  = PoolText (u"Quick");
  Result.StateText = PoolText (u"Warning");
  // The heading prints just the first line of this message, whereas sub-test messages are printed
  // line by line with a number.
  Result.Message   = PoolText (u"First line\nSecond line\n");
  SubTest (0, u"Manageability", u"Ok", u"The quick health check succeeded.\n");
  // A sub-test that did not run prints nothing, but its texts are still released.
  Result.SubTestMessage[1]   = PoolText (u"never shown\n");
  Result.SubTestEventCode[1] = PoolText (u"900");
  // An empty line in the middle keeps its number, so this gives Message.1 to Message.3; the final
  // newline does not start a fourth.
  SubTest (2, u"Health", u"Warning", u"A\n\nC\n");
  // The name alone decides whether a slot is printed: this one appears with an empty state, while
  // slot 1 has texts but no name and is left out.
  Result.SubTestName[4] = PoolText (u"Boot status");

  EXPECT_EQ (Take (DiagnosticResultToStr (&Result)),
             "\n***** Quick = Warning *****\n"
             "Message : First line\n"
             "  Manageability        = Ok\n"
             "  Message.1 = The quick health check succeeded.\n"
             "  Health               = Warning\n"
             "  Message.1 = A\n"
             "  Message.2 = \n"
             "  Message.3 = C\n"
             "  Boot status          = \n");
}

TEST_F (DiagnosticReport, WithoutTestNameStartsAtTheSubTests)
{
  // Message and state belong to the heading and are dropped with it, yet TearDown still expects
  // both to be released.
  Result.Message   = PoolText (u"not shown without a name\n");
  Result.StateText = PoolText (u"Ok");
  SubTest (3, u"Firmware", u"Ok", u"");

  EXPECT_EQ (Take (DiagnosticResultToStr (&Result)), "  Firmware             = Ok\n");
}

TEST_F (DiagnosticReport, AtMost255MessageLines)
{
  std::u16string  Message;

  for (int Line = 0; Line < 300; Line++) {
    Message += u"l\n";
  }
  SubTest (0, u"Many", u"Failed", Message);

  std::string  Report = Take (DiagnosticResultToStr (&Result));
  // The 45 lines beyond the limit are dropped without an error, and the report is still returned.
  EXPECT_NE (Report.find ("  Message.255 = l\n"), std::string::npos);
  EXPECT_EQ (Report.find ("Message.256"), std::string::npos);
}

TEST (DiagnosticReportNull, NoRecord)
{
  EXPECT_EQ (DiagnosticResultToStr (nullptr), nullptr);
}

}  // namespace
