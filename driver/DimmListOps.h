/** @file
  The configuration protocol's module inventory operations: counts and
  module information records of the functional and the non-functional
  modules, one module's record, and the driver version.
**/

#ifndef DRIVER_DIMM_LIST_OPS_H_
#define DRIVER_DIMM_LIST_OPS_H_

#include <Base.h>
#include <driver/NvmDimmConfig.h>

/**
  Slot 0. Counts the functional modules of the driver's list (0 while the
  binding is stopped).

  @retval EFI_SUCCESS            *pDimmCount holds the count.
  @retval EFI_INVALID_PARAMETER  pThis or pDimmCount is NULL.
**/
EFI_STATUS
EFIAPI
GetDimmCount (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT32                   *pDimmCount
  );

/**
  Slot 5. Counts the non-functional modules of the driver's list.

  @retval EFI_SUCCESS            *pDimmCount holds the count.
  @retval EFI_INVALID_PARAMETER  pThis or pDimmCount is NULL.
**/
EFI_STATUS
EFIAPI
GetUninitializedDimmCount (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT32                   *pDimmCount
  );

/**
  Slot 1. Zeroes the DimmCount records and fills one per functional module,
  in list order, with the parts the category mask asks for. A record whose
  parts could not all be read is still filled as far as it goes.

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  pThis or pDimms is NULL, DimmCount exceeds
                                 the modules of the list, or the array is too
                                 small for the functional modules (the
                                 records it holds are filled).
**/
EFI_STATUS
EFIAPI
GetDimms (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT32                   DimmCount,
  IN  UINT16                   DimmInfoCategories,
  OUT DIMM_INFO                *pDimms
  );

/**
  Slot 6. Zeroes the DimmCount records and fills one per non-functional
  module, in list order, from its module record alone (no firmware command).

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  pThis or pDimms is NULL, DimmCount is above
                                 MAX_DIMMS (nothing is touched), or the array
                                 is too small.
**/
EFI_STATUS
EFIAPI
GetUninitializedDimms (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT32                   DimmCount,
  OUT DIMM_INFO                *pDimms
  );

/**
  Slot 2. Zeroes the record and fills it for the module with that DimmID,
  functional or not.

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  pThis or pDimmInfo is NULL, or no such module.
  @retval others                 GetDimmInfo's failure.
**/
EFI_STATUS
EFIAPI
GetDimm (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  IN  UINT16                   DimmInfoCategories,
  OUT DIMM_INFO                *pDimmInfo
  );

/**
  Slot 22. The version of the operating system's module driver, "0.0.0.0"
  without one, in NVMDIMM_DRIVER_API_VERSION_LENGTH characters.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  pVersion is NULL.
**/
EFI_STATUS
EFIAPI
GetDriverApiVersion (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis OPTIONAL,
  OUT CHAR16                   *pVersion
  );

#endif // DRIVER_DIMM_LIST_OPS_H_
