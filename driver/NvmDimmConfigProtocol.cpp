/** @file
  The configuration protocol's one instance.

  Slots whose operations are not served yet hold a routine of the slot's
  own type that answers EFI_UNSUPPORTED, so that no slot is ever NULL.
**/

#include <driver/NvmDimmConfig.h>
#include <driver/AcpiPcdOps.h>
#include <driver/CommandPolicyOps.h>
#include <driver/Diagnostics.h>
#include <driver/DimmListOps.h>
#include <driver/DriverPreferences.h>
#include <driver/ErrorLogOps.h>
#include <driver/FwUpdateOps.h>
#include <driver/GoalFile.h>
#include <driver/GoalOps.h>
#include <driver/LongOpOps.h>
#include <driver/MemoryCapacity.h>
#include <driver/NamespaceOps.h>
#include <driver/PassThruOps.h>
#include <driver/PerformanceOps.h>
#include <driver/RegionOps.h>
#include <driver/SecurityOps.h>
#include <driver/SensorOps.h>
#include <driver/TopologyOps.h>

NVMDIMM_CONFIG_PROTOCOL  gNvmDimmConfigProtocol = {
  .Version                            = NVMDIMM_CONFIG_PROTOCOL_VERSION,
  .GetDimmCount                       = GetDimmCount,
  .GetDimms                           = GetDimms,
  .GetDimm                            = GetDimm,
  .GetPMONRegisters                   = GetPMONRegisters,
  .SetPMONRegisters                   = SetPMONRegisters,
  .GetUninitializedDimmCount          = GetUninitializedDimmCount,
  .GetUninitializedDimms              = GetUninitializedDimms,
  .GetSockets                         = GetSockets,
  .InvalidParameterStub               = InvalidParameterStub,
  .GetAcpiNFit                        = GetAcpiNFit,
  .GetAcpiPcat                        = GetAcpiPcat,
  .GetAcpiPMTT                        = GetAcpiPMTT,
  .GetPcd                             = GetPcd,
  .GetSecurityState                   = GetSecurityState,
  .SetSecurityState                   = SetSecurityState,
  .UpdateFw                           = UpdateFw,
  .GetRegionCount                     = GetRegionCount,
  .GetRegions                         = GetRegions,
  .GetRegion                          = GetRegion,
  .GetMemoryResourcesInfo             = GetMemoryResourcesInfo,
  .GetDimmsPerformanceData            = GetDimmsPerformanceData,
  .GetSystemCapabilitiesInfo          = GetSystemCapabilitiesInfo,
  .GetDriverApiVersion                = GetDriverApiVersion,
  .GetAlarmThresholds                 = GetAlarmThresholds,
  .SetAlarmThresholds                 = SetAlarmThresholds,
  .GetSmartAndHealth                  = GetSmartAndHealth,
  .GetGoalConfigs                     = GetGoalConfigs,
  .GetActualRegionsGoalCapacities     = GetActualRegionsGoalCapacities,
  .CreateGoalConfig                   = CreateGoalConfig,
  .DeleteGoalConfig                   = DeleteGoalConfig,
  .DumpGoalConfig                     = DumpGoalConfig,
  .LoadGoalConfig                     = LoadGoalConfig,
  .StartDiagnostic                    = StartDiagnostic,
  .CreateNamespace                    = CreateNamespace,
  .GetNamespaces                      = GetNamespaces,
  .DeleteNamespace                    = DeleteNamespace,
  .GetErrorLog                        = GetErrorLog,
  .GetFwDebugLog                      = GetFwDebugLog,
  .SetOptionalConfigurationDataPolicy = SetOptionalConfigurationDataPolicy,
  .RetrieveDimmRegisters              = RetrieveDimmRegisters,
  .GetSystemTopology                  = GetSystemTopology,
  .GetARSStatus                       = GetARSStatus,
  .GetDriverPreferences               = GetDriverPreferences,
  .SetDriverPreferences               = SetDriverPreferences,
  .FormatDimms                        = FormatDimms,
  .GetDdrtIoInitInfo                  = GetDdrtIoInitInfo,
  .GetLongOpStatus                    = GetLongOpStatus,
  .InjectError                        = InjectError,
  .GetBSRAndBootStatusBitMask         = GetBSRAndBootStatusBitMask,
  .PassThruCommand                    = PassThruCommand,
  .ModifyPcdConfig                    = ModifyPcdConfig,
  .GetFisTransportAttributes          = GetFisTransportAttributes,
  .SetFisTransportAttributes          = SetFisTransportAttributes,
  .GetCommandAccessPolicy             = GetCommandAccessPolicy,
  .GetCommandEffectLog                = GetCommandEffectLog,
  .GetFIPSMode                        = GetFIPSMode,
};
