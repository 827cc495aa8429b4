/** @file
  Partition 1 as the system reads and writes it: the read with the module's
  copy and a generated header, the write, sequence numbers, the
  configuration input made from a module's goals, and the current
  configuration loaded into the module record.
**/

#include <core/PcdLayout.h>

#include <Library/MemoryAllocationLib.h>
#include <common/PlatformDimmConfig.h>
#include <common/PlatformIds.h>
#include <common/Utility.h>
#include <core/AcpiParsing.h>
#include <core/DimmList.h>
#include <core/PcdTransfer.h>
#include <core/PlatformTables.h>
#include <core/RegionGoal.h>
#include <shim/DebugLog.h>

//
// The generated header's identity.
//
#define GENERATED_HEADER_OEM_ID            "TAVIX "
// Padded with spaces to the width of its field, because the generator copies the field's size and
// not the string's length. A shorter literal would be read past its end.
#define GENERATED_HEADER_OEM_TABLE_ID      "DIMCFG  "
#define GENERATED_HEADER_OEM_REVISION      2
#define GENERATED_HEADER_CREATOR_ID        "ZUPH"
#define GENERATED_HEADER_CREATOR_REVISION  0

/// The platform provisions capacity itself (ProvisionCapacityMode).
#define PROVISION_CAPACITY_MODE_PLATFORM  1

// The transfer's write-through copy and a read's copy share one buffer size.
static_assert (PCD_OEM_CACHE_BUFFER_SIZE == PCD_OEM_PARTITION_WRITE_SIZE, "one size of partition-1 copy");

static const EFI_GUID  mConfigManagementAttributesGuid = PCD_CONFIG_MANAGEMENT_ATTRIBUTES_GUID;

/// TRUE when the first Length bytes are all 0.
static BOOLEAN
IsAllZero (
  IN const UINT8  *pBytes,
  IN UINT32       Length
  )
{
  UINT32  Index;

  for (Index = 0; Index < Length; Index++) {
    if (pBytes[Index] != 0) {
      return FALSE;
    }
  }
  return TRUE;
}

/// Forgets the module's copy of partition 1.
static VOID
DropOemCache (
  IN OUT DIMM  *pDimm
  )
{
  // Also runs for modules that hold no copy, in which case the pointer passed is NULL. Pointer and
  // size are reset together, since a size left behind would describe a buffer that is gone.
  ReleasePool (pDimm->pPcdOemCache);
  pDimm->pPcdOemCache    = NULL;
  pDimm->PcdOemCacheSize = 0;
}

/**
  A fresh copy of the module's partition-1 copy. A copy only serves when it
  holds a sound header and every table the header names; one that does not
  is dropped, and the module is read instead.

  @retval EFI_SUCCESS           *ppData holds the copy of *pDataSize bytes.
  @retval EFI_NOT_FOUND         The copy does not serve (dropped).
  @retval EFI_OUT_OF_RESOURCES  No pool.
**/
static EFI_STATUS
CopyOemCache (
  IN OUT DIMM    *pDimm,
  OUT    UINT8   **ppData,
  OUT    UINT32  *pDataSize
  )
{
  const PCD_CONFIGURATION_HEADER  *pCache;
  UINT32                          CacheSize;

  pCache    = (const PCD_CONFIGURATION_HEADER *)pDimm->pPcdOemCache;
  CacheSize = pDimm->PcdOemCacheSize;
  // The order matters: the size is bounded first, then the header is validated within it, and only
  // a valid header is asked for the size of its tables.
  if (CacheSize > PCD_OEM_CACHE_BUFFER_SIZE || EFI_ERROR (ValidatePcdOemHeader (pCache, CacheSize)) ||
      GetPcdOemDataSize (pCache) > CacheSize)
  {
    NVDIMM_DBG ("The copy of partition 1 (%d bytes) does not hold its tables; reading the module", CacheSize);
    DropOemCache (pDimm);
    return EFI_NOT_FOUND;
  }

  *ppData = (UINT8 *)AllocateCopyOfPool (CacheSize, pCache);
  // Running out of pool says nothing about the copy, so it is kept. The caller passes this error
  // on and does not turn to the module.
  if (*ppData == NULL) {
    NVDIMM_WARN ("Can't allocate memory for Platform Config Data (%d bytes)", CacheSize);
    return EFI_OUT_OF_RESOURCES;
  }
  *pDataSize = CacheSize;
  return EFI_SUCCESS;
}

/// Keeps the first DataSize bytes as the module's copy of partition 1; no copy when pool runs out.
static VOID
RefreshOemCache (
  IN OUT DIMM         *pDimm,
  IN     const UINT8  *pData,
  IN     UINT32       DataSize
  )
{
  // The old copy goes first, so a failed allocation leaves the module without a copy instead of
  // with an outdated one.
  DropOemCache (pDimm);
  // Takes the full buffer size and not DataSize, because the transfer's write-through uses the
  // same buffer and may later store a larger partition in it.
  pDimm->pPcdOemCache = AllocateZeroPool (PCD_OEM_CACHE_BUFFER_SIZE);
  if (pDimm->pPcdOemCache != NULL) {
    // DataSize is not checked here; the caller has already held it to
    // PCD_OEM_PARTITION_MAX_DATA_SIZE.
    CopyBytes (pDimm->pPcdOemCache, pData, DataSize);
    pDimm->PcdOemCacheSize = DataSize;
  }
}

// Serves partition 1 from the module's copy when that is usable. Otherwise it reads one small
// payload, learns the total size from the header in it and fetches the rest block by block. On
// success the caller owns *ppData, which is separate from the module's copy; on failure *ppData is
// NULL and *pDataSize 0.
EFI_STATUS
GetPcdOemConfigDataUsingSmallPayload (
  IN  DIMM    *pDimm,
  OUT UINT8   **ppData,
  OUT UINT32  *pDataSize
  )
{
  EFI_STATUS  ReturnCode;
  UINT8       First[PCD_GET_SMALL_PAYLOAD_DATA_SIZE];
  UINT8       *pBuffer;
  UINT64      MaxOemDataSize;
  UINT32      BufferSize;
  UINT32      Offset;

  if (pDimm == NULL || ppData == NULL || pDataSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *ppData    = NULL;
  *pDataSize = 0;

  if (gPcdCacheEnabled) {
    if (pDimm->PcdOemPartitionSize == 0) {
      gPcdCacheEnabled = 0;
    } else if (pDimm->pPcdOemCache != NULL) {
      ReturnCode = CopyOemCache (pDimm, ppData, pDataSize);
      // EFI_NOT_FOUND means the copy was just dropped, so control goes on to the read below.
      // Success and lack of pool both end here.
      if (ReturnCode != EFI_NOT_FOUND) {
        return ReturnCode;
      }
    }
  }

  // The size is unknown until the header is seen, so the first block goes to the stack and the
  // buffer is allocated afterwards.
  ReturnCode = FwCmdGetPcdSmallPayload (pDimm, PCD_OEM_PARTITION_ID, 0, First, sizeof (First));
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  if (EFI_ERROR (ValidatePcdOemHeader ((const PCD_CONFIGURATION_HEADER *)First, sizeof (First)))) {
    // Tells a partition that holds nothing from one that holds damaged data. Both fail, but with
    // different codes, which GetPlatformConfigDataOemPartition passes on unless it may generate a
    // header.
    if (IsAllZero (First, sizeof (PCD_CONFIGURATION_HEADER))) {
      return EFI_NOT_FOUND;
    }
    return EFI_VOLUME_CORRUPTED;
  }

  MaxOemDataSize = GetPcdOemDataSize ((const PCD_CONFIGURATION_HEADER *)First);
  NVDIMM_DBG ("GetPcdOemDataSize. MaxOemDataSize: %d.", MaxOemDataSize);
  // Checked while the size is still 64 bits wide; the casts to UINT32 and the buffer size below
  // depend on this bound.
  if (MaxOemDataSize > PCD_OEM_PARTITION_MAX_DATA_SIZE) {
    NVDIMM_DBG ("GetPcdOemDataSize. MaxOemDataSize is unexpectedly LARGE: %d.", MaxOemDataSize);
    return EFI_VOLUME_CORRUPTED;
  }
  pDimm->PcdOemPartitionSize = (UINT32)MaxOemDataSize;

  // Whole 128-byte reads: the buffer ends on the read that covers the last byte.
  BufferSize = (UINT32)(MaxOemDataSize / PCD_GET_SMALL_PAYLOAD_DATA_SIZE) * PCD_GET_SMALL_PAYLOAD_DATA_SIZE +
               PCD_GET_SMALL_PAYLOAD_DATA_SIZE;
  // For 300 bytes this is 300 / 128 * 128 + 128 = 384, filled by reads at 0, 128 and 256. For 256
  // bytes it is also 384, and the last 128 stay zero.
  pBuffer = (UINT8 *)AllocateZeroPool (BufferSize);
  if (pBuffer == NULL) {
    NVDIMM_ERR ("Can't allocate memory for PCD partition buffer (%d bytes)", BufferSize);
    return EFI_OUT_OF_RESOURCES;
  }
  CopyBytes (pBuffer, First, sizeof (First));

  // Starts at the second block, as the first is already copied. The last read may run past
  // MaxOemDataSize but not past the buffer, which is rounded up for it.
  for (Offset = PCD_GET_SMALL_PAYLOAD_DATA_SIZE; Offset < MaxOemDataSize; Offset += PCD_GET_SMALL_PAYLOAD_DATA_SIZE) {
    ReturnCode = FwCmdGetPcdSmallPayload (pDimm, PCD_OEM_PARTITION_ID, Offset, pBuffer + Offset,
                                          PCD_GET_SMALL_PAYLOAD_DATA_SIZE);
    if (EFI_ERROR (ReturnCode)) {
      ReleasePool (pBuffer);
      return ReturnCode;
    }
  }

  // Done only after every block has arrived, so a failed read can't leave a partial copy behind.
  // The flag is tested again because it may have been cleared above.
  if (gPcdCacheEnabled && MaxOemDataSize != 0) {
    RefreshOemCache (pDimm, pBuffer, (UINT32)MaxOemDataSize);
  }

  *ppData    = pBuffer;
  *pDataSize = (UINT32)MaxOemDataSize;
  return EFI_SUCCESS;
}

/**
  A 60-byte configuration header without tables, of the revision the PCAT
  asks for.

  @retval EFI_SUCCESS           *ppHeader holds it; the caller releases it.
  @retval EFI_DEVICE_ERROR      No PCAT is parsed.
  @retval EFI_OUT_OF_RESOURCES  No pool.
**/
static EFI_STATUS
GeneratePcdOemHeader (
  OUT PCD_CONFIGURATION_HEADER  **ppHeader
  )
{
  PCD_CONFIGURATION_HEADER  *pHeader;
  UINT8                     PcatRevision;

  if (gPlatformTables.pParsedPcat == NULL || gPlatformTables.pParsedPcat->pPlatformConfigAttr == NULL) {
    NVDIMM_WARN ("PCAT table not found");
    return EFI_DEVICE_ERROR;
  }
  PcatRevision = ParsedPcatRevision (gPlatformTables.pParsedPcat);

  pHeader = (PCD_CONFIGURATION_HEADER *)AllocateZeroPool (sizeof (PCD_CONFIGURATION_HEADER));
  if (pHeader == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  pHeader->Header.Signature = PCD_HEADER_SIG;
  pHeader->Header.Length    = sizeof (PCD_CONFIGURATION_HEADER);
  // A PCAT of revision 1 or 2 gives a PCD_REVISION_1 header; later ones pass their revision on
  // unchanged, so 0x12 stays 0x12.
  pHeader->Header.Revision  = IS_PCD_REVISION_1_OR_2 (PcatRevision) ? PCD_REVISION_1 : PcatRevision;
  CopyBytes (pHeader->Header.OemId, GENERATED_HEADER_OEM_ID, sizeof (pHeader->Header.OemId));
  CopyBytes (pHeader->Header.OemTableId, GENERATED_HEADER_OEM_TABLE_ID, sizeof (pHeader->Header.OemTableId));
  pHeader->Header.OemRevision = GENERATED_HEADER_OEM_REVISION;
  CopyBytes (pHeader->Header.CreatorId, GENERATED_HEADER_CREATOR_ID, sizeof (pHeader->Header.CreatorId));
  pHeader->Header.CreatorRevision = GENERATED_HEADER_CREATOR_REVISION;
  // Has to come last: the checksum covers the whole header, and a field set after it would make
  // the header invalid.
  GenerateChecksum (pHeader, pHeader->Header.Length, PCD_TABLE_CHECKSUM_OFFSET);

  *ppHeader = pHeader;
  return EFI_SUCCESS;
}

// Returns the partition as read, or, if RestoreCorruptPcd allows it, a generated header in place
// of a missing or corrupt one. In both cases the caller releases *ppPlatformConfigData.
EFI_STATUS
GetPlatformConfigDataOemPartition (
  IN  DIMM                      *pDimm,
  IN  BOOLEAN                   RestoreCorruptPcd,
  OUT PCD_CONFIGURATION_HEADER  **ppPlatformConfigData,
  OUT UINT32                    *pDataSize OPTIONAL
  )
{
  EFI_STATUS  ReturnCode;
  UINT8       *pData;
  UINT32      DataSize;

  if (pDimm == NULL || ppPlatformConfigData == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *ppPlatformConfigData = NULL;
  if (pDataSize != NULL) {
    *pDataSize = 0;
  }

  pData      = NULL;
  DataSize   = 0;
  ReturnCode = GetPcdOemConfigDataUsingSmallPayload (pDimm, &pData, &DataSize);
  if (!EFI_ERROR (ReturnCode)) {
    *ppPlatformConfigData = (PCD_CONFIGURATION_HEADER *)pData;
    if (pDataSize != NULL) {
      *pDataSize = DataSize;
    }
    return EFI_SUCCESS;
  }

  // Only an empty or corrupt partition may be replaced. After a failed command or lack of pool the
  // module may still hold a good configuration, and an empty header would hide it.
  if (!RestoreCorruptPcd || (ReturnCode != EFI_VOLUME_CORRUPTED && ReturnCode != EFI_NOT_FOUND)) {
    NVDIMM_DBG ("Error calling Get Platform Config Data FW command (RC = 0x%x)", ReturnCode);
    return ReturnCode;
  }

  NVDIMM_WARN ("Generating new OemPcdHeader due to missing or corrupt PCD config header.");
  // The header exists in memory only; nothing is written to the module here.
  ReturnCode = GeneratePcdOemHeader (ppPlatformConfigData);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Generating new OemPcdHeader failed.");
    return ReturnCode;
  }
  if (pDataSize != NULL) {
    *pDataSize = sizeof (PCD_CONFIGURATION_HEADER);
  }
  return EFI_SUCCESS;
}

EFI_STATUS
SetPlatformConfigDataOemPartition (
  IN DIMM        *pDimm,
  IN const VOID  *pNewConf,
  IN UINT32      NewConfSize
  )
{
  EFI_STATUS  ReturnCode;

  if (pDimm == NULL || pNewConf == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // Rejects a bad size before any command goes to the module. The upper limit is the one the read
  // applies, so what is written can be read back.
  if (NewConfSize == 0 || NewConfSize > PCD_OEM_PARTITION_MAX_DATA_SIZE) {
    NVDIMM_DBG ("Bad NewConfSize");
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = FwCmdSetPlatformConfigData (pDimm, PCD_OEM_PARTITION_ID, (const UINT8 *)pNewConf, NewConfSize);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to set Platform Config Data");
  }
  return ReturnCode;
}

VOID
ClearOemPcdCache (
  VOID
  )
{
  LIST_ENTRY  *pDimms;
  LIST_ENTRY  *pNode;

  pDimms = GetDimmList ();
  if (pDimms == NULL) {
    return;
  }
  // The list is circular and ends at its own head, which is no module and must not be converted to
  // one. Dropping a copy leaves the links alone, so walking on is fine.
  for (pNode = pDimms->ForwardLink; pNode != NULL && pNode != pDimms; pNode = pNode->ForwardLink) {
    DropOemCache (DIMM_FROM_NODE (pNode));
  }
}

// Gives the number for the next configuration input: one more than that of the configuration
// output on the module, or 1 if there is no output yet. After an output with 7 the next input
// carries 8.
EFI_STATUS
GetNewSequenceNumber (
  IN  DIMM    *pDimm,
  OUT UINT32  *pSequenceNumber
  )
{
  EFI_STATUS                ReturnCode;
  PCD_CONFIGURATION_HEADER  *pHeader;
  PCD_CONFIG_OUTPUT         *pOutput;
  UINT32                    DataSize;

  if (pDimm == NULL || pSequenceNumber == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pHeader    = NULL;
  DataSize   = 0;
  // With FALSE a missing or corrupt partition is an error here, not a reason to start again at 1.
  ReturnCode = GetPlatformConfigDataOemPartition (pDimm, FALSE, &pHeader, &DataSize);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("GetPlatformConfigDataOemPartition returned EFIReturnCode:%d", ReturnCode);
    return ReturnCode;
  }

  pOutput    = NULL;
  ReturnCode = GetPcdConfOutput (pHeader, DataSize, &pOutput);
  if (ReturnCode == EFI_NOT_FOUND) {
    *pSequenceNumber = 1;
    ReturnCode       = EFI_SUCCESS;
  } else if (EFI_ERROR (ReturnCode)) {
    // Any other failure to find the output table becomes EFI_ABORTED, so callers can't tell its
    // cause from the code.
    ReturnCode = EFI_ABORTED;
  } else {
    *pSequenceNumber = pOutput->SequenceNumber + 1;
  }

  // Comes after the last use of pOutput, which was looked up in this buffer and is not released on
  // its own.
  ReleasePool (pHeader);
  return ReturnCode;
}

/**
  The goals a configuration input can be made of: at most the module's two
  slots, each filled one with 1 to MAX_DIMMS_PER_REGION_GOAL members, none
  NULL. An empty slot makes no table.
**/
static EFI_STATUS
CheckGoalSlots (
  IN const DIMM  *pDimm
  )
{
  const REGION_GOAL  *pGoal;
  UINT32             Slot;
  UINT32             Member;

  // Bounds the slot index for this loop and for both slot loops in GeneratePcdConfInput, which do
  // not check it again.
  if (pDimm->RegionsGoalNum > MAX_DIMM_REGIONS_PER_DIMM) {
    NVDIMM_DBG ("A module has %d goal slots, not %d", MAX_DIMM_REGIONS_PER_DIMM, pDimm->RegionsGoalNum);
    return EFI_INVALID_PARAMETER;
  }
  for (Slot = 0; Slot < pDimm->RegionsGoalNum; Slot++) {
    pGoal = pDimm->pRegionsGoal[Slot];
    if (pGoal == NULL) {
      continue;
    }
    // Later code divides the goal's size by DimmsNum and walks pDimms up to it, so 0 would divide
    // by zero and too large a count would leave the array.
    if (pGoal->DimmsNum == 0 || pGoal->DimmsNum > MAX_DIMMS_PER_REGION_GOAL) {
      NVDIMM_DBG ("Goal in slot %d has %d modules", Slot, pGoal->DimmsNum);
      return EFI_INVALID_PARAMETER;
    }
    for (Member = 0; Member < pGoal->DimmsNum; Member++) {
      if (pGoal->pDimms[Member] == NULL) {
        NVDIMM_DBG ("Goal in slot %d lacks module %d", Slot, Member);
        return EFI_INVALID_PARAMETER;
      }
    }
  }
  return EFI_SUCCESS;
}

/// Fills a member's identification entry for a table of that revision (not its offset and size).
static VOID
FillDimmIdentification (
  OUT DIMM_IDENTIFICATION_INFORMATION  *pEntry,
  IN  const DIMM                       *pMember,
  IN  UINT8                            Revision
  )
{
  DIMM_UNIQUE_IDENTIFIER  Uid;
  PMTT_MODULE_INFO        *pModule;
  PCD_DIMM_LOCATION       Location;

  // Only PCD_REVISION_1 identifies a module by manufacturer, serial number and part number.
  // Revision 2 goes on to the unique identifier below, although it shares the interleave format
  // fields with revision 1.
  if (Revision == PCD_REVISION_1) {
    pEntry->DimmIdentification.Version1.DimmManufacturerId = pMember->Manufacturer;
    pEntry->DimmIdentification.Version1.DimmSerialNumber   = pMember->SerialNumber;
    CopyBytes (pEntry->DimmIdentification.Version1.DimmPartNumber, pMember->PartNumber, DIMM_PART_NUMBER_LEN);
    return;
  }

  // Cleared first so that location and date read as 0 when the module has no valid manufacturing
  // information.
  ZeroBytes (&Uid, sizeof (Uid));
  Uid.VendorId = pMember->VendorId;
  if (pMember->ManufacturingInfoValid != 0) {
    Uid.ManufacturingLocation = pMember->ManufacturingLocation;
    Uid.ManufacturingDate     = pMember->ManufacturingDate;
  }
  Uid.SerialNumber                                        = pMember->SerialNumber;
  pEntry->DimmIdentification.Version2.DimmUniqueIdentifer = Uid;

  if (!IS_PCD_REVISION_WITH_LOCATION (Revision)) {
    return;
  }
  ZeroBytes (&Location, sizeof (Location));
  // The PMTT is asked first, by physical id. If it doesn't list the module, the position comes
  // from the module record, with die 0, and the entry is still filled.
  pModule = GetDimmModuleByPidFromPmtt (pMember->DimmID, gPlatformTables.pParsedPmtt);
  if (pModule != NULL) {
    Location.SocketId  = (UINT8)pModule->SocketId;
    Location.DieId     = (UINT8)pModule->DieId;
    Location.ImcId     = (UINT8)pModule->ImcId;
    Location.ChannelId = (UINT8)pModule->ChannelId;
    Location.SlotId    = (UINT8)pModule->SlotId;
  } else {
    NVDIMM_ERR ("DIMM Module with pid: %d not found in PMTT", pMember->DimmID);
    Location.SocketId  = (UINT8)pMember->SocketId;
    Location.DieId     = 0;
    Location.ImcId     = (UINT8)pMember->ImcId;
    Location.ChannelId = (UINT8)pMember->ChannelId;
    Location.SlotId    = (UINT8)pMember->ChannelPos;
  }
  // Only the location is written through Version3; the identifier set through Version2 above has
  // to survive this, so the two must not overlap.
  pEntry->DimmIdentification.Version3.DimmLocation = Location;
}

/**
  One interleave information table for a goal at pTable (room for its
  entries), its members sorted into interleave order first. Every entry
  carries PartitionOffset, the input owner's offset for this goal.
**/
static EFI_STATUS
FillInterleaveInformationTable (
  OUT INTERLEAVE_INFORMATION_TABLE  *pTable,
  IN  REGION_GOAL                   *pGoal,
  IN  UINT8                         Revision,
  IN  UINT64                        PartitionOffset
  )
{
  EFI_STATUS                       ReturnCode;
  DIMM_IDENTIFICATION_INFORMATION  *pEntries;
  SORT_COMPARE                     Compare;
  UINT64                           Part;
  UINT32                           Member;

  pTable->Header.Type               = PCAT_TYPE_INTERLEAVE_INFORMATION_TABLE;
  // Covers the fixed part and one entry per member. GeneratePcdConfInput uses the same macro to
  // reserve room and to step to the next table, so the three have to agree.
  pTable->Header.Length             = (UINT16)INTERLEAVE_INFORMATION_TABLE_SIZE (pGoal->DimmsNum);
  pTable->InterleaveSetIndex        = pGoal->InterleaveSetIndex;
  pTable->NumOfDimmsInInterleaveSet = (UINT8)pGoal->DimmsNum;
  pTable->InterleaveMemoryType      = PCD_INTERLEAVE_MEMORY_TYPE_PERSISTENT;
  // The same goal fields go to different places by revision: format values with a number of ways
  // for 1 and 2, sizes for channel and memory controller alone for later ones.
  if (IS_PCD_REVISION_1_OR_2 (Revision)) {
    pTable->Interleave.Format.InterleaveFormatChannel = pGoal->ChannelInterleaving;
    pTable->Interleave.Format.InterleaveFormatImc     = pGoal->ImcInterleaving;
    pTable->Interleave.Format.InterleaveFormatWays    = pGoal->NumOfChannelWays;
  } else {
    pTable->Interleave.Size.InterleaveSizeChannel = pGoal->ChannelInterleaving;
    pTable->Interleave.Size.InterleaveSizeImc     = pGoal->ImcInterleaving;
  }
  pTable->InterleaveChangeStatus = 0;

  // Sets of six have an order of their own; all other counts share one comparison.
  Compare    = (pGoal->DimmsNum == 6) ? CompareDimmOrderInInterleaveSet6Way : CompareDimmOrderInInterleaveSet;
  // Sorts the goal's own array, so the new order stays in the goal after this call. It has to come
  // before the entries are filled, because their order in the table is the interleave order.
  ReturnCode = BubbleSort (pGoal->pDimms, pGoal->DimmsNum, sizeof (pGoal->pDimms[0]), Compare);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  // Each member gives an equal share: 1536 GiB over 6 modules is 256 GiB each. The division drops
  // any remainder.
  Part     = pGoal->Size / pGoal->DimmsNum;
  pEntries = INTERLEAVE_INFORMATION_ENTRIES (pTable);
  for (Member = 0; Member < pGoal->DimmsNum; Member++) {
    FillDimmIdentification (&pEntries[Member], pGoal->pDimms[Member], Revision);
    pEntries[Member].PartitionOffset = PartitionOffset;
    pEntries[Member].PmPartitionSize = Part;
  }
  return EFI_SUCCESS;
}

// Works in two passes over the goals: the first adds up the length of all tables, the second fills
// them into one zeroed buffer. Both must skip the same slots and use the same sizes, or the tables
// would run past the buffer. On success the caller owns *ppConfigInput; on failure it is NULL.
EFI_STATUS
GeneratePcdConfInput (
  IN  DIMM              *pDimm,
  IN  BOOLEAN           SetPartitionSize,
  OUT PCD_CONFIG_INPUT  **ppConfigInput
  )
{
  EFI_STATUS                              ReturnCode;
  PCD_CONFIGURATION_HEADER                *pHeader;
  PLATFORM_DIMM_CONFIG                    *pPlatformConfig;
  PCD_CONFIG_INPUT                        *pInput;
  PARTITION_SIZE_CHANGE_TABLE             *pSizeChange;
  PCD_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE  *pAttributes;
  REGION_GOAL                             *pGoal;
  BOOLEAN                                 WithAttributes;
  UINT8                                   Revision;
  UINT32                                  Length;
  UINT32                                  Offset;
  UINT32                                  Slot;
  UINT32                                  SequenceNumber;
  UINT64                                  GoalsSize;
  UINT64                                  PartitionOffset;

  if (pDimm == NULL || ppConfigInput == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *ppConfigInput = NULL;
  // Runs before anything is allocated, so it can return directly. The divisions and member
  // accesses further down rely on it.
  ReturnCode     = CheckGoalSlots (pDimm);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  // All three are set before the first jump to Finish, which releases each of them whatever was
  // reached.
  pHeader         = NULL;
  pPlatformConfig = NULL;
  pInput          = NULL;
  // The input takes its OEM and creator fields from this header. None is generated here, so a
  // module without a valid one gets no input.
  ReturnCode      = GetPlatformConfigDataOemPartition (pDimm, FALSE, &pHeader, NULL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Error in retrieving the Current Config table");
    goto Finish;
  }

  if (gPlatformTables.pParsedPcat == NULL || gPlatformTables.pParsedPcat->pPlatformConfigAttr == NULL) {
    NVDIMM_DBG ("PCAT table not found");
    ReturnCode = EFI_DEVICE_ERROR;
    goto Finish;
  }
  Revision = ParsedPcatRevision (gPlatformTables.pParsedPcat);
  if (!IS_PCD_REVISION_SUPPORTED (Revision)) {
    NVDIMM_DBG ("Incorrect PCAT table");
    ReturnCode = EFI_DEVICE_ERROR;
    goto Finish;
  }

  // The header and the partition size change table are present even when the module has no goals.
  Length    = sizeof (PCD_CONFIG_INPUT) + sizeof (PARTITION_SIZE_CHANGE_TABLE);
  GoalsSize = 0;
  for (Slot = 0; Slot < pDimm->RegionsGoalNum; Slot++) {
    pGoal = pDimm->pRegionsGoal[Slot];
    if (pGoal != NULL) {
      Length    += INTERLEAVE_INFORMATION_TABLE_SIZE (pGoal->DimmsNum);
      // Adds this module's share of each goal and not the whole goal: 1536 GiB over 6 and 256 GiB
      // over 1 make 512 GiB.
      GoalsSize += pGoal->Size / pGoal->DimmsNum;
    }
  }
  // A platform configuration that can't be retrieved is no error; the input is then made without
  // the attributes table. The result is kept in a flag so that the length here and the filling
  // below follow the same decision.
  WithAttributes = (BOOLEAN)(!EFI_ERROR (RetrieveTavixDIMMConfig (&pPlatformConfig)) && pPlatformConfig != NULL &&
                             pPlatformConfig->ProvisionCapacityMode == PROVISION_CAPACITY_MODE_PLATFORM);
  if (WithAttributes) {
    Length += sizeof (PCD_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE);
  }

  // A volatile goal above the raw capacity would ask the module for a wrapped partition size.
  if ((pDimm->FwVer.FwApiMajor < 3 || !SetPartitionSize) && pDimm->VolatileSizeGoal > pDimm->RawCapacity) {
    NVDIMM_DBG ("Volatile goal above the module's raw capacity");
    ReturnCode = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  // Zeroed, so reserved fields and whatever is not set below go out as 0.
  pInput = (PCD_CONFIG_INPUT *)AllocateZeroPool (Length);
  if (pInput == NULL) {
    ReturnCode = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }
  pInput->Header.Signature = PCD_CONF_INPUT_SIG;
  pInput->Header.Length    = Length;
  pInput->Header.Revision  = Revision;
  CopyBytes (pInput->Header.OemId, pHeader->Header.OemId, sizeof (pInput->Header.OemId));
  CopyBytes (pInput->Header.OemTableId, pHeader->Header.OemTableId, sizeof (pInput->Header.OemTableId));
  pInput->Header.OemRevision = pHeader->Header.OemRevision;
  CopyBytes (pInput->Header.CreatorId, pHeader->Header.CreatorId, sizeof (pInput->Header.CreatorId));
  pInput->Header.CreatorRevision = pHeader->Header.CreatorRevision;

  SequenceNumber = 0;
  // Reads partition 1 a second time, through the module's copy if that serves. A failure here
  // still has to release the input, hence the jump.
  ReturnCode     = GetNewSequenceNumber (pDimm, &SequenceNumber);
  if (EFI_ERROR (ReturnCode)) {
    goto Finish;
  }
  pInput->SequenceNumber = SequenceNumber;

  // Offset always stands at the next free byte. The tables follow in the order size change, one
  // interleave table per filled slot, attributes.
  Offset                                 = sizeof (PCD_CONFIG_INPUT);
  pSizeChange                            = (PARTITION_SIZE_CHANGE_TABLE *)((UINT8 *)pInput + Offset);
  pSizeChange->Header.Type               = PCAT_TYPE_PARTITION_SIZE_CHANGE_TABLE;
  pSizeChange->Header.Length             = sizeof (PARTITION_SIZE_CHANGE_TABLE);
  pSizeChange->PartitionSizeChangeStatus = 0;
  // Has to stay the same condition as in the raw capacity check above, which keeps this
  // subtraction from wrapping. With 512 GiB raw and a volatile goal of 128 GiB the partition gets
  // 384 GiB. In the other case it is the sum of this module's shares.
  if (pDimm->FwVer.FwApiMajor < 3 || !SetPartitionSize) {
    pSizeChange->PartitionSize = pDimm->RawCapacity - pDimm->VolatileSizeGoal;
  } else {
    pSizeChange->PartitionSize = GoalsSize;
  }
  Offset += sizeof (PARTITION_SIZE_CHANGE_TABLE);

  // Goals lie one after the other in the module's partition. If the first takes 256 GiB of this
  // module, its table carries offset 0 and the next one 256 GiB.
  PartitionOffset = 0;
  for (Slot = 0; Slot < pDimm->RegionsGoalNum; Slot++) {
    pGoal = pDimm->pRegionsGoal[Slot];
    if (pGoal == NULL) {
      continue;
    }
    // Gets the offset before this goal's share is added. The function also writes it into the
    // entries of the other members, not just into that of pDimm.
    ReturnCode = FillInterleaveInformationTable ((INTERLEAVE_INFORMATION_TABLE *)((UINT8 *)pInput + Offset), pGoal,
                                                 Revision, PartitionOffset);
    if (EFI_ERROR (ReturnCode)) {
      goto Finish;
    }
    PartitionOffset += pGoal->Size / pGoal->DimmsNum;
    Offset          += INTERLEAVE_INFORMATION_TABLE_SIZE (pGoal->DimmsNum);
  }

  if (WithAttributes) {
    // Starts right behind the last interleave table; the room for it was added to Length under the
    // same flag.
    pAttributes                   = (PCD_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE *)((UINT8 *)pInput + Offset);
    pAttributes->Head.Header.Type = PCAT_TYPE_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE;
    pAttributes->Head.Header.Length = sizeof (PCD_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE);
    pAttributes->Head.VendorID      = MODULE_VENDOR_ID;
    CopyBytes (pAttributes->Head.Guid, &mConfigManagementAttributesGuid, sizeof (pAttributes->Head.Guid));
    pAttributes->Revision               = PCD_CONFIG_MANAGEMENT_ATTRIBUTES_REVISION;
    pAttributes->ProvisionCapacityMode  = pPlatformConfig->ProvisionCapacityMode;
    pAttributes->MemorySize             = pPlatformConfig->MemorySize;
    pAttributes->PMType                 = pPlatformConfig->PMType;
    pAttributes->ProvisionNamespaceMode = pPlatformConfig->ProvisionNamespaceMode;
    pAttributes->NamespaceFlags         = pPlatformConfig->NamespaceFlags;
    pAttributes->NamespaceLabelVersion  = pPlatformConfig->NamespaceLabelVersion;
  }

  // Covers all Length bytes, so it can only be made once every table is in place.
  GenerateChecksum (pInput, Length, PCD_TABLE_CHECKSUM_OFFSET);
  *ppConfigInput = pInput;
  // Ownership has passed to the caller; without this the release below would free the buffer just
  // handed out.
  pInput         = NULL;

Finish:
  ReleasePool (pInput);
  ReleasePool (pPlatformConfig);
  ReleasePool (pHeader);
  return ReturnCode;
}

/// ConfigStatus values of a configuration the platform applied.
static BOOLEAN
IsConfigStatusConfigured (
  IN UINT16  ConfigStatus
  )
{
  // Looks at the full 16-bit status, while the module record keeps only its low byte.
  return (BOOLEAN)(ConfigStatus == 1 || ConfigStatus == 6 || ConfigStatus == 13 || ConfigStatus == 15);
}

// Loads status and mapped sizes from the current configuration into the module record, once per
// module. On an error the record keeps its earlier values and the next call tries again.
EFI_STATUS
GetDimmMappedMemSize (
  IN DIMM  *pDimm
  )
{
  EFI_STATUS                ReturnCode;
  PCD_CONFIGURATION_HEADER  *pHeader;
  PCD_CURRENT_CONFIG        *pCurrent;
  UINT32                    DataSize;

  if (pDimm == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (!IsDimmManageable (pDimm)) {
    return EFI_NOT_READY;
  }
  // Set only after a successful load, so later calls return without reading. A configuration that
  // changes afterwards is not seen until something clears this flag.
  if (pDimm->PcdMappedMemRead) {
    NVDIMM_DBG ("DIMM: 0x%04x PCD already read!", pDimm->DeviceHandle);
    return EFI_SUCCESS;
  }

  pHeader    = NULL;
  DataSize   = 0;
  ReturnCode = GetPlatformConfigDataOemPartition (pDimm, FALSE, &pHeader, &DataSize);
  if (EFI_ERROR (ReturnCode)) {
    // All read failures become EFI_DEVICE_ERROR, an empty or corrupt partition included.
    // EFI_VOLUME_CORRUPTED below therefore refers to the current configuration table alone.
    return EFI_DEVICE_ERROR;
  }

  pCurrent   = NULL;
  ReturnCode = GetPcdCurrentConfig (pHeader, DataSize, &pCurrent);
  // A sound partition without this table has a code of its own, so callers can tell it from a
  // damaged table.
  if (ReturnCode == EFI_NOT_FOUND) {
    NVDIMM_DBG ("There is no Current Config table");
    ReturnCode = EFI_LOAD_ERROR;
  } else if (EFI_ERROR (ReturnCode)) {
    ReturnCode = EFI_VOLUME_CORRUPTED;
  } else {
    pDimm->ConfigStatus             = (UINT8)(pCurrent->ConfigStatus & 0xFF);
    // Uses the low byte stored on the line before, so the two must stay in this order.
    pDimm->IsNew                    = (BOOLEAN)(pDimm->ConfigStatus == DIMM_CONFIG_STATUS_NEW);
    pDimm->Configured               = IsConfigStatusConfigured (pCurrent->ConfigStatus);
    pDimm->VolatileMemSizeIntoSpa   = pCurrent->VolatileMemSizeIntoSpa;
    pDimm->PersistentMemSizeIntoSpa = pCurrent->PersistentMemSizeIntoSpa;
    pDimm->PcdMappedMemRead         = TRUE;
  }

  // The current configuration was looked up in this buffer, so its values have to be in the record
  // by now.
  ReleasePool (pHeader);
  return ReturnCode;
}
