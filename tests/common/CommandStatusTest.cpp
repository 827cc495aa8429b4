/*
 * Checks how status codes are recorded per object and how they turn into the text a command shows.
 * A table of codes and texts is the expected result for the message lookup, while the later tests
 * fill a status record and then read its fields back or compose its full text. A record has one
 * general status plus a list of objects, each with its own set of codes, and the setters act on
 * both. The order of the calls inside a test matters, because the first call for an object number
 * creates the object and later calls add to it. Texts come back as pool memory, so they pass
 * through a helper that copies and releases them before the comparison.
 */
#include <common/CommandStatus.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Readable form of a text for comparisons and failure messages.
std::string
Narrow (const CHAR16 *pText)
{
  // Characters below 0x80 are copied as they are and others become a visible escape, so 0x00E9
  // reads as a backslash followed by u00e9. A failed comparison then prints plainly whatever the
  // text holds.
  std::string  Result;

  // A null text gets a marker of its own, so it cannot compare equal to an expected empty text.
  if (pText == nullptr) {
    return "<null>";
  }
  for (; *pText != u'\0'; pText++) {
    if (*pText < 0x80) {
      Result += (char)*pText;
    } else {
      // The escape takes a backslash, the letter u, four hex digits and the terminator, which is 7
      // bytes. A CHAR16 has at most four hex digits, so 8 bytes are enough.
      char  Escape[8];
      std::snprintf (Escape, sizeof (Escape), "\\u%04x", (unsigned)*pText);
      Result += Escape;
    }
  }
  return Result;
}

// Takes a pool text and releases it.
std::string
Take (CHAR16 *pText)
{
  // The copy has to come before the release, since Narrow reads the pool memory. After this call
  // the caller must not use or release the pointer again.
  std::string  Result = Narrow (pText);

  ReleasePool (pText);
  return Result;
}

// Owns one status record for the length of a test, so the record is freed even when an ASSERT
// leaves the test early.
struct StatusPtr {
  COMMAND_STATUS  *p = nullptr;

  // EXPECT is used because the ASSERT macros return from the enclosing function and do not work in
  // a constructor. After a failure here the test goes on with whatever p holds.
  StatusPtr () { EXPECT_EQ (InitializeCommandStatus (&p), EFI_SUCCESS); }
  ~StatusPtr () { FreeCommandStatus (&p); }
  // A copy would hold the same record, and both destructors would then free it, so copying is
  // switched off.
  StatusPtr (const StatusPtr &) = delete;
  StatusPtr &operator= (const StatusPtr &) = delete;
  COMMAND_STATUS *operator-> () const { return p; }
};

// Lists the codes set on an object in ascending order, whatever order they were set in: setting
// 270 and then 11 gives { 11, 270 }. Comparing the whole list also catches a code that should not
// be there, which a check of one bit would miss. A null object gives an empty list, since
// IsSetNvmStatus is false for null.
std::vector<UINT32>
CodesSet (const OBJECT_STATUS *pObject)
{
  std::vector<UINT32>  Codes;

  for (UINT32 Code = 0; Code < NVM_STATUS_BIT_COUNT; Code++) {
    if (IsSetNvmStatus (pObject, (NVM_STATUS)Code)) {
      Codes.push_back (Code);
    }
  }
  return Codes;
}

// Composes the text of a record with defaults that suit most message tests. The record comes first
// here but fourth in CreateCommandStatusMessage, because the parameters after it have defaults.
std::string
Compose (
  const COMMAND_STATUS  *pStatus,
  const CHAR16          *pMessage     = u"Load FW",
  const CHAR16          *pPreposition = u" on",
  BOOLEAN               NumberPreferred = TRUE,
  BOOLEAN               SkipSuccess     = FALSE
  )
{
  CHAR16  *pText = nullptr;

  // The function returns a value, so an ASSERT cannot be used. A failed call is reported and pText
  // stays null unless the call set it.
  EXPECT_EQ (CreateCommandStatusMessage (nullptr, pMessage, pPreposition, pStatus, NumberPreferred, SkipSuccess, &pText),
             EFI_SUCCESS);
  return Take (pText);
}

//
// Messages of the status codes: every code of the message table, as the
// user reads it.
//

struct CodeMessage {
  // The plain number instead of the constant's name, so the table ties each text to a numeric
  // value.
  UINT32        Code;
  const CHAR16  *Message;
};

// Holds the raw texts as the lookup returns them, with conversions such as %d and the doubled %%
// still in place. A code that is absent, such as 6 or 324, is expected to read "Other error" in
// the next test but one table scan later, so adding a text to a code means adding its row here.
// Some texts appear under two codes, for example 5 and 289.
const CodeMessage  kMessages[] = {
  { 0, u"Success" },
  { 1, u"Success, a power cycle is required to activate the FW." },
  { 2, u"Command not run" },
  { 3, u"Command failed" },
  { 4, u"This operation requires force option" },
  { 5, u"Invalid parameter" },
  { 9, u"Command not supported by this SKU" },
  { 11, u"PMem module not found" },
  { 12, u"Duplicated DIMM ID" },
  { 13, u"Invalid SocketID" },
  { 14, u"Specified SocketID and DimmID conflict" },
  { 15, u"Duplicated SocketID" },
  { 16, u"Config not supported by current SKU" },
  { 17, u"No manageable PMem modules in the system." },
  { 18, u"No usable PMem modules due to all PMem modules being one of the following:\n- PMem modules unmanageable\n- PMem modules non-functional\n- PMem modules have a population issue" },
  { 19, u"PMem module excluded as it is unmanageable, non-functional, or has a population issue." },
  { 30, u"Passphrase not provided" },
  { 32, u"The new passphrase and the confirmed passphrase do not match" },
  { 34, u"Provided passphrase is too long" },
  { 35, u"Invalid request to enable security while goal creation is pending." },
  { 36, u"Please set device security state to 'disabled' and try again." },
  { 37, u"Command cannot be run in current security state." },
  { 38, u"Unrecognizable security operation." },
  { 39, u"Unable to get security state" },
  { 40, u"Inconsistent security state among PMem modules" },
  { 41, u"Invalid passphrase" },
  { 42, u"The maximum user passphrase submission limit has been reached" },
  { 43, u"PMem module SPI access is not enabled." },
  { 44, u"Namespaces exist on specified PMem module. They must be removed before an erase." },
  { 45, u"The maximum master passphrase submission limit has been reached" },
  { 46, u"PMem module FlashSPI recovery is no longer supported" },
  { 59, u"Image not compatible with this PMem module" },
  { 61, u"Valid" },
  { 62, u"Image file is not valid" },
  { 63, u"Downgrade (with confirmation or the force option)" },
  { 64, u"Invalid" },
  { 65, u"The firmware image is not compatible with this version of software." },
  { 66, u"Incorrect FW version" },
  { 67, u"Firmware unchanged." },
  { 68, u"A firmware image is already staged for execution. A power cycle is required before another can be staged." },
  { 69, u"Failed to validate and stage firmware image." },
  { 70, u"Invalid sensor" },
  { 71, u"Given media temperature is out of range <0,85>" },
  { 72, u"Given controller temperature is out of range <0,102>" },
  { 73, u"Given capacity is out of range <1,99>" },
  { 74, u"Invalid AlarmEnabled value" },
  { 75, u"The BIOS error injection knob is not enabled. Please enable and try again." },
  { 76, u"Success. A power cycle is required for all changes to take effect." },
  { 87, u"Media not accessible" },
  { 90, u"The media has been disabled" },
  { 91, u"Media not accessible. Replace PMem module to continue" },
  { 92, u"One or more PMem modules have invalid PCD data. A new goal (create -f -goal) is recommended to restore valid PCD data, then try again." },
  { 93, u"The requested memory mode size is below the NM:FM limit of 1:1" },
  { 94, u"PMem module unusable for 2LM since it is not paired with a DDR on the iMC" },
  { 95, u"WARNING! The requested memory mode size is below the recommended NM:FM limit of 1:%ls" },
  { 96, u"WARNING! The requested memory mode size is above the recommended NM:FM limit of 1:%d" },
  { 99, u"The platform is limited to %d interleave sets per Die, so only %d PMem modules will have AppDirect2 regions created." },
  { 100, u"The platform is limited to %d interleave sets per Die, so AppDirect capacities in %d PMem modules will be inaccessible." },
  { 101, u"Limit of %d interleave sets per Die exceeded for this platform. Reduced the number of AppDirect2 region(s)." },
  { 102, u"Limit of interleave sets per Die exceeded for this platform. Refer to limitation specified by 'MaxPMInterleaveSetsPerDie' value of the PCAT Platform Capability Info Table." },
  { 104, u"The requested goal will result in Memory Mode capacity that is unusable. An iMC has DDR without PMem module." },
  { 105, u"The configuration data is invalid or unrecognized." },
  { 106, u"Unspecified PMem module affected by region goal configuration." },
  { 107, u"Unspecified PMem module affected by region current configuration." },
  { 108, u"Unspecified PMem module affected by region current and goal configuration." },
  { 109, u"Device error - configuration cannot be sent to PMem module." },
  { 110, u"Requests using -dimm must conform to ONE of:\n- Target all PMem modules on a given socket\n- Target all unconfigured PMem modules\n- Target PMem modules for 100%% MemoryMode with all unspecified PMem modules configured for MemoryMode only\n- Target PMem modules for AppDirect Not-Interleaved with all unspecified PMem modules configured for AppDirect Not-Interleaved only" },
  { 111, u"Region not found" },
  { 112, u"Platform does not support changing configuration through management software" },
  { 113, u"Platform does not support Memory Mode" },
  { 114, u"Platform does not support App Direct Mode" },
  { 115, u"PMem modules on one or more sockets already have a configured goal. Delete this existing goal before creating a new one." },
  { 116, u"The region size is too small for platform alignment" },
  { 117, u"Platform does not support specified interleave iMC and Channel sizes." },
  { 118, u"Platform does not support default interleave iMC and Channel sizes for specified configuration." },
  { 119, u"Region is not healthy" },
  { 121, u"Not enough space to create App Direct Namespace." },
  { 122, u"There is no goal configuration on this PMem module." },
  { 123, u"At least 2 PMem modules are required to use reserve option." },
  { 124, u"Namespaces exist on specified PMem modules. They have to be removed before running this command.\nWARNING: Removing Namespaces will erase existing data. Please make a backup first." },
  { 125, u"Remaining value can be used only for one property and only on the last App Direct Size property" },
  { 126, u"Unable to find a valid mapping for the requested configuration." },
  { 127, u"The amount of mapped memory was limited based on the SKU resulting in un-mapped capacity." },
  { 128, u"Automatic provisioning is enabled. Please disable to manually create goals" },
  { 129, u"Pending goal request found on PMem modules that are part of this namespace request. Please reboot to apply the goal or delete the goal and try again." },
  { 130, u"Open or create the file with write mode failed." },
  { 131, u"There are no configured PMem modules to dump." },
  { 132, u"File operation failed." },
  { 140, u"Incorrect load file version" },
  { 141, u"Invalid file." },
  { 142, u"Improper configuration." },
  { 148, u"Incomplete configuration in the file." },
  { 151, u"Inconsistent Mode capabilities of the PMem modules" },
  { 152, u"Inconsistent Security capabilities of the PMem modules" },
  { 168, u"No PMem module in the region fulfills requested properties." },
  { 171, u"Unsupported BlockSize specified" },
  { 174, u"Requested capacity is less than minimum namespace size" },
  { 175, u"No free space to complete the operation." },
  { 176, u"Namespace configuration is broken" },
  { 177, u"Namespace doesn't exist" },
  { 181, u"Platform does not support Storage Mode" },
  { 182, u"Namespace created but not enabled, the block access is disabled on the PMem module" },
  { 183, u"The specified size is too small for an Optimized Namespace" },
  { 184, u"Not enough free space. Optimized Namespaces require more blocks than requested." },
  { 185, u"Failed to clean an Optimized Namespace. Please delete and recreate it manually." },
  { 186, u"The specified size does not have the required alignment." },
  { 187, u"Renaming of a namespace is not supported." },
  { 188, u"Unable to initialize namespace labels." },
  { 195, u"Failed to get firmware debug log size" },
  { 196, u"Failed to set firmware log level" },
  { 197, u"No firmware debug logs to fetch" },
  { 220, u"Failed to fetch PMem module SMART Info" },
  { 221, u"Non-critical health state, maintenance required" },
  { 222, u"Critical health state, features or performance degraded" },
  { 223, u"Fatal health state, data loss is imminent" },
  { 224, u"Read-only health state" },
  { 225, u"Unknown health state" },
  { 230, u"Failed to set Optional Configuration Data Policy" },
  { 231, u"Invalid Optional Configuration Data Policy" },
  { 235, u"Failed to get the PMem module info" },
  { 240, u"Failed to get PMem module registers" },
  { 241, u"Uninitialized PMem module found in SMBIOS" },
  { 250, u"Operation in progress" },
  { 251, u"This module's SKU is incompatible with the SKU(s) of other installed module(s)." },
  { 260, u"Get Platform Config Data failed" },
  { 261, u"An address range scrub operation is currently in progress. Please try again after a few minutes." },
  { 262, u"AppDirect settings apply system-wide and capacity already exists" },
  { 263, u"Mixed PMem module SKUs detected. The command is not supported in the current context." },
  { 266, u"API not supported" },
  { 267, u"Unknown" },
  { 268, u"Invalid permissions" },
  { 269, u"Bad device" },
  { 270, u"One or more PMem modules are busy." },
  { 271, u"OS driver failure" },
  { 272, u"No memory" },
  { 273, u"Bad size" },
  { 274, u"Timeout" },
  { 275, u"Data transfer error" },
  { 276, u"Device failure" },
  { 277, u"Invalid firmware" },
  { 288, u"Driver failure" },
  { 289, u"Invalid parameter" },
  { 290, u"Unsupported" },
  { 300, u"Module SPD not accessible" },
  { 301, u"Incompatible hardware revision" },
  { 302, u"Event log empty" },
  { 303, u"Cannot open file or file not found" },
  { 304, u"An overwrite PMem module operation is currently in progress" },
  { 305, u"A firmware update operation is currently in progress" },
  { 306, u"An unknown long operation is currently in progress" },
  { 307, u"The long operation was aborted or FW reversion failure" },
  { 308, u"FW Update authentication failure" },
  { 309, u"Unsupported command" },
  { 310, u"Device error" },
  { 311, u"Data transfer error" },
  { 312, u"FW image rejected during staging. Rerun FW update for rejection reason" },
  { 313, u"The long operation complete code is unknown" },
  { 314, u"PCD Deletion Denied" },
  { 316, u"Full SPI flash recovery of FW on a healthy PMem module is not supported" },
  { 317, u"Platform does not support Mixed Mode" },
  { 318, u"WARNING! The requested memory mode size is below the recommended NM:FM limit of 1:%ls" },
  { 319, u"WARNING! The requested memory mode size is above the recommended NM:FM limit of 1:%d" },
  { 320, u"Master Passphrase is enabled but not set." },
  { 321, u"This version of dimcfg is incompatible with the UEFI platform firmware. Please upgrade to a newer version of dimcfg." },
  { 322, u"Initialization failed. No PMem modules in the system." },
  { 323, u"PMTT table is not found. BIOS might reject goal request upon reboot for SKU limit or NM:FM violation" },
};

// Goes through the table row by row and names the code in the failure message. EXPECT lets the
// loop continue, so one run shows all rows that differ.
TEST (StatusCodeMessage, EveryCodeWithAMessageReadsItsText)
{
  // Fixes the number of rows. Without it, a row dropped by accident would simply not be compared
  // in this test, so a change to the table needs a matching change of this number.
  EXPECT_EQ (sizeof (kMessages) / sizeof (kMessages[0]), 166u);
  for (const CodeMessage &Entry : kMessages) {
    EXPECT_EQ (Take (GetStatusCodeMessage (nullptr, (NVM_STATUS)Entry.Code)), Narrow (Entry.Message))
      << "code " << Entry.Code;
  }
}

// The counterpart of the previous test: together they give every code from 0 to 65535 an expected
// text, so a text that turns up under an unlisted code fails here.
TEST (StatusCodeMessage, CodesWithoutAMessageReadOtherError)
{
  // One flag for each 16-bit value, indexed directly by the code. Rows of the table must therefore
  // stay below 65536.
  std::vector<bool>  HasMessage (65536, false);

  for (const CodeMessage &Entry : kMessages) {
    HasMessage[Entry.Code] = true;
  }
  for (UINT32 Code = 0; Code < 65536; Code++) {
    if (!HasMessage[Code]) {
      // ASSERT stops at the first wrong code. With more than 65000 codes in the loop, a general
      // mistake would otherwise flood the output.
      ASSERT_EQ (Take (GetStatusCodeMessage (nullptr, (NVM_STATUS)Code)), "Other error") << "code " << Code;
    }
  }
  // The goal codes and the API's own returns among them.
  for (UINT32 Code : { 97u, 98u, 201u, 202u, 203u, 324u }) {
    // Only checks that these codes have no row in the table. Their text was already compared by
    // the loop above, which covers each code without a row.
    EXPECT_FALSE (HasMessage[Code]) << Code;
  }
}

// Looks codes up by constant rather than by number, and covers the texts that could be mistaken
// for ready output although they still hold conversions.
TEST (StatusCodeMessage, SharedTextsAndUnformattedWarnings)
{
  EXPECT_EQ (Take (GetStatusCodeMessage (nullptr, NVM_ERR_INVALID_PARAMETER)), "Invalid parameter");
  // Two codes share this text, so a text alone does not tell which code was set.
  EXPECT_EQ (Take (GetStatusCodeMessage (nullptr, NVM_ERR_INVALID_ARGUMENT)), "Invalid parameter");
  // The goal commands format these with their own values.
  EXPECT_EQ (Take (GetStatusCodeMessage (nullptr, NVM_WARN_NM_FM_RATIO_LOW)),
             "WARNING! The requested memory mode size is below the recommended NM:FM limit of 1:%ls");
  EXPECT_EQ (Take (GetStatusCodeMessage (nullptr, NVM_WARN_INTERLEAVE_SET_LIMIT_REGIONS)),
             "The platform is limited to %d interleave sets per Die, so only %d PMem modules will have AppDirect2 regions created.");
  // The raw text still holds its "%%".
  EXPECT_NE (Take (GetStatusCodeMessage (nullptr, NVM_ERR_INVALID_DIMM_SELECTION)).find ("100%% MemoryMode"),
             std::string::npos);
}

// The first five statuses have a code of their own. The other four rows, with success and a
// warning among them, fall back to 2, "Command not run", so this mapping cannot express success.
TEST (MapEfiStatusToNvmStatus, DriverStartFailures)
{
  const struct {
    EFI_STATUS  Status;
    UINT32      Code;
  } kCases[] = {
    { EFI_DEVICE_ERROR,         310 },
    { EFI_VOLUME_CORRUPTED,     275 },
    { EFI_NOT_FOUND,            322 },
    { EFI_NO_RESPONSE,          270 },
    { EFI_INCOMPATIBLE_VERSION, 321 },
    { EFI_SUCCESS,              2   },
    { EFI_INVALID_PARAMETER,    2   },
    { EFI_OUT_OF_RESOURCES,     2   },
    { EFI_WARN_STALE_DATA,      2   },
  };

  for (const auto &Case : kCases) {
    // EFI error values carry the top bit of a 64-bit number, so hex keeps them readable:
    // EFI_NOT_FOUND shows as 800000000000000e.
    EXPECT_EQ (MapEfiStatusToNvmStatus (Case.Status), Case.Code) << std::hex << Case.Status;
  }
}

// An EFI error is its number with the top bit set, and the rows show where that bit counts.
// Invalid parameter gives 201 both as the EFI error and as the bare number 2. Already started
// gives 20 only with the bit, while the bare number 20 gives 1 like the remaining failures and
// warnings.
TEST (EfiStatusToExitCodeTest, MapsEveryKindOfStatus)
{
  const struct {
    EFI_STATUS  Status;
    UINT32      Code;
  } Cases[] = {
    { EFI_SUCCESS, 0 },
    { EFI_INVALID_PARAMETER, 201 },
    { 2, 201 },
    { EFI_ALREADY_STARTED, 20 },
    { 20, 1 },
    { EFI_LOAD_ERROR, 1 },
    { EFI_NOT_FOUND, 1 },
    { EFI_WARN_WRITE_FAILURE, 1 },
    { EFI_WARN_UNKNOWN_GLYPH, 1 },
    { MAX_UINT64, 1 },
  };

  for (const auto &C : Cases) {
    EXPECT_EQ (EfiStatusToExitCode (C.Status), C.Code) << std::hex << C.Status;
  }
}

//
// The record and its setters.
//

TEST (CommandStatusRecord, CreatedEmptyAndNotRun)
{
  // A bare pointer instead of StatusPtr, because the test frees the record itself and looks at the
  // pointer afterwards.
  COMMAND_STATUS  *pStatus = nullptr;

  ASSERT_EQ (InitializeCommandStatus (&pStatus), EFI_SUCCESS);
  ASSERT_NE (pStatus, nullptr);
  EXPECT_EQ (pStatus->GeneralStatus, NVM_ERR_COMMAND_NOT_RUN);
  EXPECT_EQ (pStatus->ObjectStatusCount, 0);
  EXPECT_TRUE (IsListEmpty (&pStatus->ObjectStatusList));
  EXPECT_EQ (pStatus->StatusDetails[0], u'\0');
  // Puts an object on the list, so that the free below runs on a record that is not empty.
  SetObjStatus (pStatus, 1, nullptr, 0, NVM_SUCCESS, OBJECT_TYPE_DIMM);
  FreeCommandStatus (&pStatus);
  // The free takes the address of the pointer and sets the pointer to null, which makes a second
  // free of the same variable harmless.
  EXPECT_EQ (pStatus, nullptr);

  EXPECT_EQ (InitializeCommandStatus (nullptr), EFI_INVALID_PARAMETER);
  FreeCommandStatus (nullptr);
  // A different case from the line above: here the address is valid but the record it points to is
  // already gone.
  FreeCommandStatus (&pStatus);
}

// Most of these calls return nothing, so for them the test passes by returning at all. The two
// lookups also have a defined answer for null: no code set and no object found.
TEST (CommandStatusRecord, NullRecordsChangeNothing)
{
  ResetCmdStatus (nullptr, NVM_SUCCESS);
  SetCmdStatus (nullptr, NVM_SUCCESS);
  SetObjStatus (nullptr, 1, u"x", 22, NVM_SUCCESS, OBJECT_TYPE_DIMM);
  EraseObjStatus (nullptr, 1, u"x", 22, OBJECT_TYPE_DIMM);
  SetObjProgress (nullptr, 1, 50);
  ClearNvmStatus (nullptr, NVM_SUCCESS);
  EXPECT_FALSE (IsSetNvmStatus (nullptr, NVM_SUCCESS));
  EXPECT_EQ (GetObjectStatus (nullptr, 1), nullptr);
}

// The general status follows the creation of objects, not each recorded code. The first call makes
// it 11, the second creates another object and makes it 5, and the third adds 270 to the first
// object and leaves it at 5.
TEST (SetObjStatus, NewObjectsSetTheGeneralStatusExistingOnesDoNot)
{
  StatusPtr  Status;

  SetObjStatus (Status.p, 0x1001, nullptr, 0, NVM_ERR_DIMM_NOT_FOUND, OBJECT_TYPE_DIMM);
  SetObjStatus (Status.p, 0x1101, nullptr, 0, NVM_ERR_INVALID_PARAMETER, OBJECT_TYPE_DIMM);
  // An existing object: neither the general status nor the count moves.
  SetObjStatus (Status.p, 0x1001, nullptr, 0, NVM_ERR_BUSY_DEVICE, OBJECT_TYPE_REGION);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_INVALID_PARAMETER);
  EXPECT_EQ (Status->ObjectStatusCount, 2);

  OBJECT_STATUS  *pFirst = GetObjectStatus (Status.p, 0x1001);
  ASSERT_NE (pFirst, nullptr);
  EXPECT_EQ (pFirst->Signature, SIGNATURE_64 ('O', 'B', 'J', 'S', 'T', 'A', 'T', 'S'));
  // The third call passed the region type for the same number. The type is fixed when the object
  // is created, so it still reads as a module.
  EXPECT_EQ (pFirst->ObjectType, (UINT32)OBJECT_TYPE_DIMM);
  // Codes add up on an object: the 11 from its creation stays when 270 is set later.
  EXPECT_EQ (CodesSet (pFirst), (std::vector<UINT32>{ 11, 270 }));
  EXPECT_EQ (GetObjectStatus (Status.p, 0x2002), nullptr);
  // Objects stay in the order of their creation.
  EXPECT_EQ (Status->ObjectStatusList.ForwardLink, &pFirst->Link);
  EXPECT_EQ (Status->ObjectStatusList.BackLink, &GetObjectStatus (Status.p, 0x1101)->Link);

  // Sets the general status alone, which is how a command overrides the value left by the last
  // object created.
  SetCmdStatus (Status.p, NVM_SUCCESS);
  EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
  EXPECT_EQ (Status->ObjectStatusCount, 2);
}

// Code 2 serves as a starting value, not as a result. The object goes from { 2 } to { 0 } when a
// real code arrives, and setting 2 again leaves { 0 }, so a recorded result is not turned back
// into "not run".
TEST (SetObjStatus, NotRunIsKeptOnlyOnANewObject)
{
  StatusPtr  Status;

  SetObjStatus (Status.p, 7, nullptr, 0, NVM_ERR_COMMAND_NOT_RUN, OBJECT_TYPE_SOCKET);
  EXPECT_EQ (CodesSet (GetObjectStatus (Status.p, 7)), (std::vector<UINT32>{ 2 }));
  SetObjStatus (Status.p, 7, nullptr, 0, NVM_SUCCESS, OBJECT_TYPE_SOCKET);
  EXPECT_EQ (CodesSet (GetObjectStatus (Status.p, 7)), (std::vector<UINT32>{ 0 }));
  SetObjStatus (Status.p, 7, nullptr, 0, NVM_ERR_COMMAND_NOT_RUN, OBJECT_TYPE_SOCKET);
  EXPECT_EQ (CodesSet (GetObjectStatus (Status.p, 7)), (std::vector<UINT32>{ 0 }));
}

TEST (SetObjStatus, IdTextIsCopiedWithinItsLengthAndTheField)
{
  // Longer than the id field, so the cut at the field's end can be told apart from the cut at the
  // given length.
  const std::u16string  Long (40, u'U');
  const struct {
    const CHAR16  *Text;
    // Counts the place of the terminator too. A length of 4 keeps three characters of "ABCDEF",
    // and 30 and 100 both keep 29 of the long text, because the field itself ends there.
    UINT32        Length;
    // Whether the object counts as having an id text. It takes at least one copied character, so a
    // length of 1, which has room for the terminator alone, gives FALSE.
    BOOLEAN       HasText;
    const char    *Expected;
  } kCases[] = {
    { u"8089-a2-1748-0000abcd", DIMM_UID_TEXT_LENGTH, TRUE,  "8089-a2-1748-0000abcd" },
    { u"ABCDEF",                4,                    TRUE,  "ABC"                   },
    { Long.c_str (),            100,                  TRUE,  "UUUUUUUUUUUUUUUUUUUUUUUUUUUUU" },  // 29 characters
    { Long.c_str (),            30,                   TRUE,  "UUUUUUUUUUUUUUUUUUUUUUUUUUUUU" },
    { u"AB",                    2,                    TRUE,  "A"                     },
    // No room for a character: no id text, the number names the object.
    { u"ABC",                   1,                    FALSE, ""                      },
    { u"ABC",                   0,                    FALSE, ""                      },
    { u"",                      22,                   FALSE, ""                      },
    { nullptr,                  22,                   FALSE, ""                      },
  };

  for (const auto &Case : kCases) {
    // A fresh record for each case, because they all use the number 0x1001 and the call has to
    // create the object anew.
    StatusPtr  Status;

    SetObjStatus (Status.p, 0x1001, Case.Text, Case.Length, NVM_ERR_DIMM_NOT_FOUND, OBJECT_TYPE_DIMM);
    OBJECT_STATUS  *pObject = GetObjectStatus (Status.p, 0x1001);
    ASSERT_NE (pObject, nullptr);
    EXPECT_EQ (pObject->IsObjectIdStr, Case.HasText) << Case.Length;
    // Narrow reads up to the terminator, so this also shows that a shortened text is terminated
    // within the field.
    EXPECT_EQ (Narrow (pObject->ObjectIdStr), Case.Expected) << Case.Length;
    // Named by the text when there is one and numbers are not preferred.
    EXPECT_EQ (Compose (Status.p, u"Load FW", u" on", FALSE),
               std::string ("Load FW on PMem module ") + (Case.HasText ? Case.Expected : "0x1001") +
               ": Error 11 - PMem module not found\n\n");
  }
}

TEST (SetObjStatus, CodesBeyondTheStatusSetAreIgnored)
{
  StatusPtr  Status;

  // The count itself is the first number past the set, and 0xFFFF is the largest 16-bit value.
  // Neither may create an object or move the general status, as the next two checks show.
  SetObjStatus (Status.p, 1, nullptr, 0, NVM_STATUS_BIT_COUNT, OBJECT_TYPE_DIMM);
  SetObjStatus (Status.p, 1, nullptr, 0, 0xFFFF, OBJECT_TYPE_DIMM);
  EXPECT_EQ (Status->ObjectStatusCount, 0);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_COMMAND_NOT_RUN);

  // Creates the object through its progress, which gives the neighbouring field a known value of
  // 42 and sets code 250.
  SetObjProgress (Status.p, 1, 42);
  OBJECT_STATUS  *pObject = GetObjectStatus (Status.p, 1);
  ASSERT_NE (pObject, nullptr);
  // Bits 384 and up would be the progress and type fields.
  SetObjStatus (Status.p, 1, nullptr, 0, 384, OBJECT_TYPE_DIMM);
  // 384 and 415 are the first and last of the 32 bits that follow the set, so both ends of the
  // neighbouring data are tried.
  SetObjStatus (Status.p, 1, nullptr, 0, 415, OBJECT_TYPE_DIMM);
  ClearNvmStatus (pObject, 384);
  EXPECT_FALSE (IsSetNvmStatus (pObject, 384));
  EXPECT_EQ (pObject->Progress, 42);
  EXPECT_EQ (pObject->ObjectType, 0u);
  // Only the 250 from SetObjProgress is left, so the ignored codes did not land on some other bit
  // within the set either.
  EXPECT_EQ (CodesSet (pObject), (std::vector<UINT32>{ 250 }));

  // The last bit of the set is still a code.
  SetObjStatus (Status.p, 1, nullptr, 0, 383, OBJECT_TYPE_DIMM);
  // Code 383 has no message in the table, yet it can be stored and cleared. The limit for
  // recording is the size of the set, not the list of known texts.
  EXPECT_TRUE (IsSetNvmStatus (pObject, 383));
  ClearNvmStatus (pObject, 383);
  EXPECT_FALSE (IsSetNvmStatus (pObject, 383));
}

TEST (SetObjStatus, WorksOnARecordNotMadeByInitialize)
{
  // Two contents of a list head that was not initialized: null links and links that point nowhere
  // useful. Following either would go wrong, so the object count has to be looked at first.
  for (UINT8 Fill : { (UINT8)0x00, (UINT8)0xAF }) {
    COMMAND_STATUS  *pStatus = (COMMAND_STATUS *)AllocateZeroPool (sizeof (COMMAND_STATUS));

    ASSERT_NE (pStatus, nullptr);
    FillBytes (&pStatus->ObjectStatusList, sizeof (pStatus->ObjectStatusList), Fill);
    // With no object the list is never walked.
    EXPECT_EQ (GetObjectStatus (pStatus, 5), nullptr);
    // The zeroed record has the general status 0, which is success, unlike a record from
    // InitializeCommandStatus, which starts as not run.
    EXPECT_EQ (Compose (pStatus, u"Check", u""), "Check executed successfully\n\n");

    // The first object has to turn the filled list head into a working list. The lookup two checks
    // below depends on it, as it finds the object through that list.
    SetObjStatus (pStatus, 5, nullptr, 0, NVM_ERR_IMAGE_FILE_NOT_VALID, OBJECT_TYPE_DIMM);
    EXPECT_EQ (pStatus->ObjectStatusCount, 1);
    EXPECT_EQ (pStatus->GeneralStatus, NVM_ERR_IMAGE_FILE_NOT_VALID);
    EXPECT_TRUE (IsSetNvmStatus (GetObjectStatus (pStatus, 5), NVM_ERR_IMAGE_FILE_NOT_VALID));
    FreeCommandStatus (&pStatus);
  }
}

// Erasing removes the codes of an object but not the object, its name or its type.
TEST (EraseObjStatus, ClearsOrCreatesWithoutCodes)
{
  StatusPtr  Status;

  SetObjStatus (Status.p, 1, u"A", 22, NVM_ERR_DIMM_NOT_FOUND, OBJECT_TYPE_DIMM);
  // The highest bit of the set, so an erase that stops short of the end would leave it behind.
  SetObjStatus (Status.p, 1, nullptr, 0, 383, OBJECT_TYPE_DIMM);
  // The null text and the region type are ignored for an existing object: it keeps the name "A"
  // and the module type given at creation.
  EraseObjStatus (Status.p, 1, nullptr, 0, OBJECT_TYPE_REGION);
  OBJECT_STATUS  *pObject = GetObjectStatus (Status.p, 1);
  EXPECT_TRUE (CodesSet (pObject).empty ());
  EXPECT_EQ (Narrow (pObject->ObjectIdStr), "A");
  EXPECT_EQ (pObject->ObjectType, (UINT32)OBJECT_TYPE_DIMM);

  EraseObjStatus (Status.p, 2, u"B", 22, OBJECT_TYPE_NAMESPACE);
  EXPECT_EQ (Status->ObjectStatusCount, 2);
  // The erase created object 2 but left the general status at the 11 from object 1. This differs
  // from SetObjStatus, where creating an object also sets the general status.
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_DIMM_NOT_FOUND);
  EXPECT_TRUE (CodesSet (GetObjectStatus (Status.p, 2)).empty ());
  // Objects without codes add no line.
  EXPECT_EQ (Compose (Status.p), "\n");
}

TEST (SetObjProgress, MarksInProgress)
{
  StatusPtr  Status;

  // The number is new, so this call creates the object, sets code 250 on it and makes 250 the
  // general status. No type or id text is given, so these stay 0 and FALSE.
  SetObjProgress (Status.p, 0x1001, 10);
  EXPECT_EQ (Status->GeneralStatus, NVM_OPERATION_IN_PROGRESS);
  EXPECT_EQ (Status->ObjectStatusCount, 1);
  OBJECT_STATUS  *pObject = GetObjectStatus (Status.p, 0x1001);
  EXPECT_EQ (pObject->Progress, 10);
  EXPECT_FALSE (pObject->IsObjectIdStr);
  EXPECT_EQ (pObject->ObjectType, 0u);

  // Creating a second object moves the general status to success. The progress update after it
  // touches an existing object, so the general status must not go back to in progress.
  SetObjStatus (Status.p, 0x1002, nullptr, 0, NVM_SUCCESS, OBJECT_TYPE_DIMM);
  SetObjProgress (Status.p, 0x1001, 60);
  EXPECT_EQ (pObject->Progress, 60);
  EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
  EXPECT_EQ (Status->ObjectStatusCount, 2);

  // The update clears the mark when the transfer ends.
  ClearNvmStatus (GetObjectStatus (Status.p, 0x1001), NVM_OPERATION_IN_PROGRESS);
  // Progress updates set the mark but do not remove it, so code that reports progress has to clear
  // code 250 itself at the end.
  EXPECT_TRUE (CodesSet (pObject).empty ());
}

TEST (ResetCmdStatus, DropsObjectsKeepsDetails)
{
  StatusPtr  Status;

  StrCpyS (Status->StatusDetails, STATUS_DETAILS_LENGTH, u"Details: Wrong image size");
  SetObjStatus (Status.p, 1, nullptr, 0, NVM_ERR_IMAGE_FILE_NOT_VALID, OBJECT_TYPE_DIMM);
  SetObjStatus (Status.p, 2, nullptr, 0, NVM_ERR_IMAGE_FILE_NOT_VALID, OBJECT_TYPE_DIMM);
  // Both objects go and the general status is replaced in one step, while the details text written
  // above stays for the next message. Object pointers taken before a reset must not be used after
  // it.
  ResetCmdStatus (Status.p, NVM_ERR_INVALID_PARAMETER);
  EXPECT_EQ (Status->ObjectStatusCount, 0);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_INVALID_PARAMETER);
  EXPECT_TRUE (IsListEmpty (&Status->ObjectStatusList));
  EXPECT_EQ (GetObjectStatus (Status.p, 1), nullptr);
  // The details stand on a line of their own below the failure line.
  EXPECT_EQ (Compose (Status.p, u"Load FW"),
             "Load FW failed: Error 5 - Invalid parameter\nDetails: Wrong image size\n");
  // The list still works after the reset.
  SetObjStatus (Status.p, 0x1001, nullptr, 0, NVM_ERR_IMAGE_FILE_NOT_VALID, OBJECT_TYPE_DIMM);
  EXPECT_EQ (Status->ObjectStatusCount, 1);
  EXPECT_EQ (Compose (Status.p, u"Load FW"),
             "Load FW on PMem module 0x1001: Error 62 - Image file is not valid\nDetails: Wrong image size\n");
}

//
// Composed texts.
//

TEST (CreateCommandStatusMessage, GeneralForms)
{
  // The line breaks differ by form. A success line ends with its own break and the details line
  // adds another, which gives two even when the details are empty. A "failed" line gets its break
  // only when details follow, so with empty details there is just one.
  const struct {
    UINT32      General;
    // Drops only the success sentence and leaves the closing line break. The rows with TRUE and an
    // error code show that failures are still printed.
    BOOLEAN     SkipSuccess;
    const char  *Expected;
  } kCases[] = {
    { NVM_ERR_COMMAND_NOT_RUN,          FALSE, "Load FW failed: Error 2 - Command not run\n" },
    { NVM_SUCCESS,                      FALSE, "Load FW executed successfully\n\n"           },
    { NVM_SUCCESS_FW_RESET_REQUIRED,    FALSE, "Load FW executed successfully\n\n"           },
    { NVM_SUCCESS_POWER_CYCLE_REQUIRED, FALSE, "Load FW executed successfully\n\n"           },
    { NVM_SUCCESS,                      TRUE,  "\n"                                          },
    { NVM_SUCCESS_POWER_CYCLE_REQUIRED, TRUE,  "\n"                                          },
    { NVM_ERR_DIMM_NOT_FOUND,           FALSE, "PMem module not found\n\n"                   },
    { NVM_ERR_NO_MANAGEABLE_DIMMS,      TRUE,  "No manageable PMem modules in the system.\n\n" },
    { NVM_ERR_INVALID_PARAMETER,        TRUE,  "Load FW failed: Error 5 - Invalid parameter\n" },
    { NVM_INFO_FW_UNCHANGED,            FALSE, "Load FW failed: Error 67 - Firmware unchanged.\n" },
    { 324,                              FALSE, "Load FW failed: Error 324 - Other error\n"   },
    { NVM_ERR_MEDIA_TEMPERATURE_OUT_OF_RANGE, FALSE,
      "Load FW failed: Error 71 - Given media temperature is out of range <0,85>\n" },
  };

  for (const auto &Case : kCases) {
    StatusPtr  Status;

    // Sets the general status without any object, since the general line is printed only while the
    // list is empty. Here 67 reads "failed: Error 67", although on an object line the same code is
    // printed without an error number.
    SetCmdStatus (Status.p, (NVM_STATUS)Case.General);
    EXPECT_EQ (Compose (Status.p, u"Load FW", u" on", TRUE, Case.SkipSuccess), Case.Expected) << Case.General;
  }
}

TEST (CreateCommandStatusMessage, PerObjectLines)
{
  StatusPtr  Status;

  // Set out of order: lines come per object in creation order, codes ascending.
  SetObjStatus (Status.p, 0x1001, u"8089-a2-1748-0000abcd", DIMM_UID_TEXT_LENGTH, NVM_ERR_INVALID_PARAMETER, OBJECT_TYPE_DIMM);
  // Success does not replace the earlier 5. Both codes stay on the object and give a line each,
  // with 0 first as the lower number.
  SetObjStatus (Status.p, 0x1001, nullptr, 0, NVM_SUCCESS, OBJECT_TYPE_DIMM);
  // 0x12345 does not fit four hex digits and is printed with eight, as 0x00012345, while 0x1001
  // keeps four.
  SetObjStatus (Status.p, 0x12345, nullptr, 0, NVM_INFO_FW_UNCHANGED, OBJECT_TYPE_DIMM);
  SetObjStatus (Status.p, 0x12345, nullptr, 0, NVM_ERR_DIMM_NOT_FOUND, OBJECT_TYPE_DIMM);
  SetObjStatus (Status.p, 1, nullptr, 0, NVM_ERR_REGION_NOT_FOUND, OBJECT_TYPE_REGION);
  SetObjStatus (Status.p, 2, nullptr, 0, NVM_ERR_INVALID_SOCKET_ID, OBJECT_TYPE_SOCKET);
  SetObjStatus (Status.p, 3, nullptr, 0, NVM_ERR_NAMESPACE_DOES_NOT_EXIST, OBJECT_TYPE_NAMESPACE);
  // Type 9 is none of the kinds used above, so no kind name is printed. The space in front of the
  // number goes with the name, which is why the line reads "on0x0004".
  SetObjStatus (Status.p, 4, nullptr, 0, NVM_ERR_UNKNOWN, 9);
  // General status is not printed once there are objects.
  SetCmdStatus (Status.p, NVM_ERR_COMMAND_FAILED);

  // The first object has a UID text but is still shown as 0x1001, because numbers are preferred in
  // this call.
  EXPECT_EQ (Compose (Status.p, u"Load FW", u" on", TRUE),
             "Load FW on PMem module 0x1001: Success\n"
             "Load FW on PMem module 0x1001: Error 5 - Invalid parameter\n"
             "Load FW on PMem module 0x00012345: Error 11 - PMem module not found\n"
             "Load FW on PMem module 0x00012345: Firmware unchanged.\n"
             "Load FW on Region 0x0001: Error 111 - Region not found\n"
             "Load FW on Socket 0x0002: Error 13 - Invalid SocketID\n"
             "Load FW on Namespace 0x0003: Error 177 - Namespace doesn't exist\n"
             "Load FW on0x0004: Error 267 - Unknown\n"
             "\n");
  // With numbers not preferred a module with a UID is named by it.
  EXPECT_EQ (Compose (Status.p, u"Show region", u"", FALSE).rfind ("Show region PMem module 8089-a2-1748-0000abcd: Success\n"
                                                                 "Show region PMem module 8089-a2-1748-0000abcd: Error 5 - ",
                                                                 0),
             0u);
}

TEST (CreateCommandStatusMessage, PlainAndHiddenCodes)
{
  StatusPtr  Status;

  // Sets every code the set can hold on one object, so a single text shows how each of them is
  // printed. Code 0 creates the object, hence code 2 meets an existing one and is not kept.
  for (UINT32 Code = 0; Code < NVM_STATUS_BIT_COUNT; Code++) {
    SetObjStatus (Status.p, 0x1001, nullptr, 0, (NVM_STATUS)Code, OBJECT_TYPE_DIMM);
  }
  const std::string  Text = Compose (Status.p, u"Op", u" on");

  // Codes 0 to 323 in order, without 2 (cleared on the existing object);
  // then the empty details line.
  EXPECT_EQ (Text.substr (Text.size () - 2), "\n\n");
  const std::string  Prefix = "Op on PMem module 0x1001: ";
  // These codes read without "Error" and a number. The search puts the message directly behind the
  // prefix, so an inserted "Error 1 - " would make it fail.
  for (UINT32 Code : { 0u, 1u, 61u, 63u, 64u, 67u, 76u, 323u }) {
    const std::string  Message = Take (GetStatusCodeMessage (nullptr, (NVM_STATUS)Code));
    EXPECT_NE (Text.find (Prefix + Message + "\n"), std::string::npos) << Code;
  }
  EXPECT_EQ (Text.find (Prefix + "Error 2 - "), std::string::npos);
  EXPECT_NE (Text.find (Prefix + "Error 3 - Command failed\n"), std::string::npos);
  EXPECT_NE (Text.find (Prefix + "Error 322 - "), std::string::npos);
  // Codes 324 to 383 are stored on the object but print no line. As a general status, 324 does
  // print, as "Other error".
  EXPECT_EQ (Text.find ("Error 324 - "), std::string::npos);
  EXPECT_EQ (Text.find ("Error 383 - "), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, so the text begins with
  // an object line and has no heading before it.
  EXPECT_EQ (Text.rfind (Prefix, 0), 0u);
}

TEST (CreateCommandStatusMessage, TextIsFinalNotAFormat)
{
  StatusPtr  Status;

  // The three codes bring %ls, %% and %d into one text. Used as a format without arguments, %ls
  // and %d would read values that nobody passed.
  SetObjStatus (Status.p, 0x1001, nullptr, 0, NVM_WARN_NM_FM_RATIO_LOW, OBJECT_TYPE_DIMM);
  SetObjStatus (Status.p, 0x1001, nullptr, 0, NVM_ERR_INVALID_DIMM_SELECTION, OBJECT_TYPE_DIMM);
  SetObjStatus (Status.p, 0x1001, nullptr, 0, NVM_WARN_INTERLEAVE_SET_LIMIT_REGIONS, OBJECT_TYPE_DIMM);
  const std::string  Text = Compose (Status.p, u"Create region configuration goal", u" on");

  // "%%" reads "%" as a format would have printed it; other conversions
  // stay as written and read nothing.
  EXPECT_NE (Text.find ("- Target PMem modules for 100% MemoryMode with"), std::string::npos);
  EXPECT_EQ (Text.find ("%%"), std::string::npos);
  EXPECT_NE (Text.find ("Error 95 - WARNING! The requested memory mode size is below the recommended NM:FM limit of 1:%ls\n"),
             std::string::npos);
  EXPECT_NE (Text.find ("Error 99 - The platform is limited to %d interleave sets per Die, so only %d PMem modules"),
             std::string::npos);
}

TEST (CreateCommandStatusMessage, DetailsAreBoundedByTheirField)
{
  StatusPtr  Status;

  // Fills the field to its last element and leaves no terminator, so a reader that relies on one
  // would run into the memory behind it.
  for (UINTN Index = 0; Index < STATUS_DETAILS_LENGTH; Index++) {
    Status->StatusDetails[Index] = u'D';
  }
  SetCmdStatus (Status.p, NVM_SUCCESS);
  // Skipping success leaves the details alone in the text. The last element counts as the
  // terminator's place, so one character fewer than the field holds is printed.
  EXPECT_EQ (Compose (Status.p, u"Op", u"", TRUE, TRUE), std::string (63, 'D') + "\n");
}

TEST (CreateCommandStatusMessage, Arguments)
{
  StatusPtr  Status;
  CHAR16     *pText = nullptr;

  EXPECT_EQ (CreateCommandStatusMessage (nullptr, u"Op", u"", nullptr, TRUE, FALSE, &pText), EFI_INVALID_PARAMETER);
  EXPECT_EQ (CreateCommandStatusMessage (nullptr, u"Op", u"", Status.p, TRUE, FALSE, nullptr), EFI_INVALID_PARAMETER);
  // Neither failed call produced a text, so there is nothing to release here.
  EXPECT_EQ (pText, nullptr);
  // A missing operation name or preposition reads as empty.
  SetObjStatus (Status.p, 1, nullptr, 0, NVM_SUCCESS, OBJECT_TYPE_SOCKET);
  // With both words empty, the line starts with the space that belongs to the kind name.
  EXPECT_EQ (Compose (Status.p, nullptr, nullptr), " Socket 0x0001: Success\n\n");
}

//
// Modules named by their identity.
//

TEST (DimmIdentity, UidTexts)
{
  const struct {
    // Printed with its two bytes swapped: 0x8980 reads "8089". The date and the serial number are
    // swapped in the same way, so 0x4817 reads "1748" and 0xcdab0000 reads "0000abcd". The
    // location is a single byte and stays as it is.
    UINT16      Vendor;
    // Picks the form. With 1 the location and date are included, with 2 they are left out, and
    // with 0 there is no UID at all.
    UINT8       Valid;
    UINT8       Location;
    UINT16      Date;
    // Zero means there is no usable identity, as it does for the vendor, and the text is then
    // empty even with a valid flag of 1.
    UINT32      Serial;
    const char  *Expected;
  } kCases[] = {
    { 0x8980, 1, 0xa2, 0x4817, 0xcdab0000, "8089-a2-1748-0000abcd" },
    { 0x8980, 2, 0xa2, 0x4817, 0xcdab0000, "8089-0000abcd"         },
    { 0x8980, 0, 0xa2, 0x4817, 0xcdab0000, ""                      },
    { 0,      1, 0xa2, 0x4817, 0xcdab0000, ""                      },
    { 0x8980, 1, 0xa2, 0x4817, 0,          ""                      },
    { 0x0100, 1, 0x00, 0x0000, 0x01000000, "0001-00-0000-00000001" },
  };

  for (const auto &Case : kCases) {
    CHAR16  Uid[DIMM_UID_TEXT_LENGTH];

    // An empty UID is still EFI_SUCCESS. A caller learns that a module has no identity from the
    // text, not from the status.
    ASSERT_EQ (FormatDimmUidText (Uid, DIMM_UID_TEXT_LENGTH, Case.Vendor, Case.Valid, Case.Location, Case.Date, Case.Serial),
               EFI_SUCCESS);
    EXPECT_EQ (Narrow (Uid), Case.Expected);
  }

  CHAR16  Short[8];
  // Eight places hold seven characters and the terminator, so the full UID is cut to "8089-a2".
  // The cut is not reported as an error, unlike a null buffer or a length of 0 below.
  ASSERT_EQ (FormatDimmUidText (Short, 8, 0x8980, 1, 0xa2, 0x4817, 0xcdab0000), EFI_SUCCESS);
  EXPECT_EQ (Narrow (Short), "8089-a2");
  EXPECT_EQ (FormatDimmUidText (nullptr, 8, 1, 1, 1, 1, 1), EFI_INVALID_PARAMETER);
  EXPECT_EQ (FormatDimmUidText (Short, 0, 1, 1, 1, 1, 1), EFI_INVALID_PARAMETER);
}

TEST (DimmIdentity, RecordsTheModuleWithItsUid)
{
  StatusPtr  Status;

  // The raw identity values go in and the UID text is built on the way, so this gives the same
  // name as the first row of the previous test. The last argument chooses whether older codes are
  // erased first.
  SetObjStatusForDimmIdentity (Status.p, 0x1001, 0x8980, 1, 0xa2, 0x4817, 0xcdab0000, NVM_ERR_BUSY_DEVICE, FALSE);
  OBJECT_STATUS  *pObject = GetObjectStatus (Status.p, 0x1001);
  ASSERT_NE (pObject, nullptr);
  EXPECT_EQ (pObject->ObjectType, (UINT32)OBJECT_TYPE_DIMM);
  EXPECT_TRUE (pObject->IsObjectIdStr);
  EXPECT_EQ (Narrow (pObject->ObjectIdStr), "8089-a2-1748-0000abcd");
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_BUSY_DEVICE);

  // Erasing first leaves only the new code.
  SetObjStatusForDimmIdentity (Status.p, 0x1001, 0x8980, 1, 0xa2, 0x4817, 0xcdab0000, NVM_SUCCESS, TRUE);
  EXPECT_EQ (CodesSet (pObject), (std::vector<UINT32>{ 0 }));
  // Without the erase the new code joins the old one: { 0 } becomes { 0, 11 }.
  SetObjStatusForDimmIdentity (Status.p, 0x1001, 0x8980, 1, 0xa2, 0x4817, 0xcdab0000, NVM_ERR_DIMM_NOT_FOUND, FALSE);
  EXPECT_EQ (CodesSet (pObject), (std::vector<UINT32>{ 0, 11 }));

  // A new module erased first is created by the erase, so the general
  // status stays that of the last module created before it.
  SetObjStatusForDimmIdentity (Status.p, 0x1101, 0, 0, 0, 0, 0, NVM_ERR_FW_STAGING_FAILED, TRUE);
  EXPECT_EQ (CodesSet (GetObjectStatus (Status.p, 0x1101)), (std::vector<UINT32>{ 69 }));
  // All identity values are zero, so there is no UID text and the module is named by its number.
  EXPECT_FALSE (GetObjectStatus (Status.p, 0x1101)->IsObjectIdStr);
  EXPECT_EQ (Status->ObjectStatusCount, 2);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_BUSY_DEVICE);

  SetObjStatusForDimmIdentity (nullptr, 1, 1, 1, 1, 1, 1, NVM_SUCCESS, TRUE);
}

TEST (DimmIdentity, AModuleInformationRecordNamesItsModule)
{
  StatusPtr  Status;
  // Starts with all fields zero, so only the identity fields set below differ from an empty
  // record.
  DIMM_INFO  Info = {};

  Info.DimmHandle             = 0x0011;
  Info.VendorId               = 0x3C1F;
  Info.ManufacturingInfoValid = 1;
  Info.ManufacturingLocation  = 0x01;
  Info.ManufacturingDate      = 0x2119;
  Info.SerialNumber           = 0x5A000011;
  SetObjStatusForDimmInfo (Status.p, &Info, NVM_ERR_BUSY_DEVICE, FALSE);
  // The erase flag removes the 270 from the call above, so only 11 is left in the check below.
  SetObjStatusForDimmInfo (Status.p, &Info, NVM_ERR_DIMM_NOT_FOUND, TRUE);
  OBJECT_STATUS  *pObject = GetObjectStatus (Status.p, 0x0011);
  ASSERT_NE (pObject, nullptr);
  EXPECT_EQ (pObject->ObjectType, (UINT32)OBJECT_TYPE_DIMM);
  // Traced from the fields: vendor 0x3C1F gives "1f3c", location 0x01 gives "01", date 0x2119
  // gives "1921" and serial 0x5A000011 gives "1100005a".
  EXPECT_EQ (Narrow (pObject->ObjectIdStr), "1f3c-01-1921-1100005a");
  EXPECT_EQ (CodesSet (pObject), (std::vector<UINT32>{ 11 }));

  SetObjStatusForDimmInfo (nullptr, &Info, NVM_SUCCESS, FALSE);
  // Without module information there is no number to record under, so the call adds nothing and
  // the count stays at 1.
  SetObjStatusForDimmInfo (Status.p, nullptr, NVM_SUCCESS, FALSE);
  EXPECT_EQ (Status->ObjectStatusCount, 1);
}

} // namespace
