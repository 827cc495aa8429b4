/** @file
  The configuration protocol: the table of operations through which every
  management request reaches the modules.

  The table is a UINT32 version word followed by 56 operation pointers in a
  fixed order. The common services call four of them; those have their types
  here, and the other slots are placeholders that the driver gives their
  types.
**/

#ifndef COMMON_NVM_DIMM_CONFIG_PROTOCOL_H_
#define COMMON_NVM_DIMM_CONFIG_PROTOCOL_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <common/NvmRecords.h>

/// Version word of the table.
#define NVMDIMM_CONFIG_PROTOCOL_VERSION  3

typedef struct _NVMDIMM_CONFIG_PROTOCOL NVMDIMM_CONFIG_PROTOCOL;

/**
  Counts the functional modules.

  @retval EFI_SUCCESS  *pDimmCount holds the count.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_DIMM_COUNT) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT32                   *pDimmCount
  );

/**
  Fills one record per functional module, in module-list order.

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  The array is smaller than the module count.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_DIMMS) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT32                   DimmCount,
  IN  UINT16                   DimmInfoCategories,
  OUT DIMM_INFO                *pDimms
  );

/**
  Reads one alarm threshold of a module and its enable bit. SensorType is 1
  (media temperature), 2 (controller temperature) or 3 (percentage
  remaining).

  @retval EFI_SUCCESS            The given outputs hold the values.
  @retval EFI_INVALID_PARAMETER  Both outputs NULL, another type, or an
                                 unknown module.
  @retval others                 The module's read failed.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_ALARM_THRESHOLDS) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  IN  UINT8                    SensorType,
  OUT INT16                    *pAlarmThreshold OPTIONAL,
  OUT UINT8                    *pAlarmEnabled OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus OPTIONAL
  );

/**
  Reads a module's SMART and health data.

  @retval EFI_SUCCESS            *pSmartAndHealthInfo is filled.
  @retval EFI_INVALID_PARAMETER  Unknown module or NULL record.
  @retval EFI_NOT_READY          The module is not manageable.
  @retval others                 The module's read failed.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_SMART_AND_HEALTH) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  OUT SMART_AND_HEALTH_INFO    *pSmartAndHealthInfo
  );

/// An operation that the common services do not call.
typedef VOID (*NVMDIMM_CONFIG_OPERATION) (VOID);

struct _NVMDIMM_CONFIG_PROTOCOL {
  UINT32                        Version;
  NVMDIMM_GET_DIMM_COUNT        GetDimmCount;           // slot 0
  NVMDIMM_GET_DIMMS             GetDimms;               // slot 1
  NVMDIMM_CONFIG_OPERATION      Slots2To22[21];
  NVMDIMM_GET_ALARM_THRESHOLDS  GetAlarmThresholds;     // slot 23
  NVMDIMM_CONFIG_OPERATION      Slot24;
  NVMDIMM_GET_SMART_AND_HEALTH  GetSmartAndHealth;      // slot 25
  NVMDIMM_CONFIG_OPERATION      Slots26To55[30];
};

static_assert (OFFSET_OF (NVMDIMM_CONFIG_PROTOCOL, GetAlarmThresholds) == 8 + 23 * sizeof (VOID *), "slot 23");
static_assert (OFFSET_OF (NVMDIMM_CONFIG_PROTOCOL, GetSmartAndHealth) == 8 + 25 * sizeof (VOID *), "slot 25");
static_assert (sizeof (NVMDIMM_CONFIG_PROTOCOL) == 8 + 56 * sizeof (VOID *), "version and 56 operations");

#endif // COMMON_NVM_DIMM_CONFIG_PROTOCOL_H_
