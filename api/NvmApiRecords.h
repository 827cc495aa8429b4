/** @file
  What the exports share beyond library start: the steps of the export
  shape, the fill of the discovery record, the version texts and numbers.
**/

#ifndef API_NVM_API_RECORDS_H_
#define API_NVM_API_RECORDS_H_

#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>

#include <Base.h>
#include <common/NvmRecords.h>
#include <core/FwCmdRecord.h>
#include <shim/DebugLog.h>

/// The library's version text.
#define NVM_API_VERSION_TEXT  "03.00.00.476"

/// Bytes of an export's path argument at most; also the CHAR16 room it converts into.
#define NVM_API_MAX_PATH_LENGTH  260

/// Timeout of the firmware commands that the exports build, in PassThruCommand's unit.
#define NVM_API_PASS_THRU_TIMEOUT  1000000

/**
  An error line with pExport as its function: the shared steps log under the
  name of the export they run for.
**/
#define NVM_API_ERR(pExport, Format, ...)                                          \
  DebugLogPrint (LOG_LEVEL_ERROR, "NVDIMM-ERR:%s::%s:%d: " Format "\n", FileFromPath (__FILE__), \
                 (pExport), (INT32)__LINE__ __VA_OPT__(,) __VA_ARGS__)

/**
  Step 3 of an export: starts the library with the driver binding and
  returns its failure from the export, logged under pExport.
**/
#define NVM_API_INIT_OR_RETURN_FOR(pExport)                                   \
  do {                                                                        \
    INT32  InitResult_ = nvm_internal_init (TRUE);                            \
    if (InitResult_ != NVM_RC_SUCCESS) {                                      \
      NVM_API_ERR ((pExport), "Failed to intialize nvm library %d\n", InitResult_); \
      return InitResult_;                                                     \
    }                                                                         \
  } while (0)

/// Step 3 of an export, logged under its own name.
#define NVM_API_INIT_OR_RETURN()  NVM_API_INIT_OR_RETURN_FOR (__func__)

/**
  Step 4 of an export: resolves the UID into *pDimmId (and *pDimmHandle,
  when not NULL) or returns FailCode, logged under pExport.
**/
#define NVM_API_LOOKUP_OR_RETURN_FOR(pExport, pUid, pDimmId, pDimmHandle, FailCode) \
  do {                                                                         \
    UINT32  LookupResult_ = get_dimm_id ((pUid), (pDimmId), (pDimmHandle));    \
    if (LookupResult_ != NVM_RC_SUCCESS) {                                     \
      NVM_API_ERR ((pExport), "Failed to get dimm ID %d\n", (INT32)LookupResult_); \
      return (FailCode);                                                       \
    }                                                                          \
  } while (0)

/// Step 4 of an export, logged under its own name.
#define NVM_API_LOOKUP_OR_RETURN(pUid, pDimmId, pDimmHandle, FailCode) \
  NVM_API_LOOKUP_OR_RETURN_FOR (__func__, pUid, pDimmId, pDimmHandle, FailCode)

/**
  Fills a discovery record from a module information record. Bytes that the
  record names no field for are left as they were.
**/
VOID
FillDeviceDiscovery (
  IN  const DIMM_INFO       *pInfo,
  OUT NVM_DEVICE_DISCOVERY  *pOut
  );

/**
  Writes "%02hd.%02hd.%02hd.%04hd" of the four numbers into pBuf, bounded by
  Size (the text is cut, and terminated, when it does not fit). Does nothing
  when pBuf is NULL or Size is 0.
**/
VOID
FormatFwVersion (
  OUT CHAR8   *pBuf,
  IN  UINT64  Size,
  IN  UINT16  Major,
  IN  UINT16  Minor,
  IN  UINT16  Hotfix,
  IN  UINT16  Build
  );

/**
  The four numbers of the library's version text; each pointer optional.

  @return The build number.
**/
INT32
get_version_numbers (
  OUT INT32  *pMajor   OPTIONAL,
  OUT INT32  *pMinor   OPTIONAL,
  OUT INT32  *pHotfix  OPTIONAL,
  OUT INT32  *pBuild   OPTIONAL
  );

/**
  A zeroed firmware command from pool for the module DimmId, with a
  128-byte input whose first byte is FirstInputByte and a 128-byte output.
  The caller releases it.

  @retval NULL  Memory ran out.
**/
FW_CMD *
NewApiFwCmd (
  IN UINT16  DimmId,
  IN UINT8   Opcode,
  IN UINT8   SubOpcode,
  IN UINT8   FirstInputByte
  );

/**
  Reads the identity records of Count modules (no extra categories) into a
  new pool array the caller releases.

  @retval EFI_SUCCESS           *ppDimms holds Count records.
  @retval EFI_OUT_OF_RESOURCES  Memory ran out.
  @retval others                GetDimms failed.
  On failure *ppDimms is NULL.
**/
EFI_STATUS
ReadApiDimms (
  IN  UINT32     Count,
  OUT DIMM_INFO  **ppDimms
  );

#endif // API_NVM_API_RECORDS_H_
