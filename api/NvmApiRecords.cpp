#include <api/NvmApiRecords.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <driver/NvmDimmConfig.h>
#include <shim/Format.h>

// Discovery offset 52: the part number's first characters, each narrowed to its low byte.
#define DISCOVERY_PART_NUMBER_CHARS  20

// The interface format codes the module information record holds.
#define DISCOVERY_FORMAT_CODES  2

VOID
FormatFwVersion (
  OUT CHAR8   *pBuf,
  IN  UINT64  Size,
  IN  UINT16  Major,
  IN  UINT16  Minor,
  IN  UINT16  Hotfix,
  IN  UINT16  Build
  )
{
  if (pBuf == NULL || Size == 0) {
    return;
  }
  AsciiSFormat (pBuf, (UINTN)Size, "%02hd.%02hd.%02hd.%04hd", Major, Minor, Hotfix, Build);
}

VOID
FillDeviceDiscovery (
  IN  const DIMM_INFO       *pInfo,
  OUT NVM_DEVICE_DISCOVERY  *pOut
  )
{
  UINT32  Index;

  if (pInfo == NULL || pOut == NULL) {
    return;
  }
  pOut->reserved_0            = 0;
  pOut->device_handle         = pInfo->DimmHandle;
  pOut->physical_id           = pInfo->DimmID;
  pOut->vendor_id             = pInfo->VendorId;
  pOut->device_id             = pInfo->DeviceId;
  pOut->revision_id           = pInfo->RevisionId;
  pOut->channel_pos           = pInfo->ChannelPos;
  pOut->channel_id            = pInfo->ChannelId;
  pOut->memory_controller_id  = pInfo->ImcId;
  pOut->socket_id             = pInfo->SocketId;
  pOut->node_controller_id    = pInfo->NodeControllerId;
  pOut->memory_type           = pInfo->MemoryType;
  pOut->sku                   = pInfo->SkuInformation;
  CopyBytes (pOut->manufacturer, &pInfo->ManufacturerId, sizeof (pOut->manufacturer));
  CopyBytes (pOut->serial_number, &pInfo->SerialNumber, sizeof (pOut->serial_number));
  pOut->subsystem_vendor_id      = pInfo->SubsystemVendorId;
  pOut->subsystem_device_id      = pInfo->SubsystemDeviceId;
  pOut->subsystem_revision_id    = pInfo->SubsystemRevisionId;
  pOut->manufacturing_info_valid = pInfo->ManufacturingInfoValid;
  pOut->manufacturing_location   = pInfo->ManufacturingLocation;
  pOut->manufacturing_date       = pInfo->ManufacturingDate;

  // The part number ends at its own terminator, and always at offset 72.
  for (Index = 0; Index < DISCOVERY_PART_NUMBER_CHARS; Index++) {
    pOut->part_number[Index] = (CHAR8)(pInfo->PartNumber[Index] & 0xFF);
  }
  pOut->part_number[DISCOVERY_PART_NUMBER_CHARS] = '\0';

  FormatFwVersion (pOut->fw_revision, sizeof (pOut->fw_revision), pInfo->FwVer.FwProduct, pInfo->FwVer.FwRevision,
                   pInfo->FwVer.FwSecurityVersion, pInfo->FwVer.FwBuild);
  AsciiSFormat (pOut->fw_api_version, sizeof (pOut->fw_api_version), "%02d.%02d", pInfo->FwVer.FwApiMajor,
                pInfo->FwVer.FwApiMinor);

  pOut->capacity = pInfo->Capacity;
  for (Index = 0; Index < DISCOVERY_FORMAT_CODES; Index++) {
    pOut->interface_format_codes[Index] = pInfo->InterfaceFormatCode[Index];
  }
  pOut->security_state            = pInfo->SecurityState;
  pOut->manageability_state       = pInfo->ManageabilityState;
  pOut->controller_revision_id    = pInfo->ControllerRid;
  pOut->master_passphrase_enabled = pInfo->MasterPassphraseEnabled;
}

INT32
get_version_numbers (
  OUT INT32  *pMajor   OPTIONAL,
  OUT INT32  *pMinor   OPTIONAL,
  OUT INT32  *pHotfix  OPTIONAL,
  OUT INT32  *pBuild   OPTIONAL
  )
{
  const CHAR8  *pText;
  CHAR8        *pEnd;
  UINTN        Value;
  INT32        Numbers[4] = { 0, 0, 0, 0 };
  INT32        *pOut[4]   = { pMajor, pMinor, pHotfix, pBuild };
  UINT32       Index;

  pText = NVM_API_VERSION_TEXT;
  for (Index = 0; Index < ARRAY_SIZE (Numbers) && *pText != '\0'; Index++) {
    Value = 0;
    pEnd  = NULL;
    if (AsciiStrDecimalToUintnS (pText, &pEnd, &Value) == RETURN_SUCCESS && pEnd != NULL) {
      Numbers[Index] = (INT32)Value;
      pText          = pEnd;
    }
    while (*pText != '\0' && *pText != '.') {
      pText++;
    }
    if (*pText == '.') {
      pText++;
    }
  }

  for (Index = 0; Index < ARRAY_SIZE (Numbers); Index++) {
    if (pOut[Index] != NULL) {
      *pOut[Index] = Numbers[Index];
    }
  }
  return Numbers[3];
}

FW_CMD *
NewApiFwCmd (
  IN UINT16  DimmId,
  IN UINT8   Opcode,
  IN UINT8   SubOpcode,
  IN UINT8   FirstInputByte
  )
{
  FW_CMD  *pFwCmd;

  pFwCmd = (FW_CMD *)AllocateZeroPool (sizeof (FW_CMD));
  if (pFwCmd == NULL) {
    return NULL;
  }
  pFwCmd->DimmID            = DimmId;
  pFwCmd->Opcode            = Opcode;
  pFwCmd->SubOpcode         = SubOpcode;
  pFwCmd->InputPayloadSize  = FW_CMD_SMALL_PAYLOAD_SIZE;
  pFwCmd->InputPayload[0]   = FirstInputByte;
  pFwCmd->OutputPayloadSize = FW_CMD_SMALL_PAYLOAD_SIZE;
  return pFwCmd;
}

EFI_STATUS
ReadApiDimms (
  IN  UINT32     Count,
  OUT DIMM_INFO  **ppDimms
  )
{
  DIMM_INFO   *pDimms;
  EFI_STATUS  Status;

  *ppDimms = NULL;
  pDimms   = (DIMM_INFO *)AllocateZeroPool (sizeof (DIMM_INFO) * (Count == 0 ? 1 : Count));
  if (pDimms == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  Status = gNvmDimmConfigProtocol.GetDimms (&gNvmDimmConfigProtocol, Count, DIMM_INFO_CATEGORY_NONE, pDimms);
  if (EFI_ERROR (Status)) {
    ReleasePool (pDimms);
    return Status;
  }
  *ppDimms = pDimms;
  return EFI_SUCCESS;
}
