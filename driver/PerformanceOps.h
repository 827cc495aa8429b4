/** @file
  The configuration protocol's performance operations: the media and
  request counters of every module (memory-info pages 0 and 1), and one
  module's performance-monitor (PMON) registers and setting.
**/

#ifndef DRIVER_PERFORMANCE_OPS_H_
#define DRIVER_PERFORMANCE_OPS_H_

#include <Base.h>
#include <driver/NvmDimmConfig.h>

/// Bytes of a memory-info page that a performance record keeps.
#define PERFORMANCE_PAGE_SIZE  64

/// Bytes of a module's PMON register block.
#define PMON_REGISTERS_SIZE  128

/// One 128-bit counter of a memory-info page, as the page holds it (little-endian).
typedef struct {
  UINT64  Low;
  UINT64  High;
} MEMORY_INFO_COUNTER;

/// Memory-info page 0: the counters of the current power cycle.
typedef struct {
  MEMORY_INFO_COUNTER  MediaReads;
  MEMORY_INFO_COUNTER  MediaWrites;
  MEMORY_INFO_COUNTER  ReadRequests;
  MEMORY_INFO_COUNTER  WriteRequests;
} MEMORY_INFO_PAGE_0;

/// Memory-info page 1: the counters over the module's life.
typedef struct {
  MEMORY_INFO_COUNTER  TotalMediaReads;
  MEMORY_INFO_COUNTER  TotalMediaWrites;
  MEMORY_INFO_COUNTER  TotalReadRequests;
  MEMORY_INFO_COUNTER  TotalWriteRequests;
} MEMORY_INFO_PAGE_1;

/**
  The counters of one module of the driver's list. A module that is not
  manageable has an all-zero record, DimmID included.
**/
struct _DIMM_PERFORMANCE_DATA {
  UINT16              DimmID;
  MEMORY_INFO_PAGE_0  MemoryInfoPage0;
  MEMORY_INFO_PAGE_1  MemoryInfoPage1;
};

static_assert (sizeof (MEMORY_INFO_COUNTER) == 16, "low half, then high half");
static_assert (sizeof (MEMORY_INFO_PAGE_0) == PERFORMANCE_PAGE_SIZE, "four counters");
static_assert (sizeof (MEMORY_INFO_PAGE_1) == PERFORMANCE_PAGE_SIZE, "four counters");
static_assert (OFFSET_OF (DIMM_PERFORMANCE_DATA, MemoryInfoPage1) ==
               OFFSET_OF (DIMM_PERFORMANCE_DATA, MemoryInfoPage0) + PERFORMANCE_PAGE_SIZE,
               "the pages follow each other");

/**
  Slot 20. One record per module of the driver's list, in list order.

  @param[in]  pThis                   The protocol instance.
  @param[out] pDimmCount              Receives the number of records (every
                                      module of the list).
  @param[out] ppDimmsPerformanceData  Receives a new pool array the caller
                                      releases; NULL when a page read failed.

  @retval EFI_SUCCESS            Every manageable module's pages were read.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_DEVICE_ERROR       The list could not be counted, or a page
                                 read failed (nothing is handed out).
  @retval EFI_OUT_OF_RESOURCES   No pool for the array.
**/
EFI_STATUS
EFIAPI
GetDimmsPerformanceData (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT32                   *pDimmCount,
  OUT DIMM_PERFORMANCE_DATA    **ppDimmsPerformanceData
  );

/**
  Slot 3. Reads a module's PMON register block.

  @param[in]  pThis           The protocol instance.
  @param[in]  DimmID          The module.
  @param[in]  PmonSelector    Handed to the module as the command's parameter.
  @param[out] pPmonRegisters  PMON_REGISTERS_SIZE bytes; zeroed first.

  @retval EFI_SUCCESS            *pPmonRegisters holds the block.
  @retval EFI_INVALID_PARAMETER  A NULL argument or an unknown module.
  @retval others                 The module's read failed.
**/
EFI_STATUS
EFIAPI
GetPMONRegisters (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  IN  UINT8                    PmonSelector,
  OUT UINT8                    *pPmonRegisters
  );

/**
  Slot 4. Writes a module's PMON setting.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  pThis is NULL or the module is unknown.
  @retval others                 The module's write failed.
**/
EFI_STATUS
EFIAPI
SetPMONRegisters (
  IN NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN UINT16                   DimmID,
  IN UINT8                    PmonSetting
  );

#endif // DRIVER_PERFORMANCE_OPS_H_
