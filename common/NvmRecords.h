/** @file
  Result records of the configuration protocol that the common services read:
  the module information record, its typed values and firmware version, the
  region record, the diagnostic result and the SMART-and-health record.

  The driver fills these records. Only the fields that the common services
  read stand here so far; the driver adds the rest of each record.
**/

#ifndef COMMON_NVM_RECORDS_H_
#define COMMON_NVM_RECORDS_H_

#include <Base.h>

/// Characters of a module UID text, terminator included.
#define MAX_DIMM_UID_LENGTH  22

/// GetDimms category mask that asks for no firmware-read parts.
#define DIMM_INFO_CATEGORY_NONE  0x0000

/// Member modules a region record can list.
#define REGION_INFO_MAX_DIMMS  12

/// Sub-tests of one diagnostic test.
#define DIAG_MAX_SUBTESTS  5

/**
  A firmware version together with the firmware interface version; passed
  and copied as one 64-bit value.
**/
typedef struct {
  UINT8   FwProduct;
  UINT8   FwRevision;
  UINT8   FwSecurityVersion;
  UINT8   FwApiMajor;
  UINT8   FwApiMinor;
  UINT8   Reserved;
  UINT16  FwBuild;
} FIRMWARE_VERSION;

static_assert (sizeof (FIRMWARE_VERSION) == 8, "product, revision, security, api major, api minor, spare, build");

//
// Types of a DIMM_INFO_ATTRIB value.
//
#define DIMM_INFO_ATTRIB_TYPE_STRING   1
#define DIMM_INFO_ATTRIB_TYPE_UINT8    2
#define DIMM_INFO_ATTRIB_TYPE_UINT16   3
#define DIMM_INFO_ATTRIB_TYPE_UINT32   4
#define DIMM_INFO_ATTRIB_TYPE_BOOLEAN  5

/// Characters of text a DIMM_INFO_ATTRIB value holds; it need not be terminated.
#define DIMM_INFO_ATTRIB_STRING_LENGTH  4

/**
  One optional value of the module information record, with the status of
  its read: EFI_SUCCESS for a valid value, EFI_UNSUPPORTED when the module
  does not offer it, any other error when the read failed.
**/
typedef struct {
  EFI_STATUS  Status;
  /// One of the DIMM_INFO_ATTRIB_TYPE_ values.
  UINT32      Type;
  union {
    UINT8    Uint8;
    UINT16   Uint16;
    UINT32   Uint32;
    BOOLEAN  Boolean;
    CHAR16   String[DIMM_INFO_ATTRIB_STRING_LENGTH];
    UINT8    Data[8];
  } Value;
} DIMM_INFO_ATTRIB;

/// The module information record of the configuration protocol.
typedef struct {
  /// The module's NFIT physical id.
  UINT16  DimmID;
  /// The module's NFIT device handle; the object id of its statuses.
  UINT32  DimmHandle;
  /// The module's UID text.
  CHAR16  DimmUid[MAX_DIMM_UID_LENGTH];
} DIMM_INFO;

/// One region (persistent-memory interleave set).
typedef struct {
  /// Device handles of the member modules.
  UINT16  DimmHandles[REGION_INFO_MAX_DIMMS];
  /// Number of valid DimmHandles.
  UINT16  DimmHandleCount;
} REGION_INFO;

/**
  The result of one diagnostic test. Every text is a pool text or NULL;
  whoever prints the record releases them.
**/
typedef struct {
  CHAR16  *TestName;
  /// Test-level message lines, each ending in "\n".
  CHAR16  *Message;
  CHAR16  *StateText;
  UINT8   State;
  /// NULL for a sub-test that did not run.
  CHAR16  *SubTestName[DIAG_MAX_SUBTESTS];
  UINT8   SubTestState[DIAG_MAX_SUBTESTS];
  CHAR16  *SubTestStateText[DIAG_MAX_SUBTESTS];
  /// Message lines of each sub-test, each ending in "\n".
  CHAR16  *SubTestMessage[DIAG_MAX_SUBTESTS];
  CHAR16  *SubTestEventCode[DIAG_MAX_SUBTESTS];
} DIAG_TEST_RESULT;

/**
  A module's SMART and health data, its temperature limits and error counts.
  Temperatures are whole degrees Celsius.
**/
typedef struct {
  INT16   MediaTemperature;
  INT16   ControllerTemperature;
  UINT8   PercentageRemaining;
  UINT32  LatchedDirtyShutdownCount;
  /// Seconds.
  UINT32  PowerOnTime;
  /// Seconds.
  UINT32  UpTime;
  UINT64  PowerCycles;
  /// Bit 0 non-critical, bit 1 critical, bit 2 fatal.
  UINT8   HealthStatus;
  /// Entries of the media log.
  UINT32  MediaErrorCount;
  /// Entries of the thermal log.
  UINT32  ThermalErrorCount;
  INT16   ControllerShutdownThreshold;
  INT16   MediaShutdownThreshold;
  INT16   MediaThrottlingStartThreshold;
  INT16   MediaThrottlingStopThreshold;
  INT16   ControllerThrottlingStartThreshold;
  INT16   ControllerThrottlingStopThreshold;
  UINT32  UnlatchedDirtyShutdownCount;
  INT16   MaxMediaTemperature;
  INT16   MaxControllerTemperature;
} SMART_AND_HEALTH_INFO;

#endif // COMMON_NVM_RECORDS_H_
