/** @file
  The module information record (DIMM_INFO, common/NvmRecords.h) as the
  driver fills it: from the module record, from the SMBIOS memory-device
  structure and, per category bit, from the module's firmware.
**/

#ifndef DRIVER_DIMM_INFO_H_
#define DRIVER_DIMM_INFO_H_

#include <Base.h>
#include <common/NvmRecords.h>
#include <core/Dimm.h>

/**
  Fills a module information record from a module record. Identity,
  location, capacities, manageability and the SMBIOS fields are always
  filled; every bit of the category mask adds the parts read from the
  module's firmware. A part that cannot be read sets its bit in ErrorMask or
  leaves its status in a typed value, and does not fail the call.

  @param[in]  pDimm               The module.
  @param[in]  DimmInfoCategories  DIMM_INFO_CATEGORY_ bits.
  @param[out] pDimmInfo           A zeroed record to fill.

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  pDimm or pDimmInfo is NULL.
  @retval EFI_OUT_OF_RESOURCES   A firmware answer could not be held; the
                                 record is filled as far as it got.
  @retval others                 The UID could not be made; only identity,
                                 location, SMBIOS fields and UID are filled.
**/
EFI_STATUS
GetDimmInfo (
  IN  DIMM       *pDimm,
  IN  UINT16     DimmInfoCategories,
  OUT DIMM_INFO  *pDimmInfo
  );

/**
  Adds the fields of the SMBIOS memory-device structure (type 17) whose
  handle is pDimmInfo->DimmID: MemoryType, FormFactor, DataWidth,
  TotalWidth, Speed, SmbiosCapacity, DeviceLocator, BankLabel and
  Manufacturer. When several structures carry the handle the last one
  counts. A field the structure is too short to hold stays unknown (0), a
  string that cannot be read becomes "Unknown".

  @param[in,out] pDimmInfo  The record; DimmID names the structure.

  @retval EFI_SUCCESS            Filled, or no structure has the handle (the
                                 fields are untouched then).
  @retval EFI_INVALID_PARAMETER  pDimmInfo is NULL.
  @retval EFI_DEVICE_ERROR       There is no SMBIOS table.
  @retval others                 The table could not be walked, or the size
                                 could not be read.
**/
EFI_STATUS
FillSmbiosInfo (
  IN OUT DIMM_INFO  *pDimmInfo
  );

#endif // DRIVER_DIMM_INFO_H_
