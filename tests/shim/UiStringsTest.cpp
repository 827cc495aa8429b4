/*
 * Checks the lookup of user interface texts by id: GetHiiString has to return the text that
 * gUiStringTable holds for an id, as a pool copy that the caller releases, and null for an id past
 * the end. A parameterized test compares chosen ids with literal texts, and plain tests cover the
 * table's size, its bounds and the independence of the copies.
 */
#include <shim/UiStrings.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>

#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::Narrow;

struct StringCase {
  UINT16       Id;
  const char  *Expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StringCase. Without it a parameter is printed as raw bytes, including a pointer value that can
// change from run to run.
void PrintTo (const StringCase &Case, std::ostream *Stream)
{
  *Stream << "id " << Case.Id;
}

class UiStringLookup : public ::testing::TestWithParam<StringCase> {};

TEST_P (UiStringLookup, ReturnsTheTextOfTheId)
{
  CHAR16  *pText = GetHiiString (NULL, GetParam ().Id, NULL);

  // Stops here on null, before Narrow and ReleasePool are given the pointer.
  ASSERT_NE (pText, nullptr);
  EXPECT_EQ (Narrow (pText), GetParam ().Expected);
  ReleasePool (pText);
}

// Several ids share the text "Unknown" and each has its own row, because a shifted table could be
// right for one and wrong for another. Rows with an empty text still expect a non-null copy. The
// last row is the highest valid id.
INSTANTIATE_TEST_SUITE_P (
  Table,
  UiStringLookup,
  ::testing::Values (
    StringCase{ STR_SEPARATOR_DOT, "." },
    StringCase{ STR_EMPTY, "" },
    StringCase{ STR_SUCCESS, "Success" },
    StringCase{ STR_OBJ_DIMM, "PMem module" },
    StringCase{ STR_STATUS_COMMAND_NOT_RUN, "Command not run" },
    StringCase{ STR_STATUS_OTHER_ERROR, "Other error" },
    StringCase{ STR_UNIT_MIB, "MiB" },
    StringCase{ STR_SECURITY_UNKNOWN, "Unknown" },
    StringCase{ STR_SETTING_UNKNOWN, "Unknown" },
    StringCase{ STR_LONG_OP_UNKNOWN, "Unknown" },
    StringCase{ STR_FW_UPDATE_UNKNOWN, "Unknown" },
    StringCase{ STR_STATUS_UNKNOWN, "Unknown" },
    StringCase{ STR_UNKNOWN, "Unknown" },
    // A "\n" in a message is a line break; "%%" stays for the formatter.
    StringCase{ STR_STATUS_NO_USABLE_DIMMS,
                "No usable PMem modules due to all PMem modules being one of the following:\n"
                "- PMem modules unmanageable\n- PMem modules non-functional\n"
                "- PMem modules have a population issue" },
    StringCase{ STR_STATUS_SUCCESS_FW_RESET_REQUIRED, "Success, a power cycle is required to activate the FW." },
    StringCase{ STR_CAP_RESTRICTION_INVALID, "<Invalid>" },
    StringCase{ STR_FIPS_MODE_INIT_DONE, "FIPS mode, one-time initialization done" },
    StringCase{ STR_DIAG_TEST_QUICK, "Quick" },
    StringCase{ STR_DIAG_STATE_ABORTED, "Aborted" },
    StringCase{ STR_DIAG_QUICK_PERCENTAGE_REMAINING_BELOW_ALARM,
                "The quick health check detected that PMem module %ls is reporting percentage remaining at %d%% "
                "which is less than the alarm threshold %d%%." },
    StringCase{ STR_DIAG_CONFIG_CCUR_STATUS, "CCUR table status: (%d [%ls])" },
    StringCase{ STR_DIAG_FW_VIRAL_POLICY_INCONSISTENT,
                "The firmware consistency and settings check detected that PMem modules have inconsistent viral "
                "policy settings." },
    StringCase{ 381, "" },
    StringCase{ 400, "Unknown" },
    StringCase{ UI_STRING_COUNT - 1, "" }
  )
);

TEST (UiStrings, EveryIdHoldsAText)
{
  // Pins the number of entries, so adding or removing a text means changing this number too. The
  // loop then looks for gaps, since an array element without an initializer would be null.
  ASSERT_EQ (ARRAY_SIZE (gUiStringTable), 968u);
  for (UINTN Id = 0; Id < ARRAY_SIZE (gUiStringTable); Id++) {
    EXPECT_NE (gUiStringTable[Id], nullptr) << "id " << Id;
  }
}

TEST (UiStrings, IdOutsideTheTableGivesNull)
{
  // The first id past the end, one above the last row of the table test; the next line tries the
  // largest 16-bit id.
  EXPECT_EQ (GetHiiString (NULL, UI_STRING_COUNT, NULL), nullptr);
  EXPECT_EQ (GetHiiString (NULL, MAX_UINT16, NULL), nullptr);
}

TEST (UiStrings, EveryCallReturnsItsOwnCopy)
{
  CHAR16  *pFirst  = GetHiiString (NULL, STR_STATUS_COMMAND_NOT_RUN, NULL);
  CHAR16  *pSecond = GetHiiString (NULL, STR_STATUS_COMMAND_NOT_RUN, NULL);

  ASSERT_NE (pFirst, nullptr);
  ASSERT_NE (pSecond, nullptr);
  EXPECT_NE (pFirst, pSecond);
  // The copy must not be the table's own string either, because the caller writes to it and passes
  // it to ReleasePool.
  EXPECT_NE (pFirst, gUiStringTable[STR_STATUS_COMMAND_NOT_RUN]);
  // StrSize counts bytes with the terminator: 15 characters and the closing zero make 32.
  EXPECT_EQ (StrSize (pFirst), StrSize (gUiStringTable[STR_STATUS_COMMAND_NOT_RUN]));

  // Changing the caller's copy leaves the table and other copies alone.
  pFirst[0] = u'X';
  EXPECT_EQ (Narrow (pSecond), "Command not run");
  EXPECT_EQ (Narrow (gUiStringTable[STR_STATUS_COMMAND_NOT_RUN]), "Command not run");

  ReleasePool (pFirst);
  ReleasePool (pSecond);
}

} // namespace
