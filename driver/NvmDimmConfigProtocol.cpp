/** @file
  The configuration protocol's one instance.

  Slots whose operations are not served yet hold a routine of the slot's
  own type that answers EFI_UNSUPPORTED, so that no slot is ever NULL.
**/

#include <driver/NvmDimmConfig.h>
#include <driver/CommandPolicyOps.h>
#include <driver/DimmListOps.h>
#include <driver/DriverPreferences.h>
#include <driver/ErrorLogOps.h>
#include <driver/LongOpOps.h>
#include <driver/NamespaceOps.h>
#include <driver/PassThruOps.h>
#include <driver/PerformanceOps.h>
#include <driver/RegionOps.h>
#include <driver/SecurityOps.h>
#include <driver/SensorOps.h>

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
  .GetPMONRegisters                   = GetPMONRegisters,
  .SetPMONRegisters                   = SetPMONRegisters,
  .GetUninitializedDimmCount          = GetUninitializedDimmCount,
  .GetUninitializedDimms              = GetUninitializedDimms,
  .GetSockets                         = UNSUPPORTED_OPERATION (NVMDIMM_GET_SOCKETS),
  .InvalidParameterStub               = InvalidParameterStub,
  .GetAcpiNFit                        = UNSUPPORTED_OPERATION (NVMDIMM_GET_ACPI_NFIT),
  .GetAcpiPcat                        = UNSUPPORTED_OPERATION (NVMDIMM_GET_ACPI_PCAT),
  .GetAcpiPMTT                        = UNSUPPORTED_OPERATION (NVMDIMM_GET_ACPI_PMTT),
  .GetPcd                             = UNSUPPORTED_OPERATION (NVMDIMM_GET_PCD),
  .GetSecurityState                   = GetSecurityState,
  .SetSecurityState                   = SetSecurityState,
  .UpdateFw                           = UNSUPPORTED_OPERATION (NVMDIMM_UPDATE_FW),
  .GetRegionCount                     = GetRegionCount,
  .GetRegions                         = GetRegions,
  .GetRegion                          = GetRegion,
  .GetMemoryResourcesInfo             = UNSUPPORTED_OPERATION (NVMDIMM_GET_MEMORY_RESOURCES_INFO),
  .GetDimmsPerformanceData            = GetDimmsPerformanceData,
  .GetSystemCapabilitiesInfo          = UNSUPPORTED_OPERATION (NVMDIMM_GET_SYSTEM_CAPABILITIES_INFO),
  .GetDriverApiVersion                = GetDriverApiVersion,
  .GetAlarmThresholds                 = GetAlarmThresholds,
  .SetAlarmThresholds                 = SetAlarmThresholds,
  .GetSmartAndHealth                  = GetSmartAndHealth,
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
  .GetErrorLog                        = GetErrorLog,
  .GetFwDebugLog                      = GetFwDebugLog,
  .SetOptionalConfigurationDataPolicy = SetOptionalConfigurationDataPolicy,
  .RetrieveDimmRegisters              = RetrieveDimmRegisters,
  .GetSystemTopology                  = UNSUPPORTED_OPERATION (NVMDIMM_GET_SYSTEM_TOPOLOGY),
  .GetARSStatus                       = GetARSStatus,
  .GetDriverPreferences               = GetDriverPreferences,
  .SetDriverPreferences               = SetDriverPreferences,
  .FormatDimms                        = FormatDimms,
  .GetDdrtIoInitInfo                  = GetDdrtIoInitInfo,
  .GetLongOpStatus                    = GetLongOpStatus,
  .InjectError                        = InjectError,
  .GetBSRAndBootStatusBitMask         = GetBSRAndBootStatusBitMask,
  .PassThruCommand                    = PassThruCommand,
  .ModifyPcdConfig                    = UNSUPPORTED_OPERATION (NVMDIMM_MODIFY_PCD_CONFIG),
  .GetFisTransportAttributes          = GetFisTransportAttributes,
  .SetFisTransportAttributes          = SetFisTransportAttributes,
  .GetCommandAccessPolicy             = GetCommandAccessPolicy,
  .GetCommandEffectLog                = GetCommandEffectLog,
  .GetFIPSMode                        = GetFIPSMode,
};
