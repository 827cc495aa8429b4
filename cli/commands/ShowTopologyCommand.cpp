/*
 * Lists the memory modules of the system, both persistent modules and other memory, with their
 * type, capacity and place. ShowTopology gathers two arrays from the driver, the module list and
 * the topology records, and checks the "-socket" and "-dimm" selections against the module list.
 * It then walks the topology records, pairs each with its module where there is one, and writes
 * those that pass the filters. "-all" selects between a flat list with extra keys and a tree of
 * socket, die, controller, channel and slot. The layout chosen there sets both the data set paths
 * and the view attributes, so these must stay matched.
 */
#include <cli/commands/ShowTopologyCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/DimmSelection.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <common/NvmRecords.h>
#include <common/ValueText.h>
#include <driver/NvmDimmConfig.h>
#include <driver/TopologyOps.h>

#define TOPOLOGY_LIST_ROOT  u"/DimmTopologyList"
#define TOPOLOGY_TARGET     u"-topology"

#define DIMM_ID_KEY             u"DimmID"
#define MEMORY_TYPE_KEY         u"MemoryType"
#define CAPACITY_KEY            u"Capacity"
#define PHYSICAL_ID_KEY         u"PhysicalID"
#define DEVICE_LOCATOR_KEY      u"DeviceLocator"
#define SOCKET_ID_KEY           u"SocketID"
#define DIE_ID_KEY              u"DieID"
#define MEM_CONTROLLER_ID_KEY   u"MemControllerID"
#define CHANNEL_ID_KEY          u"ChannelID"
#define CHANNEL_POS_KEY         u"ChannelPos"
#define NODE_CONTROLLER_ID_KEY  u"NodeControllerID"
#define BANK_LABEL_KEY          u"BankLabel"

#define NOT_APPLICABLE_TEXT  u"N/A"

/// Characters of a module identifier text, terminator included.
#define DIMM_ID_TEXT_SIZE  22

// Takes five numbers in this order: socket, die, memory controller, channel, channel position. The
// slot's own data set and the "/Dimm[%d]" below it both use this macro, so the module lands under
// the right slot.
#define TREE_SLOT_PATH \
  TOPOLOGY_LIST_ROOT u"/Socket[%d]/Die[%d]/Imc[%d]/Channel[%d]/Slot[%d]"

static COMMAND  mShowTopologyCommand = {
  .Verb    = u"show",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    ALL_OPTION_SLOT,
    UNITS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (TOPOLOGY_TARGET, NULL, TRUE, ValueEmpty),
    TARGET_SLOT (DIMM_TARGET, u"DimmIDs", FALSE, ValueOptional),
    TARGET_SLOT (SOCKET_TARGET, u"SocketIDs", FALSE, ValueOptional),
  },
  .Properties           = {},
  .Help                 = u"Show the topology of all the DDRs and PMem modules.",
  .Run                  = ShowTopology,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (FALSE),
};

static const PRINTER_TABLE_ATTRIB  mTopologyTableAttributes = {
  {
    { DIMM_ID_KEY, 22, TOPOLOGY_LIST_ROOT u"/DimmTopology." DIMM_ID_KEY },
    { MEMORY_TYPE_KEY, 30, TOPOLOGY_LIST_ROOT u"/DimmTopology." MEMORY_TYPE_KEY },
    { CAPACITY_KEY, 25, TOPOLOGY_LIST_ROOT u"/DimmTopology." CAPACITY_KEY },
    { PHYSICAL_ID_KEY, 10, TOPOLOGY_LIST_ROOT u"/DimmTopology." PHYSICAL_ID_KEY },
    { DEVICE_LOCATOR_KEY, 15, TOPOLOGY_LIST_ROOT u"/DimmTopology." DEVICE_LOCATOR_KEY },
  }
};

static const PRINTER_LIST_ATTRIB  mTopologyFlatListAttributes = {
  {
    { u"DimmTopology", u"---" DIMM_ID_KEY u"=$(" DIMM_ID_KEY u")---", u"   %ls=%ls", DIMM_ID_KEY },
  }
};

// One entry per tree level, each heading indented three spaces more than its parent. The type
// names must match the path elements written by WriteTreeLevels and WriteTopologyRecord.
static const PRINTER_LIST_ATTRIB  mTopologyTreeListAttributes = {
  {
    { u"Socket", u"---" SOCKET_ID_KEY u"=$(" SOCKET_ID_KEY u")---", u"   %ls=%ls", SOCKET_ID_KEY },
    { u"Die", u"   ---" DIE_ID_KEY u"=$(" DIE_ID_KEY u")---", u"   %ls=%ls", DIE_ID_KEY },
    { u"Imc", u"      ---" MEM_CONTROLLER_ID_KEY u"=$(" MEM_CONTROLLER_ID_KEY u")---", u"   %ls=%ls",
      MEM_CONTROLLER_ID_KEY },
    { u"Channel", u"         ---" CHANNEL_ID_KEY u"=$(" CHANNEL_ID_KEY u")---", u"   %ls=%ls", CHANNEL_ID_KEY },
    { u"Slot", u"            ---" CHANNEL_POS_KEY u"=$(" CHANNEL_POS_KEY u")---", u"   %ls=%ls", CHANNEL_POS_KEY },
    { u"Dimm", u"               ---" DIMM_ID_KEY u"=$(" DIMM_ID_KEY u")---", u"                  %ls: %ls",
      DIMM_ID_KEY },
  }
};

// Both views share the table columns and differ only in how the list is laid out.
static const PRINTER_VIEW_ATTRIBS  mTopologyFlatView = { &mTopologyFlatListAttributes, &mTopologyTableAttributes };
static const PRINTER_VIEW_ATTRIBS  mTopologyTreeView = { &mTopologyTreeListAttributes, &mTopologyTableAttributes };

EFI_STATUS
RegisterShowTopologyCommand (
  VOID
  )
{
  return RegisterCommand (&mShowTopologyCommand);
}

/// How the records are written.
typedef enum {
  // Used without "-all": the common keys only, under "/DimmTopology[n]".
  TopologyLayoutDefault,
  // Same path as the default layout, with location keys and the bank label added.
  TopologyLayoutFlat,
  // Modules are nested below the data sets of their location.
  TopologyLayoutTree,
} TOPOLOGY_LAYOUT;

/**
  The module record of a persistent module's topology record, by its
  device handle. The topology's order (PMTT or SMBIOS) need not be the
  module list's (DimmID), so the two are matched by identity, not position.
**/
static const DIMM_INFO *
FindPairedDimm (
  IN const TOPOLOGY_DIMM_INFO  *pRecord,
  IN const DIMM_INFO           *pDimms,
  IN UINT32                    DimmCount
  )
{
  UINT32  Index;

  // Only persistent modules have a record in the module list. NULL therefore has two meanings for
  // the caller: the record is other memory, or it is a persistent module whose handle the list
  // does not hold.
  if (pRecord->MemoryType != MEMORYTYPE_KOLVM) {
    return NULL;
  }

  for (Index = 0; Index < DimmCount; Index++) {
    if (pDimms[Index].DimmHandle == pRecord->DimmHandle) {
      return &pDimms[Index];
    }
  }

  return NULL;
}

/**
  Writes the keys every layout shares, in their order.

  @return The status of making the capacity text.
**/
static EFI_STATUS
WriteCommonKeys (
  IN DATA_SET                  *pDataSet,
  IN const TOPOLOGY_DIMM_INFO  *pRecord,
  IN const CHAR16              *pDimmIdText,
  IN UINT16                    Units
  )
{
  CHAR16      *pText;
  EFI_STATUS  Status;

  SetShowKey (pDataSet, DIMM_ID_KEY, pDimmIdText);
  pText = MemoryTypeToStr (pRecord->MemoryType);
  SetShowKey (pDataSet, MEMORY_TYPE_KEY, pText);
  ReleasePool (pText);
  // The status is kept while the remaining keys are written, so a failed capacity text costs only
  // that one key.
  Status = SetShowCapacityKey (pDataSet, CAPACITY_KEY, pRecord->Capacity, Units);
  SetShowKeyFormat (pDataSet, PHYSICAL_ID_KEY, u"0x%04x", pRecord->PhysicalId);
  SetShowKey (pDataSet, DEVICE_LOCATOR_KEY, pRecord->DeviceLocator);
  return Status;
}

/// The location data sets of the tree above one record.
static VOID
WriteTreeLevels (
  IN PRINTER_CONTEXT           *pPrinterCtx,
  IN const TOPOLOGY_DIMM_INFO  *pRecord
  )
{
  // Runs for every record. Records that share a level write the same text to the same path again,
  // because each path index is also the value written there. Socket 1, die 0, controller 0,
  // channel 2, position 1 ends at "/Socket[1]/Die[0]/Imc[0]/Channel[2]/Slot[1]", with ChannelID
  // "0x0002" on the channel.
  SetShowKeyFormat (LookupShowDataSetAt (pPrinterCtx, TOPOLOGY_LIST_ROOT u"/Socket[%d]", pRecord->SocketId),
                    SOCKET_ID_KEY, u"0x%04x", pRecord->SocketId);
  SetShowKeyFormat (LookupShowDataSetAt (pPrinterCtx, TOPOLOGY_LIST_ROOT u"/Socket[%d]/Die[%d]", pRecord->SocketId,
                                         pRecord->DieId),
                    DIE_ID_KEY, u"0x%04x", pRecord->DieId);
  SetShowKeyFormat (LookupShowDataSetAt (pPrinterCtx, TOPOLOGY_LIST_ROOT u"/Socket[%d]/Die[%d]/Imc[%d]",
                                         pRecord->SocketId, pRecord->DieId, pRecord->ImcId),
                    MEM_CONTROLLER_ID_KEY, u"0x%04x", pRecord->ImcId);
  SetShowKeyFormat (LookupShowDataSetAt (pPrinterCtx, TOPOLOGY_LIST_ROOT u"/Socket[%d]/Die[%d]/Imc[%d]/Channel[%d]",
                                         pRecord->SocketId, pRecord->DieId, pRecord->ImcId, pRecord->ChannelId),
                    CHANNEL_ID_KEY, u"0x%04x", pRecord->ChannelId);
  SetShowKeyFormat (LookupShowDataSetAt (pPrinterCtx, TREE_SLOT_PATH, pRecord->SocketId, pRecord->DieId,
                                         pRecord->ImcId, pRecord->ChannelId, pRecord->ChannelPos),
                    CHANNEL_POS_KEY, u"0x%04x", pRecord->ChannelPos);
}

/**
  Writes one shown record in the chosen layout.

  @return The status of making the capacity text.
**/
static EFI_STATUS
WriteTopologyRecord (
  IN PRINTER_CONTEXT           *pPrinterCtx,
  IN TOPOLOGY_LAYOUT           Layout,
  IN const TOPOLOGY_DIMM_INFO  *pRecord,
  IN const CHAR16              *pDimmIdText,
  IN UINT32                    Shown,
  IN UINT16                    Units
  )
{
  DATA_SET    *pDataSet;
  EFI_STATUS  Status;
  BOOLEAN     Persistent;

  if (Layout == TopologyLayoutTree) {
    WriteTreeLevels (pPrinterCtx, pRecord);
    // The last index counts the records shown so far in the whole listing, not those in this slot:
    // the third one shown is Dimm[2] wherever it sits.
    pDataSet = LookupShowDataSetAt (pPrinterCtx, TREE_SLOT_PATH u"/Dimm[%d]", pRecord->SocketId, pRecord->DieId,
                                    pRecord->ImcId, pRecord->ChannelId, pRecord->ChannelPos, Shown);
    Status = WriteCommonKeys (pDataSet, pRecord, pDimmIdText, Units);
    SetShowKeyFormat (pDataSet, NODE_CONTROLLER_ID_KEY, u"0x%04x", pRecord->NodeControllerId);
    SetShowKey (pDataSet, BANK_LABEL_KEY, pRecord->BankLabel);
    return Status;
  }

  pDataSet = LookupShowDataSetAt (pPrinterCtx, TOPOLOGY_LIST_ROOT u"/DimmTopology[%d]", Shown);
  Status   = WriteCommonKeys (pDataSet, pRecord, pDimmIdText, Units);
  // The default layout stops after the common keys. Only the flat layout has to spell out the
  // location as keys, since in the tree the levels above already carry it.
  if (Layout == TopologyLayoutFlat) {
    Persistent = pRecord->MemoryType == MEMORYTYPE_KOLVM;
    if (Persistent) {
      SetShowKeyFormat (pDataSet, SOCKET_ID_KEY, u"0x%04x", pRecord->SocketId);
      SetShowKeyFormat (pDataSet, MEM_CONTROLLER_ID_KEY, u"0x%04x", pRecord->ImcId);
      SetShowKeyFormat (pDataSet, CHANNEL_ID_KEY, u"0x%04x", pRecord->ChannelId);
      // Decimal here, while the tree writes the same position as four hexadecimal digits.
      SetShowKeyFormat (pDataSet, CHANNEL_POS_KEY, u"%d", pRecord->ChannelPos);
      SetShowKeyFormat (pDataSet, NODE_CONTROLLER_ID_KEY, u"0x%04x", pRecord->NodeControllerId);
    } else {
      // Other memory gets the same keys as persistent modules, with "N/A" as the value, so all
      // flat entries have the same set of keys in the same order.
      SetShowKey (pDataSet, SOCKET_ID_KEY, NOT_APPLICABLE_TEXT);
      SetShowKey (pDataSet, MEM_CONTROLLER_ID_KEY, NOT_APPLICABLE_TEXT);
      SetShowKey (pDataSet, CHANNEL_ID_KEY, NOT_APPLICABLE_TEXT);
      SetShowKey (pDataSet, CHANNEL_POS_KEY, NOT_APPLICABLE_TEXT);
      SetShowKey (pDataSet, NODE_CONTROLLER_ID_KEY, NOT_APPLICABLE_TEXT);
    }

    SetShowKey (pDataSet, BANK_LABEL_KEY, pRecord->BankLabel);
  }

  return Status;
}

EFI_STATUS
ShowTopology (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol;
  CMD_DISPLAY_OPTIONS      *pDisplay = NULL;
  DIMM_INFO                *pDimms;
  UINT32                   DimmCount;
  TOPOLOGY_DIMM_INFO       *pTopology;
  UINT16                   TopologyCount;
  UINT16                   *pSocketIds;
  UINT32                   SocketIdCount;
  UINT16                   *pDimmIds;
  UINT32                   DimmIdCount;
  const CHAR16             *pTargetValue;
  const DIMM_INFO          *pPaired;
  const TOPOLOGY_DIMM_INFO *pRecord;
  TOPOLOGY_LAYOUT          Layout;
  BOOLEAN                  DimmTargetGiven;
  BOOLEAN                  SocketFound;
  CHAR16                   DimmIdText[DIMM_ID_TEXT_SIZE];
  EFI_STATUS               Status;
  EFI_STATUS               TextStatus;
  EFI_STATUS               TopologyStatus;
  UINT16                   Units;
  UINT32                   Index;
  UINT32                   Module;
  UINT32                   Shown;

  if (pCmd == NULL) {
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  // Everything Finish releases starts as NULL, because the option checks below can jump there
  // before anything was allocated.
  pDimms        = NULL;
  DimmCount     = 0;
  pTopology     = NULL;
  TopologyCount = 0;
  pSocketIds    = NULL;
  SocketIdCount = 0;
  pDimmIds      = NULL;
  DimmIdCount   = 0;
  Layout        = TopologyLayoutDefault;

  Status = ReadShowDisplayOptions (pCmd, NULL, 0, &pDisplay);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetSocketTargetIds (pCmd, &pSocketIds, &SocketIdCount);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetDisplayUnits (pCmd, &Units);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = OpenShowConfigProtocol (pCmd, &pNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = GetAllDimmList (pNvmDimmConfigProtocol, pCmd, DIMM_INFO_CATEGORY_NONE, &pDimms, &DimmCount);
  // A call that succeeds without returning a list is treated as "not found", since pairing and
  // both selections depend on the list.
  if (EFI_ERROR (Status) || pDimms == NULL) {
    Status = EFI_ERROR (Status) ? Status : EFI_NOT_FOUND;
    goto Finish;
  }

  // A failed walk still hands out the records it made; they are shown.
  TopologyStatus = pNvmDimmConfigProtocol->GetSystemTopology (pNvmDimmConfigProtocol, &pTopology, &TopologyCount);
  // The message is queued here, but the command goes on if records came back. TopologyStatus is
  // kept apart because Status is reused by the "-dimm" parsing below.
  if (EFI_ERROR (TopologyStatus)) {
    QueueMessage (pCmd, TopologyStatus, u"%ls", CLI_ERR_INTERNAL_ERROR);
  }

  if (pTopology == NULL) {
    Status = EFI_ERROR (TopologyStatus) ? TopologyStatus : EFI_NOT_FOUND;
    goto Finish;
  }

  // The operation fills at most this many records, whatever its count says.
  if (TopologyCount > MAX_TOPOLOGY_DIMMS) {
    TopologyCount = MAX_TOPOLOGY_DIMMS;
  }

  DimmTargetGiven = CommandHasTarget (pCmd, DIMM_TARGET);
  if (DimmTargetGiven) {
    pTargetValue = GetTargetValue (pCmd, DIMM_TARGET);
    Status       = GetDimmIdsFromString (pCmd, pTargetValue, pDimms, DimmCount, &pDimmIds, &DimmIdCount);
    if (EFI_ERROR (Status)) {
      goto Finish;
    }

    // "-dimm" without a value names every module, as it does for the other commands.
    if (DimmIdCount == 0) {
      // The pointer is about to be replaced, so whatever the parser returned has to be released
      // first.
      ReleasePool (pDimmIds);
      pDimmIds = (UINT16 *)AllocateZeroPool (sizeof (UINT16) * DimmCount);
      if (pDimmIds == NULL) {
        QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
        Status = EFI_OUT_OF_RESOURCES;
        goto Finish;
      }

      // The new array has room for DimmCount IDs, and DimmIdCount starts at 0, so the loop fills
      // it exactly.
      for (Module = 0; Module < DimmCount; Module++) {
        pDimmIds[DimmIdCount++] = pDimms[Module].DimmID;
      }
    }
  }

  // Each requested socket must hold at least one module that "-dimm" allows. If "-dimm" names a
  // module on socket 0 and "-socket" asks for 0 and 1, socket 1 fails the whole command before
  // anything is written. The module list is searched, not the topology, so a socket that holds
  // only other memory is refused as well.
  for (Index = 0; Index < SocketIdCount; Index++) {
    SocketFound = FALSE;
    for (Module = 0; Module < DimmCount && !SocketFound; Module++) {
      SocketFound = (!DimmTargetGiven || IsValueInU16List (pDimmIds, DimmIdCount, pDimms[Module].DimmID)) &&
                    pDimms[Module].SocketId == pSocketIds[Index];
    }

    if (!SocketFound) {
      // The message depends on whether "-dimm" narrowed the search, because then the socket itself
      // may be valid.
      QueueMessage (pCmd, EFI_NOT_FOUND, u"%ls",
                    DimmTargetGiven ? u"Error: None of the specified PMem module(s) belong to the specified socket(s)."
                                    : u"Error: The socket identifier is not valid.");
      Status = EFI_NOT_FOUND;
      goto Finish;
    }
  }

  if (pDisplay->AllOptionSet) {
    // The first record's PMTT revision decides the layout for all records. The count is tested
    // first, so that an empty topology does not read pTopology[0]; it gets the flat layout.
    Layout = (TopologyCount > 0 && pTopology[0].PmttRevision == 2) ? TopologyLayoutTree : TopologyLayoutFlat;
    RecordCommandName (u"DimmTopology", 1, NULL);
  }

  // Starting from the topology status means that a failed walk is still returned after its records
  // have been shown.
  Status = TopologyStatus;
  Shown  = 0;
  for (Index = 0; Index < TopologyCount; Index++) {
    pRecord = &pTopology[Index];
    pPaired = FindPairedDimm (pRecord, pDimms, DimmCount);
    // Compares the record's own socket, so with "-socket" alone the other memory on that socket is
    // listed too.
    if (SocketIdCount > 0 && !IsValueInU16List (pSocketIds, SocketIdCount, pRecord->SocketId)) {
      continue;
    }

    // A record without a paired module never passes a "-dimm" selection, so this target leaves out
    // all other memory, even when it is given without a value.
    if (DimmTargetGiven && (pPaired == NULL || !IsValueInU16List (pDimmIds, DimmIdCount, pPaired->DimmID))) {
      continue;
    }

    if (pRecord->MemoryType == MEMORYTYPE_KOLVM) {
      // An unpaired persistent record is still shown when "-dimm" is absent. Its identifier is
      // then made from the handle with no UID.
      TextStatus = GetPreferredDimmIdString (pRecord->DimmHandle, pPaired != NULL ? pPaired->DimmUid : NULL,
                                             DimmIdText, DIMM_ID_TEXT_SIZE);
      if (EFI_ERROR (TextStatus)) {
        Status = TextStatus;
        goto Finish;
      }
    } else {
      StrCpyS (DimmIdText, DIMM_ID_TEXT_SIZE, NOT_APPLICABLE_TEXT);
    }

    TextStatus = WriteTopologyRecord (pCmd->pPrintCtx, Layout, pRecord, DimmIdText, Shown, Units);
    // Keeps the first failure: a later success does not hide it, and the loop carries on with the
    // next record.
    if (!EFI_ERROR (Status)) {
      Status = TextStatus;
    }

    // Advances only for records that were written, so the indexes have no gaps. If records 0 and 2
    // pass the filters, they become DimmTopology[0] and DimmTopology[1].
    Shown++;
  }

  if (pCmd->pPrintCtx != NULL) {
    // The default and flat layouts both write "/DimmTopology[n]" and so share the flat view.
    PrinterSetViewAttribs (pCmd->pPrintCtx, TOPOLOGY_LIST_ROOT,
                           Layout == TopologyLayoutTree ? &mTopologyTreeView : &mTopologyFlatView);
  }

Finish:
  FlushShowPrinter (pCmd->pPrintCtx);
  FreeShowDisplayOptions (pDisplay);

  // pRecord and pPaired point into pTopology and pDimms, so these arrays are released only after
  // the loop and the flush.
  ReleasePool (pDimms);
  ReleasePool (pTopology);
  ReleasePool (pSocketIds);
  ReleasePool (pDimmIds);
  return Status;
}
