/** @file
  The configuration protocol: the table of operations through which every
  management request reaches the modules. The command line opens it by its
  GUID (Protocol/NvmDimmConfig.h), the exported API calls the operations on
  the static instance gNvmDimmConfigProtocol, and binding start keeps a copy
  in the driver data.

  The table is a UINT32 version word (3) followed by 56 operation pointers in
  a fixed order (the slot numbers below). Every operation returns EFI_STATUS
  and, except PassThruCommand and InvalidParameterStub, takes the instance
  first.

  Records that come with later operations are declared here by their struct
  tag only; the header that defines one must use the same tag
  (typedef struct _MEMORY_RESOURCES_INFO { ... } MEMORY_RESOURCES_INFO;).
**/

#ifndef DRIVER_NVM_DIMM_CONFIG_H_
#define DRIVER_NVM_DIMM_CONFIG_H_

#include <Base.h>
#include <Protocol/DevicePath.h>
#include <Protocol/NvmDimmConfig.h>
#include <common/CommandStatus.h>
#include <common/NvmRecords.h>
#include <core/AcpiHeader.h>
#include <core/DriverPreferencesRecord.h>
#include <core/FwCmdRecord.h>
#include <core/MailboxCommands.h>
#include <core/ParsedAcpiTables.h>
#include <core/TransportAttribs.h>

/// Version word of the table.
#define NVMDIMM_CONFIG_PROTOCOL_VERSION  3

/// Operation slots of the table.
#define NVMDIMM_CONFIG_PROTOCOL_SLOTS  56

/// Characters of the buffer GetDriverApiVersion fills.
#define NVMDIMM_DRIVER_API_VERSION_LENGTH  20

//
// Records of later operations (see the file header).
//
typedef struct _DIMM_GOAL_INFO               DIMM_GOAL_INFO;
typedef struct _FW_IMAGE_INFO                FW_IMAGE_INFO;
typedef struct _MEMORY_RESOURCES_INFO        MEMORY_RESOURCES_INFO;
typedef struct _DIMM_PERFORMANCE_DATA        DIMM_PERFORMANCE_DATA;
typedef struct _SYSTEM_CAPABILITIES_INFO     SYSTEM_CAPABILITIES_INFO;
typedef struct _SOCKET_SKU_INFO              SOCKET_SKU_INFO;
typedef struct _TOPOLOGY_DIMM_INFO           TOPOLOGY_DIMM_INFO;
typedef struct _DIMM_PCD_INFO                DIMM_PCD_INFO;
typedef struct _COMMAND_ACCESS_POLICY_ENTRY  COMMAND_ACCESS_POLICY_ENTRY;

/// The answer of the FIPS-mode query.
typedef struct {
  /// 0 non-FIPS, 1 non-FIPS until the next boot, 2 FIPS without one-time
  /// initialisation, 3 FIPS initialised.
  UINT8  FipsMode;
  UINT8  Reserved[127];
} PT_OUTPUT_PAYLOAD_FIPS_MODE;

static_assert (sizeof (PT_OUTPUT_PAYLOAD_FIPS_MODE) == 128, "one small payload");

/**
  Slot 0. Counts the functional modules.

  @retval EFI_SUCCESS            *pDimmCount holds the count.
  @retval EFI_INVALID_PARAMETER  pThis or pDimmCount is NULL.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_DIMM_COUNT) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT32                   *pDimmCount
  );

/**
  Slot 1. Fills one record per functional module, in module-list order,
  with the parts the category mask asks for.

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or an array that does not
                                 fit the list.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_DIMMS) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT32                   DimmCount,
  IN  UINT16                   DimmInfoCategories,
  OUT DIMM_INFO                *pDimms
  );

/**
  Slot 2. Fills the record of one module, functional or not.

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  A NULL argument or an unknown module.
  @retval others                 The record could not be made.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_DIMM) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  IN  UINT16                   DimmInfoCategories,
  OUT DIMM_INFO                *pDimmInfo
  );

/**
  Slot 3. Reads a module's 128-byte block of performance-monitor registers.

  @retval EFI_SUCCESS            *pPmonRegisters holds the block.
  @retval EFI_INVALID_PARAMETER  A NULL argument or an unknown module.
  @retval others                 The module's read failed.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_PMON_REGISTERS) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  IN  UINT8                    PmonSelector,
  OUT UINT8                    *pPmonRegisters
  );

/**
  Slot 4. Writes a module's performance-monitor setting.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  pThis is NULL or the module is unknown.
  @retval others                 The module's write failed.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_SET_PMON_REGISTERS) (
  IN NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN UINT16                   DimmID,
  IN UINT8                    PmonSetting
  );

/**
  Slot 5. Counts the non-functional modules.

  @retval EFI_SUCCESS            *pDimmCount holds the count.
  @retval EFI_INVALID_PARAMETER  pThis or pDimmCount is NULL.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_UNINITIALIZED_DIMM_COUNT) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT32                   *pDimmCount
  );

/**
  Slot 6. Fills one record per non-functional module from its module record
  alone.

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  A NULL argument, more than 128 records, or
                                 an array that does not fit the list.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_UNINITIALIZED_DIMMS) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT32                   DimmCount,
  OUT DIMM_INFO                *pDimms
  );

/**
  Slot 7. Per-socket mapped-memory limits; *ppSockets is a new pool array
  the caller releases.

  @retval EFI_SUCCESS  *pSocketCount records in *ppSockets.
  @retval others       The tables could not be read.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_SOCKETS) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT32                   *pSocketCount,
  OUT SOCKET_SKU_INFO          **ppSockets
  );

/**
  Slot 8. Takes any arguments and refuses them.

  @retval EFI_INVALID_PARAMETER  Always.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_INVALID_PARAMETER_STUB) (
  ...
  );

/**
  Slot 9. The driver's parsed NFIT; valid until binding stop, not the
  caller's to change or release.

  @retval EFI_SUCCESS            *ppNFit holds it.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_FOUND          No NFIT is parsed.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_ACPI_NFIT) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT PARSED_NFIT              **ppNFit
  );

/**
  Slot 10. The driver's parsed PCAT, owned by the driver as for slot 9.

  @retval EFI_SUCCESS            *ppPcat holds it.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_FOUND          No PCAT is parsed.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_ACPI_PCAT) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT PARSED_PCAT              **ppPcat
  );

/**
  Slot 11. A pool copy of the raw PMTT, released by the caller.

  @retval EFI_SUCCESS            *ppPMTT holds the copy.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval others                 The table could not be read.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_ACPI_PMTT) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT ACPI_TABLE_HEADER        **ppPMTT
  );

/**
  Slot 12. Copies of the configuration data and label storage areas of the
  target modules (count 0: every manageable module). PcdTarget 0 both, 1 the
  configuration partition, 2 the label storage area. The caller releases the
  array with FreeDimmPcdInfoArray.

  @retval EFI_SUCCESS  *pDimmPcdInfoCount entries in *ppDimmPcdInfo.
  @retval others       Per-module statuses in pCommandStatus.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_PCD) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT8                    PcdTarget,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  OUT DIMM_PCD_INFO            **ppDimmPcdInfo,
  OUT UINT32                   *pDimmPcdInfoCount,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 13. The common security state of the target modules (9 when they
  differ).

  @retval EFI_SUCCESS            *pSecurityState holds the state code.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval others                 A module's state could not be read.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_SECURITY_STATE) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds,
  IN  UINT32                   DimmIdsCount,
  OUT UINT8                    *pSecurityState,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 14. A security operation (1 set passphrase, 2 change, 3 disable,
  4 unlock, 5 freeze lock, 6 secure erase, 7 set master passphrase, 8 master
  secure erase) on the target modules.

  @retval EFI_UNSUPPORTED  The platform supports no security operation.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_SET_SECURITY_STATE) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds,
  IN  UINT32                   DimmIdsCount,
  IN  UINT16                   SecurityOperation,
  IN  CHAR8                    *pPassphrase OPTIONAL,
  IN  CHAR8                    *pNewPassphrase OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 15. Updates or examines the firmware of the target modules from an
  image file.

  @retval EFI_SUCCESS            The general status is 0.
  @retval EFI_ABORTED            Any other general status.
  @retval EFI_INVALID_PARAMETER  pCommandStatus is NULL.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_UPDATE_FW) (
  IN  NVMDIMM_CONFIG_PROTOCOL   *pThis,
  IN  UINT16                    *pDimmIds,
  IN  UINT32                    DimmIdsCount,
  IN  CONST CHAR16              *pFileName,
  IN  EFI_DEVICE_PATH_PROTOCOL  *pWorkingDirectory OPTIONAL,
  IN  BOOLEAN                   Examine,
  IN  BOOLEAN                   Force,
  IN  BOOLEAN                   Recovery,
  IN  BOOLEAN                   FlashSpi,
  OUT FW_IMAGE_INFO             *pFwImageInfo OPTIONAL,
  OUT COMMAND_STATUS            *pCommandStatus
  );

/**
  Slot 16. Counts the regions of the configuration-data list or of the NFIT
  list.

  @retval EFI_SUCCESS            *pCount holds the count.
  @retval others                 The list could not be built.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_REGION_COUNT) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  BOOLEAN                  UseNfit,
  OUT UINT32                   *pCount
  );

/**
  Slot 17. Fills Count region records, sorted by region id.

  @retval EFI_SUCCESS  Filled.
  @retval others       Statuses in pCommandStatus.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_REGIONS) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT32                   Count,
  IN  BOOLEAN                  UseNfit,
  OUT REGION_INFO              *pRegions,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 18. Fills the record of one region.

  @retval EFI_SUCCESS  Filled.
  @retval others       Statuses in pCommandStatus.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_REGION) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   RegionId,
  OUT REGION_INFO              *pRegion,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 19. The platform's capacity totals.

  @retval EFI_SUCCESS  Filled.
  @retval others       A capacity could not be determined.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_MEMORY_RESOURCES_INFO) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT MEMORY_RESOURCES_INFO    *pMemoryResourcesInfo
  );

/**
  Slot 20. Performance counters of every module; *ppDimmsPerformanceData is
  a new pool array the caller releases.

  @retval EFI_SUCCESS  *pDimmCount records.
  @retval others       A module's counters could not be read.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_DIMMS_PERFORMANCE_DATA) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT32                   *pDimmCount,
  OUT DIMM_PERFORMANCE_DATA    **ppDimmsPerformanceData
  );

/**
  Slot 21. What the platform firmware supports.

  @retval EFI_SUCCESS  Filled.
  @retval others       The tables could not be read.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_SYSTEM_CAPABILITIES_INFO) (
  IN  NVMDIMM_CONFIG_PROTOCOL   *pThis,
  OUT SYSTEM_CAPABILITIES_INFO  *pSysCapInfo
  );

/**
  Slot 22. The version text of the operating system's module driver
  ("0.0.0.0" without one) into a buffer of
  NVMDIMM_DRIVER_API_VERSION_LENGTH characters.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  pVersion is NULL.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_DRIVER_API_VERSION) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis OPTIONAL,
  OUT CHAR16                   *pVersion
  );

/**
  Slot 23. Reads one alarm threshold of a module and its enable bit.
  SensorType is 1 (media temperature), 2 (controller temperature) or 3
  (percentage remaining).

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
  Slot 24. Sets the threshold (0x7FFF: unchanged) and the enable bit (0xFF:
  unchanged) of one sensor on the target modules.

  @retval EFI_SUCCESS  Set on every module.
  @retval others       The status of the last module handled.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_SET_ALARM_THRESHOLDS) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds,
  IN  UINT32                   DimmIdsCount,
  IN  UINT8                    SensorType,
  IN  INT16                    AlarmThreshold,
  IN  UINT8                    AlarmEnabled,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 25. Reads a module's SMART and health data.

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

/**
  Slot 26. The pending goals of the target modules, at most
  ConfigGoalTableSize records.

  @retval EFI_SUCCESS  *pConfigGoalsCount records.
  @retval others       Statuses in pCommandStatus.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_GOAL_CONFIGS) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT16                   *pSocketIds OPTIONAL,
  IN  UINT32                   SocketIdsCount,
  IN  UINT32                   ConfigGoalTableSize,
  OUT DIMM_GOAL_INFO           *pConfigGoals,
  OUT UINT32                   *pConfigGoalsCount,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 27. What a goal request would yield; nothing is written.
  *pVolatilePercent is read and receives the percentage actually reached.

  @retval EFI_SUCCESS  *pConfigGoalsCount records.
  @retval others       Statuses in pCommandStatus.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_ACTUAL_REGIONS_GOAL_CAPACITIES) (
  IN     NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN     UINT16                   *pDimmIds OPTIONAL,
  IN     UINT32                   DimmIdsCount,
  IN     UINT16                   *pSocketIds OPTIONAL,
  IN     UINT32                   SocketIdsCount,
  IN     UINT8                    PersistentMemType,
  IN OUT UINT32                   *pVolatilePercent,
  IN     UINT32                   ReservedPercent,
  IN     UINT8                    ReserveDimm,
  OUT    DIMM_GOAL_INFO           *pConfigGoals,
  OUT    UINT32                   *pConfigGoalsCount,
  OUT    UINT32                   *pNumOfDimmsTargeted OPTIONAL,
  OUT    UINT32                   *pMaxPMInterleaveSetsPerDie OPTIONAL,
  OUT    COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 28. Validates a goal request and, unless ValidateOnly, writes it to
  the target modules.

  @retval EFI_SUCCESS  Validated (and written).
  @retval others       Statuses in pCommandStatus.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_CREATE_GOAL_CONFIG) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  BOOLEAN                  ValidateOnly,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT16                   *pSocketIds OPTIONAL,
  IN  UINT32                   SocketIdsCount,
  IN  UINT8                    PersistentMemType,
  IN  UINT32                   VolatilePercent,
  IN  UINT32                   ReservedPercent,
  IN  UINT8                    ReserveDimm,
  IN  UINT16                   LabelVersionMajor,
  IN  UINT16                   LabelVersionMinor,
  OUT UINT32                   *pMaxPMInterleaveSetsPerDie OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 29. Removes the pending goals of the target modules.

  @retval EFI_SUCCESS  Removed.
  @retval others       Statuses in pCommandStatus.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_DELETE_GOAL_CONFIG) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT16                   *pSocketIds OPTIONAL,
  IN  UINT32                   SocketIdsCount,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 30. Writes the current configuration to a goal file.

  @retval EFI_SUCCESS  Written.
  @retval others       Statuses in pCommandStatus.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_DUMP_GOAL_CONFIG) (
  IN  NVMDIMM_CONFIG_PROTOCOL   *pThis,
  IN  CONST CHAR16              *pFilePath,
  IN  EFI_DEVICE_PATH_PROTOCOL  *pDevicePath OPTIONAL,
  OUT COMMAND_STATUS            *pCommandStatus
  );

/**
  Slot 31. Creates goals from a goal file's text (NUL-terminated ASCII).

  @retval EFI_SUCCESS  Created.
  @retval others       Statuses in pCommandStatus.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_LOAD_GOAL_CONFIG) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT16                   *pSocketIds OPTIONAL,
  IN  UINT32                   SocketIdsCount,
  IN  CONST CHAR8              *pFileString,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 32. Runs the diagnostic tests of the mask; *ppResult is a new result
  record the caller releases.

  @retval EFI_SUCCESS            The tests ran.
  @retval EFI_INVALID_PARAMETER  pThis or ppResult is NULL.
  @retval others                 The tests could not run.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_START_DIAGNOSTIC) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT8                    DiagnosticTests,
  IN  UINT8                    DimmIdPreference,
  OUT DIAG_TEST_RESULT         **ppResult
  );

/**
  Slot 33. Creates an App Direct namespace of BlockCount blocks in a region;
  nothing calls it.

  @retval EFI_SUCCESS  *pNamespaceId and *pActualNamespaceCapacity hold the
                       new namespace.
  @retval others       Statuses in pCommandStatus.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_CREATE_NAMESPACE) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   RegionId,
  IN  UINT8                    NamespaceType,
  IN  UINT64                   BlockSize,
  IN  UINT64                   BlockCount,
  IN  CONST CHAR8              *pName OPTIONAL,
  IN  UINT8                    Mode,
  IN  BOOLEAN                  ForceAlignment,
  OUT UINT64                   *pActualNamespaceCapacity,
  OUT UINT16                   *pNamespaceId,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/// The ASCII letters "NSPACINF".
#define NAMESPACE_INFO_SIGNATURE  SIGNATURE_64 ('N', 'S', 'P', 'A', 'C', 'I', 'N', 'F')

/// Bytes of the name field of NAMESPACE_INFO.
#define NAMESPACE_INFO_NAME_SIZE  220

//
// NAMESPACE_INFO NamespaceMode.
//
#define NAMESPACE_INFO_MODE_NONE  0
#define NAMESPACE_INFO_MODE_PFN   1
#define NAMESPACE_INFO_MODE_BTT   2

/// One namespace as GetNamespaces lists it; a pool record the caller releases.
typedef struct _NAMESPACE_INFO {
  LIST_ENTRY  NamespaceInfoNode;
  UINT64      Signature;              ///< NAMESPACE_INFO_SIGNATURE
  EFI_GUID    NamespaceGuid;
  UINT16      NamespaceId;
  /// The namespace's ASCII name (at most 64 bytes), NUL-terminated, the rest zero.
  CHAR8       Name[NAMESPACE_INFO_NAME_SIZE];
  UINT16      HealthState;
  /// The region (interleave set) the namespace lies in.
  UINT16      RegionId;
  /// Unit of BlockCount.
  UINT64      BlockSize;
  /// The logical block size.
  UINT64      LogicalBlockSize;
  UINT64      BlockCount;
  UINT8       NamespaceMode;          ///< NAMESPACE_INFO_MODE_
  UINT8       NamespaceType;
  UINT16      Major;
  UINT16      Minor;
  /// Capacity offered to users, in bytes.
  UINT64      UsableSize;
} NAMESPACE_INFO;

static_assert (OFFSET_OF (NAMESPACE_INFO, Name) == 42, "the name after the id");
static_assert (OFFSET_OF (NAMESPACE_INFO, BlockSize) == 272, "the sizes after the region id");
static_assert (sizeof (NAMESPACE_INFO) == 312, "the fields in order, naturally aligned");

#define NAMESPACE_INFO_FROM_NODE(a)  BASE_CR (a, NAMESPACE_INFO, NamespaceInfoNode)

/**
  Slot 34. Appends one NAMESPACE_INFO per namespace to the caller's list;
  the caller releases each record.

  @retval EFI_SUCCESS            *pNamespacesCount records appended.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out (the appended records stay).
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_NAMESPACES) (
  IN     NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN OUT LIST_ENTRY               *pNamespaceListNode,
  OUT    UINT32                   *pNamespacesCount,
  OUT    COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 35. Deletes a namespace; nothing calls it.

  @retval EFI_SUCCESS  Deleted.
  @retval others       Statuses in pCommandStatus.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_DELETE_NAMESPACE) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  BOOLEAN                  Force,
  IN  UINT16                   NamespaceId,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 36. Reads error-log entries of the target modules. *pErrorLogCount
  holds the capacity of pErrorLogs on entry and the records written on
  return.

  @retval EFI_SUCCESS  Read.
  @retval others       Statuses in pCommandStatus; the records gathered so
                       far stay.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_ERROR_LOG) (
  IN     NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN     UINT16                   *pDimmIds,
  IN     UINT32                   DimmIdsCount,
  IN     UINT8                    ThermalError,
  IN     UINT16                   SequenceNumber,
  IN     UINT8                    HighLevel,
  IN OUT UINT32                   *pErrorLogCount,
  OUT    FW_ERROR_LOG_ENTRY       *pErrorLogs,
  OUT    COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 37. Reads a module's firmware debug log (source 0 media, 1 SRAM,
  2 SPI) into a new pool buffer the caller releases.

  @retval EFI_SUCCESS  *pDebugLogBufferSize bytes in *ppDebugLogBuffer.
  @retval others       Statuses in pCommandStatus.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_FW_DEBUG_LOG) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  IN  UINT8                    LogSource,
  IN  UINT32                   Reserved,
  OUT VOID                     **ppDebugLogBuffer,
  OUT UINT64                   *pDebugLogBufferSize,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 38. Sets the optional configuration data policy (the average power
  reporting time constant; NULL: nothing to set) of the target modules.

  @retval EFI_SUCCESS  Set.
  @retval others       The status of the last module handled.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_SET_OPTIONAL_CONFIGURATION_DATA_POLICY) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds,
  IN  UINT32                   DimmIdsCount,
  IN  UINT8                    Reserved,
  IN  INT32                    *pAveragePowerReportingTimeConstant OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 39. A module's boot status register. The fourth argument is not
  read.

  @retval EFI_SUCCESS  *pBsr holds the register.
  @retval others       Statuses in pCommandStatus.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_RETRIEVE_DIMM_REGISTERS) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  OUT UINT64                   *pBsr,
  IN  VOID                     *pUnused OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 40. Every memory module of the platform; *ppTopologyDimm is a new
  pool array the caller releases.

  @retval EFI_SUCCESS  *pTopologyDimmsNumber records.
  @retval others       Neither PMTT nor SMBIOS could be used.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_SYSTEM_TOPOLOGY) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT TOPOLOGY_DIMM_INFO       **ppTopologyDimm,
  OUT UINT16                   *pTopologyDimmsNumber
  );

/**
  Slot 41. The address-range-scrub state of all modules folded into one
  value; nothing calls it.

  @retval EFI_SUCCESS  *pARSStatus holds the state.
  @retval others       A module's state could not be read.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_ARS_STATUS) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT8                    *pARSStatus
  );

/**
  Slot 42. The stored driver preferences.

  @retval EFI_SUCCESS            *pDriverPreferences holds them.
  @retval EFI_INVALID_PARAMETER  A NULL argument or an inconsistent pair.
  @retval others                 A preference could not be read.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_DRIVER_PREFERENCES) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT DRIVER_PREFERENCES       *pDriverPreferences,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 43. Validates and stores the driver preferences.

  @retval EFI_SUCCESS  Stored, or refused for a conflict (general status 262).
  @retval others       Refused or not stored; statuses in pCommandStatus.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_SET_DRIVER_PREFERENCES) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  DRIVER_PREFERENCES       *pDriverPreferences,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 44. Formatting modules is not supported.

  @retval EFI_UNSUPPORTED        Always for valid arguments.
  @retval EFI_INVALID_PARAMETER  pThis or pCommandStatus is NULL.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_FORMAT_DIMMS) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds,
  IN  UINT32                   DimmIdsCount,
  IN  BOOLEAN                  Recovery,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 45. A module's DDRT training status byte.

  @retval EFI_SUCCESS            *pDdrtTrainingStatus holds it.
  @retval EFI_INVALID_PARAMETER  Unknown or unmanageable module.
  @retval others                 The module's read failed.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_DDRT_IO_INIT_INFO) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  OUT UINT8                    *pDdrtTrainingStatus
  );

/**
  Slot 46. The status of a module's last long operation; every output but
  pLongOpEfiStatus may be NULL.

  @retval EFI_SUCCESS  The outputs hold the status.
  @retval others       The module's read failed.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_LONG_OP_STATUS) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  OUT UINT8                    *pCmdOpcode OPTIONAL,
  OUT UINT8                    *pCmdSubOpcode OPTIONAL,
  OUT UINT16                   *pPercentComplete OPTIONAL,
  OUT UINT32                   *pEtc OPTIONAL,
  OUT EFI_STATUS               *pLongOpEfiStatus
  );

/**
  Slot 47. Injects (ClearStatus 0) or clears (1) an error on the target
  modules. The pointers that the injection type does not use may be NULL.

  @retval EFI_SUCCESS  Done on every module.
  @retval others       The status of the last module handled.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_INJECT_ERROR) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds,
  IN  UINT32                   DimmIdsCount,
  IN  UINT8                    ErrorInjectionType,
  IN  UINT8                    ClearStatus,
  IN  UINT16                   *pInjectTemperatureValue OPTIONAL,
  IN  UINT64                   *pInjectPoisonAddress OPTIONAL,
  IN  UINT8                    *pPoisonType OPTIONAL,
  IN  UINT8                    *pPercentageRemaining OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 48. A module's boot status register and the boot-status bits derived
  from it and from its interfaces; either output may be NULL.

  @retval EFI_SUCCESS            The outputs hold them.
  @retval EFI_INVALID_PARAMETER  pThis is NULL.
  @retval others                 A step failed; the outputs hold what it
                                 reached.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_BSR_AND_BOOT_STATUS_BIT_MASK) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  OUT UINT64                   *pBsrValue OPTIONAL,
  OUT UINT16                   *pBootStatusBitmask OPTIONAL
  );

/**
  Slot 49. Sends a firmware command the caller built to the module its
  DimmID names. Timeout is in 100-nanosecond units.

  @retval EFI_SUCCESS            Sent; the record holds the answer.
  @retval EFI_INVALID_PARAMETER  pPassThruCmd is NULL.
  @retval EFI_NOT_FOUND          Unknown or unmanageable module.
  @retval others                 The command failed; the record's status
                                 bytes hold the module's answer.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_PASS_THRU_COMMAND) (
  IN OUT FW_CMD  *pPassThruCmd,
  IN     UINT64  Timeout
  );

/**
  Slot 50. Clears parts of the target modules' configuration data (mask
  bits 0x1 label area head, 0x2 input, 0x4 output, 0x8 current
  configuration).

  @retval EFI_SUCCESS  Cleared.
  @retval others       Statuses in pCommandStatus.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_MODIFY_PCD_CONFIG) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT32                   ConfigIdMask,
  OUT COMMAND_STATUS           *pCommandStatus
  );

// Slots 51 and 52 (NVMDIMM_GET_FIS_TRANSPORT_ATTRIBUTES and
// NVMDIMM_SET_FIS_TRANSPORT_ATTRIBUTES) are typed in core/TransportAttribs.h.

/**
  Slot 53. A module's command access policy. With pEntries NULL *pCount
  receives the number of entries; otherwise *pCount must equal it.

  @retval EFI_SUCCESS  *pCount entries (or the count).
  @retval others       A NULL argument, a count that differs, or a failed read.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_COMMAND_ACCESS_POLICY) (
  IN     NVMDIMM_CONFIG_PROTOCOL      *pThis,
  IN     UINT16                       DimmID,
  IN OUT UINT32                       *pCount,
  OUT    COMMAND_ACCESS_POLICY_ENTRY  *pEntries OPTIONAL
  );

/**
  Slot 54. A module's command effect log; *ppEntries is a new pool array of
  *pCount 8-byte entries the caller releases.

  @retval EFI_SUCCESS  Read.
  @retval others       A NULL argument or a failed read.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_COMMAND_EFFECT_LOG) (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  OUT UINT64                   **ppEntries,
  OUT UINT32                   *pCount
  );

/**
  Slot 55. A module's FIPS mode record.

  @retval EFI_SUCCESS  *pFIPSMode holds the record.
  @retval others       The module is not usable (statuses in
                       pCommandStatus) or the query failed.
**/
typedef EFI_STATUS (EFIAPI *NVMDIMM_GET_FIPS_MODE) (
  IN  NVMDIMM_CONFIG_PROTOCOL      *pThis,
  IN  UINT16                       DimmID,
  OUT PT_OUTPUT_PAYLOAD_FIPS_MODE  *pFIPSMode,
  OUT COMMAND_STATUS               *pCommandStatus
  );

struct _NVMDIMM_CONFIG_PROTOCOL {
  /// NVMDIMM_CONFIG_PROTOCOL_VERSION.
  UINT32                                          Version;
  NVMDIMM_GET_DIMM_COUNT                          GetDimmCount;                        // 0
  NVMDIMM_GET_DIMMS                               GetDimms;                            // 1
  NVMDIMM_GET_DIMM                                GetDimm;                             // 2
  NVMDIMM_GET_PMON_REGISTERS                      GetPMONRegisters;                    // 3
  NVMDIMM_SET_PMON_REGISTERS                      SetPMONRegisters;                    // 4
  NVMDIMM_GET_UNINITIALIZED_DIMM_COUNT            GetUninitializedDimmCount;           // 5
  NVMDIMM_GET_UNINITIALIZED_DIMMS                 GetUninitializedDimms;               // 6
  NVMDIMM_GET_SOCKETS                             GetSockets;                          // 7
  NVMDIMM_INVALID_PARAMETER_STUB                  InvalidParameterStub;                // 8
  NVMDIMM_GET_ACPI_NFIT                           GetAcpiNFit;                         // 9
  NVMDIMM_GET_ACPI_PCAT                           GetAcpiPcat;                         // 10
  NVMDIMM_GET_ACPI_PMTT                           GetAcpiPMTT;                         // 11
  NVMDIMM_GET_PCD                                 GetPcd;                              // 12
  NVMDIMM_GET_SECURITY_STATE                      GetSecurityState;                    // 13
  NVMDIMM_SET_SECURITY_STATE                      SetSecurityState;                    // 14
  NVMDIMM_UPDATE_FW                               UpdateFw;                            // 15
  NVMDIMM_GET_REGION_COUNT                        GetRegionCount;                      // 16
  NVMDIMM_GET_REGIONS                             GetRegions;                          // 17
  NVMDIMM_GET_REGION                              GetRegion;                           // 18
  NVMDIMM_GET_MEMORY_RESOURCES_INFO               GetMemoryResourcesInfo;              // 19
  NVMDIMM_GET_DIMMS_PERFORMANCE_DATA              GetDimmsPerformanceData;             // 20
  NVMDIMM_GET_SYSTEM_CAPABILITIES_INFO            GetSystemCapabilitiesInfo;           // 21
  NVMDIMM_GET_DRIVER_API_VERSION                  GetDriverApiVersion;                 // 22
  NVMDIMM_GET_ALARM_THRESHOLDS                    GetAlarmThresholds;                  // 23
  NVMDIMM_SET_ALARM_THRESHOLDS                    SetAlarmThresholds;                  // 24
  NVMDIMM_GET_SMART_AND_HEALTH                    GetSmartAndHealth;                   // 25
  NVMDIMM_GET_GOAL_CONFIGS                        GetGoalConfigs;                      // 26
  NVMDIMM_GET_ACTUAL_REGIONS_GOAL_CAPACITIES      GetActualRegionsGoalCapacities;      // 27
  NVMDIMM_CREATE_GOAL_CONFIG                      CreateGoalConfig;                    // 28
  NVMDIMM_DELETE_GOAL_CONFIG                      DeleteGoalConfig;                    // 29
  NVMDIMM_DUMP_GOAL_CONFIG                        DumpGoalConfig;                      // 30
  NVMDIMM_LOAD_GOAL_CONFIG                        LoadGoalConfig;                      // 31
  NVMDIMM_START_DIAGNOSTIC                        StartDiagnostic;                     // 32
  NVMDIMM_CREATE_NAMESPACE                        CreateNamespace;                     // 33
  NVMDIMM_GET_NAMESPACES                          GetNamespaces;                       // 34
  NVMDIMM_DELETE_NAMESPACE                        DeleteNamespace;                     // 35
  NVMDIMM_GET_ERROR_LOG                           GetErrorLog;                         // 36
  NVMDIMM_GET_FW_DEBUG_LOG                        GetFwDebugLog;                       // 37
  NVMDIMM_SET_OPTIONAL_CONFIGURATION_DATA_POLICY  SetOptionalConfigurationDataPolicy;  // 38
  NVMDIMM_RETRIEVE_DIMM_REGISTERS                 RetrieveDimmRegisters;               // 39
  NVMDIMM_GET_SYSTEM_TOPOLOGY                     GetSystemTopology;                   // 40
  NVMDIMM_GET_ARS_STATUS                          GetARSStatus;                        // 41
  NVMDIMM_GET_DRIVER_PREFERENCES                  GetDriverPreferences;                // 42
  NVMDIMM_SET_DRIVER_PREFERENCES                  SetDriverPreferences;                // 43
  NVMDIMM_FORMAT_DIMMS                            FormatDimms;                         // 44
  NVMDIMM_GET_DDRT_IO_INIT_INFO                   GetDdrtIoInitInfo;                   // 45
  NVMDIMM_GET_LONG_OP_STATUS                      GetLongOpStatus;                     // 46
  NVMDIMM_INJECT_ERROR                            InjectError;                         // 47
  NVMDIMM_GET_BSR_AND_BOOT_STATUS_BIT_MASK        GetBSRAndBootStatusBitMask;          // 48
  NVMDIMM_PASS_THRU_COMMAND                       PassThruCommand;                     // 49
  NVMDIMM_MODIFY_PCD_CONFIG                       ModifyPcdConfig;                     // 50
  NVMDIMM_GET_FIS_TRANSPORT_ATTRIBUTES            GetFisTransportAttributes;           // 51
  NVMDIMM_SET_FIS_TRANSPORT_ATTRIBUTES            SetFisTransportAttributes;           // 52
  NVMDIMM_GET_COMMAND_ACCESS_POLICY               GetCommandAccessPolicy;              // 53
  NVMDIMM_GET_COMMAND_EFFECT_LOG                  GetCommandEffectLog;                 // 54
  NVMDIMM_GET_FIPS_MODE                           GetFIPSMode;                         // 55
};

/// Byte offset of a slot in the table: the version word, then one pointer per slot.
#define NVMDIMM_CONFIG_SLOT_OFFSET(Slot)  (sizeof (UINT64) + (Slot) * sizeof (VOID *))

static_assert (OFFSET_OF (NVMDIMM_CONFIG_PROTOCOL, GetDimmCount) == NVMDIMM_CONFIG_SLOT_OFFSET (0), "slot 0");
static_assert (OFFSET_OF (NVMDIMM_CONFIG_PROTOCOL, GetDriverApiVersion) == NVMDIMM_CONFIG_SLOT_OFFSET (22), "slot 22");
static_assert (OFFSET_OF (NVMDIMM_CONFIG_PROTOCOL, GetAlarmThresholds) == NVMDIMM_CONFIG_SLOT_OFFSET (23), "slot 23");
static_assert (OFFSET_OF (NVMDIMM_CONFIG_PROTOCOL, GetSmartAndHealth) == NVMDIMM_CONFIG_SLOT_OFFSET (25), "slot 25");
static_assert (OFFSET_OF (NVMDIMM_CONFIG_PROTOCOL, StartDiagnostic) == NVMDIMM_CONFIG_SLOT_OFFSET (32), "slot 32");
static_assert (OFFSET_OF (NVMDIMM_CONFIG_PROTOCOL, GetBSRAndBootStatusBitMask) == NVMDIMM_CONFIG_SLOT_OFFSET (48), "slot 48");
static_assert (OFFSET_OF (NVMDIMM_CONFIG_PROTOCOL, GetFisTransportAttributes)
               == NVMDIMM_CONFIG_SLOT_OFFSET (NVMDIMM_CONFIG_SLOT_GET_FIS_TRANSPORT_ATTRIBUTES), "slot 51");
static_assert (OFFSET_OF (NVMDIMM_CONFIG_PROTOCOL, SetFisTransportAttributes)
               == NVMDIMM_CONFIG_SLOT_OFFSET (NVMDIMM_CONFIG_SLOT_SET_FIS_TRANSPORT_ATTRIBUTES), "slot 52");
static_assert (OFFSET_OF (NVMDIMM_CONFIG_PROTOCOL, GetFIPSMode) == NVMDIMM_CONFIG_SLOT_OFFSET (55), "slot 55");
static_assert (sizeof (NVMDIMM_CONFIG_PROTOCOL) == NVMDIMM_CONFIG_SLOT_OFFSET (NVMDIMM_CONFIG_PROTOCOL_SLOTS),
               "version and 56 operations");

/// The driver's one instance of the table.
extern NVMDIMM_CONFIG_PROTOCOL  gNvmDimmConfigProtocol;

#endif // DRIVER_NVM_DIMM_CONFIG_H_
