/*
 * Shows the platform configuration data of the selected modules as a nested list, and provides the
 * starting steps that collect the protocol, module records, command status and module ids. ShowPcd
 * runs those steps, turns the target value into a selection, has the driver return an array of
 * module records, and writes each record below /PcdList/Dimm[n]. The contents of a partition are
 * written by separate label storage and configuration printers, under a path built here. The list
 * view is attached only after all records were written, and the cleanup at Finish serves success
 * and failure alike.
 */
#include <cli/commands/ShowPcdCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <Protocol/NvmDimmConfig.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandStart.h>
#include <cli/DimmSelection.h>
#include <cli/NvmDimmCli.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <cli/commands/LabelStorageAreaPrinter.h>
#include <cli/commands/PcdPrinter.h>
#include <cli/commands/PcdPrinterKeys.h>
#include <common/ProtocolUtility.h>
#include <common/Utility.h>
#include <driver/AcpiPcdOps.h>
#include <driver/NvmDimmConfig.h>
#include <shim/Format.h>

#define PCD_LIST_ROOT  u"/PcdList"

static COMMAND  mShowPcdCommand = {
  .Verb    = u"show",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    LARGE_PAYLOAD_OPTION_SLOT,
    SMALL_PAYLOAD_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (DIMM_TARGET, u"DimmIDs", FALSE, ValueOptional),
    TARGET_SLOT (PCD_TARGET, u"Config|LSA", TRUE, ValueOptional),
  },
  .Properties           = {},
  .Help                 = u"Show platform configuration data (PCD) stored on one or more PMem modules.",
  .Run                  = ShowPcd,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (FALSE),
};

static const PRINTER_LIST_ATTRIB  mPcdListAttributes = {
  {
    { u"Dimm", u"--DimmID:$(DimmID)--", u"   %ls: %ls", u"DimmID" },
    { u"Pcd", u"--Pcd:$(Pcd)--", u"   %ls: %ls", u"Pcd" },
    { u"Table", u"   ---Table: $(Table)---", u"      %ls: %ls", u"Table" },
    { u"PcatTable", u"      PcatTable   : $(PcatTable)", u"      %ls: %ls", u"PcatTable" },
    { u"IdentificationInfoTable", u"      IdentificationInfoTable   : $(IdentificationInfoTable)", u"      %ls: %ls",
      u"IdentificationInfoTable" },
  }
};

static const PRINTER_VIEW_ATTRIBS  mPcdViewAttributes = { &mPcdListAttributes, NULL };

EFI_STATUS
RegisterShowPcdCommand (
  VOID
  )
{
  return RegisterCommand (&mShowPcdCommand);
}

/**
  The PCD selection of the "-pcd" value: both for an empty value, else
  Config or LSA (any case).

  @retval FALSE  Another value.
**/
static BOOLEAN
ParsePcdSelection (
  IN  const CHAR16  *pValue,
  OUT UINT8         *pSelection
  )
{
  // NULL must be tested before the first character is read. When the function returns FALSE,
  // *pSelection has not been written, so the caller must not use it.
  if (pValue == NULL || pValue[0] == u'\0') {
    *pSelection = PCD_TARGET_ALL;
  } else if (StrICmp (pValue, PCD_CONFIG) == 0) {
    *pSelection = PCD_TARGET_CONFIG;
  } else if (StrICmp (pValue, PCD_LSA) == 0) {
    *pSelection = PCD_TARGET_LSA;
  } else {
    return FALSE;
  }
  return TRUE;
}

/// Prints one module's entry at "/PcdList/Dimm[Index]".
static EFI_STATUS
PrintDimmPcd (
  IN const DIMM_PCD_INFO  *pInfo,
  IN UINT32               Index,
  IN UINT8                Selection,
  IN PRINTER_CONTEXT      *pPrinterCtx
  )
{
  CHAR16      DimmPath[PCD_PATH_SIZE];
  CHAR16      PcdPath[PCD_PATH_SIZE];
  CHAR16      DimmId[MAX_DIMM_UID_LENGTH];
  UINT64      DataSize;
  EFI_STATUS  Status;

  // The id text is made before anything is written, so a failure here leaves no half-filled entry
  // for this module. Entries of earlier modules stay in the printer context.
  Status = GetPreferredDimmIdString (pInfo->DimmHandle, pInfo->DimmUid, DimmId, ARRAY_SIZE (DimmId));
  if (EFI_ERROR (Status)) {
    return Status;
  }
  // The buffer size is passed in bytes here, but as an element count to GetPreferredDimmIdString
  // above. Index 2 gives /PcdList/Dimm[2].
  UnicodeSFormat (DimmPath, sizeof (DimmPath), u"%ls/Dimm[%d]", PCD_LIST_ROOT, Index);
  SetPcdKey (pPrinterCtx, DimmPath, u"DimmID", u"%ls", (const CHAR16 *)DimmId);

  if (Selection == PCD_TARGET_ALL || Selection == PCD_TARGET_LSA) {
    UnicodeSFormat (PcdPath, sizeof (PcdPath), u"%ls/Pcd[%d]", DimmPath, 0);
    SetPcdKey (pPrinterCtx, PcdPath, u"Pcd", u"%ls", (const CHAR16 *)PCD_LSA);
    PrintLabelStorageArea (pInfo->pLsa, pPrinterCtx, PcdPath);
  }
  if (Selection == PCD_TARGET_ALL || Selection == PCD_TARGET_CONFIG) {
    // The index is fixed per partition: LSA is Pcd[0] and Config is Pcd[1], also when Config alone
    // is selected. For the first module this path is /PcdList/Dimm[0]/Pcd[1].
    UnicodeSFormat (PcdPath, sizeof (PcdPath), u"%ls/Pcd[%d]", DimmPath, 1);
    SetPcdKey (pPrinterCtx, PcdPath, u"Pcd", u"%ls", (const CHAR16 *)PCD_CONFIG);
    // Without a configuration copy the entry keeps its Pcd key and gets no tables below it.
    if (pInfo->pConfigData != NULL) {
      // The copy holds the partition up to the furthest end of the tables
      // its header names, and at least the header.
      DataSize = GetPcdOemDataSize (pInfo->pConfigData);
      // The size is derived from what the data's own header says, so it is capped at the
      // partition's maximum before it goes to the printer. The cap must also come before the cast
      // to UINT32, which would cut a larger value to its low 32 bits.
      if (DataSize > PCD_OEM_PARTITION_MAX_DATA_SIZE) {
        DataSize = PCD_OEM_PARTITION_MAX_DATA_SIZE;
      }
      PrintPcdConfigurationHeader (pInfo->pConfigData, (UINT32)DataSize, pPrinterCtx, PcdPath);
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS
GetPcdCommandTargets (
  IN  COMMAND                  *pCmd,
  OUT NVMDIMM_CONFIG_PROTOCOL  **ppNvmDimmConfigProtocol,
  OUT DIMM_INFO                **ppDimms,
  OUT UINT32                   *pDimmCount,
  OUT COMMAND_STATUS           **ppCommandStatus,
  OUT UINT16                   **ppDimmIds,
  OUT UINT32                   *pDimmIdsCount
  )
{
  EFI_STATUS  Status;

  // The outputs are filled step by step, and a failure returns at once with the later ones
  // untouched. The caller must therefore set its pointers to NULL and its counts to 0 beforehand,
  // because its cleanup reads them whatever the result.
  Status = OpenConfigProtocolForCommand (pCmd, ppNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  Status = GetAllDimmList (*ppNvmDimmConfigProtocol, pCmd, 0, ppDimms, pDimmCount);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  if (EFI_ERROR (InitializeCommandStatus (ppCommandStatus))) {
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, CLI_ERR_OUT_OF_MEMORY);
    return EFI_OUT_OF_RESOURCES;
  }
  // Without -dimm the id list is not written at all; it is empty because the caller started it as
  // NULL and 0.
  if (!CommandHasTarget (pCmd, DIMM_TARGET)) {
    return EFI_SUCCESS;
  }
  // The ids are resolved against the module records, so GetAllDimmList must have run before this.
  Status = GetDimmIdsFromString (pCmd, GetTargetValue (pCmd, DIMM_TARGET), *ppDimms, *pDimmCount, ppDimmIds,
                                 pDimmIdsCount);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  if (!AllDimmsInListManageable (*ppDimms, *pDimmCount, *ppDimmIds, *pDimmIdsCount)) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls\n", DIMM_NOT_MANAGEABLE_ERROR);
    return EFI_INVALID_PARAMETER;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
ShowPcd (
  IN COMMAND  *pCmd
  )
{
  EFI_STATUS               Status;
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  PRINTER_CONTEXT          *pPrinterCtx;
  COMMAND_STATUS           *pCommandStatus;
  DIMM_INFO                *pDimms;
  UINT32                   DimmCount;
  UINT16                   *pDimmIds;
  UINT32                   DimmIdsCount;
  DIMM_PCD_INFO            *pPcdInfo;
  UINT32                   PcdInfoCount;
  UINT32                   Index;
  UINT8                    Selection;
  const CHAR16             *pValue;

  if (pCmd == NULL) {
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }
  // Set before the first jump to Finish, since the code there reads them all.
  // pNvmDimmConfigProtocol is not among them and may be used only once GetPcdCommandTargets has
  // succeeded.
  pPrinterCtx    = pCmd->pPrintCtx;
  pCommandStatus = NULL;
  pDimms         = NULL;
  DimmCount      = 0;
  pDimmIds       = NULL;
  DimmIdsCount   = 0;
  pPcdInfo       = NULL;
  PcdInfoCount   = 0;

  Status = GetPcdCommandTargets (pCmd, &pNvmDimmConfigProtocol, &pDimms, &DimmCount, &pCommandStatus, &pDimmIds,
                                 &DimmIdsCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  // The value is checked after the shared steps, so an unreachable driver or a bad -dimm value is
  // reported ahead of a bad -pcd value.
  pValue = GetTargetValue (pCmd, PCD_TARGET);
  if (!ParsePcdSelection (pValue, &Selection)) {
    QueueMessage (pPrinterCtx, EFI_INVALID_PARAMETER, u"%ls\n", PCD_TARGET_ERROR);
    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  // The array and its length belong to this function after the call and are released together at
  // Finish.
  Status = pNvmDimmConfigProtocol->GetPcd (pNvmDimmConfigProtocol, Selection, pDimmIds, DimmIdsCount, &pPcdInfo,
                                           &PcdInfoCount, pCommandStatus);
  if (EFI_ERROR (Status)) {
    // The code returned comes from the command status, not from the error of GetPcd itself.
    Status = NvmStatusToEfiStatus (pCommandStatus->GeneralStatus);
    goto Finish;
  }

  for (Index = 0; Index < PcdInfoCount; Index++) {
    Status = PrintDimmPcd (&pPcdInfo[Index], Index, Selection, pPrinterCtx);
    if (EFI_ERROR (Status)) {
      goto Finish;
    }
  }

  if (pPrinterCtx != NULL) {
    PrinterSetViewAttribs (pPrinterCtx, PCD_LIST_ROOT, &mPcdViewAttributes);
    // The view above has attributes for a list and none for a table, so the table bit is cleared
    // and the list bit set; the other format flags stay as they were.
    pPrinterCtx->FormatTypeFlags &= ~PRINTER_VIEW_TABLE;
    pPrinterCtx->FormatTypeFlags |= PRINTER_VIEW_LIST;
    pPrinterCtx->SkipSuccessLine  = TRUE;
  }
  Status = EFI_SUCCESS;

Finish:
  if (pCommandStatus != NULL) {
    // Queued ahead of the flush below, so that the status is part of what gets printed. A failure
    // to queue it is logged and does not change the command's result.
    if (EFI_ERROR (PrinterSetCommandStatus (pPrinterCtx, Status, u"Show Platform Config Data", u" on", pCommandStatus))) {
      NVDIMM_CRIT ("Failed to buffer a command status object!");
    }
  }
  FlushShowPrinter (pPrinterCtx);
  FreeCommandStatus (&pCommandStatus);
  FreeDimmPcdInfoArray (pPcdInfo, PcdInfoCount);
  ReleasePool (pDimmIds);
  ReleasePool (pDimms);
  return Status;
}
