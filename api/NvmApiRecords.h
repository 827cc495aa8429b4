/** @file
  What the exports share beyond library start: the steps of the export
  shape, the version text and numbers.
**/

#ifndef API_NVM_API_RECORDS_H_
#define API_NVM_API_RECORDS_H_

#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>

#include <Base.h>
#include <common/CommandStatus.h>
#include <shim/DebugLog.h>

/// The library's version text.
#define NVM_API_VERSION_TEXT  "03.00.00.476"

/// Bytes of an export's path argument at most; also the CHAR16 room it converts into.
#define NVM_API_MAX_PATH_LENGTH  260

/// Timeout of the firmware commands that the exports build, in PassThruCommand's unit.
#define NVM_API_PASS_THRU_TIMEOUT  1000000

/**
  Step 3 of an export: starts the library with the driver binding and
  returns its failure from the export, logged under the export's name.
**/
#define NVM_API_INIT_OR_RETURN()                                    \
  do {                                                              \
    INT32  InitResult_ = nvm_internal_init (TRUE);                  \
    if (InitResult_ != NVM_SUCCESS) {                               \
      NVDIMM_ERR ("Failed to intialize nvm library %d\n", InitResult_); \
      return InitResult_;                                           \
    }                                                               \
  } while (0)

/**
  Step 4 of an export: resolves the UID into *pDimmId (and *pDimmHandle,
  when not NULL) or returns FailCode from the export, logged under its name.
**/
#define NVM_API_LOOKUP_OR_RETURN(pUid, pDimmId, pDimmHandle, FailCode) \
  do {                                                                 \
    UINT32  LookupResult_ = get_dimm_id ((pUid), (pDimmId), (pDimmHandle)); \
    if (LookupResult_ != NVM_SUCCESS) {                                \
      NVDIMM_ERR ("Failed to get dimm ID %d\n", (INT32)LookupResult_); \
      return (FailCode);                                               \
    }                                                                  \
  } while (0)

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

#endif // API_NVM_API_RECORDS_H_
