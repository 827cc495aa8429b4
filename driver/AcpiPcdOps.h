/** @file
  The configuration protocol's access to what the platform firmware and the
  modules keep about configuration: the parsed NFIT and PCAT, a copy of the
  raw PMTT, the modules' configuration data and label storage areas, and the
  clearing of parts of the configuration header.
**/

#ifndef DRIVER_ACPI_PCD_OPS_H_
#define DRIVER_ACPI_PCD_OPS_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <common/LabelStorageArea.h>
#include <core/PcdLayout.h>
#include <driver/NvmDimmConfig.h>

//
// PCD selections of GetPcd.
//
#define PCD_TARGET_ALL     0
#define PCD_TARGET_CONFIG  1
#define PCD_TARGET_LSA     2

//
// Bits of ModifyPcdConfig's ConfigIdMask.
//
#define DELETE_PCD_CONFIG_LSA_MASK     BIT0
#define DELETE_PCD_CONFIG_CIN_MASK     BIT1
#define DELETE_PCD_CONFIG_COUT_MASK    BIT2
#define DELETE_PCD_CONFIG_CCUR_MASK    BIT3
#define DELETE_PCD_CONFIG_ALL_MASK     0xF

/// Bytes of the configuration partition that ModifyPcdConfig writes back.
#define PCD_CONFIG_WRITE_SIZE  468

/// One module's configuration data as GetPcd hands it out.
typedef struct _DIMM_PCD_INFO {
  UINT32                    DimmHandle;
  CHAR16                    DimmUid[MAX_DIMM_UID_LENGTH];
  /// Pool copy of partition 1, header first; NULL when not read.
  PCD_CONFIGURATION_HEADER  *pConfigData;
  /// The label storage area; NULL when not read.
  LABEL_STORAGE_AREA        *pLsa;
} DIMM_PCD_INFO;

static_assert (sizeof (DIMM_PCD_INFO) == 64, "handle, UID, two pointers");

/**
  Releases each of the first Count entries' configuration copy and label
  storage area, then the array. NULL does nothing.
**/
VOID
FreeDimmPcdInfoArray (
  IN DIMM_PCD_INFO  *pDimmPcdInfo OPTIONAL,
  IN UINT32         Count
  );

/**
  Slot 9. The driver's parsed NFIT; the driver's until binding stop.

  @retval EFI_SUCCESS            *ppNFit holds it.
  @retval EFI_INVALID_PARAMETER  ppNFit is NULL.
  @retval EFI_NOT_FOUND          No NFIT is parsed.
**/
EFI_STATUS
EFIAPI
GetAcpiNFit (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT PARSED_NFIT              **ppNFit
  );

/**
  Slot 10. The driver's parsed PCAT; the driver's until binding stop.

  @retval EFI_SUCCESS            *ppPcat holds it.
  @retval EFI_INVALID_PARAMETER  ppPcat is NULL.
  @retval EFI_NOT_FOUND          No PCAT is parsed.
**/
EFI_STATUS
EFIAPI
GetAcpiPcat (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT PARSED_PCAT              **ppPcat
  );

/**
  Slot 11. A pool copy of the raw PMTT (from the recorded session during
  playback), released by the caller with ReleasePool.

  @retval EFI_SUCCESS            *ppPMTT holds the copy.
  @retval EFI_INVALID_PARAMETER  ppPMTT is NULL.
  @retval EFI_NOT_FOUND          No table, or one shorter than its header
                                 or than the length it names.
**/
EFI_STATUS
EFIAPI
GetAcpiPMTT (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT ACPI_TABLE_HEADER        **ppPMTT
  );

/**
  Slot 12. The configuration partition and label storage area of the target
  modules (manageable; no ids: all of them). Modules without media access
  get status 87 and no entry.

  @param[in]  pThis              The protocol instance.
  @param[in]  PcdTarget          PCD_TARGET_ selection; other values give
                                 entries with handle and UID only.
  @param[in]  pDimmIds           Module ids.
  @param[in]  DimmIdsCount       Number of ids.
  @param[out] ppDimmPcdInfo      The array, released with FreeDimmPcdInfoArray;
                                 NULL on failure.
  @param[out] pDimmPcdInfoCount  Entries in it.
  @param[out] pCommandStatus     General status 0 on success; 270 when a
                                 module is busy; 260 on a failed read.

  @retval EFI_SUCCESS            The array is complete.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_OUT_OF_RESOURCES   No pool.
  @retval others                 The target check or a module's read failed.
**/
EFI_STATUS
EFIAPI
GetPcd (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT8                    PcdTarget,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  OUT DIMM_PCD_INFO            **ppDimmPcdInfo,
  OUT UINT32                   *pDimmPcdInfoCount,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 50. Clears parts of the target modules' configuration data: the
  head of the label storage area and the size and offset of the named
  configuration tables (the tables themselves stay).

  @param[in]  pThis           The protocol instance.
  @param[in]  pDimmIds        Module ids.
  @param[in]  DimmIdsCount    Number of ids.
  @param[in]  ConfigIdMask    DELETE_PCD_CONFIG_ bits, 1 to 15.
  @param[out] pCommandStatus  One object status per module handled.

  @retval EFI_SUCCESS            Every module was cleared.
  @retval EFI_INVALID_PARAMETER  A NULL argument or a mask outside 1 to 15.
  @retval EFI_UNSUPPORTED        A module had no media access.
  @retval EFI_ACCESS_DENIED      A module was locked.
  @retval others                 The first failure of a module.
**/
EFI_STATUS
EFIAPI
ModifyPcdConfig (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT32                   ConfigIdMask,
  OUT COMMAND_STATUS           *pCommandStatus
  );

#endif // DRIVER_ACPI_PCD_OPS_H_
