/** @file
  The module inventory and the boot-status bits of a record.
**/

#include <core/DimmInventory.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/LabelStorageArea.h>
#include <common/ModuleChecks.h>
#include <common/ProtocolUtility.h>
#include <core/AcpiParsing.h>
#include <core/FwCmdTransport.h>
#include <core/MailboxCommands.h>
#include <core/PcdTransfer.h>
#include <core/TransportAttribs.h>
#include <driver/NvmDimmConfig.h>
#include <shim/DebugLog.h>

//
// Identify answer (0x01:0x00).
//
#define IDENTIFY_CONTROLLER_REVISION_OFFSET  0x04
#define IDENTIFY_FW_REVISION_OFFSET          0x08
#define IDENTIFY_RAW_CAPACITY_OFFSET         0x20
#define IDENTIFY_MANUFACTURER_OFFSET         0x24
#define IDENTIFY_PART_NUMBER_OFFSET          0x2A
#define IDENTIFY_SKU_OFFSET                  0x3E
#define IDENTIFY_FIS_VERSION_OFFSET          0x44
#define IDENTIFY_API_VERSION_OFFSET          0x4F

//
// Partition info answer (0x06:0x02).
//
#define PARTITION_VOLATILE_CAPACITY_OFFSET   0x00
#define PARTITION_VOLATILE_START_OFFSET      0x08
#define PARTITION_PM_CAPACITY_OFFSET         0x10
#define PARTITION_PM_START_OFFSET            0x18

/// Capacities in the answers count 4 KiB units.
#define CAPACITY_UNIT  4096ull

/// Bit 31 of a device handle: the module's identity comes from the PMTT.
#define DEVICE_HANDLE_PMTT_IDENTITY  BIT31

/// Distinct control regions a module may have.
#define MAX_CONTROL_REGIONS_PER_DIMM  2

//
// Boot status register bits.
//
#define BSR_MEDIA_STATUS_SHIFT      16
#define BSR_MEDIA_STATUS_MASK       0x3ull
#define BSR_MEDIA_STATUS_NOT_READY  0
#define BSR_MEDIA_STATUS_ERROR      2
#define BSR_MEDIA_DISABLED          BIT24
#define BSR_MAILBOX_READY           BIT20
#define BSR_REBOOT_REQUIRED         BIT29
/// The bitmask bits that the register does not decide.
#define BOOT_STATUS_NOT_FROM_BSR    0xFF30

/// The register values that carry no information.
#define BSR_VALUE_UNKNOWN(Value)  ((Value) == 0 || (Value) == MAX_UINT64)

/// SKU bits that must agree between modules.
#define SKU_MODE_BITS      (BIT0 | BIT2)
#define SKU_SECURITY_BITS  BIT17

/// Security state bit 1: security is enabled.
#define SECURITY_STATE_ENABLED  BIT1

VOID
DecodeFisVersion (
  IN OUT DIMM         *pDimm,
  IN     const UINT8  *pIdentify
  )
{
  UINT16  FisVersion;
  UINT16  ApiVersion;

  if (pDimm == NULL || pIdentify == NULL) {
    return;
  }
  // High byte major, low byte minor, each in BCD.
  FisVersion               = ReadU16Unaligned (pIdentify + IDENTIFY_FIS_VERSION_OFFSET);
  ApiVersion               = ReadU16Unaligned (pIdentify + IDENTIFY_API_VERSION_OFFSET);
  pDimm->FwVer.FwApiMajor  = DecodeBcdByte ((UINT8)(FisVersion >> 8));
  pDimm->FwVer.FwApiMinor  = DecodeBcdByte ((UINT8)FisVersion);
  pDimm->FwApiMajor        = DecodeBcdByte ((UINT8)(ApiVersion >> 8));
  pDimm->FwApiMinor        = DecodeBcdByte ((UINT8)ApiVersion);
}

/// The location from the NFIT device handle itself.
static VOID
SetIdentityFromDeviceHandle (
  IN OUT DIMM    *pDimm,
  IN     UINT32  Handle,
  IN     UINT16  Pid
  )
{
  pDimm->DimmID           = Pid;
  pDimm->DeviceHandle     = Handle;
  pDimm->SocketId         = (UINT16)(((Handle >> 16) << 4) + ((Handle >> 12) & 0xF));
  pDimm->ImcId            = (UINT16)((Handle >> 8) & 0xF);
  pDimm->NodeControllerId = (UINT16)((Handle >> 16) & 0xFFF);
  pDimm->ChannelId        = (UINT16)((Handle >> 4) & 0xF);
  pDimm->ChannelPos       = (UINT16)(Handle & 0xF);
}

/**
  Identity, location and control-region fields.

  @retval EFI_SUCCESS    Filled.
  @retval EFI_NOT_FOUND  The handle defers to a PMTT that does not hold the
                         module (or is of another revision).
**/
static EFI_STATUS
FillDimmIdentity (
  IN OUT DIMM                       *pDimm,
  IN     const NFIT_REGION_MAPPING  *pMapping,
  IN     const NFIT_CONTROL_REGION  *pControlRegion,
  IN     PARSED_PMTT                *pPmtt OPTIONAL,
  IN     UINT16                     Pid
  )
{
  PMTT_MODULE_INFO  *pModule;
  UINT32            Handle;
  EFI_STATUS        ReturnCode;

  Handle     = pMapping->DeviceHandle;
  ReturnCode = EFI_SUCCESS;
  pDimm->SlotLocation.SocketId        = (UINT8)((Handle >> 12) & 0xF);
  pDimm->SlotLocation.MemControllerId = (UINT8)((Handle >> 8) & 0xF);
  pDimm->SlotLocation.ChannelPos      = (UINT8)(((Handle >> 4) & 0xF) * 2 + (Handle & 0xF));

  if ((Handle & DEVICE_HANDLE_PMTT_IDENTITY) == 0 || pPmtt == NULL) {
    SetIdentityFromDeviceHandle (pDimm, Handle, Pid);
  } else {
    pModule = NULL;
    if (pPmtt->pPmtt == NULL || pPmtt->pPmtt->Header.Revision != PMTT_TABLE_REVISION_2) {
      NVDIMM_DBG ("Unexpected PMTT revision!");
    } else {
      pModule = GetDimmModuleByPidFromPmtt (Pid, pPmtt);
      if (pModule == NULL) {
        NVDIMM_DBG ("DIMM Module not found in PMTT");
      }
    }
    if (pModule == NULL) {
      // Without its PMTT entry the module's place is unknown; it keeps the
      // ids that address it so that no command can go to device handle 0.
      pDimm->DimmID       = Pid;
      pDimm->DeviceHandle = Handle;
      ReturnCode          = EFI_NOT_FOUND;
    } else {
      pDimm->DimmID           = pModule->SmbiosHandle;
      pDimm->DeviceHandle     = Handle;
      pDimm->SocketId         = pModule->LogicalDieId;
      pDimm->ImcId            = pModule->ImcId;
      pDimm->ChannelId        = pModule->ChannelId;
      pDimm->ChannelPos       = pModule->SlotId;
      pDimm->NodeControllerId = (UINT16)(pModule->SocketId >> 4);
    }
  }

  pDimm->VendorId               = pControlRegion->VendorId;
  pDimm->DeviceId               = pControlRegion->DeviceId;
  pDimm->RevisionId             = pControlRegion->Rid;
  pDimm->SubsystemVendorId      = pControlRegion->SubsystemVendorId;
  pDimm->SubsystemDeviceId      = pControlRegion->SubsystemDeviceId;
  pDimm->SubsystemRevisionId    = pControlRegion->SubsystemRid;
  pDimm->ManufacturingInfoValid = pControlRegion->ValidFields;
  pDimm->ManufacturingLocation  = pControlRegion->ManufacturingLocation;
  pDimm->ManufacturingDate      = pControlRegion->ManufacturingDate;
  pDimm->SerialNumber           = pControlRegion->SerialNumber;
  return ReturnCode;
}

/// The Identify fields of the record.
static VOID
TakeIdentifyData (
  IN OUT DIMM         *pDimm,
  IN     const UINT8  *pIdentify
  )
{
  UINTN  Length;

  pDimm->RawCapacity  = (UINT64)ReadU32Unaligned (pIdentify + IDENTIFY_RAW_CAPACITY_OFFSET) * CAPACITY_UNIT;
  pDimm->Manufacturer = ReadU16Unaligned (pIdentify + IDENTIFY_MANUFACTURER_OFFSET);
  pDimm->SkuInformation = ReadU32Unaligned (pIdentify + IDENTIFY_SKU_OFFSET);
  ZeroBytes (pDimm->PartNumber, sizeof (pDimm->PartNumber));
  CopyBytes (pDimm->PartNumber, pIdentify + IDENTIFY_PART_NUMBER_OFFSET, DIMM_PART_NUMBER_LEN);
  for (Length = 0; Length < DIMM_PART_NUMBER_LEN && pDimm->PartNumber[Length] != '\0'; Length++) {
  }

  NVDIMM_DBG ("IdentifyDimm data:");
  NVDIMM_DBG ("Raw Capacity (4k multiply): %d", ReadU32Unaligned (pIdentify + IDENTIFY_RAW_CAPACITY_OFFSET));
  NVDIMM_DBG ("String length is %d", (UINT32)Length);

  pDimm->FwVer                = DecodeFwVersion (pIdentify + IDENTIFY_FW_REVISION_OFFSET);
  DecodeFisVersion (pDimm, pIdentify);
  pDimm->ControllerRevisionId = ReadU16Unaligned (pIdentify + IDENTIFY_CONTROLLER_REVISION_OFFSET);
}

/**
  Whether the initialisation goes on after a partition read that may fail:
  EFI_NO_MEDIA and EFI_NO_RESPONSE leave the read's values 0. Every failure
  is logged.

  @param[in]  ReadStatus  What the read returned.
  @param[out] pTake       TRUE when the read worked and its values are to be taken.

  @retval EFI_SUCCESS  The initialisation goes on.
  @retval others       ReadStatus, which ends it.
**/
static EFI_STATUS
TolerateReadFailure (
  IN  EFI_STATUS  ReadStatus,
  OUT BOOLEAN     *pTake
  )
{
  *pTake = (BOOLEAN)!EFI_ERROR (ReadStatus);
  if (*pTake) {
    return EFI_SUCCESS;
  }
  NVDIMM_DBG ("FW CMD Error: %d", ReadStatus);
  if (ReadStatus == EFI_NO_MEDIA || ReadStatus == EFI_NO_RESPONSE) {
    return EFI_SUCCESS;
  }
  return ReadStatus;
}

/// The module's mailbox region mapping, its control region and its first usable flush hint address.
static EFI_STATUS
TakeMailboxMapping (
  IN OUT DIMM                 *pNewDimm,
  IN     PARSED_NFIT          *pNfit,
  IN     UINT16               Pid,
  OUT    NFIT_CONTROL_REGION  **ppControlRegion
  )
{
  EFI_STATUS           ReturnCode;
  NFIT_REGION_MAPPING  *pRegionMapping;
  NFIT_FLUSH_HINT      *pFlushHint;
  UINT32               Index;

  pRegionMapping = NULL;
  ReturnCode     = GetNvDimmRegionMappingStructureForPid (pNfit, Pid, NULL, FALSE, 0, &pRegionMapping);
  if (EFI_ERROR (ReturnCode) || pRegionMapping == NULL) {
    NVDIMM_ERR_FAILURE ("GetNvDimmRegionMappingStructureForPid(pFitHead, Pid, NULL, FALSE, 0, "
                        "&pNewDimm->pRegionMappingStructure)", ReturnCode);
    return EFI_ERROR (ReturnCode) ? ReturnCode : EFI_NOT_FOUND;
  }
  pNewDimm->pRegionMappingStructure = pRegionMapping;

  *ppControlRegion = NULL;
  ReturnCode       = GetControlRegionTableForNvDimmRegionTable (pNfit, pRegionMapping, ppControlRegion);
  if (EFI_ERROR (ReturnCode) || *ppControlRegion == NULL) {
    NVDIMM_WARN ("Unable to initialize Tavix NVM Dimm. Control Region is missing in NFIT.");
    return EFI_DEVICE_ERROR;
  }

  pFlushHint = NULL;
  if (!EFI_ERROR (GetFlushHintTableForNvDimmRegionTable (pNfit, pRegionMapping, &pFlushHint)) && pFlushHint != NULL) {
    // The addresses follow the fixed part; the parser checked that the
    // structure holds them all.
    const UINT8  *pAddresses = (const UINT8 *)pFlushHint + sizeof (NFIT_FLUSH_HINT);
    for (Index = 0; Index < pFlushHint->NumberOfFlushHintAddresses; Index++) {
      UINT64  Address = ReadU64Unaligned (pAddresses + Index * sizeof (UINT64));
      if (Address != MAX_UINT64) {
        pNewDimm->FlushHintAddress = Address;
        break;
      }
    }
  }
  return EFI_SUCCESS;
}

/// The format interface codes of the module's control regions.
static EFI_STATUS
TakeControlRegionCodes (
  IN OUT DIMM         *pNewDimm,
  IN     PARSED_NFIT  *pNfit,
  IN     UINT16       Pid
  )
{
  EFI_STATUS           ReturnCode;
  NFIT_CONTROL_REGION  *pControlRegions[MAX_CONTROL_REGIONS_PER_DIMM];
  UINT32               ControlRegionsNum;
  UINT32               Index;

  ControlRegionsNum = MAX_CONTROL_REGIONS_PER_DIMM;
  ReturnCode        = GetControlRegionTablesForPID (pNfit, Pid, pControlRegions, &ControlRegionsNum);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("GetControlRegionTablesForPID(pFitHead, Pid, pControlRegionTables, &ControlRegionTablesNum)",
                        ReturnCode);
    return ReturnCode;
  }
  for (Index = 0; Index < ControlRegionsNum; Index++) {
    pNewDimm->FmtInterfaceCode[Index] = pControlRegions[Index]->RegionFormatInterfaceCode;
  }
  pNewDimm->FmtInterfaceCodeNum = ControlRegionsNum;
  return EFI_SUCCESS;
}

/// The interleave and address range tables that the mailbox mapping names must be there.
static EFI_STATUS
TakeMailboxTables (
  IN OUT DIMM                       *pNewDimm,
  IN     PARSED_NFIT                *pNfit,
  IN     const NFIT_REGION_MAPPING  *pRegionMapping
  )
{
  NFIT_INTERLEAVE  *pInterleave;
  NFIT_SPA_RANGE   *pSpaRange;

  if (pRegionMapping->InterleaveStructureIndex != 0) {
    pInterleave = NULL;
    if (EFI_ERROR (GetInterleaveTable (pNfit, pRegionMapping->InterleaveStructureIndex, &pInterleave)) ||
        pInterleave == NULL)
    {
      NVDIMM_WARN ("No Interleave Table found for mailbox but the index exists.");
      return EFI_DEVICE_ERROR;
    }
  }
  if (pRegionMapping->SpaRangeDescriptionTableIndex != 0) {
    pSpaRange = NULL;
    if (EFI_ERROR (GetSpaRangeTable (pNfit, pRegionMapping->SpaRangeDescriptionTableIndex, &pSpaRange)) ||
        pSpaRange == NULL)
    {
      NVDIMM_WARN ("No spa range table found for mailbox but the index exists.");
      return EFI_DEVICE_ERROR;
    }
    pNewDimm->pMailboxSpaRangeTbl = pSpaRange;
  }
  return EFI_SUCCESS;
}

/// What the NFIT (and for some handles the PMTT) tells of the module, before anything is sent to it.
static EFI_STATUS
TakeNfitDescription (
  IN OUT DIMM         *pNewDimm,
  IN     PARSED_NFIT  *pNfit,
  IN     PARSED_PMTT  *pPmtt OPTIONAL,
  IN     UINT16       Pid
  )
{
  EFI_STATUS           ReturnCode;
  NFIT_CONTROL_REGION  *pControlRegion;

  ReturnCode = TakeMailboxMapping (pNewDimm, pNfit, Pid, &pControlRegion);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  pNewDimm->Signature   = DIMM_SIGNATURE;
  pNewDimm->Configured  = FALSE;
  pNewDimm->PcdISetsNum = 0;

  ReturnCode = FillDimmIdentity (pNewDimm, pNewDimm->pRegionMappingStructure, pControlRegion, pPmtt, Pid);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = TakeControlRegionCodes (pNewDimm, pNfit, Pid);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  pNewDimm->NvDimmStateFlags = pNewDimm->pRegionMappingStructure->NvDimmStateFlags;
  return TakeMailboxTables (pNewDimm, pNfit, pNewDimm->pRegionMappingStructure);
}

/// The interface probes and the boot status register; a module whose DDRT is not ready is non-functional.
static EFI_STATUS
ReadBootStatus (
  IN OUT DIMM  *pNewDimm
  )
{
  EFI_STATUS  ReturnCode;

  ReturnCode = PopulateDimmBootStatusBitmaskInterfaceBits (pNewDimm, &pNewDimm->BootStatusBitmask);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("PopulateDimmBootStatusBitmaskInterfaceBits(pNewDimm, &pNewDimm->BootStatusBitmask)",
                        ReturnCode);
    return ReturnCode;
  }
  if ((pNewDimm->BootStatusBitmask & DIMM_BOOT_STATUS_DDRT_NOT_READY) != 0) {
    // The rest of the initialisation goes over SMBus.
    pNewDimm->NonFunctional = TRUE;
  }

  if (!EFI_ERROR (FwCmdGetBsr (pNewDimm, &pNewDimm->Bsr.AsUint64)) && !BSR_VALUE_UNKNOWN (pNewDimm->Bsr.AsUint64)) {
    PopulateDimmBootStatusBitmaskBsrBits (pNewDimm, &pNewDimm->Bsr, &pNewDimm->BootStatusBitmask);
  }
  return EFI_SUCCESS;
}

/// Identify; a module that it shows unmanageable is not initialised further.
static EFI_STATUS
ReadIdentify (
  IN OUT DIMM   *pNewDimm,
  IN     UINT8  *pPayload
  )
{
  EFI_STATUS  ReturnCode;

  ReturnCode = FwCmdSmallPayload (pNewDimm, PtIdentifyDimm, SubopIdentify, NULL, 0, pPayload,
                                  FW_CMD_SMALL_PAYLOAD_SIZE);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("FwCmdSmallPayload(pNewDimm, PtIdentifyDimm, SubopIdentify, NULL, 0, (UINT8 *)pPayload, "
                        "sizeof(*pPayload))", ReturnCode);
    return ReturnCode;
  }
  TakeIdentifyData (pNewDimm, pPayload);

  if (!IsDimmManageable (pNewDimm)) {
    NVDIMM_DBG ("PMem module: 0x%04x is unmanageable. Skip initialization.", pNewDimm->DeviceHandle);
    return EFI_DEVICE_ERROR;
  }
  return EFI_SUCCESS;
}

/// The volatile and persistent capacities and starts.
static EFI_STATUS
ReadPartitionInfo (
  IN OUT DIMM   *pNewDimm,
  IN     UINT8  *pPayload
  )
{
  EFI_STATUS  ReturnCode;
  BOOLEAN     Take;

  ZeroBytes (pPayload, FW_CMD_SMALL_PAYLOAD_SIZE);
  ReturnCode = TolerateReadFailure (FwCmdGetDimmPartitionInfo (pNewDimm, pPayload), &Take);
  if (Take) {
    pNewDimm->VolatileCapacity = (UINT64)ReadU32Unaligned (pPayload + PARTITION_VOLATILE_CAPACITY_OFFSET) *
                                 CAPACITY_UNIT;
    pNewDimm->VolatileStart    = ReadU64Unaligned (pPayload + PARTITION_VOLATILE_START_OFFSET);
    pNewDimm->PmCapacity       = (UINT64)ReadU32Unaligned (pPayload + PARTITION_PM_CAPACITY_OFFSET) * CAPACITY_UNIT;
    pNewDimm->PmStart          = ReadU64Unaligned (pPayload + PARTITION_PM_START_OFFSET);
  }
  return ReturnCode;
}

/// The block window region mapping and its address range, when the NFIT has them.
static EFI_STATUS
TakeBlockWindowMapping (
  IN OUT DIMM         *pNewDimm,
  IN     PARSED_NFIT  *pNfit
  )
{
  static const EFI_GUID  BlockWindowGuid = NFIT_SPA_TYPE_BLOCK_DATA_WINDOW_GUID;
  NFIT_REGION_MAPPING    *pRegionMapping;
  NFIT_SPA_RANGE         *pSpaRange;

  pRegionMapping = NULL;
  if (EFI_ERROR (GetNvDimmRegionMappingStructureForPid (pNfit, pNewDimm->DimmID, &BlockWindowGuid, FALSE, 0,
                                                        &pRegionMapping)) ||
      pRegionMapping == NULL)
  {
    NVDIMM_WARN ("No NVDIMM region table found for block window on dimm: 0x%x.", pNewDimm->DeviceHandle);
    return EFI_SUCCESS;
  }
  pNewDimm->pBlockWindowRegionMappingStructure = pRegionMapping;
  if (pRegionMapping->SpaRangeDescriptionTableIndex != 0) {
    pSpaRange = NULL;
    if (EFI_ERROR (GetSpaRangeTable (pNfit, pRegionMapping->SpaRangeDescriptionTableIndex, &pSpaRange)) ||
        pSpaRange == NULL)
    {
      NVDIMM_WARN ("No spa range table found for block aperture but the index exists.");
      return EFI_DEVICE_ERROR;
    }
    pNewDimm->pBlockWindowSpaRangeTbl = pSpaRange;
  }
  return EFI_SUCCESS;
}

/// The size of one platform configuration partition into *pPartitionSize.
static EFI_STATUS
ReadPartitionSize (
  IN  DIMM    *pNewDimm,
  IN  UINT8   PartitionId,
  OUT UINT32  *pPartitionSize
  )
{
  EFI_STATUS  ReturnCode;
  UINT32      PartitionSize;
  BOOLEAN     Take;

  PartitionSize = 0;
  ReturnCode    = TolerateReadFailure (FwCmdGetPlatformConfigDataSize (pNewDimm, PartitionId, &PartitionSize), &Take);
  if (Take) {
    *pPartitionSize = PartitionSize;
  }
  return ReturnCode;
}

/// Whether security is enabled; a failed read counts as not enabled.
static VOID
ReadSecurityEnabled (
  IN OUT DIMM   *pNewDimm,
  IN     UINT8  *pPayload
  )
{
  UINT32  SecurityState;

  ZeroBytes (pPayload, FW_CMD_SMALL_PAYLOAD_SIZE);
  SecurityState = 0;
  if (EFI_ERROR (FwCmdGetSecurityInfo (pNewDimm, pPayload))) {
    NVDIMM_WARN ("Failed to get the security state for dimm: 0x%x.", pNewDimm->DeviceHandle);
  } else {
    SecurityState = ReadU32Unaligned (pPayload);
  }
  pNewDimm->SecurityEnabled = (BOOLEAN)((SecurityState & SECURITY_STATE_ENABLED) != 0);
}

/// The interleave table that the block window mapping names must be there.
static EFI_STATUS
CheckBlockWindowInterleave (
  IN DIMM         *pNewDimm,
  IN PARSED_NFIT  *pNfit
  )
{
  const NFIT_REGION_MAPPING  *pRegionMapping;
  NFIT_INTERLEAVE            *pInterleave;

  pRegionMapping = pNewDimm->pBlockWindowRegionMappingStructure;
  if (pRegionMapping != NULL && pRegionMapping->InterleaveStructureIndex != 0) {
    pInterleave = NULL;
    if (EFI_ERROR (GetInterleaveTable (pNfit, pRegionMapping->InterleaveStructureIndex, &pInterleave)) ||
        pInterleave == NULL)
    {
      NVDIMM_WARN ("No Interleave Table found for block window but the index exists.");
      return EFI_DEVICE_ERROR;
    }
  }
  return EFI_SUCCESS;
}

/// Everything read from the module after Identify, in the order the module is asked.
static EFI_STATUS
ReadModuleState (
  IN OUT DIMM         *pNewDimm,
  IN     PARSED_NFIT  *pNfit,
  IN     UINT8        *pPayload
  )
{
  EFI_STATUS  ReturnCode;

  ReturnCode = ReadPartitionInfo (pNewDimm, pPayload);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = TakeBlockWindowMapping (pNewDimm, pNfit);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = ReadPartitionSize (pNewDimm, PCD_OEM_PARTITION_ID, &pNewDimm->PcdOemPartitionSize);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = ReadPartitionSize (pNewDimm, PCD_LSA_PARTITION_ID, &pNewDimm->PcdLsaPartitionSize);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  pNewDimm->GoalConfigStatus = 0;
  ReadSecurityEnabled (pNewDimm, pPayload);
  return CheckBlockWindowInterleave (pNewDimm, pNfit);
}

EFI_STATUS
InitializeDimm (
  IN OUT DIMM         *pNewDimm,
  IN     PARSED_NFIT  *pNfit,
  IN     PARSED_PMTT  *pPmtt OPTIONAL,
  IN     UINT16       Pid
  )
{
  EFI_STATUS  ReturnCode;
  UINT8       *pPayload;

  if (pNewDimm == NULL || pNfit == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pNewDimm->BootStatusBitmask = DIMM_BOOT_STATUS_UNKNOWN | DIMM_BOOT_STATUS_INTERFACE_UNKNOWN;

  ReturnCode = TakeNfitDescription (pNewDimm, pNfit, pPmtt, Pid);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = ReadBootStatus (pNewDimm);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  pPayload = (UINT8 *)AllocateZeroPool (FW_CMD_SMALL_PAYLOAD_SIZE);
  if (pPayload == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "pPayload");
    return EFI_OUT_OF_RESOURCES;
  }
  ReturnCode = ReadIdentify (pNewDimm, pPayload);
  if (!EFI_ERROR (ReturnCode)) {
    ReturnCode = ReadModuleState (pNewDimm, pNfit, pPayload);
  }
  ReleasePool (pPayload);
  return ReturnCode;
}

EFI_STATUS
InitializeDimmInventory (
  IN OUT LIST_ENTRY   *pDimms,
  IN     PARSED_NFIT  *pNfit,
  IN     PARSED_PMTT  *pPmtt OPTIONAL
  )
{
  EFI_STATUS  ReturnCode;
  DIMM        *pNewDimm;
  UINT32      Index;
  UINT16      Pid;

  if (pDimms == NULL || pNfit == NULL || pNfit->ppNvDimmRegionMappingStructures == NULL) {
    NVDIMM_DBG ("Improperly initialized data");
    return EFI_INVALID_PARAMETER;
  }

  for (Index = 0; Index < pNfit->NvDimmRegionMappingStructuresNum; Index++) {
    Pid = pNfit->ppNvDimmRegionMappingStructures[Index]->NvDimmPhysicalId;
    // A module with several mappings gets one record, made at its first.
    if (GetDimmByPid (Pid, pDimms) != NULL) {
      continue;
    }

    pNewDimm = (DIMM *)AllocateZeroPool (sizeof (DIMM));
    if (pNewDimm == NULL) {
      NVDIMM_ERR ("Failed to allocate memory to %s", "pNewDimm");
      return EFI_OUT_OF_RESOURCES;
    }
    pNewDimm->NonFunctional = FALSE;
    pNewDimm->Signature     = DIMM_SIGNATURE;
    InsertListTail (pDimms, &pNewDimm->Link);

    ReturnCode = InitializeDimm (pNewDimm, pNfit, pPmtt, Pid);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_ERR_FAILURE ("InitializeDimm(pNewDimm, pFitHead, pPmttHead, "
                          "ppNvDimmRegionMappingStructures[Index]->NvDimmPhysicalId)", ReturnCode);
      pNewDimm->NonFunctional = TRUE;
    }
  }
  return EFI_SUCCESS;
}

NVM_STATUS
IsDimmSkuModeMismatch (
  IN DIMM  *pFirstDimm,
  IN DIMM  *pSecondDimm
  )
{
  if (pFirstDimm == NULL || pSecondDimm == NULL) {
    NVDIMM_DBG ("Invalid parameter given to check SKU mismatch");
    return NVM_ERR_INVALID_PARAMETER;
  }
  if (!IsDimmManageable (pFirstDimm) || !IsDimmManageable (pSecondDimm)) {
    return NVM_SUCCESS;
  }
  if (((pFirstDimm->SkuInformation ^ pSecondDimm->SkuInformation) & SKU_MODE_BITS) != 0) {
    return NVM_ERR_INCONSISTENT_MODE_CAPABILITIES;
  }
  if (((pFirstDimm->SkuInformation ^ pSecondDimm->SkuInformation) & SKU_SECURITY_BITS) != 0) {
    return NVM_ERR_INCONSISTENT_SECURITY_CAPABILITIES;
  }
  return NVM_SUCCESS;
}

EFI_STATUS
GetDimmInterfaceStatus (
  IN  DIMM     *pDimm,
  IN  UINT32   Interface,
  OUT BOOLEAN  *pIsReady
  )
{
  EFI_STATUS                            ReturnCode;
  NVMDIMM_CONFIG_PROTOCOL               *pNvmDimmConfigProtocol;
  FIS_TRANSPORT_ATTRIBS                 AttribsOrig;
  FIS_TRANSPORT_ATTRIBS                 Attribs;
  UINT8                                 *pPayload;

  if (pDimm == NULL || pIsReady == NULL || Interface >= FisTransportAuto) {
    NVDIMM_DBG ("Invalid parameter.");
    return EFI_INVALID_PARAMETER;
  }
  *pIsReady = FALSE;

  ReturnCode = OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)&pNvmDimmConfigProtocol, NULL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("OpenNvmDimmProtocol(gNvmDimmConfigProtocolGuid, (VOID **)&pNvmDimmConfigProtocol, NULL)",
                        ReturnCode);
    return ReturnCode;
  }

  ReturnCode = pNvmDimmConfigProtocol->GetFisTransportAttributes (pNvmDimmConfigProtocol, &AttribsOrig);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("pNvmDimmConfigProtocol->GetFisTransportAttributes(pNvmDimmConfigProtocol, &AttribsOrig)",
                        ReturnCode);
    return ReturnCode;
  }

  Attribs.Protocol    = Interface;
  Attribs.PayloadSize = FisPayloadSmall;
  ReturnCode = pNvmDimmConfigProtocol->SetFisTransportAttributes (pNvmDimmConfigProtocol, Attribs);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("pNvmDimmConfigProtocol->SetFisTransportAttributes(pNvmDimmConfigProtocol, Attribs)",
                        ReturnCode);
    return ReturnCode;
  }

  pPayload = (UINT8 *)AllocateZeroPool (FW_CMD_SMALL_PAYLOAD_SIZE);
  if (pPayload == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "pPayload");
    pNvmDimmConfigProtocol->SetFisTransportAttributes (pNvmDimmConfigProtocol, AttribsOrig);
    return EFI_OUT_OF_RESOURCES;
  }
  // The module not answering is what the probe asks; it is no error here.
  if (!EFI_ERROR (FwCmdSmallPayload (pDimm, PtIdentifyDimm, SubopIdentify, NULL, 0, pPayload,
                                     FW_CMD_SMALL_PAYLOAD_SIZE)))
  {
    *pIsReady = TRUE;
  }
  ReleasePool (pPayload);

  ReturnCode = pNvmDimmConfigProtocol->SetFisTransportAttributes (pNvmDimmConfigProtocol, AttribsOrig);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("pNvmDimmConfigProtocol->SetFisTransportAttributes(pNvmDimmConfigProtocol, AttribsOrig)",
                        ReturnCode);
  }
  return ReturnCode;
}

EFI_STATUS
PopulateDimmBootStatusBitmaskInterfaceBits (
  IN     DIMM    *pDimm,
  IN OUT UINT16  *pBitmask
  )
{
  EFI_STATUS  ReturnCode;
  BOOLEAN     IsDdrtReady;
  BOOLEAN     IsSmbusReady;

  if (pDimm == NULL || pBitmask == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *pBitmask &= (UINT16)~(DIMM_BOOT_STATUS_DDRT_NOT_READY | DIMM_BOOT_STATUS_SMBUS_NOT_READY |
                         DIMM_BOOT_STATUS_INTERFACE_UNKNOWN);
  IsDdrtReady = FALSE;
  ReturnCode  = GetDimmInterfaceStatus (pDimm, FisTransportDdrt, &IsDdrtReady);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("GetDimmInterfaceStatus(pDimm, FisTransportDdrt, &IsDdrtReady)", ReturnCode);
    return ReturnCode;
  }
  if (IsDdrtReady) {
    return EFI_SUCCESS;
  }

  // DDRT down says everything: the other bits are dropped.
  *pBitmask    = DIMM_BOOT_STATUS_DDRT_NOT_READY;
  IsSmbusReady = FALSE;
  ReturnCode   = GetDimmInterfaceStatus (pDimm, FisTransportSmbus, &IsSmbusReady);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("GetDimmInterfaceStatus(pDimm, FisTransportSmbus, &IsSmbusReady)", ReturnCode);
    return ReturnCode;
  }
  if (!IsSmbusReady) {
    *pBitmask |= DIMM_BOOT_STATUS_SMBUS_NOT_READY;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
PopulateDimmBootStatusBitmaskBsrBits (
  IN     DIMM      *pDimm,
  IN     DIMM_BSR  *pBsr,
  IN OUT UINT16    *pBitmask
  )
{
  UINT64  Value;
  UINT64  MediaStatus;

  if (pDimm == NULL || pBsr == NULL || pBitmask == NULL || BSR_VALUE_UNKNOWN (pBsr->AsUint64)) {
    return EFI_INVALID_PARAMETER;
  }

  Value       = pBsr->AsUint64;
  MediaStatus = (Value >> BSR_MEDIA_STATUS_SHIFT) & BSR_MEDIA_STATUS_MASK;
  *pBitmask  &= BOOT_STATUS_NOT_FROM_BSR;
  if (MediaStatus == BSR_MEDIA_STATUS_NOT_READY) {
    *pBitmask |= DIMM_BOOT_STATUS_MEDIA_NOT_READY;
  } else if (MediaStatus == BSR_MEDIA_STATUS_ERROR) {
    *pBitmask |= DIMM_BOOT_STATUS_MEDIA_ERROR;
  }
  if ((Value & BSR_MEDIA_DISABLED) != 0) {
    *pBitmask |= DIMM_BOOT_STATUS_MEDIA_DISABLED;
  }
  if ((Value & BSR_MAILBOX_READY) == 0) {
    *pBitmask |= DIMM_BOOT_STATUS_MAILBOX_NOT_READY;
  }
  if ((Value & BSR_REBOOT_REQUIRED) != 0) {
    *pBitmask |= DIMM_BOOT_STATUS_REBOOT_REQUIRED;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
RemoveAllDimmsFromList (
  IN OUT LIST_ENTRY  *pDimms
  )
{
  LIST_ENTRY  *pNode;
  LIST_ENTRY  *pNext;
  DIMM        *pDimm;

  if (pDimms == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  for (pNode = GetFirstListNode (pDimms); pNode != NULL && pNode != pDimms; pNode = pNext) {
    pNext = GetNextListNode (pDimms, pNode);
    RemoveListEntry (pNode);
    pDimm = DIMM_FROM_NODE (pNode);
    // Both cached configuration partitions and the label area belong to the record.
    ReleasePool (pDimm->pPcdOemCache);
    ReleasePool (pDimm->pPcdLsaCache);
    FreeLabelStorageData (&pDimm->pLsa);
    ReleasePool (pDimm);
  }
  return EFI_SUCCESS;
}

EFI_STATUS
GetOverwriteDimmStatus (
  IN  DIMM   *pDimm,
  OUT UINT8  *pOverwriteStatus
  )
{
  EFI_STATUS                        ReturnCode;
  PT_OUTPUT_PAYLOAD_LONG_OP_STATUS  *pLongOp;
  UINT8                             FisStatus;

  if (pDimm == NULL || pOverwriteStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *pOverwriteStatus = OVERWRITE_DIMM_STATUS_NOT_STARTED;

  pLongOp = (PT_OUTPUT_PAYLOAD_LONG_OP_STATUS *)AllocateZeroPool (sizeof (*pLongOp));
  if (pLongOp == NULL) {
    *pOverwriteStatus = OVERWRITE_DIMM_STATUS_UNKNOWN;
    return EFI_OUT_OF_RESOURCES;
  }

  FisStatus  = 0;
  ReturnCode = FwCmdGetLongOperationStatus (pDimm, &FisStatus, (UINT8 *)pLongOp);
  if (EFI_ERROR (ReturnCode)) {
    // Both answers mean that no long operation has run yet.
    if (FisStatus == FIS_STS_DATA_NOT_SET ||
        (FisStatus == FIS_STS_INTERNAL_DEVICE_ERR && pDimm->FwVer.FwApiMajor == 1 && pDimm->FwVer.FwApiMinor <= 4))
    {
      *pOverwriteStatus = OVERWRITE_DIMM_STATUS_NOT_STARTED;
      ReturnCode        = EFI_SUCCESS;
    } else {
      *pOverwriteStatus = OVERWRITE_DIMM_STATUS_UNKNOWN;
      NVDIMM_DBG ("GetLongOpDimmInfoStatus failed!");
    }
  } else if (pLongOp->CmdOpcode == PtSetSecInfo && pLongOp->CmdSubOpcode == SubopOverwriteDimm) {
    switch (pLongOp->StatusCode) {
      case FIS_STS_SUCCESS:
        *pOverwriteStatus = OVERWRITE_DIMM_STATUS_COMPLETED;
        break;
      case FIS_STS_DEVICE_BUSY:
        *pOverwriteStatus = OVERWRITE_DIMM_STATUS_IN_PROGRESS;
        break;
      case FIS_STS_DATA_NOT_SET:
        *pOverwriteStatus = OVERWRITE_DIMM_STATUS_NOT_STARTED;
        break;
      case FIS_STS_ABORTED:
        *pOverwriteStatus = OVERWRITE_DIMM_STATUS_ABORTED;
        break;
      default:
        *pOverwriteStatus = OVERWRITE_DIMM_STATUS_ERROR;
        break;
    }
  } else {
    *pOverwriteStatus = OVERWRITE_DIMM_STATUS_UNKNOWN;
  }

  ReleasePool (pLongOp);
  return ReturnCode;
}
