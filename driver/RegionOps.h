/** @file
  The driver's two interleave-set lists, built on first demand from the
  modules' current configurations or from the NFIT, and the configuration
  protocol's region operations over them.
**/

#ifndef DRIVER_REGION_OPS_H_
#define DRIVER_REGION_OPS_H_

#include <Base.h>
#include <core/InterleaveSets.h>
#include <driver/NvmDimmConfig.h>

/// Regions the region list operation fills at most.
#define MAX_REGIONS  256

/**
  Builds the chosen list unless it is built, and hands out its head.

  @param[out] ppRegionList  Optional; receives the list head, also on failure.
  @param[in]  FromNfit      TRUE for the NFIT's list, FALSE for the
                            configuration data's.

  @retval EFI_SUCCESS            The list is built (now or before).
  @retval EFI_INVALID_PARAMETER  No driver data, module list or parsed NFIT.
  @retval EFI_NO_RESPONSE        A module did not answer; built again next time.
  @retval others                 The build failed; built again next time.
**/
EFI_STATUS
GetRegionList (
  OUT LIST_ENTRY  **ppRegionList OPTIONAL,
  IN  BOOLEAN     FromNfit
  );

/// As GetRegionList without handing out the head.
EFI_STATUS
InitializeInterleaveSets (
  IN BOOLEAN  FromNfit
  );

/**
  One set as a region record: id, socket, type, capacities, namespace size
  limits, health, member handles (ascending) and cookie.

  @retval EFI_SUCCESS            *pRegion is filled.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval others                 The health, free capacity or limits failed.
**/
EFI_STATUS
GetRegionMinimalInfo (
  IN  INTERLEAVE_SET  *pIS,
  OUT REGION_INFO     *pRegion
  );

/**
  Slot 16. Counts the regions of the chosen list.

  @retval EFI_SUCCESS            *pCount holds the count.
  @retval EFI_INVALID_PARAMETER  pCount is NULL.
  @retval EFI_NO_RESPONSE        A module did not answer; *pCount is 0.
  @retval others                 The build failed; *pCount counts what was built.
**/
EFI_STATUS
EFIAPI
GetRegionCount (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  BOOLEAN                  UseNfit,
  OUT UINT32                   *pCount
  );

/**
  Slot 17. Fills Count region records (zeroed first), sorted by RegionId.

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  Count above MAX_REGIONS (status 5), a NULL
                                 argument, or fewer records than regions (the
                                 records filled stay, sorted).
  @retval EFI_NO_RESPONSE        A module did not answer (status 270).
  @retval others                 The build or a record failed.
**/
EFI_STATUS
EFIAPI
GetRegions (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT32                   Count,
  IN  BOOLEAN                  UseNfit,
  OUT REGION_INFO              *pRegions,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 18. Fills the record (zeroed first) of one region of the
  configuration data's list.

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or no region has the id.
  @retval others                 The list could not be built.
**/
EFI_STATUS
EFIAPI
GetRegion (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   RegionId,
  OUT REGION_INFO              *pRegion,
  OUT COMMAND_STATUS           *pCommandStatus
  );

#endif // DRIVER_REGION_OPS_H_
