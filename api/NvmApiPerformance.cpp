#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <core/FwCmdTransport.h>
#include <driver/NvmDimmConfig.h>
#include <driver/PassThruOps.h>
#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>

#include <time.h>

/// Memory-information page 1: the media and request counters.
#define MEMORY_INFO_PAGE_COUNTERS  1

//
// Page 1: 128-bit counters, of which the record keeps the low 64 bits.
//
#define COUNTERS_MEDIA_READS     0
#define COUNTERS_MEDIA_WRITES    16
#define COUNTERS_READ_REQUESTS   32
#define COUNTERS_WRITE_REQUESTS  48

NVM_API int
nvm_get_device_performance (
  const char              *pUid,
  NVM_DEVICE_PERFORMANCE  *pPerformance
  )
{
  UINT16       DimmId;
  FW_CMD       *pFwCmd;
  const UINT8  *pPage;
  EFI_STATUS   Status;

  if (pUid == NULL || pPerformance == NULL) {
    return NVM_RC_INVALID_PARAMETER;
  }
  NVM_API_INIT_OR_RETURN ();
  NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_RC_UNKNOWN);

  pFwCmd = NewApiFwCmd (DimmId, PtGetLog, SubopMemInfo, MEMORY_INFO_PAGE_COUNTERS);
  if (pFwCmd == NULL) {
    NVDIMM_ERR ("Failed to allocate memory\n");
    return NVM_RC_UNKNOWN;
  }
  Status = PassThruCommand (pFwCmd, NVM_API_PASS_THRU_TIMEOUT);
  if (EFI_ERROR (Status)) {
    ReleasePool (pFwCmd);
    return NVM_RC_UNKNOWN;
  }

  pPage                        = pFwCmd->OutputPayload;
  pPerformance->time           = (UINT64)time (NULL);
  pPerformance->media_reads    = ReadU64Unaligned (pPage + COUNTERS_MEDIA_READS);
  pPerformance->read_requests  = ReadU64Unaligned (pPage + COUNTERS_READ_REQUESTS);
  pPerformance->media_writes   = ReadU64Unaligned (pPage + COUNTERS_MEDIA_WRITES);
  pPerformance->write_requests = ReadU64Unaligned (pPage + COUNTERS_WRITE_REQUESTS);
  pPerformance->reserved_40    = 0;
  pPerformance->reserved_48    = 0;
  ReleasePool (pFwCmd);
  return NVM_RC_SUCCESS;
}

NVM_API int
nvm_get_pmon_registers (
  const char  *pUid,
  uint8_t     SmartDataMask,
  void        *pPmonRegisters
  )
{
  UINT16  DimmId;

  if (pUid == NULL || pPmonRegisters == NULL) {
    return NVM_RC_INVALID_PARAMETER;
  }
  NVM_API_INIT_OR_RETURN ();
  NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_RC_DIMM_NOT_FOUND);

  if (EFI_ERROR (gNvmDimmConfigProtocol.GetPMONRegisters (&gNvmDimmConfigProtocol, DimmId, SmartDataMask,
                                                          (UINT8 *)pPmonRegisters)))
  {
    return NVM_RC_COMMAND_FAILED;
  }
  return NVM_RC_SUCCESS;
}

NVM_API int
nvm_set_pmon_registers (
  const char  *pUid,
  uint8_t     PmonGroup
  )
{
  UINT16  DimmId;

  NVM_API_INIT_OR_RETURN ();
  NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_RC_DIMM_NOT_FOUND);

  if (EFI_ERROR (gNvmDimmConfigProtocol.SetPMONRegisters (&gNvmDimmConfigProtocol, DimmId, PmonGroup))) {
    return NVM_RC_COMMAND_FAILED;
  }
  return NVM_RC_SUCCESS;
}
