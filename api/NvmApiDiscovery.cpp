/*
 * Answers questions about the modules: their IDs, discovery data, status, settings and a combined
 * details record. Most calls initialise the library, turn a UID into a module ID, read a DIMM_INFO
 * through the driver protocol and copy fields into the public record. nvm_get_device_details sits
 * on top and calls the narrower exported functions one after another. The settings call differs in
 * that it sends a firmware command to the driver's own DIMM object.
 */
#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <common/CommandStatus.h>
#include <core/Dimm.h>
#include <core/MailboxCommands.h>
#include <driver/NvmDimmConfig.h>
#include <driver/NvmDimmDriver.h>
#include <driver/TopologyOps.h>
#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>

// The public codes are the library's own status codes.
static_assert (NVM_RC_SUCCESS == NVM_SUCCESS && NVM_RC_COMMAND_FAILED == NVM_ERR_COMMAND_FAILED
               && NVM_RC_INVALID_PARAMETER == NVM_ERR_INVALID_PARAMETER && NVM_RC_DIMM_NOT_FOUND == NVM_ERR_DIMM_NOT_FOUND
               && NVM_RC_SECURITY_MUST_BE_DISABLED == NVM_ERR_SECURITY_MUST_BE_DISABLED
               && NVM_RC_FILE_OPERATION_FAILED == NVM_ERR_FILE_OPERATION_FAILED
               && NVM_RC_NO_FREE_SPACE == NVM_ERR_NO_FREE_SPACE && NVM_RC_UNKNOWN == NVM_ERR_UNKNOWN
               && NVM_RC_INVALID_PERMISSIONS == NVM_ERR_INVALID_PERMISSIONS && NVM_RC_NO_MEMORY == NVM_ERR_NO_MEMORY
               && NVM_RC_BAD_SIZE == NVM_ERR_BAD_SIZE,
               "one set of codes");

// The details record's bank label: the first units of the module's.
#define DETAILS_BANK_LABEL_BYTES  64

// The details record's sensors: room for eleven, ten filled.
#define DETAILS_SENSOR_ROOM  11

// Only the initialisation is added here; the arguments go to get_dimm_id as they are, and its code
// is returned unchanged.
NVM_API int
nvm_get_dimm_id (
  const char  *pUid,
  uint16_t    *pDimmId,
  uint32_t    *pDimmHandle
  )
{
  NVM_API_INIT_OR_RETURN ();
  return (int)get_dimm_id (pUid, pDimmId, pDimmHandle);
}

NVM_API int
nvm_get_devices (
  NVM_DEVICE_DISCOVERY  *pDevices,
  uint8_t               Count
  )
{
  UINT32      DimmCount;
  DIMM_INFO   *pDimms;
  EFI_STATUS  Status;
  INT32       Result;
  UINT32      Index;

  if (pDevices == NULL) {
    return NVM_RC_INVALID_PARAMETER;
  }
  NVM_API_INIT_OR_RETURN ();

  Result = nvm_get_number_of_devices (&DimmCount);
  if (Result != NVM_RC_SUCCESS) {
    NVDIMM_ERR ("Failed to obtain the number of devices (%d)\n", Result);
    return NVM_RC_COMMAND_FAILED;
  }
  // The counts are compared as full integers, so 256 modules do not match a Count of 0. As Count
  // is 8 bits wide, at most 255 modules can be listed this way.
  if (DimmCount != Count) {
    return NVM_RC_BAD_SIZE;
  }

  Status = ReadApiDimms (DimmCount, &pDimms);
  // Lack of memory gets a code of its own; other read failures become NVM_RC_COMMAND_FAILED.
  if (Status == EFI_OUT_OF_RESOURCES) {
    NVDIMM_ERR ("Failed to allocate memory\n");
    return NVM_RC_NO_FREE_SPACE;
  }
  if (EFI_ERROR (Status)) {
    return NVM_RC_COMMAND_FAILED;
  }

  for (Index = 0; Index < DimmCount; Index++) {
    FillDeviceDiscovery (&pDimms[Index], &pDevices[Index]);
  }
  ReleasePool (pDimms);
  return NVM_RC_SUCCESS;
}

NVM_API int
nvm_get_devices_nfit (
  NVM_DEVICE_DISCOVERY  *pDevices,
  uint8_t               Count
  )
{
  // Gives the same list as nvm_get_devices, with the same checks and codes.
  return nvm_get_devices (pDevices, Count);
}

NVM_API int
nvm_get_device_discovery (
  const char            *pUid,
  NVM_DEVICE_DISCOVERY  *pDiscovery
  )
{
  UINT16     DimmId;
  DIMM_INFO  Info;

  if (pUid == NULL || pDiscovery == NULL) {
    return NVM_RC_INVALID_PARAMETER;
  }
  NVM_API_INIT_OR_RETURN ();
  NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_RC_DIMM_NOT_FOUND);

  ZeroBytes (&Info, sizeof (Info));
  // No extra categories are requested, as the discovery fields need only the basic record; the
  // status and details calls ask for all of them.
  if (EFI_ERROR (gNvmDimmConfigProtocol.GetDimm (&gNvmDimmConfigProtocol, DimmId, DIMM_INFO_CATEGORY_NONE, &Info))) {
    return NVM_RC_DIMM_NOT_FOUND;
  }
  FillDeviceDiscovery (&Info, pDiscovery);
  return NVM_RC_SUCCESS;
}

// Firmware interface 2.1 and later report the thermal throttle loss.
static BOOLEAN
ReportsThrottleLoss (
  IN const FIRMWARE_VERSION  *pFwVer
  )
{
  // The minor number matters only when the major one is 2: 2.0 gives FALSE, 2.1 and 3.0 give TRUE,
  // and 1.9 gives FALSE.
  return pFwVer->FwApiMajor > 2 || (pFwVer->FwApiMajor == 2 && pFwVer->FwApiMinor >= 1);
}

NVM_API int
nvm_get_device_status (
  const char         *pUid,
  NVM_DEVICE_STATUS  *pStatus
  )
{
  UINT16      DimmId;
  UINT16      BootStatusBitmask;
  DIMM_INFO   Info;
  EFI_STATUS  Status;

  if (pUid == NULL || pStatus == NULL) {
    return NVM_RC_INVALID_PARAMETER;
  }
  NVM_API_INIT_OR_RETURN ();

  // Set before the first step that depends on the module, so that each failure from here on leaves
  // it at 1. It returns to 0 only once both reads below have succeeded. A failed initialisation or
  // a null argument does not reach this line.
  pStatus->read_failed = 1;
  NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_RC_DIMM_NOT_FOUND);

  ZeroBytes (&Info, sizeof (Info));
  if (EFI_ERROR (gNvmDimmConfigProtocol.GetDimm (&gNvmDimmConfigProtocol, DimmId, DIMM_INFO_CATEGORY_ALL, &Info))) {
    return NVM_RC_DIMM_NOT_FOUND;
  }

  BootStatusBitmask = 0;
  // The boot status is not part of DIMM_INFO and needs a call of its own; NULL declines the other
  // value that this call can return.
  Status = gNvmDimmConfigProtocol.GetBSRAndBootStatusBitMask (&gNvmDimmConfigProtocol, DimmId, NULL, &BootStatusBitmask);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed to get boot status %d\n", (INT32)Status);
    return NVM_RC_DIMM_NOT_FOUND;
  }

  pStatus->health_state                           = Info.HealthState;
  pStatus->is_new                                 = Info.IsNew;
  pStatus->is_configured                          = Info.Configured;
  pStatus->read_failed                            = 0;
  pStatus->package_spares_available               = Info.PackageSparesAvailable;
  pStatus->last_shutdown_status_details           = Info.LatchedLastShutdownStatusDetails;
  pStatus->config_status                          = Info.ConfigStatus;
  pStatus->last_shutdown_time                     = Info.LastShutdownTime;
  // Taken from the driver's shared data and not from this module's record, so it is the same for
  // each module; without driver data it is 0.
  pStatus->sku_consistent                         = (gNvmDimmData != NULL && gNvmDimmData->DimmSkuConsistency) ? 1 : 0;
  pStatus->sku_violation                          = Info.SkuViolation;
  pStatus->viral_state                            = Info.ViralStatus;
  pStatus->ars_status                             = Info.ARSStatus;
  pStatus->overwrite_status                       = Info.OverwriteDimmStatus;
  pStatus->ait_dram_enabled                       = Info.AitDramEnabled;
  pStatus->boot_status                            = BootStatusBitmask;
  pStatus->media_temperature_injections           = Info.MediaTemperatureInjectionsCounter;
  pStatus->poison_error_injections                = Info.PoisonErrorInjectionsCounter;
  pStatus->unlatched_last_shutdown_status_details = Info.UnlatchedLastShutdownStatusDetails;
  // On older firmware interfaces the loss is given as 0, which then means not reported and not a
  // measured absence of loss.
  pStatus->thermal_throttle_loss_percent          = ReportsThrottleLoss (&Info.FwVer) ? Info.ThermalThrottleLossPercent : 0;
  return NVM_RC_SUCCESS;
}

NVM_API int
nvm_get_device_settings (
  const char           *pUid,
  NVM_DEVICE_SETTINGS  *pSettings
  )
{
  UINT16      DimmId;
  DIMM        *pDimm;
  UINT8       Answer[FW_CMD_SMALL_PAYLOAD_SIZE];
  EFI_STATUS  Status;

  NVM_API_INIT_OR_RETURN ();
  if (pSettings == NULL) {
    return NVM_RC_INVALID_PARAMETER;
  }
  NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_RC_UNKNOWN);

  // The firmware command needs the driver's DIMM object, not the ID, so the module is looked up
  // again in the driver's list. That list exists only while gNvmDimmData is set.
  pDimm = (gNvmDimmData == NULL) ? NULL : GetDimmByPid (DimmId, &gNvmDimmData->PMEMDev.Dimms);
  if (pDimm == NULL) {
    NVDIMM_ERR ("Failed to get dimm by Pid (%d)\n", DimmId);
    return NVM_RC_UNKNOWN;
  }

  // FwCmdGetViralPolicy is given no length, so the buffer has the size of a full small payload
  // even though only two bytes are used.
  ZeroBytes (Answer, sizeof (Answer));
  Status = FwCmdGetViralPolicy (pDimm, Answer);
  // A module without this command is not treated as a failure: both fields are set to 0 and the
  // call succeeds.
  if (Status == EFI_UNSUPPORTED) {
    pSettings->viral_policy_enable = 0;
    pSettings->viral_status        = 0;
    return NVM_RC_SUCCESS;
  }
  if (EFI_ERROR (Status)) {
    return NVM_RC_UNKNOWN;
  }
  pSettings->viral_policy_enable = Answer[0];
  pSettings->viral_status        = Answer[1];
  return NVM_RC_SUCCESS;
}

// The SMBIOS and power fields of the details record, from the module's record.
static VOID
FillDetailsFromDimmInfo (
  IN  const DIMM_INFO     *pInfo,
  OUT NVM_DEVICE_DETAILS  *pDetails
  )
{
  pDetails->form_factor = pInfo->FormFactor;
  pDetails->data_width  = pInfo->DataWidth;
  pDetails->total_width = pInfo->TotalWidth;
  pDetails->speed       = pInfo->Speed;
  // Both copies below take a fixed number of bytes without looking for a terminator; the
  // assertions keep them from reading past the source fields.
  static_assert (sizeof (pDetails->device_locator) <= sizeof (pInfo->DeviceLocator), "locator within the record");
  static_assert (DETAILS_BANK_LABEL_BYTES <= sizeof (pInfo->BankLabel), "bank label within the record");
  CopyBytes (pDetails->device_locator, pInfo->DeviceLocator, sizeof (pDetails->device_locator));
  CopyBytes (pDetails->bank_label, pInfo->BankLabel, DETAILS_BANK_LABEL_BYTES);
  pDetails->peak_power_budget       = pInfo->PeakPowerBudget.Value.Uint16;
  pDetails->avg_power_limit         = pInfo->AvgPowerLimit.Value.Uint16;
  pDetails->package_sparing_enabled = pInfo->PackageSparingEnabled;
}

// Fills the record in stages and stops at the first that fails, returning that stage's code. Parts
// filled by then stay in the record, so its contents count only after NVM_RC_SUCCESS.
NVM_API int
nvm_get_device_details (
  const char          *pUid,
  NVM_DEVICE_DETAILS  *pDetails
  )
{
  UINT16                    DimmId;
  DIMM_INFO                 Info;
  SYSTEM_CAPABILITIES_INFO  Capabilities;
  EFI_STATUS                Status;
  int                       Result;

  if (pUid == NULL || pDetails == NULL) {
    return NVM_RC_INVALID_PARAMETER;
  }
  NVM_API_INIT_OR_RETURN ();
  NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_RC_DIMM_NOT_FOUND);

  ZeroBytes (&Info, sizeof (Info));
  if (EFI_ERROR (gNvmDimmConfigProtocol.GetDimm (&gNvmDimmConfigProtocol, DimmId, DIMM_INFO_CATEGORY_ALL, &Info))) {
    return NVM_RC_DIMM_NOT_FOUND;
  }
  FillDetailsFromDimmInfo (&Info, pDetails);

  // Only whether the platform answers matters here.
  ZeroBytes (&Capabilities, sizeof (Capabilities));
  Status = gNvmDimmConfigProtocol.GetSystemCapabilitiesInfo (&gNvmDimmConfigProtocol, &Capabilities);
  // The two arrays that come with the answer are not used and go straight back. They are released
  // before Status is checked, which works after a failure because the structure was zeroed.
  ReleasePool (Capabilities.pInterleaveFormatsSupported);
  ReleasePool (Capabilities.pInterleaveSize);
  if (EFI_ERROR (Status)) {
    return NVM_RC_UNKNOWN;
  }

  // The caller's record is never cleared as a whole, so this reserved field is given a fixed value
  // here.
  pDetails->discovery.reserved_154 = 0;
  // From here each step runs only while Result is still success. The discovery and status calls
  // repeat the initialisation and the UID lookup and read the module anew, so Info is not shared
  // with them.
  Result = nvm_get_device_discovery (pUid, &pDetails->discovery);
  if (Result == NVM_RC_SUCCESS) {
    Result = nvm_get_device_status (pUid, &pDetails->status);
  }
  if (Result == NVM_RC_SUCCESS) {
    Result = nvm_get_device_fw_image_info (pUid, &pDetails->fw_info);
  }
  if (Result == NVM_RC_SUCCESS) {
    Result = nvm_get_device_performance (pUid, &pDetails->performance);
  }
  if (Result == NVM_RC_SUCCESS) {
    // The sensor call is told the room in the array, which is one more than the number of sensors
    // it fills.
    Result = nvm_get_sensors (pUid, pDetails->sensors, DETAILS_SENSOR_ROOM);
  }
  if (Result == NVM_RC_SUCCESS) {
    // This call takes no UID: the capacities in a module's details are the totals over all
    // modules, and a failure to read another module fails this call too.
    Result = nvm_get_nvm_capacities (&pDetails->capacities);
  }
  if (Result == NVM_RC_SUCCESS) {
    Result = nvm_get_device_settings (pUid, &pDetails->settings);
  }
  return Result;
}
