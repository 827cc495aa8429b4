/** @file
  The command status: how every management operation reports its outcome.

  A COMMAND_STATUS holds one general NVM status code and, for each socket,
  module, region or namespace the operation touched, an OBJECT_STATUS with
  the set of codes recorded for it. The codes double as bit indexes into
  that set. CreateCommandStatusMessage turns the record into the text that
  commands print; EfiStatusToExitCode turns a command line's status into the
  process exit code.
**/

#ifndef COMMON_COMMAND_STATUS_H_
#define COMMON_COMMAND_STATUS_H_

#include <Base.h>
#include <common/NvmRecords.h>

/// A management-layer status code; also the bit index of the code in an object's status set.
typedef UINT16 NVM_STATUS;

//
// The status codes that have a message (GetStatusCodeMessage). Every other
// code reads "Other error".
//
#define NVM_SUCCESS                                    0
#define NVM_SUCCESS_FW_RESET_REQUIRED                  1
#define NVM_ERR_COMMAND_NOT_RUN                        2
#define NVM_ERR_COMMAND_FAILED                         3
#define NVM_ERR_FORCE_REQUIRED                         4
#define NVM_ERR_INVALID_PARAMETER                      5
#define NVM_ERR_COMMAND_NOT_SUPPORTED_BY_SKU           9
#define NVM_ERR_DIMM_NOT_FOUND                         11
#define NVM_ERR_DUPLICATED_DIMM_ID                     12
#define NVM_ERR_INVALID_SOCKET_ID                      13
#define NVM_ERR_SOCKET_ID_DIMM_ID_CONFLICT             14
#define NVM_ERR_DUPLICATED_SOCKET_ID                   15
#define NVM_ERR_CONFIG_NOT_SUPPORTED_BY_SKU            16
#define NVM_ERR_NO_MANAGEABLE_DIMMS                    17
#define NVM_ERR_NO_USABLE_DIMMS                        18
#define NVM_ERR_DIMM_EXCLUDED                          19
#define NVM_ERR_PASSPHRASE_NOT_PROVIDED                30
#define NVM_ERR_PASSPHRASES_DO_NOT_MATCH               32
#define NVM_ERR_PASSPHRASE_TOO_LONG                    34
#define NVM_ERR_ENABLE_SECURITY_WITH_GOAL_PENDING      35
#define NVM_ERR_SECURITY_MUST_BE_DISABLED              36
#define NVM_ERR_INVALID_SECURITY_STATE                 37
#define NVM_ERR_INVALID_SECURITY_OPERATION             38
#define NVM_ERR_UNABLE_TO_GET_SECURITY_STATE           39
#define NVM_ERR_INCONSISTENT_SECURITY_STATE            40
#define NVM_ERR_INVALID_PASSPHRASE                     41
#define NVM_ERR_USER_PASSPHRASE_LIMIT_REACHED          42
#define NVM_ERR_SPI_ACCESS_NOT_ENABLED                 43
#define NVM_ERR_NAMESPACES_EXIST_BEFORE_ERASE          44
#define NVM_ERR_MASTER_PASSPHRASE_LIMIT_REACHED        45
#define NVM_ERR_SPI_RECOVERY_NOT_SUPPORTED             46
#define NVM_ERR_IMAGE_NOT_COMPATIBLE_WITH_DIMM         59
#define NVM_SUCCESS_IMAGE_EXAMINE_OK                   61
#define NVM_ERR_IMAGE_FILE_NOT_VALID                   62
#define NVM_INFO_IMAGE_DOWNGRADE                       63
#define NVM_INFO_IMAGE_INVALID                         64
#define NVM_ERR_FW_NOT_COMPATIBLE_WITH_SOFTWARE        65
#define NVM_ERR_INCORRECT_FW_VERSION                   66
#define NVM_INFO_FW_UNCHANGED                          67
#define NVM_ERR_FW_ALREADY_STAGED                      68
#define NVM_ERR_FW_STAGING_FAILED                      69
#define NVM_ERR_INVALID_SENSOR                         70
#define NVM_ERR_MEDIA_TEMPERATURE_OUT_OF_RANGE         71
#define NVM_ERR_CONTROLLER_TEMPERATURE_OUT_OF_RANGE    72
#define NVM_ERR_CAPACITY_OUT_OF_RANGE                  73
#define NVM_ERR_INVALID_ALARM_ENABLED_VALUE            74
#define NVM_ERR_ERROR_INJECTION_BIOS_KNOB_DISABLED     75
#define NVM_SUCCESS_POWER_CYCLE_REQUIRED               76
#define NVM_ERR_MEDIA_NOT_ACCESSIBLE                   87
#define NVM_ERR_MEDIA_DISABLED                         90
#define NVM_ERR_MEDIA_NOT_ACCESSIBLE_REPLACE_DIMM      91
#define NVM_ERR_INVALID_PCD_DATA                       92
#define NVM_ERR_MEMORY_MODE_BELOW_NM_FM_LIMIT          93
#define NVM_ERR_DIMM_NOT_PAIRED_WITH_DDR               94
#define NVM_WARN_NM_FM_RATIO_LOW                       95
#define NVM_WARN_NM_FM_RATIO_HIGH                      96
#define NVM_WARN_INTERLEAVE_SET_LIMIT_REGIONS          99
#define NVM_WARN_INTERLEAVE_SET_LIMIT_INACCESSIBLE     100
#define NVM_WARN_INTERLEAVE_SET_LIMIT_REDUCED          101
#define NVM_ERR_INTERLEAVE_SET_LIMIT_EXCEEDED          102
#define NVM_ERR_MEMORY_MODE_CAPACITY_UNUSABLE          104
#define NVM_ERR_CONFIG_DATA_INVALID                    105
#define NVM_ERR_UNSPECIFIED_DIMM_GOAL                  106
#define NVM_ERR_UNSPECIFIED_DIMM_CURRENT               107
#define NVM_ERR_UNSPECIFIED_DIMM_CURRENT_AND_GOAL      108
#define NVM_ERR_CONFIG_SEND_FAILED                     109
#define NVM_ERR_INVALID_DIMM_SELECTION                 110
#define NVM_ERR_REGION_NOT_FOUND                       111
#define NVM_ERR_CONFIG_CHANGE_NOT_SUPPORTED            112
#define NVM_ERR_MEMORY_MODE_NOT_SUPPORTED              113
#define NVM_ERR_APPDIRECT_NOT_SUPPORTED                114
#define NVM_ERR_GOAL_ALREADY_EXISTS                    115
#define NVM_ERR_REGION_SIZE_TOO_SMALL_FOR_ALIGNMENT    116
#define NVM_ERR_INTERLEAVE_SIZE_NOT_SUPPORTED          117
#define NVM_ERR_DEFAULT_INTERLEAVE_NOT_SUPPORTED       118
#define NVM_ERR_REGION_NOT_HEALTHY                     119
#define NVM_ERR_NO_SPACE_FOR_APPDIRECT_NAMESPACE       121
#define NVM_ERR_NO_GOAL_ON_DIMM                        122
#define NVM_ERR_RESERVE_NEEDS_TWO_DIMMS                123
#define NVM_ERR_NAMESPACES_EXIST                       124
#define NVM_ERR_REMAINING_ONLY_ON_LAST_PROPERTY        125
#define NVM_ERR_NO_VALID_MAPPING                       126
#define NVM_WARN_MAPPED_MEMORY_LIMITED_BY_SKU          127
#define NVM_ERR_AUTO_PROVISIONING_ENABLED              128
#define NVM_ERR_PENDING_GOAL_FOR_NAMESPACE             129
#define NVM_ERR_FILE_OPEN_FOR_WRITE_FAILED             130
#define NVM_ERR_NO_CONFIGURED_DIMMS_TO_DUMP            131
#define NVM_ERR_FILE_OPERATION_FAILED                  132
#define NVM_ERR_INCORRECT_LOAD_FILE_VERSION            140
#define NVM_ERR_INVALID_FILE                           141
#define NVM_ERR_IMPROPER_CONFIGURATION                 142
#define NVM_ERR_INCOMPLETE_CONFIGURATION               148
#define NVM_ERR_INCONSISTENT_MODE_CAPABILITIES         151
#define NVM_ERR_INCONSISTENT_SECURITY_CAPABILITIES     152
#define NVM_ERR_NO_DIMM_FULFILLS_PROPERTIES            168
#define NVM_ERR_UNSUPPORTED_BLOCK_SIZE                 171
#define NVM_ERR_CAPACITY_BELOW_MINIMUM_NAMESPACE_SIZE  174
#define NVM_ERR_NO_FREE_SPACE                          175
#define NVM_ERR_NAMESPACE_CONFIGURATION_BROKEN         176
#define NVM_ERR_NAMESPACE_DOES_NOT_EXIST               177
#define NVM_ERR_NAMESPACE_COULD_NOT_UNINSTALL          178
#define NVM_ERR_NAMESPACE_READ_ONLY                    180
#define NVM_ERR_STORAGE_MODE_NOT_SUPPORTED             181
#define NVM_ERR_NAMESPACE_BLOCK_ACCESS_DISABLED        182
#define NVM_ERR_OPTIMIZED_NAMESPACE_TOO_SMALL          183
#define NVM_ERR_OPTIMIZED_NAMESPACE_NOT_ENOUGH_SPACE   184
#define NVM_ERR_OPTIMIZED_NAMESPACE_CLEAN_FAILED       185
#define NVM_ERR_BAD_ALIGNMENT                          186
#define NVM_ERR_RENAME_NAMESPACE_NOT_SUPPORTED         187
#define NVM_ERR_LABELS_INIT_FAILED                     188
#define NVM_ERR_FW_DEBUG_LOG_SIZE_FAILED               195
#define NVM_ERR_SET_FW_LOG_LEVEL_FAILED                196
#define NVM_ERR_NO_FW_DEBUG_LOGS                       197
#define NVM_ERR_SMART_INFO_FAILED                      220
#define NVM_ERR_HEALTH_NONCRITICAL                     221
#define NVM_ERR_HEALTH_CRITICAL                        222
#define NVM_ERR_HEALTH_FATAL                           223
#define NVM_ERR_HEALTH_READ_ONLY                       224
#define NVM_ERR_HEALTH_UNKNOWN                         225
#define NVM_ERR_SET_OPTIONAL_CONFIG_POLICY_FAILED      230
#define NVM_ERR_INVALID_OPTIONAL_CONFIG_POLICY         231
#define NVM_ERR_GET_DIMM_INFO_FAILED                   235
#define NVM_ERR_GET_DIMM_REGISTERS_FAILED              240
#define NVM_ERR_UNINITIALIZED_DIMM_IN_SMBIOS           241
#define NVM_OPERATION_IN_PROGRESS                      250
#define NVM_ERR_SKU_INCOMPATIBLE                       251
#define NVM_ERR_GET_PCD_FAILED                         260
#define NVM_ERR_ARS_IN_PROGRESS                        261
#define NVM_ERR_APPDIRECT_IN_SYSTEM                    262
#define NVM_ERR_MIXED_SKU                              263
#define NVM_ERR_API_NOT_SUPPORTED                      266
#define NVM_ERR_UNKNOWN                                267
#define NVM_ERR_INVALID_PERMISSIONS                    268
#define NVM_ERR_BAD_DEVICE                             269
#define NVM_ERR_BUSY_DEVICE                            270
#define NVM_ERR_OS_DRIVER_FAILURE                      271
#define NVM_ERR_NO_MEMORY                              272
#define NVM_ERR_BAD_SIZE                               273
#define NVM_ERR_TIMEOUT                                274
#define NVM_ERR_DATA_TRANSFER                          275
#define NVM_ERR_DEVICE_FAILURE                         276
#define NVM_ERR_INVALID_FIRMWARE                       277
#define NVM_ERR_DRIVER_FAILURE                         288
#define NVM_ERR_INVALID_ARGUMENT                       289
#define NVM_ERR_UNSUPPORTED                            290
#define NVM_ERR_SPD_NOT_ACCESSIBLE                     300
#define NVM_ERR_INCOMPATIBLE_HARDWARE_REVISION         301
#define NVM_ERR_EVENT_LOG_EMPTY                        302
#define NVM_ERR_FILE_NOT_FOUND                         303
#define NVM_ERR_OVERWRITE_IN_PROGRESS                  304
#define NVM_ERR_FW_UPDATE_IN_PROGRESS                  305
#define NVM_ERR_UNKNOWN_LONG_OP_IN_PROGRESS            306
#define NVM_ERR_LONG_OP_ABORTED                        307
#define NVM_ERR_FW_UPDATE_AUTH_FAILURE                 308
#define NVM_ERR_UNSUPPORTED_COMMAND                    309
#define NVM_ERR_DEVICE_ERROR                           310
#define NVM_ERR_TRANSFER_ERROR                         311
#define NVM_ERR_FW_IMAGE_REJECTED                      312
#define NVM_ERR_LONG_OP_UNKNOWN                        313
#define NVM_ERR_PCD_DELETE_DENIED                      314
#define NVM_ERR_SPI_RECOVERY_ON_HEALTHY_DIMM           316
#define NVM_ERR_MIXED_MODE_NOT_SUPPORTED               317
#define NVM_WARN_NM_FM_RATIO_LOW_NEWER                 318
#define NVM_WARN_NM_FM_RATIO_HIGH_NEWER                319
#define NVM_ERR_MASTER_PASSPHRASE_NOT_SET              320
#define NVM_ERR_INCOMPATIBLE_SOFTWARE_REVISION         321
#define NVM_ERR_INIT_FAILED_NO_DIMMS                   322
#define NVM_WARN_PMTT_TABLE_NOT_FOUND                  323

/// Codes an object's status set can hold; a higher code is ignored.
#define NVM_STATUS_BIT_COUNT   384
/// Codes that a composed status text lists (0 to 323).
#define NVM_STATUS_SHOWN_COUNT 324

/// Object types of an OBJECT_STATUS.
#define OBJECT_TYPE_SOCKET     0
#define OBJECT_TYPE_DIMM       1
#define OBJECT_TYPE_REGION     2
#define OBJECT_TYPE_NAMESPACE  3

#define OBJECT_STATUS_SIGNATURE  SIGNATURE_64 ('O', 'B', 'J', 'S', 'T', 'A', 'T', 'S')

/// Capacity of OBJECT_STATUS.ObjectIdStr in characters, terminator included.
#define OBJECT_ID_STR_LENGTH  30
/// Capacity of COMMAND_STATUS.StatusDetails in characters, terminator included.
#define STATUS_DETAILS_LENGTH 64
/// Length that callers pass with a module UID text (the UID and its terminator).
#define DIMM_UID_TEXT_LENGTH  22

typedef struct {
  /// The operation's overall code; NVM_ERR_COMMAND_NOT_RUN at creation.
  NVM_STATUS  GeneralStatus;
  /// OBJECT_STATUS records in the order of their creation.
  LIST_NODE   ObjectStatusList;
  UINT16      ObjectStatusCount;
  /// Detail text appended to the composed text; at most 63 characters.
  CHAR16      StatusDetails[STATUS_DETAILS_LENGTH];
} COMMAND_STATUS;

typedef struct {
  LIST_NODE  Link;
  /// OBJECT_STATUS_SIGNATURE; written at creation, never read.
  UINT64     Signature;
  /// Numeric id of the object; for a module its device handle.
  UINT32     ObjectId;
  /// TRUE when ObjectIdStr holds a text.
  BOOLEAN    IsObjectIdStr;
  CHAR16     ObjectIdStr[OBJECT_ID_STR_LENGTH];
  /// Code n is bit n % 64 of word n / 64.
  UINT64     StatusBits[NVM_STATUS_BIT_COUNT / 64];
  /// Percentage done of a long operation.
  UINT8      Progress;
  /// One of the OBJECT_TYPE_ values.
  UINT32     ObjectType;
} OBJECT_STATUS;

static_assert (sizeof (COMMAND_STATUS) == 160, "general status, list, count, details");
static_assert (sizeof (OBJECT_STATUS) == 152, "link, signature, ids, 384 status bits, progress, type");

/**
  Creates an empty command status: general status NVM_ERR_COMMAND_NOT_RUN,
  no objects, no details.

  @param[out] ppCommandStatus  Receives the new record; release it with
                               FreeCommandStatus.

  @retval EFI_SUCCESS            Created.
  @retval EFI_INVALID_PARAMETER  ppCommandStatus is NULL.
  @retval EFI_OUT_OF_RESOURCES   No memory; *ppCommandStatus is unchanged.
**/
EFI_STATUS
InitializeCommandStatus (
  OUT COMMAND_STATUS  **ppCommandStatus
  );

/**
  Releases a command status with all its objects and sets the pointer to
  NULL. A NULL argument or record is ignored.
**/
VOID
FreeCommandStatus (
  IN OUT COMMAND_STATUS  **ppCommandStatus OPTIONAL
  );

/**
  Releases every object, sets the count to 0 and the general status to
  Status. StatusDetails is kept. A NULL record only logs.
**/
VOID
ResetCmdStatus (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     NVM_STATUS      Status
  );

/// Sets the general status; the objects stay as they are. A NULL record only logs.
VOID
SetCmdStatus (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     NVM_STATUS      Status
  );

/**
  Records one code for one object.

  An existing object (found by ObjectId) gets the code's bit set and then
  NVM_ERR_COMMAND_NOT_RUN cleared; the general status, count, id text and
  type stay. A new object is appended with the code's bit set (even
  NVM_ERR_COMMAND_NOT_RUN), counted, and the general status becomes Status.

  @param[in,out] pCommandStatus     The record; NULL only logs. It may be a
                                    zero-filled record not made by
                                    InitializeCommandStatus.
  @param[in]     ObjectId           Numeric id of the object.
  @param[in]     pObjectIdStr       Id text of a new object, or NULL.
  @param[in]     ObjectIdStrLength  Capacity the caller gives the id text,
                                    terminator included: at most
                                    min(ObjectIdStrLength, 30) - 1 characters
                                    are copied. When that is no character the
                                    object gets no id text.
  @param[in]     Status             The code; 384 or more is ignored.
  @param[in]     ObjectType         OBJECT_TYPE_ of a new object.
**/
VOID
SetObjStatus (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     UINT32          ObjectId,
  IN     const CHAR16    *pObjectIdStr OPTIONAL,
  IN     UINT32          ObjectIdStrLength,
  IN     NVM_STATUS      Status,
  IN     UINT32          ObjectType
  );

/**
  Clears every code of one object. A missing object is created with no code
  set (the general status does not change). Arguments as SetObjStatus.
**/
VOID
EraseObjStatus (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     UINT32          ObjectId,
  IN     const CHAR16    *pObjectIdStr OPTIONAL,
  IN     UINT32          ObjectIdStrLength,
  IN     UINT32          ObjectType
  );

/**
  Marks one object as in progress: sets NVM_OPERATION_IN_PROGRESS and its
  percentage. A missing object is created with no id text and type 0, and
  the general status becomes NVM_OPERATION_IN_PROGRESS. NULL only logs.
**/
VOID
SetObjProgress (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     UINT32          ObjectId,
  IN     UINT8           Progress
  );

/// The first object with ObjectId in list order, or NULL (also for a NULL record).
OBJECT_STATUS *
GetObjectStatus (
  IN COMMAND_STATUS  *pCommandStatus OPTIONAL,
  IN UINT32          ObjectId
  );

/// Clears one code of an object; nothing for NULL or a code of 384 or more.
VOID
ClearNvmStatus (
  IN OUT OBJECT_STATUS  *pObjectStatus OPTIONAL,
  IN     NVM_STATUS     Status
  );

/// TRUE when the code is set; FALSE for NULL or a code of 384 or more.
BOOLEAN
IsSetNvmStatus (
  IN const OBJECT_STATUS  *pObjectStatus OPTIONAL,
  IN NVM_STATUS           Status
  );

/**
  The message of a status code from the user-interface string table; "Other
  error" for a code without one. The range texts of
  NVM_ERR_MEDIA_TEMPERATURE_OUT_OF_RANGE, NVM_ERR_CONTROLLER_TEMPERATURE_OUT_OF_RANGE
  and NVM_ERR_CAPACITY_OUT_OF_RANGE come formatted with their limits; every
  other message is returned as the table has it, so the conversions of the
  goal warnings and a "%%" are still in it and the text may be used as a
  format.

  @param[in] Handle  String-package handle; not used.
  @param[in] Code    The status code.

  @retval NULL    Out of memory.
  @retval others  New pool text; the caller releases it.
**/
CHAR16 *
GetStatusCodeMessage (
  IN EFI_HANDLE  Handle,
  IN NVM_STATUS  Code
  );

/**
  Composes the printable text of a command status.

  Without objects: "<operation> executed successfully" and a line end for
  general status 0, 1 or 76 (nothing with SkipSuccessLine), the bare
  message and a line end for 11 or 17, else "<operation> failed: Error
  <code> - <message>" without a line end. With objects: for each object in
  creation order, one line per code set (0 to 323, ascending)
  "<operation><preposition> <type> <id>: [Error <code> - ]<message>". Then
  StatusDetails and a line end.

  The result is final text, not a format: a "%%" of a message already stands
  as "%", and any other conversion a message holds is plain text. Print it as
  the argument of "%ls", never as a format.

  @param[in]  Handle                   String-package handle; not used.
  @param[in]  pStatusMessage           Name of the operation; NULL reads as empty.
  @param[in]  pStatusPreposition       Preposition with its leading blank
                                       (" on"), or empty; NULL reads as empty.
  @param[in]  pCommandStatus           The status to compose.
  @param[in]  ObjectIdNumberPreferred  TRUE to name objects by number even
                                       when they have an id text.
  @param[in]  SkipSuccessLine          TRUE to leave out the success line.
  @param[out] ppOutputMessage          Receives the new pool text.

  @retval EFI_SUCCESS            *ppOutputMessage holds the text.
  @retval EFI_INVALID_PARAMETER  pCommandStatus or ppOutputMessage is NULL.
  @retval EFI_OUT_OF_RESOURCES   The text could not be made.
  @retval others                 The failure of naming an object.
  On failure *ppOutputMessage is unchanged.
**/
EFI_STATUS
CreateCommandStatusMessage (
  IN  EFI_HANDLE            Handle,
  IN  const CHAR16          *pStatusMessage OPTIONAL,
  IN  const CHAR16          *pStatusPreposition OPTIONAL,
  IN  const COMMAND_STATUS  *pCommandStatus,
  IN  BOOLEAN               ObjectIdNumberPreferred,
  IN  BOOLEAN               SkipSuccessLine,
  OUT CHAR16                **ppOutputMessage
  );

/**
  The status code for a failed driver start: EFI_DEVICE_ERROR
  NVM_ERR_DEVICE_ERROR, EFI_VOLUME_CORRUPTED NVM_ERR_DATA_TRANSFER,
  EFI_NOT_FOUND NVM_ERR_INIT_FAILED_NO_DIMMS, EFI_NO_RESPONSE
  NVM_ERR_BUSY_DEVICE, EFI_INCOMPATIBLE_VERSION
  NVM_ERR_INCOMPATIBLE_SOFTWARE_REVISION; any other value (EFI_SUCCESS
  too) NVM_ERR_COMMAND_NOT_RUN.
**/
NVM_STATUS
MapEfiStatusToNvmStatus (
  IN EFI_STATUS  Status
  );

/**
  The process exit code of a command line's status.

  @param[in] Status  The status.

  @return 0 for EFI_SUCCESS, 201 for EFI_INVALID_PARAMETER and for the plain
          value 2, 20 for EFI_ALREADY_STARTED, 1 for every other value.
**/
UINT32
EfiStatusToExitCode (
  IN EFI_STATUS  Status
  );

/**
  Forms a module UID from its identity fields: "%04x" of the byte-swapped
  vendor id, "-%02x-%04x" of location and byte-swapped date when
  ManufacturingInfoValid is 1, "-%08x" of the byte-swapped serial number.
  Empty when the vendor id, ManufacturingInfoValid or the serial number is 0.

  @param[out] pUid       Buffer of UidLength characters.
  @param[in]  UidLength  Capacity of pUid; the text is cut to UidLength - 1.

  @retval EFI_SUCCESS            pUid holds the text.
  @retval EFI_INVALID_PARAMETER  pUid is NULL or UidLength is 0.
**/
EFI_STATUS
FormatDimmUidText (
  OUT CHAR16  *pUid,
  IN  UINT32  UidLength,
  IN  UINT16  VendorId,
  IN  UINT8   ManufacturingInfoValid,
  IN  UINT8   ManufacturingLocation,
  IN  UINT16  ManufacturingDate,
  IN  UINT32  SerialNumber
  );

/**
  Records a code for a module named by its device handle and identity fields,
  as OBJECT_TYPE_DIMM with its UID (FormatDimmUidText) as id text. With
  EraseFirst the module's earlier codes are cleared first (EraseObjStatus).
  This is the work of SetObjStatusForDimmInfo, which passes the fields of a
  module information record. A NULL record does nothing.
**/
VOID
SetObjStatusForDimmIdentity (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     UINT32          DimmHandle,
  IN     UINT16          VendorId,
  IN     UINT8           ManufacturingInfoValid,
  IN     UINT8           ManufacturingLocation,
  IN     UINT16          ManufacturingDate,
  IN     UINT32          SerialNumber,
  IN     NVM_STATUS      Status,
  IN     BOOLEAN         EraseFirst
  );

/**
  Records a code for the module a module information record describes
  (SetObjStatusForDimmIdentity with its DimmHandle and identity fields).
  Nothing happens when pCommandStatus or pDimmInfo is NULL.
**/
VOID
SetObjStatusForDimmInfo (
  IN OUT COMMAND_STATUS   *pCommandStatus,
  IN     const DIMM_INFO  *pDimmInfo,
  IN     NVM_STATUS       Status,
  IN     BOOLEAN          EraseFirst
  );

#endif // COMMON_COMMAND_STATUS_H_
