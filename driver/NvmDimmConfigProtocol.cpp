/** @file
  The configuration protocol's one instance.

  Slots whose operations are not served yet hold a routine of the slot's
  own type that answers EFI_UNSUPPORTED, so that no slot is ever NULL.
**/

#include <driver/NvmDimmConfig.h>
#include <driver/DimmListOps.h>
#include <driver/DriverPreferences.h>
#include <driver/NamespaceOps.h>
#include <driver/RegionOps.h>

namespace {

// An operation that is not served: the slot's signature, EFI_UNSUPPORTED.
template <typename Operation>
struct UnsupportedOperation;

template <typename... Arguments>
struct UnsupportedOperation<EFI_STATUS (*)(Arguments...)> {
  static EFI_STATUS EFIAPI Run (Arguments...) { return EFI_UNSUPPORTED; }
};

template <>
struct UnsupportedOperation<EFI_STATUS (*)(...)> {
  static EFI_STATUS EFIAPI Run (...) { return EFI_UNSUPPORTED; }
};

}  // namespace

#define UNSUPPORTED_OPERATION(Type)  (&UnsupportedOperation<Type>::Run)

NVMDIMM_CONFIG_PROTOCOL  gNvmDimmConfigProtocol = {
  .Version                            = NVMDIMM_CONFIG_PROTOCOL_VERSION,
  .GetDimmCount                       = GetDimmCount,
  .GetDimms                           = GetDimms,
  .GetDimm                            = GetDimm,
  .GetPMONRegisters                   = UNSUPPORTED_OPERATION (NVMDIMM_GET_PMON_REGISTERS),
  .SetPMONRegisters                   = UNSUPPORTED_OPERATION (NVMDIMM_SET_PMON_REGISTERS),
  .GetUninitializedDimmCount          = GetUninitializedDimmCount,
  .GetUninitializedDimms              = GetUninitializedDimms,
  .GetSockets                         = UNSUPPORTED_OPERATION (NVMDIMM_GET_SOCKETS),
  .InvalidParameterStub               = UNSUPPORTED_OPERATION (NVMDIMM_INVALID_PARAMETER_STUB),
  .GetAcpiNFit                        = UNSUPPORTED_OPERATION (NVMDIMM_GET_ACPI_NFIT),
  .GetAcpiPcat                        = UNSUPPORTED_OPERATION (NVMDIMM_GET_ACPI_PCAT),
  .GetAcpiPMTT                        = UNSUPPORTED_OPERATION (NVMDIMM_GET_ACPI_PMTT),
  .GetPcd                             = UNSUPPORTED_OPERATION (NVMDIMM_GET_PCD),
  .GetSecurityState                   = UNSUPPORTED_OPERATION (NVMDIMM_GET_SECURITY_STATE),
  .SetSecurityState                   = UNSUPPORTED_OPERATION (NVMDIMM_SET_SECURITY_STATE),
  .UpdateFw                           = UNSUPPORTED_OPERATION (NVMDIMM_UPDATE_FW),
  .GetRegionCount                     = GetRegionCount,
  .GetRegions                         = GetRegions,
  .GetRegion                          = GetRegion,
  .GetMemoryResourcesInfo             = UNSUPPORTED_OPERATION (NVMDIMM_GET_MEMORY_RESOURCES_INFO),
  .GetDimmsPerformanceData            = UNSUPPORTED_OPERATION (NVMDIMM_GET_DIMMS_PERFORMANCE_DATA),
  .GetSystemCapabilitiesInfo          = UNSUPPORTED_OPERATION (NVMDIMM_GET_SYSTEM_CAPABILITIES_INFO),
  .GetDriverApiVersion                = GetDriverApiVersion,
  .GetAlarmThresholds                 = UNSUPPORTED_OPERATION (NVMDIMM_GET_ALARM_THRESHOLDS),
  .SetAlarmThresholds                 = UNSUPPORTED_OPERATION (NVMDIMM_SET_ALARM_THRESHOLDS),
  .GetSmartAndHealth                  = UNSUPPORTED_OPERATION (NVMDIMM_GET_SMART_AND_HEALTH),
  .GetGoalConfigs                     = UNSUPPORTED_OPERATION (NVMDIMM_GET_GOAL_CONFIGS),
  .GetActualRegionsGoalCapacities     = UNSUPPORTED_OPERATION (NVMDIMM_GET_ACTUAL_REGIONS_GOAL_CAPACITIES),
  .CreateGoalConfig                   = UNSUPPORTED_OPERATION (NVMDIMM_CREATE_GOAL_CONFIG),
  .DeleteGoalConfig                   = UNSUPPORTED_OPERATION (NVMDIMM_DELETE_GOAL_CONFIG),
  .DumpGoalConfig                     = UNSUPPORTED_OPERATION (NVMDIMM_DUMP_GOAL_CONFIG),
  .LoadGoalConfig                     = UNSUPPORTED_OPERATION (NVMDIMM_LOAD_GOAL_CONFIG),
  .StartDiagnostic                    = UNSUPPORTED_OPERATION (NVMDIMM_START_DIAGNOSTIC),
  .CreateNamespace                    = UNSUPPORTED_OPERATION (NVMDIMM_CREATE_NAMESPACE),
  .GetNamespaces                      = GetNamespaces,
  .DeleteNamespace                    = UNSUPPORTED_OPERATION (NVMDIMM_DELETE_NAMESPACE),
  .GetErrorLog                        = UNSUPPORTED_OPERATION (NVMDIMM_GET_ERROR_LOG),
  .GetFwDebugLog                      = UNSUPPORTED_OPERATION (NVMDIMM_GET_FW_DEBUG_LOG),
  .SetOptionalConfigurationDataPolicy = UNSUPPORTED_OPERATION (NVMDIMM_SET_OPTIONAL_CONFIGURATION_DATA_POLICY),
  .RetrieveDimmRegisters              = UNSUPPORTED_OPERATION (NVMDIMM_RETRIEVE_DIMM_REGISTERS),
  .GetSystemTopology                  = UNSUPPORTED_OPERATION (NVMDIMM_GET_SYSTEM_TOPOLOGY),
  .GetARSStatus                       = UNSUPPORTED_OPERATION (NVMDIMM_GET_ARS_STATUS),
  .GetDriverPreferences               = GetDriverPreferences,
  .SetDriverPreferences               = SetDriverPreferences,
  .FormatDimms                        = UNSUPPORTED_OPERATION (NVMDIMM_FORMAT_DIMMS),
  .GetDdrtIoInitInfo                  = GetDdrtIoInitInfo,
  .GetLongOpStatus                    = UNSUPPORTED_OPERATION (NVMDIMM_GET_LONG_OP_STATUS),
  .InjectError                        = UNSUPPORTED_OPERATION (NVMDIMM_INJECT_ERROR),
  .GetBSRAndBootStatusBitMask         = GetBSRAndBootStatusBitMask,
  .PassThruCommand                    = UNSUPPORTED_OPERATION (NVMDIMM_PASS_THRU_COMMAND),
  .ModifyPcdConfig                    = UNSUPPORTED_OPERATION (NVMDIMM_MODIFY_PCD_CONFIG),
  .GetFisTransportAttributes          = GetFisTransportAttributes,
  .SetFisTransportAttributes          = SetFisTransportAttributes,
  .GetCommandAccessPolicy             = UNSUPPORTED_OPERATION (NVMDIMM_GET_COMMAND_ACCESS_POLICY),
  .GetCommandEffectLog                = UNSUPPORTED_OPERATION (NVMDIMM_GET_COMMAND_EFFECT_LOG),
  .GetFIPSMode                        = GetFIPSMode,
};
