/*
 * Reads a module's command access policy and its command effect log for callers of the library.
 * Each exported call checks its pointers, makes sure that the library is initialised, turns the
 * UID into a module ID and then asks the driver protocol. Both kinds of data have a call for the
 * count and a call for the entries. The policy call cuts its answer to the caller's room, whereas
 * the log call insists on an exact count.
 */
#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <Library/MemoryAllocationLib.h>
#include <common/CommandStatus.h>
#include <driver/CommandPolicyOps.h>
#include <driver/NvmDimmConfig.h>
#include <shim/DebugLog.h>

// The log is copied below as raw bytes from UINT64 to the public type, so the two sizes must
// agree.
static_assert (sizeof (COMMAND_EFFECT_LOG_ENTRY) == sizeof (UINT64), "a log entry is the driver's UINT64");

NVM_API int
nvm_get_number_of_cap_entries (
  const char  *pUid,
  uint32_t    *pCount
  )
{
  UINT16      DimmId;
  EFI_STATUS  Status;

  if (pUid == NULL || pCount == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  NVM_API_INIT_OR_RETURN ();
  NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_ERR_UNKNOWN);

  // With NULL in place of an array, the driver is asked for the number of entries alone.
  Status = gNvmDimmConfigProtocol.GetCommandAccessPolicy (&gNvmDimmConfigProtocol, DimmId, pCount, NULL);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("GetCommandAccessPolicy failed (%d)\n", (INT32)Status);
    return NVM_ERR_COMMAND_FAILED;
  }

  return NVM_SUCCESS;
}

// On entry *pCount is the room in pEntries, on success the number of entries written. Failures
// leave it as it was.
NVM_API int
nvm_get_command_access_policy (
  const char                   *pUid,
  uint32_t                     *pCount,
  COMMAND_ACCESS_POLICY_ENTRY  *pEntries
  )
{
  COMMAND_ACCESS_POLICY_ENTRY  *pRead;
  UINT16                       DimmId;
  UINT32                       EntryCount;
  INT32                        Result;
  EFI_STATUS                   Status;

  if (pUid == NULL || pCount == NULL || pEntries == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  NVM_API_INIT_OR_RETURN ();
  NVM_API_LOOKUP_OR_RETURN (pUid, &DimmId, NULL, NVM_ERR_UNKNOWN);

  EntryCount = 0;
  Result     = nvm_get_number_of_cap_entries (pUid, &EntryCount);
  if (Result != NVM_SUCCESS) {
    NVDIMM_ERR ("Failed to obtain the number of cap entries (%d)\n", Result);
    return Result;
  }

  if (EntryCount == 0) {
    NVDIMM_ERR ("No CAP entries found");
    return NVM_RC_NO_ACCESS_POLICY_ENTRIES;
  }

  // Sized for the module's full policy, not for the caller's room, because the driver is given
  // EntryCount and not *pCount.
  pRead = (COMMAND_ACCESS_POLICY_ENTRY *)AllocateZeroPool (sizeof (COMMAND_ACCESS_POLICY_ENTRY) * EntryCount);
  if (pRead == NULL) {
    NVDIMM_ERR ("Failed to allocate memory");
    return NVM_ERR_NO_MEMORY;
  }

  Status = gNvmDimmConfigProtocol.GetCommandAccessPolicy (&gNvmDimmConfigProtocol, DimmId, &EntryCount, pRead);
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("GetCommandAccessPolicy failed (%d)\n", (INT32)Status);
    ReleasePool (pRead);
    return NVM_ERR_COMMAND_FAILED;
  }

  // A small array is no error: with 14 entries and room for 5, the first 5 are copied, *pCount
  // stays 5 and the call succeeds. Callers that need them all ask nvm_get_number_of_cap_entries
  // first.
  if (EntryCount > *pCount) {
    EntryCount = *pCount;
  }

  CopyBytes (pEntries, pRead, sizeof (COMMAND_ACCESS_POLICY_ENTRY) * EntryCount);
  *pCount = EntryCount;
  ReleasePool (pRead);
  return NVM_SUCCESS;
}

/**
  A module's command effect log, its failures logged under pExport.

  @return 0 with *ppEntries a pool array the caller releases; 5, the
          initialisation's failure, the lookup's 267 or 3, each with no array.
**/
static INT32
ReadCommandEffectLog (
  IN  const CHAR8  *pExport,
  IN  const CHAR8  *pUid,
  OUT UINT64       **ppEntries,
  OUT UINT32       *pCount
  )
{
  UINT16      DimmId;
  EFI_STATUS  Status;

  *ppEntries = NULL;
  *pCount    = 0;
  NVM_API_INIT_OR_RETURN_FOR (pExport);
  NVM_API_LOOKUP_OR_RETURN_FOR (pExport, pUid, &DimmId, NULL, NVM_ERR_UNKNOWN);

  Status = gNvmDimmConfigProtocol.GetCommandEffectLog (&gNvmDimmConfigProtocol, DimmId, ppEntries, pCount);
  if (EFI_ERROR (Status)) {
    NVM_API_ERR (pExport, "Failed to get number of command effect log entries %d\n", (INT32)Status);
    // Anything the driver left behind is released here and the pointer cleared, so the caller's
    // own release cannot free it twice.
    ReleasePool (*ppEntries);
    *ppEntries = NULL;
    *pCount    = 0;
    return NVM_ERR_COMMAND_FAILED;
  }

  return NVM_SUCCESS;
}

NVM_API int
nvm_get_number_of_command_effect_log_entries (
  const char  *pUid,
  uint32_t    *pCount
  )
{
  UINT64  *pLog;
  UINT32  LogCount;
  INT32   Result;

  if (pUid == NULL || pCount == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  Result = ReadCommandEffectLog (__func__, pUid, &pLog, &LogCount);
  // Only the count is needed, so the array goes back before the result is looked at; after a
  // failure pLog is NULL, which ReleasePool accepts.
  ReleasePool (pLog);
  if (Result != NVM_SUCCESS) {
    return Result;
  }

  *pCount = LogCount;
  // An empty log has its own code, but *pCount is still set to 0.
  return LogCount == 0 ? NVM_RC_NO_EFFECT_LOG_ENTRIES : NVM_SUCCESS;
}

NVM_API int
nvm_get_command_effect_log (
  const char                *pUid,
  COMMAND_EFFECT_LOG_ENTRY  *pEntries,
  uint32_t                  Count
  )
{
  UINT64  *pLog;
  UINT32  LogCount;
  INT32   Result;

  if (pUid == NULL || pEntries == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  Result = ReadCommandEffectLog (__func__, pUid, &pLog, &LogCount);
  if (Result == NVM_SUCCESS) {
    // The size is compared before emptiness: for an empty log, Count 0 gives
    // NVM_RC_NO_EFFECT_LOG_ENTRIES while Count 3 gives NVM_ERR_BAD_SIZE. In both cases pEntries is
    // not touched.
    if (Count != LogCount) {
      Result = NVM_ERR_BAD_SIZE;
    } else if (LogCount == 0) {
      Result = NVM_RC_NO_EFFECT_LOG_ENTRIES;
    } else {
      CopyBytes (pEntries, pLog, sizeof (COMMAND_EFFECT_LOG_ENTRY) * LogCount);
    }
  }

  ReleasePool (pLog);
  return Result;
}
