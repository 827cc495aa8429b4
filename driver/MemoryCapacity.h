/** @file
  The platform's memory resources (configuration-protocol slot 19): the
  persistent modules' capacities summed over the module list and the DDR
  capacities of all sockets. The per-module and DDR helpers behind it live
  in the module core (core/MemoryCapacities.h), where the goal code reaches
  them too.
**/

#ifndef DRIVER_MEMORY_CAPACITY_H_
#define DRIVER_MEMORY_CAPACITY_H_

#include <Base.h>
#include <core/Dimm.h>
#include <core/MemoryCapacities.h>
#include <driver/NvmDimmConfig.h>

/// How the platform's memory is used; every capacity in bytes or CAPACITY_UNKNOWN.
typedef struct _MEMORY_RESOURCES_INFO {
  UINT64   RawCapacity;               ///< raw capacity of all persistent modules
  UINT64   VolatileCapacity;          ///< persistent-module bytes serving as volatile memory
  UINT64   AppDirectCapacity;         ///< persistent-module bytes mapped as App Direct
  UINT64   UnconfiguredCapacity;      ///< persistent-module bytes no configuration claims
  UINT64   InaccessibleCapacity;      ///< persistent-module bytes that cannot be used
  UINT64   ReservedCapacity;          ///< persistent bytes held back from App Direct
  UINT64   DDRRawCapacity;            ///< physical DDR memory
  UINT64   DDRCacheCapacity;          ///< DDR serving as cache (memory mode)
  UINT64   DDRVolatileCapacity;       ///< DDR serving as ordinary volatile memory
  UINT64   DDRInaccessibleCapacity;   ///< DDR that is neither
  BOOLEAN  PcdInvalid;                ///< cleared; nothing sets it
} MEMORY_RESOURCES_INFO;

/**
  Slot 19. The platform's capacity totals. The record is cleared, every
  capacity set to CAPACITY_UNKNOWN, then filled by the module sums and the
  DDR capacities of all sockets; a step that fails leaves its fields
  unknown (or as far as it got) and the next step still runs.

  @param[in]  pThis                 The configuration protocol.
  @param[out] pMemoryResourcesInfo  The record to fill.

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval others                 The last step that failed: the module sums
                                 (e.g. EFI_LOAD_ERROR for a module without a
                                 current configuration) or the DDR capacities.
**/
EFI_STATUS
EFIAPI
GetMemoryResourcesInfo (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT MEMORY_RESOURCES_INFO    *pMemoryResourcesInfo
  );

#endif // DRIVER_MEMORY_CAPACITY_H_
