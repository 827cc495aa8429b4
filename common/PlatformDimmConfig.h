/** @file
  The platform's module-configuration record: the 16-byte variable through
  which the platform firmware can provision capacity and namespaces itself.
**/

#ifndef COMMON_PLATFORM_DIMM_CONFIG_H_
#define COMMON_PLATFORM_DIMM_CONFIG_H_

#include <Base.h>

#pragma pack(push, 1)

typedef struct {
  UINT8  Revision;
  /// 1 when the platform provisions capacity itself.
  UINT8  ProvisionCapacityMode;
  UINT8  MemorySize;
  UINT8  PMType;
  UINT8  ProvisionNamespaceMode;
  UINT8  NamespaceFlags;
  UINT8  ProvisionCapacityStatus;
  UINT8  ProvisionNamespaceStatus;
  UINT8  NamespaceLabelVersion;
  UINT8  Reserved[7];
} PLATFORM_DIMM_CONFIG;

#pragma pack(pop)

static_assert (sizeof (PLATFORM_DIMM_CONFIG) == 16, "the platform variable is 16 bytes");

/**
  Reads the platform variable "TavixDIMMConfig" into a new record. The
  preference store serves only 1-, 2- and 4-byte values, so the record is
  absent on every platform this system runs on.

  @param[out] ppDimmConfig  Receives the record, or NULL when it is absent.

  @retval EFI_SUCCESS            *ppDimmConfig holds the record; the caller releases it.
  @retval EFI_INVALID_PARAMETER  ppDimmConfig is NULL.
  @retval EFI_OUT_OF_RESOURCES   The record could not be allocated.
  @retval EFI_NOT_FOUND          The variable could not be read.
**/
EFI_STATUS
RetrieveTavixDIMMConfig (
  OUT PLATFORM_DIMM_CONFIG  **ppDimmConfig
  );

#endif // COMMON_PLATFORM_DIMM_CONFIG_H_
