/*
 * Shows the boot status register of memory modules, split into its bit fields. ShowRegister opens
 * the driver protocol, lists the modules, checks both targets and reads the register of each
 * selected module. PrintBsr then puts the value into the printer's data tree, where SetBsrFields
 * cuts it up by constant field tables. The paths and keys written under /RegList have to match
 * those the list attributes name. What was collected goes to ProcessCommandPrinter at the common
 * exit, ahead of the releases.
 */
#include <cli/commands/ShowRegisterCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandStart.h>
#include <cli/DimmSelection.h>
#include <cli/NvmDimmCli.h>
#include <cli/ResultTree.h>
#include <cli/TemplateSlots.h>
#include <common/CommandStatus.h>
#include <common/NvmRecords.h>
#include <driver/NvmDimmConfig.h>

#define REGISTER_TARGET    u"-register"
#define REGISTER_BSR       u"BSR"
#define REGISTER_OS        u"OS"
#define REGISTER_LIST_ROOT u"/RegList"

static COMMAND  mShowRegisterCommand = {
  .Verb    = u"show",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (DIMM_TARGET, u"DimmIDs", TRUE, ValueOptional),
    TARGET_SLOT (REGISTER_TARGET, u"Register", TRUE, ValueOptional),
  },
  .Properties = {},
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Show Key PMem module Registers.", ShowRegister),
};

// The level names "Dimm" and "Register" match the path segments used in ShowRegister and PrintBsr,
// and the $(...) placeholders match the keys DimmID and RegType set there. Renaming one side alone
// breaks the headings.
static const PRINTER_LIST_ATTRIB  mRegisterListAttributes = {
  {
    { u"Dimm", u"---DimmID=$(DimmID) Registers---", u"   %ls=%ls", u"DimmID" },
    { u"Register", u"   ---RegType=$(RegType)", u"      %ls: %ls", u"RegType" },
  }
};

// No table layout is given (NULL), which is why ShowRegister forces the list view.
static const PRINTER_VIEW_ATTRIBS  mRegisterViewAttributes = { &mRegisterListAttributes, NULL };

// Values "-register" accepts. "OS" passes the check but selects no register node, so with it alone
// a module shows just its identifier.
static const CHAR16 *const  mRegisterNames[] = { REGISTER_BSR, REGISTER_OS };

/// One field of the boot status register.
typedef struct {
  const CHAR16  *pKey;
  // Position of the field's lowest bit, counted from 0. The bit range in pKey is plain text, so it
  // has to be kept in step by hand: "[28:27]" goes with LowBit 27 and Width 28 - 27 + 1 = 2.
  UINT8         LowBit;
  UINT8         Width;
  // Receives one 32-bit argument, so it needs exactly one conversion of that size.
  const CHAR16  *pFormat;
} BSR_FIELD;

// Fields common to both interface generations. They cover bits 0 to 35 without gap or overlap; the
// bits from 36 up come from one of the two tables below.
static const BSR_FIELD  mBsrFields[] = {
  { u"  [07:00] MajorCheckpoint --------------------------", 0, 8, u"0x%x" },
  { u"  [15:08] MinorCheckpoint --------------------------", 8, 8, u"0x%x" },
  { u"  [17:16] MR (Media Ready) -------------------------", 16, 2, u"0x%x (00:notReady; 1:Ready; 2:Error; 3:Rsv)" },
  { u"  [18:18] DT (DDRT IO Init Started) ----------------", 18, 1, u"0x%x (0:notStarted; 1:Training Started)" },
  { u"  [19:19] PCR (PCR access locked) ------------------", 19, 1, u"0x%x (0:Unlocked; 1:Locked)" },
  { u"  [20:20] MBR (Mailbox Ready) ----------------------", 20, 1, u"0x%x (0:notReady; 1:Ready)" },
  { u"  [21:21] WTS (Watchdog Status)---------------------", 21, 1, u"0x%x (0:noChange; 1:WT NMI generated)" },
  { u"  [22:22] FRCF (First Fast Refresh Completed) ------", 22, 1,
    u"0x%x (0:noChange; 1:1stRefreshCycleCompleted)" },
  { u"  [23:23] CR (Credit Ready) ------------------------", 23, 1, u"0x%x (0:WDB notFlushed; 1:WDB Flushed)" },
  { u"  [24:24] MD (Media Disabled) ----------------------", 24, 1,
    u"0x%x (0:User Data is accessible; 1:User Data is not accessible)" },
  { u"  [25:25] SVNDE (SVN Downgrade Opt-In Enable) ------", 25, 1, u"0x%x (0:Not Enabled; 1:Enabled)" },
  { u"  [26:26] SVNCOIS (SVN Downgrade Opt-In Was Enabled)", 26, 1, u"0x%x (0:Never Enabled; 1:Has Been Enabled)" },
  { u"  [28:27] DR (DRAM Ready(AIT)) ---------------------", 27, 2,
    u"0x%x (0:Not trained,Not Loaded; 1:Trained,Not Loaded; 2:Error; 3:Trained,Loaded(Ready))" },
  { u"  [29:29] RR (Reboot Required) ---------------------", 29, 1,
    u"0x%x (0:No reset is needed by the PMem module; 1:The PMem modules internal state requires a platform power "
    u"cycle)" },
  { u"  [30:30] LFOPB ------------------------------------", 30, 1, u"0x%x (0:No Error; 1:Fatal Link Error)" },
  { u"  [31:31] SVNWC ------------------------------------", 31, 1,
    u"0x%x (0:The SVN Opt-In Window is open; 1:The SVN Opt-In Window is closed)" },
  { u"  [33:32] Rsvd -------------------------------------", 32, 2, u"0x%x (Rsvd)" },
  { u"  [35:34] DTS --------------------------------------", 34, 2,
    u"0x%x (00:Training Not Complete; 1:Training Complete; 2:Training Failure; 3:S3 Complete)" },
};

/// The fields above bit 35 of a module whose interface is above 2.2.
static const BSR_FIELD  mBsrActivateFields[] = {
  { u"  [36:36] FAC --------------------------------------", 36, 1,
    u"0x%x (0:FW Activate has not completed; 1:FW Activate has completed)\n" },
  { u"  [63:37] Rsvd1 ------------------------------------", 37, 27, u"0x%x (Rsvd1)\n" },
};

/// The field above bit 35 of older modules.
static const BSR_FIELD  mBsrReservedFields[] = {
  { u"  [63:36] Rsvd1 ------------------------------------", 36, 28, u"0x%x (Rsvd1)\n" },
};

EFI_STATUS
RegisterShowRegisterCommand (
  VOID
  )
{
  return RegisterCommand (&mShowRegisterCommand);
}

static EFI_STATUS
SetBsrFields (
  IN DATA_SET         *pDataSet,
  IN UINT64           Bsr,
  IN const BSR_FIELD  *pFields,
  IN UINTN            Count
  )
{
  // Keys are set in table order. The first failed store ends the loop and its status is returned;
  // a Count of 0 gives EFI_SUCCESS.
  UINTN       Index;
  UINT32      Value;
  EFI_STATUS  Status;

  Status = EFI_SUCCESS;
  for (Index = 0; Index < Count && !EFI_ERROR (Status); Index++) {
    // Every field is at most 28 bits wide and prints as a 32-bit value.
    Value  = (UINT32)((Bsr >> pFields[Index].LowBit) & ((1ull << pFields[Index].Width) - 1));
    // Example: for the DR field a Bsr of 0x18000000 is shifted right by 27 to 3, masked with (1 <<
    // 2) - 1 = 3, and prints as "0x3" followed by the legend. The cast above makes the argument
    // match the 32-bit %x.
    Status = SetKeyValueWideStrFormat (pDataSet, pFields[Index].pKey, pFields[Index].pFormat, Value);
  }

  return Status;
}

/// The register node of one module.
static EFI_STATUS
PrintBsr (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN UINT32           DimmIndex,
  IN UINT32           RegisterIndex,
  IN UINT64           Bsr,
  IN const DIMM_INFO  *pDimm
  )
{
  DATA_SET    *pDataSet;
  BOOLEAN     HasActivate;
  EFI_STATUS  Status;

  // The minor number counts only when the major is exactly 2: 2.2 gives FALSE, 2.3 and 3.0 give
  // TRUE, and 1.15 gives FALSE despite its larger minor.
  HasActivate = pDimm->FwVer.FwApiMajor > 2 || (pDimm->FwVer.FwApiMajor == 2 && pDimm->FwVer.FwApiMinor > 2);
  // Every later step is guarded by Status, so pDataSet is not used after a failed lookup and the
  // first failure is the one returned.
  Status      = LookupDataSetFormat (pPrinterCtx, &pDataSet, REGISTER_LIST_ROOT u"/Dimm[%d]/Register[%d]", DimmIndex,
                                     RegisterIndex);
  if (!EFI_ERROR (Status)) {
    Status = SetKeyValueWideStr (pDataSet, u"RegType", REGISTER_BSR);
  }

  if (!EFI_ERROR (Status)) {
    // The raw value is padded to 16 hex digits, the full 64 bits, and precedes the decoded fields.
    Status = SetKeyValueWideStrFormat (pDataSet, u"Boot Status", u"0x%016llx", Bsr);
  }

  if (!EFI_ERROR (Status)) {
    Status = SetBsrFields (pDataSet, Bsr, mBsrFields, ARRAY_SIZE (mBsrFields));
  }

  if (!EFI_ERROR (Status)) {
    // Exactly one of the two tables is used. Either way bits 36 to 63 are shown once: as 1 + 27
    // bits with the activation field, or as a single block of 28.
    Status = HasActivate ? SetBsrFields (pDataSet, Bsr, mBsrActivateFields, ARRAY_SIZE (mBsrActivateFields))
                         : SetBsrFields (pDataSet, Bsr, mBsrReservedFields, ARRAY_SIZE (mBsrReservedFields));
  }

  return Status;
}

EFI_STATUS
ShowRegister (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  COMMAND_STATUS           *pCommandStatus;
  DATA_SET                 *pDataSet;
  DIMM_INFO                *pDimms;
  UINT16                   *pDimmIds;
  CHAR16                   *pDimmValue;
  CHAR16                   *pRegisterValue;
  CHAR16                   DimmStr[MAX_DIMM_UID_LENGTH];
  UINT64                   Bsr;
  UINT32                   DimmCount;
  UINT32                   DimmIdsCount;
  UINT32                   Index;
  UINT32                   Printed;
  UINT32                   Registers;
  BOOLEAN                  ShowBsr;
  EFI_STATUS               Status;

  // Returns directly because the code at Finish dereferences pCmd. The cast gives NULL the printer
  // context type, whereas the other calls here pass a COMMAND pointer.
  if (pCmd == NULL) {
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls\n", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  // Must be set before the first goto: Finish hands these pointers to the release calls whichever
  // step failed. A DimmIdsCount left at 0 also means "no module filter" in the loop.
  pCommandStatus = NULL;
  pDimms         = NULL;
  pDimmIds       = NULL;
  DimmCount      = 0;
  DimmIdsCount   = 0;

  Status = OpenConfigProtocolForCommand (pCmd, &pNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetDimmList (pNvmDimmConfigProtocol, pCmd, DIMM_INFO_CATEGORY_NONE, &pDimms, &DimmCount);
  if (EFI_ERROR (Status)) {
    // Only the case of no modules gets a message here; other failures go to Finish with their
    // status unchanged.
    if (Status == EFI_NOT_FOUND) {
      QueueMessage (pCmd, Status, u"No functional PMem modules in the system.");
    }

    goto Finish;
  }

  pDimmValue     = GetTargetValue (pCmd, DIMM_TARGET);
  pRegisterValue = GetTargetValue (pCmd, REGISTER_TARGET);
  // NULL and empty differ: NULL is an incomplete command, while an empty value is valid and means
  // no restriction. The check also protects the [0] accesses below.
  if (pDimmValue == NULL || pRegisterValue == NULL) {
    Status = EFI_INVALID_PARAMETER;
    QueueMessage (pCmd, Status, u"Syntax Error: Incomplete syntax.");
    goto Finish;
  }

  // The identifiers are resolved against pDimms, so the module list has to be fetched first.
  if (pDimmValue[0] != u'\0') {
    Status = GetDimmIdsFromString (pCmd, pDimmValue, pDimms, DimmCount, &pDimmIds, &DimmIdsCount);
    if (EFI_ERROR (Status)) {
      goto Finish;
    }
  }

  // Needed before the loop: each register read receives this object, and its general status
  // becomes the command's result.
  Status = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls\n", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  if (pRegisterValue[0] != u'\0') {
    Status = CheckDisplayListValues (pRegisterValue, mRegisterNames, ARRAY_SIZE (mRegisterNames));
    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, Status, u"Syntax Error: Incorrect value for target %ls.", REGISTER_TARGET);
      goto Finish;
    }
  }

  // An empty value selects everything. "BSR" and "BSR,OS" give TRUE, "OS" alone gives FALSE.
  ShowBsr   = pRegisterValue[0] == u'\0' || IsStringInCommaList (pRegisterValue, REGISTER_BSR);
  // Printed numbers the output nodes, not the positions in pDimms: if only the third module is
  // selected, its node is still Dimm[0].
  Printed   = 0;
  Registers = 0;
  for (Index = 0; Index < DimmCount; Index++) {
    if (DimmIdsCount != 0 && !IsValueInU16List (pDimmIds, DimmIdsCount, pDimms[Index].DimmID)) {
      continue;
    }

    // The register is read even when ShowBsr is FALSE, so a failing read ends the command for
    // "-register OS" too.
    Status = pNvmDimmConfigProtocol->RetrieveDimmRegisters (pNvmDimmConfigProtocol, pDimms[Index].DimmID, &Bsr, NULL,
                                                            pCommandStatus);
    if (EFI_ERROR (Status)) {
      // The walk ends without the command status.
      goto Finish;
    }

    Status = GetPreferredDimmIdString (pDimms[Index].DimmHandle, pDimms[Index].DimmUid, DimmStr, ARRAY_SIZE (DimmStr));
    if (EFI_ERROR (Status)) {
      break;
    }

    // A node that cannot be written is logged; the walk goes on.
    Status = LookupDataSetFormat (pCmd->pPrintCtx, &pDataSet, REGISTER_LIST_ROOT u"/Dimm[%d]", Printed);
    if (!EFI_ERROR (Status)) {
      Status = SetKeyValueWideStr (pDataSet, u"DimmID", DimmStr);
    }

    if (!EFI_ERROR (Status) && ShowBsr) {
      Status = PrintBsr (pCmd->pPrintCtx, Printed, Registers, Bsr, &pDimms[Index]);
      // Runs on across modules and advances even if PrintBsr failed. With every module selected,
      // the second one gets Dimm[1]/Register[1].
      Registers++;
    }

    if (EFI_ERROR (Status)) {
      NVDIMM_CRIT ("Failed to Set KeyVal pair (0x%x)", Status);
    }

    Printed++;
  }

  // Replaces whatever status the loop left, so a node that could not be stored does not by itself
  // make the command fail.
  Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
  if (EFI_ERROR (PrinterSetCommandStatus (pCmd->pPrintCtx, Status, u"Show Register", u" on", pCommandStatus))) {
    NVDIMM_CRIT ("Failed to buffer a command status object!");
  }

  // The context is tested before it is used, and the view flags change only once the attributes
  // have been accepted.
  if (pCmd->pPrintCtx != NULL && !EFI_ERROR (PrinterSetViewAttribs (pCmd->pPrintCtx, REGISTER_LIST_ROOT,
                                                                      &mRegisterViewAttributes)))
  {
    // The table flag is cleared as well as the list flag set, because the attributes hold no table
    // layout.
    pCmd->pPrintCtx->FormatTypeFlags &= ~PRINTER_VIEW_TABLE;
    pCmd->pPrintCtx->FormatTypeFlags |= PRINTER_VIEW_LIST;
  }

Finish:
  // Reached on success and on failure alike, so queued messages are processed in both cases. The
  // command status handed to the printer is freed only after this call.
  ProcessCommandPrinter (pCmd->pPrintCtx);
  FreeCommandStatus (&pCommandStatus);
  ReleasePool (pDimmIds);
  ReleasePool (pDimms);
  return Status;
}
