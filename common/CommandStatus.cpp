/** @file
  The command status record, its setters, the status-code messages and the
  composed status text.
**/

#include <common/CommandStatus.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Convert.h>
#include <common/Utility.h>
#include <shim/DebugLog.h>
#include <shim/Format.h>
#include <shim/UiStrings.h>

// Pairs a status code with the id of its text. Two codes may share one text, as
// NVM_ERR_INVALID_PARAMETER and NVM_ERR_INVALID_ARGUMENT do, but a code may have only one row.
typedef struct {
  // The search key of FindStatusMessage.
  NVM_STATUS  Code;
  UINT16      TextId;
} STATUS_MESSAGE;

// Sorted by code, for the binary search.
static constexpr STATUS_MESSAGE  mStatusMessages[] = {
  { NVM_SUCCESS,                                   STR_SUCCESS },
  { NVM_SUCCESS_FW_RESET_REQUIRED,                 STR_STATUS_SUCCESS_FW_RESET_REQUIRED },
  { NVM_ERR_COMMAND_NOT_RUN,                       STR_STATUS_COMMAND_NOT_RUN },
  { NVM_ERR_COMMAND_FAILED,                        STR_STATUS_COMMAND_FAILED },
  { NVM_ERR_FORCE_REQUIRED,                        STR_STATUS_FORCE_REQUIRED },
  { NVM_ERR_INVALID_PARAMETER,                     STR_STATUS_INVALID_PARAMETER },
  { NVM_ERR_COMMAND_NOT_SUPPORTED_BY_SKU,          STR_STATUS_COMMAND_NOT_SUPPORTED_BY_SKU },
  { NVM_ERR_DIMM_NOT_FOUND,                        STR_STATUS_DIMM_NOT_FOUND },
  { NVM_ERR_DUPLICATED_DIMM_ID,                    STR_STATUS_DUPLICATED_DIMM_ID },
  { NVM_ERR_INVALID_SOCKET_ID,                     STR_STATUS_INVALID_SOCKET_ID },
  { NVM_ERR_SOCKET_ID_DIMM_ID_CONFLICT,            STR_STATUS_SOCKET_ID_DIMM_ID_CONFLICT },
  { NVM_ERR_DUPLICATED_SOCKET_ID,                  STR_STATUS_DUPLICATED_SOCKET_ID },
  { NVM_ERR_CONFIG_NOT_SUPPORTED_BY_SKU,           STR_STATUS_CONFIG_NOT_SUPPORTED_BY_SKU },
  { NVM_ERR_NO_MANAGEABLE_DIMMS,                   STR_STATUS_NO_MANAGEABLE_DIMMS },
  { NVM_ERR_NO_USABLE_DIMMS,                       STR_STATUS_NO_USABLE_DIMMS },
  { NVM_ERR_DIMM_EXCLUDED,                         STR_STATUS_DIMM_EXCLUDED },
  { NVM_ERR_PASSPHRASE_NOT_PROVIDED,               STR_STATUS_PASSPHRASE_NOT_PROVIDED },
  { NVM_ERR_PASSPHRASES_DO_NOT_MATCH,              STR_STATUS_PASSPHRASES_DO_NOT_MATCH },
  { NVM_ERR_PASSPHRASE_TOO_LONG,                   STR_STATUS_PASSPHRASE_TOO_LONG },
  { NVM_ERR_ENABLE_SECURITY_WITH_GOAL_PENDING,     STR_STATUS_ENABLE_SECURITY_WITH_GOAL_PENDING },
  { NVM_ERR_SECURITY_MUST_BE_DISABLED,             STR_STATUS_SECURITY_MUST_BE_DISABLED },
  { NVM_ERR_INVALID_SECURITY_STATE,                STR_STATUS_INVALID_SECURITY_STATE },
  { NVM_ERR_INVALID_SECURITY_OPERATION,            STR_STATUS_INVALID_SECURITY_OPERATION },
  { NVM_ERR_UNABLE_TO_GET_SECURITY_STATE,          STR_STATUS_UNABLE_TO_GET_SECURITY_STATE },
  { NVM_ERR_INCONSISTENT_SECURITY_STATE,           STR_STATUS_INCONSISTENT_SECURITY_STATE },
  { NVM_ERR_INVALID_PASSPHRASE,                    STR_STATUS_INVALID_PASSPHRASE },
  { NVM_ERR_USER_PASSPHRASE_LIMIT_REACHED,         STR_STATUS_USER_PASSPHRASE_LIMIT_REACHED },
  { NVM_ERR_SPI_ACCESS_NOT_ENABLED,                STR_STATUS_SPI_ACCESS_NOT_ENABLED },
  { NVM_ERR_NAMESPACES_EXIST_BEFORE_ERASE,         STR_STATUS_NAMESPACES_EXIST_BEFORE_ERASE },
  { NVM_ERR_MASTER_PASSPHRASE_LIMIT_REACHED,       STR_STATUS_MASTER_PASSPHRASE_LIMIT_REACHED },
  { NVM_ERR_SPI_RECOVERY_NOT_SUPPORTED,            STR_STATUS_SPI_RECOVERY_NOT_SUPPORTED },
  { NVM_ERR_IMAGE_NOT_COMPATIBLE_WITH_DIMM,        STR_STATUS_IMAGE_NOT_COMPATIBLE_WITH_DIMM },
  { NVM_SUCCESS_IMAGE_EXAMINE_OK,                  STR_STATUS_SUCCESS_IMAGE_EXAMINE_OK },
  { NVM_ERR_IMAGE_FILE_NOT_VALID,                  STR_STATUS_IMAGE_FILE_NOT_VALID },
  { NVM_INFO_IMAGE_DOWNGRADE,                      STR_STATUS_INFO_IMAGE_DOWNGRADE },
  { NVM_INFO_IMAGE_INVALID,                        STR_STATUS_INFO_IMAGE_INVALID },
  { NVM_ERR_FW_NOT_COMPATIBLE_WITH_SOFTWARE,       STR_STATUS_FW_NOT_COMPATIBLE_WITH_SOFTWARE },
  { NVM_ERR_INCORRECT_FW_VERSION,                  STR_STATUS_INCORRECT_FW_VERSION },
  { NVM_INFO_FW_UNCHANGED,                         STR_STATUS_INFO_FW_UNCHANGED },
  { NVM_ERR_FW_ALREADY_STAGED,                     STR_STATUS_FW_ALREADY_STAGED },
  { NVM_ERR_FW_STAGING_FAILED,                     STR_STATUS_FW_STAGING_FAILED },
  { NVM_ERR_INVALID_SENSOR,                        STR_STATUS_INVALID_SENSOR },
  { NVM_ERR_MEDIA_TEMPERATURE_OUT_OF_RANGE,        STR_STATUS_MEDIA_TEMPERATURE_OUT_OF_RANGE },
  { NVM_ERR_CONTROLLER_TEMPERATURE_OUT_OF_RANGE,   STR_STATUS_CONTROLLER_TEMPERATURE_OUT_OF_RANGE },
  { NVM_ERR_CAPACITY_OUT_OF_RANGE,                 STR_STATUS_CAPACITY_OUT_OF_RANGE },
  { NVM_ERR_INVALID_ALARM_ENABLED_VALUE,           STR_STATUS_INVALID_ALARM_ENABLED_VALUE },
  { NVM_ERR_ERROR_INJECTION_BIOS_KNOB_DISABLED,    STR_STATUS_ERROR_INJECTION_BIOS_KNOB_DISABLED },
  { NVM_SUCCESS_POWER_CYCLE_REQUIRED,              STR_STATUS_SUCCESS_POWER_CYCLE_REQUIRED },
  { NVM_ERR_MEDIA_NOT_ACCESSIBLE,                  STR_STATUS_MEDIA_NOT_ACCESSIBLE },
  { NVM_ERR_MEDIA_DISABLED,                        STR_STATUS_MEDIA_DISABLED },
  { NVM_ERR_MEDIA_NOT_ACCESSIBLE_REPLACE_DIMM,     STR_STATUS_MEDIA_NOT_ACCESSIBLE_REPLACE_DIMM },
  { NVM_ERR_INVALID_PCD_DATA,                      STR_STATUS_INVALID_PCD_DATA },
  { NVM_ERR_MEMORY_MODE_BELOW_NM_FM_LIMIT,         STR_STATUS_MEMORY_MODE_BELOW_NM_FM_LIMIT },
  { NVM_ERR_DIMM_NOT_PAIRED_WITH_DDR,              STR_STATUS_DIMM_NOT_PAIRED_WITH_DDR },
  { NVM_WARN_NM_FM_RATIO_LOW,                      STR_STATUS_WARN_NM_FM_RATIO_LOW },
  { NVM_WARN_NM_FM_RATIO_HIGH,                     STR_STATUS_WARN_NM_FM_RATIO_HIGH },
  { NVM_WARN_INTERLEAVE_SET_LIMIT_REGIONS,         STR_STATUS_WARN_INTERLEAVE_SET_LIMIT_REGIONS },
  { NVM_WARN_INTERLEAVE_SET_LIMIT_INACCESSIBLE,    STR_STATUS_WARN_INTERLEAVE_SET_LIMIT_INACCESSIBLE },
  { NVM_WARN_INTERLEAVE_SET_LIMIT_REDUCED,         STR_STATUS_WARN_INTERLEAVE_SET_LIMIT_REDUCED },
  { NVM_ERR_INTERLEAVE_SET_LIMIT_EXCEEDED,         STR_STATUS_INTERLEAVE_SET_LIMIT_EXCEEDED },
  { NVM_ERR_MEMORY_MODE_CAPACITY_UNUSABLE,         STR_STATUS_MEMORY_MODE_CAPACITY_UNUSABLE },
  { NVM_ERR_CONFIG_DATA_INVALID,                   STR_STATUS_CONFIG_DATA_INVALID },
  { NVM_ERR_UNSPECIFIED_DIMM_GOAL,                 STR_STATUS_UNSPECIFIED_DIMM_GOAL },
  { NVM_ERR_UNSPECIFIED_DIMM_CURRENT,              STR_STATUS_UNSPECIFIED_DIMM_CURRENT },
  { NVM_ERR_UNSPECIFIED_DIMM_CURRENT_AND_GOAL,     STR_STATUS_UNSPECIFIED_DIMM_CURRENT_AND_GOAL },
  { NVM_ERR_CONFIG_SEND_FAILED,                    STR_STATUS_CONFIG_SEND_FAILED },
  { NVM_ERR_INVALID_DIMM_SELECTION,                STR_STATUS_INVALID_DIMM_SELECTION },
  { NVM_ERR_REGION_NOT_FOUND,                      STR_STATUS_REGION_NOT_FOUND },
  { NVM_ERR_CONFIG_CHANGE_NOT_SUPPORTED,           STR_STATUS_CONFIG_CHANGE_NOT_SUPPORTED },
  { NVM_ERR_MEMORY_MODE_NOT_SUPPORTED,             STR_STATUS_MEMORY_MODE_NOT_SUPPORTED },
  { NVM_ERR_APPDIRECT_NOT_SUPPORTED,               STR_STATUS_APPDIRECT_NOT_SUPPORTED },
  { NVM_ERR_GOAL_ALREADY_EXISTS,                   STR_STATUS_GOAL_ALREADY_EXISTS },
  { NVM_ERR_REGION_SIZE_TOO_SMALL_FOR_ALIGNMENT,   STR_STATUS_REGION_SIZE_TOO_SMALL_FOR_ALIGNMENT },
  { NVM_ERR_INTERLEAVE_SIZE_NOT_SUPPORTED,         STR_STATUS_INTERLEAVE_SIZE_NOT_SUPPORTED },
  { NVM_ERR_DEFAULT_INTERLEAVE_NOT_SUPPORTED,      STR_STATUS_DEFAULT_INTERLEAVE_NOT_SUPPORTED },
  { NVM_ERR_REGION_NOT_HEALTHY,                    STR_STATUS_REGION_NOT_HEALTHY },
  { NVM_ERR_NO_SPACE_FOR_APPDIRECT_NAMESPACE,      STR_STATUS_NO_SPACE_FOR_APPDIRECT_NAMESPACE },
  { NVM_ERR_NO_GOAL_ON_DIMM,                       STR_STATUS_NO_GOAL_ON_DIMM },
  { NVM_ERR_RESERVE_NEEDS_TWO_DIMMS,               STR_STATUS_RESERVE_NEEDS_TWO_DIMMS },
  { NVM_ERR_NAMESPACES_EXIST,                      STR_STATUS_NAMESPACES_EXIST },
  { NVM_ERR_REMAINING_ONLY_ON_LAST_PROPERTY,       STR_STATUS_REMAINING_ONLY_ON_LAST_PROPERTY },
  { NVM_ERR_NO_VALID_MAPPING,                      STR_STATUS_NO_VALID_MAPPING },
  { NVM_WARN_MAPPED_MEMORY_LIMITED_BY_SKU,         STR_STATUS_WARN_MAPPED_MEMORY_LIMITED_BY_SKU },
  { NVM_ERR_AUTO_PROVISIONING_ENABLED,             STR_STATUS_AUTO_PROVISIONING_ENABLED },
  { NVM_ERR_PENDING_GOAL_FOR_NAMESPACE,            STR_STATUS_PENDING_GOAL_FOR_NAMESPACE },
  { NVM_ERR_FILE_OPEN_FOR_WRITE_FAILED,            STR_STATUS_FILE_OPEN_FOR_WRITE_FAILED },
  { NVM_ERR_NO_CONFIGURED_DIMMS_TO_DUMP,           STR_STATUS_NO_CONFIGURED_DIMMS_TO_DUMP },
  { NVM_ERR_FILE_OPERATION_FAILED,                 STR_STATUS_FILE_OPERATION_FAILED },
  { NVM_ERR_INCORRECT_LOAD_FILE_VERSION,           STR_STATUS_INCORRECT_LOAD_FILE_VERSION },
  { NVM_ERR_INVALID_FILE,                          STR_STATUS_INVALID_FILE },
  { NVM_ERR_IMPROPER_CONFIGURATION,                STR_STATUS_IMPROPER_CONFIGURATION },
  { NVM_ERR_INCOMPLETE_CONFIGURATION,              STR_STATUS_INCOMPLETE_CONFIGURATION },
  { NVM_ERR_INCONSISTENT_MODE_CAPABILITIES,        STR_STATUS_INCONSISTENT_MODE_CAPABILITIES },
  { NVM_ERR_INCONSISTENT_SECURITY_CAPABILITIES,    STR_STATUS_INCONSISTENT_SECURITY_CAPABILITIES },
  { NVM_ERR_NO_DIMM_FULFILLS_PROPERTIES,           STR_STATUS_NO_DIMM_FULFILLS_PROPERTIES },
  { NVM_ERR_UNSUPPORTED_BLOCK_SIZE,                STR_STATUS_UNSUPPORTED_BLOCK_SIZE },
  { NVM_ERR_CAPACITY_BELOW_MINIMUM_NAMESPACE_SIZE, STR_STATUS_CAPACITY_BELOW_MINIMUM_NAMESPACE_SIZE },
  { NVM_ERR_NO_FREE_SPACE,                         STR_STATUS_NO_FREE_SPACE },
  { NVM_ERR_NAMESPACE_CONFIGURATION_BROKEN,        STR_STATUS_NAMESPACE_CONFIGURATION_BROKEN },
  { NVM_ERR_NAMESPACE_DOES_NOT_EXIST,              STR_STATUS_NAMESPACE_DOES_NOT_EXIST },
  { NVM_ERR_STORAGE_MODE_NOT_SUPPORTED,            STR_STATUS_STORAGE_MODE_NOT_SUPPORTED },
  { NVM_ERR_NAMESPACE_BLOCK_ACCESS_DISABLED,       STR_STATUS_NAMESPACE_BLOCK_ACCESS_DISABLED },
  { NVM_ERR_OPTIMIZED_NAMESPACE_TOO_SMALL,         STR_STATUS_OPTIMIZED_NAMESPACE_TOO_SMALL },
  { NVM_ERR_OPTIMIZED_NAMESPACE_NOT_ENOUGH_SPACE,  STR_STATUS_OPTIMIZED_NAMESPACE_NOT_ENOUGH_SPACE },
  { NVM_ERR_OPTIMIZED_NAMESPACE_CLEAN_FAILED,      STR_STATUS_OPTIMIZED_NAMESPACE_CLEAN_FAILED },
  { NVM_ERR_BAD_ALIGNMENT,                         STR_STATUS_BAD_ALIGNMENT },
  { NVM_ERR_RENAME_NAMESPACE_NOT_SUPPORTED,        STR_STATUS_RENAME_NAMESPACE_NOT_SUPPORTED },
  { NVM_ERR_LABELS_INIT_FAILED,                    STR_STATUS_LABELS_INIT_FAILED },
  { NVM_ERR_FW_DEBUG_LOG_SIZE_FAILED,              STR_STATUS_FW_DEBUG_LOG_SIZE_FAILED },
  { NVM_ERR_SET_FW_LOG_LEVEL_FAILED,               STR_STATUS_SET_FW_LOG_LEVEL_FAILED },
  { NVM_ERR_NO_FW_DEBUG_LOGS,                      STR_STATUS_NO_FW_DEBUG_LOGS },
  { NVM_ERR_SMART_INFO_FAILED,                     STR_STATUS_SMART_INFO_FAILED },
  { NVM_ERR_HEALTH_NONCRITICAL,                    STR_STATUS_HEALTH_NONCRITICAL },
  { NVM_ERR_HEALTH_CRITICAL,                       STR_STATUS_HEALTH_CRITICAL },
  { NVM_ERR_HEALTH_FATAL,                          STR_STATUS_HEALTH_FATAL },
  { NVM_ERR_HEALTH_READ_ONLY,                      STR_STATUS_HEALTH_READ_ONLY },
  { NVM_ERR_HEALTH_UNKNOWN,                        STR_STATUS_HEALTH_UNKNOWN },
  { NVM_ERR_SET_OPTIONAL_CONFIG_POLICY_FAILED,     STR_STATUS_SET_OPTIONAL_CONFIG_POLICY_FAILED },
  { NVM_ERR_INVALID_OPTIONAL_CONFIG_POLICY,        STR_STATUS_INVALID_OPTIONAL_CONFIG_POLICY },
  { NVM_ERR_GET_DIMM_INFO_FAILED,                  STR_STATUS_GET_DIMM_INFO_FAILED },
  { NVM_ERR_GET_DIMM_REGISTERS_FAILED,             STR_STATUS_GET_DIMM_REGISTERS_FAILED },
  { NVM_ERR_UNINITIALIZED_DIMM_IN_SMBIOS,          STR_STATUS_UNINITIALIZED_DIMM_IN_SMBIOS },
  { NVM_OPERATION_IN_PROGRESS,                     STR_STATUS_OPERATION_IN_PROGRESS },
  { NVM_ERR_SKU_INCOMPATIBLE,                      STR_STATUS_SKU_INCOMPATIBLE },
  { NVM_ERR_GET_PCD_FAILED,                        STR_STATUS_GET_PCD_FAILED },
  { NVM_ERR_ARS_IN_PROGRESS,                       STR_STATUS_ARS_IN_PROGRESS },
  { NVM_ERR_APPDIRECT_IN_SYSTEM,                   STR_STATUS_APPDIRECT_IN_SYSTEM },
  { NVM_ERR_MIXED_SKU,                             STR_STATUS_MIXED_SKU },
  { NVM_ERR_API_NOT_SUPPORTED,                     STR_STATUS_API_NOT_SUPPORTED },
  { NVM_ERR_UNKNOWN,                               STR_STATUS_UNKNOWN },
  { NVM_ERR_INVALID_PERMISSIONS,                   STR_STATUS_INVALID_PERMISSIONS },
  { NVM_ERR_BAD_DEVICE,                            STR_STATUS_BAD_DEVICE },
  { NVM_ERR_BUSY_DEVICE,                           STR_STATUS_BUSY_DEVICE },
  { NVM_ERR_OS_DRIVER_FAILURE,                     STR_STATUS_OS_DRIVER_FAILURE },
  { NVM_ERR_NO_MEMORY,                             STR_STATUS_NO_MEMORY },
  { NVM_ERR_BAD_SIZE,                              STR_STATUS_BAD_SIZE },
  { NVM_ERR_TIMEOUT,                               STR_STATUS_TIMEOUT },
  { NVM_ERR_DATA_TRANSFER,                         STR_STATUS_DATA_TRANSFER },
  { NVM_ERR_DEVICE_FAILURE,                        STR_STATUS_DEVICE_FAILURE },
  { NVM_ERR_INVALID_FIRMWARE,                      STR_STATUS_INVALID_FIRMWARE },
  { NVM_ERR_DRIVER_FAILURE,                        STR_STATUS_DRIVER_FAILURE },
  { NVM_ERR_INVALID_ARGUMENT,                      STR_STATUS_INVALID_PARAMETER },
  { NVM_ERR_UNSUPPORTED,                           STR_STATUS_UNSUPPORTED },
  { NVM_ERR_SPD_NOT_ACCESSIBLE,                    STR_STATUS_SPD_NOT_ACCESSIBLE },
  { NVM_ERR_INCOMPATIBLE_HARDWARE_REVISION,        STR_STATUS_INCOMPATIBLE_HARDWARE_REVISION },
  { NVM_ERR_EVENT_LOG_EMPTY,                       STR_STATUS_EVENT_LOG_EMPTY },
  { NVM_ERR_FILE_NOT_FOUND,                        STR_STATUS_FILE_NOT_FOUND },
  { NVM_ERR_OVERWRITE_IN_PROGRESS,                 STR_STATUS_OVERWRITE_IN_PROGRESS },
  { NVM_ERR_FW_UPDATE_IN_PROGRESS,                 STR_STATUS_FW_UPDATE_IN_PROGRESS },
  { NVM_ERR_UNKNOWN_LONG_OP_IN_PROGRESS,           STR_STATUS_UNKNOWN_LONG_OP_IN_PROGRESS },
  { NVM_ERR_LONG_OP_ABORTED,                       STR_STATUS_LONG_OP_ABORTED },
  { NVM_ERR_FW_UPDATE_AUTH_FAILURE,                STR_STATUS_FW_UPDATE_AUTH_FAILURE },
  { NVM_ERR_UNSUPPORTED_COMMAND,                   STR_STATUS_UNSUPPORTED_COMMAND },
  { NVM_ERR_DEVICE_ERROR,                          STR_STATUS_DEVICE_ERROR },
  { NVM_ERR_TRANSFER_ERROR,                        STR_STATUS_TRANSFER_ERROR },
  { NVM_ERR_FW_IMAGE_REJECTED,                     STR_STATUS_FW_IMAGE_REJECTED },
  { NVM_ERR_LONG_OP_UNKNOWN,                       STR_STATUS_LONG_OP_UNKNOWN },
  { NVM_ERR_PCD_DELETE_DENIED,                     STR_STATUS_PCD_DELETE_DENIED },
  { NVM_ERR_SPI_RECOVERY_ON_HEALTHY_DIMM,          STR_STATUS_SPI_RECOVERY_ON_HEALTHY_DIMM },
  { NVM_ERR_MIXED_MODE_NOT_SUPPORTED,              STR_STATUS_MIXED_MODE_NOT_SUPPORTED },
  { NVM_WARN_NM_FM_RATIO_LOW_NEWER,                STR_STATUS_WARN_NM_FM_RATIO_LOW },
  { NVM_WARN_NM_FM_RATIO_HIGH_NEWER,               STR_STATUS_WARN_NM_FM_RATIO_HIGH },
  { NVM_ERR_MASTER_PASSPHRASE_NOT_SET,             STR_STATUS_MASTER_PASSPHRASE_NOT_SET },
  { NVM_ERR_INCOMPATIBLE_SOFTWARE_REVISION,        STR_STATUS_INCOMPATIBLE_SOFTWARE_REVISION },
  { NVM_ERR_INIT_FAILED_NO_DIMMS,                  STR_STATUS_INIT_FAILED_NO_DIMMS },
  { NVM_WARN_PMTT_TABLE_NOT_FOUND,                 STR_STATUS_WARN_PMTT_TABLE_NOT_FOUND },
};

/// The limits that the range messages are formatted with.
typedef struct {
  // A code listed here has its text used as a format by GetStatusCodeMessage, while the text of
  // other codes is returned as it was loaded.
  NVM_STATUS  Code;
  // Low is handed to the format before High, so the text of a ranged code must name the lower
  // limit first.
  INT32       Low;
  INT32       High;
} STATUS_RANGE;

// Searched from the start, so the order of the rows is free. A new row needs a text with two
// integer placeholders, because both limits are passed to it.
static const STATUS_RANGE  mStatusRanges[] = {
  { NVM_ERR_MEDIA_TEMPERATURE_OUT_OF_RANGE,      0, 85  },
  { NVM_ERR_CONTROLLER_TEMPERATURE_OUT_OF_RANGE, 0, 102 },
  { NVM_ERR_CAPACITY_OUT_OF_RANGE,               1, 99  },
};

/// Codes whose lines in a composed text carry no "Error <code> - ".
static const NVM_STATUS  mPlainLineCodes[] = {
  NVM_SUCCESS,
  NVM_SUCCESS_FW_RESET_REQUIRED,
  NVM_SUCCESS_IMAGE_EXAMINE_OK,
  NVM_INFO_IMAGE_DOWNGRADE,
  NVM_INFO_IMAGE_INVALID,
  NVM_INFO_FW_UNCHANGED,
  NVM_SUCCESS_POWER_CYCLE_REQUIRED,
  NVM_WARN_PMTT_TABLE_NOT_FOUND,
};

// Runs at compile time for the assertion below. Comparing with >= rejects equal neighbours as well
// as descending ones, so codes 3, 5, 5 fail at Index 2 and duplicates cannot enter the table.
static constexpr BOOLEAN
IsSortedByCode (
  VOID
  )
{
  for (UINTN Index = 1; Index < ARRAY_SIZE (mStatusMessages); Index++) {
    if (mStatusMessages[Index - 1].Code >= mStatusMessages[Index].Code) {
      return FALSE;
    }
  }
  return TRUE;
}

// Adding or removing a row means changing this number too, otherwise the build stops.
static_assert (ARRAY_SIZE (mStatusMessages) == 166, "every code with a message");
// A row out of order would not fail visibly at run time: the binary search would walk past it and
// the code would get the text for other errors. This turns the mistake into a build error.
static_assert (IsSortedByCode (), "the messages are sorted by code");

// Creates an empty record that the caller owns and gives back with FreeCommandStatus. The output
// pointer is written only on success, so after a failure the caller's variable still has its
// former value.
EFI_STATUS
InitializeCommandStatus (
  OUT COMMAND_STATUS  **ppCommandStatus
  )
{
  COMMAND_STATUS  *pCommandStatus;

  if (ppCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // Zeroed memory also makes StatusDetails an empty text, which CreateCommandStatusMessage reads
  // without knowing whether anyone filled it.
  pCommandStatus = (COMMAND_STATUS *)AllocateZeroPool (sizeof (COMMAND_STATUS));
  if (pCommandStatus == NULL) {
    NVDIMM_ERR ("Failed to allocate memory to %s", "pCommandStatus");
    return EFI_OUT_OF_RESOURCES;
  }
  // A record that nobody updates reads as a failure, not as success, because success has to be set
  // explicitly.
  pCommandStatus->GeneralStatus     = NVM_ERR_COMMAND_NOT_RUN;
  pCommandStatus->ObjectStatusCount = 0;
  InitListHead (&pCommandStatus->ObjectStatusList);
  *ppCommandStatus = pCommandStatus;
  return EFI_SUCCESS;
}

/// Unlinks and releases every object of an initialised list.
static VOID
ReleaseObjects (
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  LIST_ENTRY     *pNode;
  LIST_ENTRY     *pNext;
  OBJECT_STATUS  *pObject;

  // A record that never had its list head set up has no valid links to follow, so it is treated
  // like one without objects.
  if (!IsListInitialized (pCommandStatus->ObjectStatusList) ||
      IsListEmpty (&pCommandStatus->ObjectStatusList))
  {
    return;
  }
  // The link lies inside the object being released, so the next node has to be fetched before the
  // body runs. The count is not touched here; a caller that keeps the record must reset it.
  LIST_FOR_EACH_SAFE (pNode, pNext, &pCommandStatus->ObjectStatusList) {
    pObject = BASE_CR (pNode, OBJECT_STATUS, Link);
    RemoveListEntry (pNode);
    ReleasePool (pObject);
  }
}

// Takes the address of the caller's pointer so that it can be set to NULL. A second call with the
// same variable then does nothing.
VOID
FreeCommandStatus (
  IN OUT COMMAND_STATUS  **ppCommandStatus OPTIONAL
  )
{
  if (ppCommandStatus == NULL || *ppCommandStatus == NULL) {
    return;
  }
  // The list head is part of the record, so the objects have to go first; once the record is
  // released they can no longer be reached.
  ReleaseObjects (*ppCommandStatus);
  ReleasePool (*ppCommandStatus);
  *ppCommandStatus = NULL;
}

// Drops every object and starts again with the given general code, keeping the same record.
// Pointers obtained earlier from GetObjectStatus are invalid after this call.
VOID
ResetCmdStatus (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     NVM_STATUS      Status
  )
{
  if (pCommandStatus == NULL) {
    NVDIMM_DBG ("pCommandStatus = NULL, Invalid parameter");
    return;
  }
  ReleaseObjects (pCommandStatus);
  // CreateCommandStatusMessage chooses between the general text and the object lines by this
  // count. Left above zero with an empty list, it would hide the general status.
  pCommandStatus->ObjectStatusCount = 0;
  pCommandStatus->GeneralStatus     = Status;
}

// Changes the general code only; objects and their codes stay. Once the record has objects, the
// composed text is built from them and this code no longer appears in it.
VOID
SetCmdStatus (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     NVM_STATUS      Status
  )
{
  if (pCommandStatus == NULL) {
    NVDIMM_DBG ("pCommandStatus = NULL, Invalid parameter");
    return;
  }
  pCommandStatus->GeneralStatus = Status;
}

// Walks the list and returns the first object with the id. The id alone is the key: the object
// type is not compared, so a socket and a module with the same number would share one object. The
// result still belongs to the list and must not be released by the caller.
OBJECT_STATUS *
GetObjectStatus (
  IN COMMAND_STATUS  *pCommandStatus OPTIONAL,
  IN UINT32          ObjectId
  )
{
  LIST_ENTRY     *pNode;
  OBJECT_STATUS  *pObject;

  // Callers may ask before any object was added, even on a record whose list head was never set
  // up; the answer is then simply that there is none.
  if (pCommandStatus == NULL || !IsListInitialized (pCommandStatus->ObjectStatusList)) {
    return NULL;
  }
  LIST_FOR_EACH (pNode, &pCommandStatus->ObjectStatusList) {
    pObject = BASE_CR (pNode, OBJECT_STATUS, Link);
    if (pObject->ObjectId == ObjectId) {
      return pObject;
    }
  }
  return NULL;
}

// Does not check the range, unlike ClearNvmStatus and IsSetNvmStatus. The caller must pass a code
// below NVM_STATUS_BIT_COUNT, or the write lands beyond the array.
static VOID
SetStatusBit (
  IN OUT OBJECT_STATUS  *pObject,
  IN     NVM_STATUS     Status
  )
{
  // Code 130 goes to word 130 / 64 = 2, bit 130 % 64 = 2. The constant has to be 64 bits wide,
  // since the shift can reach 63.
  pObject->StatusBits[Status / 64] |= 1ull << (Status % 64);
}

// Removes one code from the set of an object and leaves the others. A missing object or a code
// without a bit is ignored, so callers need no test of their own.
VOID
ClearNvmStatus (
  IN OUT OBJECT_STATUS  *pObjectStatus OPTIONAL,
  IN     NVM_STATUS     Status
  )
{
  if (pObjectStatus == NULL || Status >= NVM_STATUS_BIT_COUNT) {
    return;
  }
  pObjectStatus->StatusBits[Status / 64] &= ~(1ull << (Status % 64));
}

// Tells whether one code is in the set of an object. A missing object and a code out of range both
// count as not set.
BOOLEAN
IsSetNvmStatus (
  IN const OBJECT_STATUS  *pObjectStatus OPTIONAL,
  IN NVM_STATUS           Status
  )
{
  if (pObjectStatus == NULL || Status >= NVM_STATUS_BIT_COUNT) {
    return FALSE;
  }
  // The bit is moved down to position 0 before masking, so the value is 0 or 1 when it is narrowed
  // to BOOLEAN. Masking in place would leave a high bit that the cast could cut off. Code 70 reads
  // word 1 shifted right by 6.
  return (BOOLEAN)((pObjectStatus->StatusBits[Status / 64] >> (Status % 64)) & 1);
}

/// A status record not made by InitializeCommandStatus starts its list here.
static VOID
EnsureListInitialized (
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  // The test matters: setting up the head again on a list in use would cut off its objects without
  // releasing them.
  if (!IsListInitialized (pCommandStatus->ObjectStatusList)) {
    InitListHead (&pCommandStatus->ObjectStatusList);
  }
}

/**
  Appends a new object with no code set and counts it.

  @retval NULL  Out of memory; the record is unchanged.
**/
static OBJECT_STATUS *
AppendObject (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     UINT32          ObjectId,
  IN     const CHAR16    *pObjectIdStr OPTIONAL,
  IN     UINT32          ObjectIdStrLength,
  IN     UINT32          ObjectType
  )
{
  OBJECT_STATUS  *pObject;
  UINT32         MaxCopy;
  UINT32         Index;

  // Zeroing gives an empty status set and an IsObjectIdStr of FALSE, which is what remains when no
  // id text is passed.
  pObject = (OBJECT_STATUS *)AllocateZeroPool (sizeof (OBJECT_STATUS));
  if (pObject == NULL) {
    NVDIMM_ERR ("Out of memory");
    return NULL;
  }
  pObject->Signature = OBJECT_STATUS_SIGNATURE;
  pObject->ObjectId  = ObjectId;
  if (pObjectIdStr != NULL && pObjectIdStr[0] != u'\0') {
    // A length of 0 or 1 leaves room for no character: then there is no
    // id text, rather than a copy bounded by a wrapped length.
    MaxCopy = ObjectIdStrLength < OBJECT_ID_STR_LENGTH ? ObjectIdStrLength : OBJECT_ID_STR_LENGTH;
    // One place is kept for the terminator. An ObjectIdStrLength of 5 allows 4 characters, so
    // "ABCDEF" is stored as "ABCD"; a length of 0 stays 0 instead of wrapping to a huge bound.
    MaxCopy = MaxCopy > 0 ? MaxCopy - 1 : 0;
    // Stops at the bound or at the terminator, whichever comes first, so the source need not be
    // terminated within the given length. A longer id is cut without notice.
    for (Index = 0; Index < MaxCopy && pObjectIdStr[Index] != u'\0'; Index++) {
      pObject->ObjectIdStr[Index] = pObjectIdStr[Index];
    }
    pObject->ObjectIdStr[Index] = u'\0';
    // AppendObjectLines hands the id text on only when this is set, so it must stay FALSE when
    // nothing was copied.
    pObject->IsObjectIdStr      = (BOOLEAN)(Index > 0);
  }
  pObject->ObjectType = ObjectType;
  pObject->Progress   = 0;
  // Adding at the tail makes the composed text list objects in the order in which they were first
  // reported.
  InsertListTail (&pCommandStatus->ObjectStatusList, &pObject->Link);
  // List and count must change together, because the message code decides by the count whether
  // there are objects to show.
  pCommandStatus->ObjectStatusCount++;
  return pObject;
}

// Adds a code to an object, creating the object on first use. For an existing object the id text,
// its length and the type are ignored and GeneralStatus stays; only a newly created object also
// makes its code the general one. Codes add up, so an object may hold several at once.
VOID
SetObjStatus (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     UINT32          ObjectId,
  IN     const CHAR16    *pObjectIdStr OPTIONAL,
  IN     UINT32          ObjectIdStrLength,
  IN     NVM_STATUS      Status,
  IN     UINT32          ObjectType
  )
{
  OBJECT_STATUS  *pObject;

  if (pCommandStatus == NULL) {
    NVDIMM_DBG ("pCommandStatus = NULL, Invalid parameter");
    return;
  }
  // The status set has no bit for such a code.
  if (Status >= NVM_STATUS_BIT_COUNT) {
    NVDIMM_DBG ("Status code %d is out of range", Status);
    return;
  }
  // AppendObject inserts without looking at the list head, so the head has to be ready by now.
  EnsureListInitialized (pCommandStatus);

  pObject = GetObjectStatus (pCommandStatus, ObjectId);
  if (pObject != NULL) {
    SetStatusBit (pObject, Status);
    // Any report means the command did run for this object, so the initial code is dropped. As
    // this comes after the set, passing NVM_ERR_COMMAND_NOT_RUN for an existing object leaves that
    // bit clear.
    ClearNvmStatus (pObject, NVM_ERR_COMMAND_NOT_RUN);
    return;
  }
  pObject = AppendObject (pCommandStatus, ObjectId, pObjectIdStr, ObjectIdStrLength, ObjectType);
  // Without memory the record stays as it was, including GeneralStatus, which is updated only
  // after the object exists.
  if (pObject == NULL) {
    return;
  }
  SetStatusBit (pObject, Status);
  pCommandStatus->GeneralStatus = Status;
}

// Leaves the object present but with no code set, creating it if needed. GeneralStatus does not
// change. Such an object still counts in ObjectStatusCount, yet adds no line to the composed text
// until a code is set.
VOID
EraseObjStatus (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     UINT32          ObjectId,
  IN     const CHAR16    *pObjectIdStr OPTIONAL,
  IN     UINT32          ObjectIdStrLength,
  IN     UINT32          ObjectType
  )
{
  OBJECT_STATUS  *pObject;

  if (pCommandStatus == NULL) {
    NVDIMM_DBG ("pCommandStatus = NULL, Invalid parameter");
    return;
  }
  EnsureListInitialized (pCommandStatus);

  pObject = GetObjectStatus (pCommandStatus, ObjectId);
  if (pObject != NULL) {
    // Only the codes go; the id text, type and progress of the object are kept.
    ZeroBytes (pObject->StatusBits, sizeof (pObject->StatusBits));
    return;
  }
  // The result needs no test: the new object already has an empty set, and a failed allocation
  // leaves nothing to clear.
  AppendObject (pCommandStatus, ObjectId, pObjectIdStr, ObjectIdStrLength, ObjectType);
}

// Records how far a long operation on an object has come. The value is stored as given, without a
// range check, and replaces the former one. Codes already set on the object remain beside
// NVM_OPERATION_IN_PROGRESS.
VOID
SetObjProgress (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     UINT32          ObjectId,
  IN     UINT8           Progress
  )
{
  OBJECT_STATUS  *pObject;

  if (pCommandStatus == NULL) {
    NVDIMM_DBG ("pCommandStatus = NULL,Invalid parameter");
    return;
  }
  EnsureListInitialized (pCommandStatus);

  pObject = GetObjectStatus (pCommandStatus, ObjectId);
  if (pObject == NULL) {
    // An object first seen here has no id text and is listed as a socket. A later SetObjStatus
    // with the same id finds it and does not replace the type or add a text.
    pObject = AppendObject (pCommandStatus, ObjectId, NULL, 0, OBJECT_TYPE_SOCKET);
    if (pObject == NULL) {
      return;
    }
    // Only a new object changes the general code; progress on a known one leaves it alone.
    pCommandStatus->GeneralStatus = NVM_OPERATION_IN_PROGRESS;
  }
  SetStatusBit (pObject, NVM_OPERATION_IN_PROGRESS);
  pObject->Progress = Progress;
}

//
// Messages.
//

static const STATUS_MESSAGE *
FindStatusMessage (
  IN NVM_STATUS  Code
  )
{
  // The search keeps a half-open range: Low is included, High is not. With 166 rows the first
  // probe is row 83, and at most 8 probes are needed.
  UINTN  Low;
  UINTN  High;
  UINTN  Middle;

  Low  = 0;
  High = ARRAY_SIZE (mStatusMessages);
  while (Low < High) {
    Middle = Low + (High - Low) / 2;
    if (mStatusMessages[Middle].Code == Code) {
      return &mStatusMessages[Middle];
    }
    if (mStatusMessages[Middle].Code < Code) {
      // The probed row is already known to be too small, so it leaves the range. Keeping it would
      // make a range of one row repeat forever.
      Low = Middle + 1;
    } else {
      // High is excluded from the range, so this drops the probed row as well.
      High = Middle;
    }
  }
  // The range became empty: the code has no row, and GetStatusCodeMessage falls back to a general
  // text.
  return NULL;
}

// Returns the text for a code as a string that the caller must release. The result can be NULL
// when no text could be loaded or formatted, which is why the callers here pass it through TextOf.
// Texts outside mStatusRanges are not run through a format, so a "%%" in them is still doubled.
CHAR16 *
GetStatusCodeMessage (
  IN EFI_HANDLE  Handle,
  IN NVM_STATUS  Code
  )
{
  const STATUS_MESSAGE  *pMessage;
  CHAR16                *pText;
  CHAR16                *pFormatted;
  UINTN                 Index;

  pMessage = FindStatusMessage (Code);
  if (pMessage == NULL) {
    // The returned text does not contain the unknown number; the composed lines print the code
    // themselves.
    return GetHiiString (Handle, STR_STATUS_OTHER_ERROR, NULL);
  }
  pText = GetHiiString (Handle, pMessage->TextId, NULL);
  if (pText == NULL) {
    return NULL;
  }
  for (Index = 0; Index < ARRAY_SIZE (mStatusRanges); Index++) {
    if (mStatusRanges[Index].Code == Code) {
      // The loaded text serves as the format here, so it can be released only afterwards. For
      // NVM_ERR_MEDIA_TEMPERATURE_OUT_OF_RANGE the arguments are 0 and 85.
      pFormatted = CatSPrint (NULL, pText, mStatusRanges[Index].Low, mStatusRanges[Index].High);
      ReleasePool (pText);
      return pFormatted;
    }
  }
  return pText;
}

// Translates a few EFI errors, and everything else becomes NVM_ERR_COMMAND_NOT_RUN. That includes
// EFI_SUCCESS, so the function is of use only once a call is known to have failed.
NVM_STATUS
MapEfiStatusToNvmStatus (
  IN EFI_STATUS  Status
  )
{
  switch (Status) {
    case EFI_DEVICE_ERROR:
      return NVM_ERR_DEVICE_ERROR;
    case EFI_VOLUME_CORRUPTED:
      return NVM_ERR_DATA_TRANSFER;
    // Read as no modules being found, not as a missing file, which has its own code
    // NVM_ERR_FILE_NOT_FOUND.
    case EFI_NOT_FOUND:
      return NVM_ERR_INIT_FAILED_NO_DIMMS;
    case EFI_NO_RESPONSE:
      return NVM_ERR_BUSY_DEVICE;
    case EFI_INCOMPATIBLE_VERSION:
      return NVM_ERR_INCOMPATIBLE_SOFTWARE_REVISION;
    default:
      return NVM_ERR_COMMAND_NOT_RUN;
  }
}

//
// The composed text.
//

static UINT16
ObjectTypeTextId (
  IN UINT32  ObjectType
  )
{
  switch (ObjectType) {
    case OBJECT_TYPE_SOCKET:
      return STR_OBJ_SOCKET;
    case OBJECT_TYPE_DIMM:
      return STR_OBJ_DIMM;
    case OBJECT_TYPE_REGION:
      return STR_OBJ_REGION;
    case OBJECT_TYPE_NAMESPACE:
      return STR_OBJ_NAMESPACE;
    // The empty text makes AppendObjectLines choose the prefix without a type word and its spaces.
    default:
      return STR_EMPTY;
  }
}

// Decides the form of an object line. A code that is not listed gets the error word and its
// number, even if it is a warning such as NVM_WARN_NM_FM_RATIO_LOW.
static BOOLEAN
IsPlainLineCode (
  IN NVM_STATUS  Code
  )
{
  UINTN  Index;

  for (Index = 0; Index < ARRAY_SIZE (mPlainLineCodes); Index++) {
    if (mPlainLineCodes[Index] == Code) {
      return TRUE;
    }
  }
  return FALSE;
}

/// "" in place of a text that is missing.
static const CHAR16 *
TextOf (
  IN const CHAR16  *pText OPTIONAL
  )
{
  // The literal must not be released. Callers therefore keep the original pointer for ReleasePool
  // and use this result only as a format argument.
  return pText != NULL ? pText : u"";
}

/**
  The one step a format would have done to the composed text: "%%" becomes
  "%". Everything else stays as it is, in place.
**/
static VOID
CollapsePercentPairs (
  IN OUT CHAR16  *pText
  )
{
  // Write never gets ahead of Read, so the text can be shortened in its own buffer. "50%%" becomes
  // "50%", and "%%%" becomes "%%".
  UINTN  Read;
  UINTN  Write;

  for (Read = 0, Write = 0; pText[Read] != u'\0'; Read++, Write++) {
    pText[Write] = pText[Read];
    // Looking one character ahead stays inside the text, because the current one is not the
    // terminator and so at least the terminator follows.
    if (pText[Read] == u'%' && pText[Read + 1] == u'%') {
      // Skipping the second sign keeps it from pairing with a third one.
      Read++;
    }
  }
  pText[Write] = u'\0';
}

/**
  Appends the lines of one object to *ppText.

  @retval EFI_SUCCESS           Appended (an object with no code adds nothing).
  @retval EFI_OUT_OF_RESOURCES  *ppText is released and NULL.
  @retval others                The failure of GetPreferredValueAsString.
**/
static EFI_STATUS
AppendObjectLines (
  IN     EFI_HANDLE           Handle,
  IN     const CHAR16         *pStatusMessage,
  IN     const CHAR16         *pStatusPreposition,
  IN     const OBJECT_STATUS  *pObject,
  IN     BOOLEAN              ObjectIdNumberPreferred,
  IN     const CHAR16         *pErrorWord,
  IN OUT CHAR16               **ppText
  )
{
  EFI_STATUS  ReturnCode;
  CHAR16      IdText[OBJECT_ID_STR_LENGTH];
  CHAR16      *pTypeText;
  CHAR16      *pPrefix;
  CHAR16      *pMessage;
  NVM_STATUS  Code;

  // The copy into IdText reads at most 29 characters, within ObjectIdStr.
  ReturnCode = GetPreferredValueAsString (pObject->ObjectId, pObject->IsObjectIdStr ? pObject->ObjectIdStr : NULL,
                                          ObjectIdNumberPreferred, IdText, OBJECT_ID_STR_LENGTH);
  // The composed text is still valid on this path and remains with the caller, who has to release
  // it. On the paths that run out of memory it is already gone.
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  pTypeText = GetHiiString (Handle, ObjectTypeTextId (pObject->ObjectType), NULL);
  if (pTypeText != NULL && pTypeText[0] != u'\0') {
    // No space is put between message and preposition, so the preposition brings its own. "Load",
    // " on", a type text "DIMM" and the id "0x0001" give "Load on DIMM 0x0001: ".
    pPrefix = CatSPrint (NULL, u"%ls%ls %ls %ls: ", pStatusMessage, pStatusPreposition, pTypeText, IdText);
  } else {
    pPrefix = CatSPrint (NULL, u"%ls%ls%ls%ls: ", pStatusMessage, pStatusPreposition, TextOf (pTypeText), IdText);
  }
  ReleasePool (pTypeText);
  if (pPrefix == NULL) {
    ReleasePool (*ppText);
    *ppText = NULL;
    return EFI_OUT_OF_RESOURCES;
  }

  // Lines come out in ascending code order, not in the order in which the codes were set. Codes
  // from NVM_STATUS_SHOWN_COUNT upwards are not printed. The test of *ppText ends the loop as soon
  // as an append has run out of memory.
  for (Code = 0; Code < NVM_STATUS_SHOWN_COUNT && *ppText != NULL; Code++) {
    if (!IsSetNvmStatus (pObject, Code)) {
      continue;
    }
    pMessage = GetStatusCodeMessage (Handle, Code);
    if (IsPlainLineCode (Code)) {
      *ppText = CatSPrintReplace (*ppText, u"%ls%ls\n", pPrefix, TextOf (pMessage));
    } else {
      *ppText = CatSPrintReplace (*ppText, u"%ls%ls %d - %ls\n", pPrefix, pErrorWord, Code, TextOf (pMessage));
    }
    ReleasePool (pMessage);
  }
  ReleasePool (pPrefix);
  // A NULL here means that an append failed and the former text was released with it, so there is
  // nothing left to clean up.
  return *ppText != NULL ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

// Builds the whole text for a record: either one line for the general status or the lines of each
// object, then the details, then a line end. On success the caller owns the string; on failure
// *ppOutputMessage is not written, so it must not be read.
EFI_STATUS
CreateCommandStatusMessage (
  IN  EFI_HANDLE            Handle,
  IN  const CHAR16          *pStatusMessage OPTIONAL,
  IN  const CHAR16          *pStatusPreposition OPTIONAL,
  IN  const COMMAND_STATUS  *pCommandStatus,
  IN  BOOLEAN               ObjectIdNumberPreferred,
  IN  BOOLEAN               SkipSuccessLine,
  OUT CHAR16                **ppOutputMessage
  )
{
  EFI_STATUS           ReturnCode;
  CHAR16               *pText;
  CHAR16               *pWord;
  CHAR16               *pErrorWord;
  CHAR16               *pMessage;
  CHAR16               Details[STATUS_DETAILS_LENGTH];
  UINTN                Index;
  UINTN                Length;
  const LIST_ENTRY     *pNode;
  const OBJECT_STATUS  *pObject;

  if (pCommandStatus == NULL || ppOutputMessage == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pStatusMessage     = TextOf (pStatusMessage);
  pStatusPreposition = TextOf (pStatusPreposition);

  // Every piece is appended to a text that exists, even when empty, so that
  // a NULL in between can only mean that memory ran out.
  pText = CatSPrint (NULL, u"");
  if (pText == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  ReturnCode = EFI_SUCCESS;

  // The general code is shown only for a record without objects. Otherwise the objects speak for
  // themselves and GeneralStatus is not printed.
  if (pCommandStatus->ObjectStatusCount == 0) {
    switch (pCommandStatus->GeneralStatus) {
      case NVM_SUCCESS:
      case NVM_SUCCESS_FW_RESET_REQUIRED:
      case NVM_SUCCESS_POWER_CYCLE_REQUIRED:
        // Drops only this line. The details and the final line end still follow, so with empty
        // details the result is a single "\n".
        if (!SkipSuccessLine) {
          pWord = GetHiiString (Handle, STR_EXECUTED_SUCCESSFULLY, NULL);
          pText = CatSPrintReplace (pText, u"%ls %ls\n", pStatusMessage, TextOf (pWord));
          ReleasePool (pWord);
        }
        break;
      // These two codes stand alone as a plain message, without the caller's status message, the
      // failure word or the number.
      case NVM_ERR_DIMM_NOT_FOUND:
      case NVM_ERR_NO_MANAGEABLE_DIMMS:
        pMessage = GetStatusCodeMessage (Handle, pCommandStatus->GeneralStatus);
        pText    = CatSPrintReplace (pText, u"%ls\n", TextOf (pMessage));
        ReleasePool (pMessage);
        break;
      default:
        pWord      = GetHiiString (Handle, STR_FAILED, NULL);
        pErrorWord = GetHiiString (Handle, STR_SEVERITY_ERROR, NULL);
        pMessage   = GetStatusCodeMessage (Handle, pCommandStatus->GeneralStatus);
        // No line end here: either the details step or the final append closes the line. A status
        // message "Load", a word "Failed" and code 5 give "Load Failed: Error 5 - " and the
        // message, if the error word is "Error".
        pText      = CatSPrintReplace (pText, u"%ls %ls: %ls %d - %ls", pStatusMessage, TextOf (pWord),
                                       TextOf (pErrorWord), pCommandStatus->GeneralStatus, TextOf (pMessage));
        ReleasePool (pWord);
        ReleasePool (pErrorWord);
        ReleasePool (pMessage);
        break;
    }
  } else if (IsListInitialized (pCommandStatus->ObjectStatusList)) {
    // Loaded once for all objects and released after the loop.
    pErrorWord = GetHiiString (Handle, STR_SEVERITY_ERROR, NULL);
    LIST_FOR_EACH (pNode, &pCommandStatus->ObjectStatusList) {
      pObject    = BASE_CR (pNode, const OBJECT_STATUS, Link);
      ReturnCode = AppendObjectLines (Handle, pStatusMessage, pStatusPreposition, pObject,
                                      ObjectIdNumberPreferred, TextOf (pErrorWord), &pText);
      if (EFI_ERROR (ReturnCode)) {
        // Leaves the loop instead of returning, so that pErrorWord is released first.
        break;
      }
    }
    ReleasePool (pErrorWord);
    if (EFI_ERROR (ReturnCode)) {
      // Lines already composed are discarded too: the caller gets either the complete text or
      // none.
      ReleasePool (pText);
      return ReturnCode;
    }
  }

  // Catches a failed append in the branch without objects, before the length of the text is taken.
  if (pText == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  // The detail text is read only up to its own capacity.
  for (Index = 0; Index + 1 < STATUS_DETAILS_LENGTH && pCommandStatus->StatusDetails[Index] != u'\0'; Index++) {
    Details[Index] = pCommandStatus->StatusDetails[Index];
  }
  // The loop stops at STATUS_DETAILS_LENGTH - 1 at the latest, so this index is inside the buffer.
  // The local copy is therefore terminated even if the stored text fills its whole array.
  Details[Index] = u'\0';
  // The failure line has no line end of its own; details go on a line of theirs.
  Length = StrLength (pText);
  // Length is tested before it is used as an index, because Length - 1 would wrap for an empty
  // text. Object lines already end in "\n" and get no second one.
  if (Details[0] != u'\0' && Length > 0 && pText[Length - 1] != u'\n') {
    pText = CatSPrintReplace (pText, u"\n");
    if (pText == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
  }
  // Runs even when Details is empty, and then supplies just the line end. A failure line without
  // details is closed by it, while object lines are followed by an empty line.
  pText = CatSPrintReplace (pText, u"%ls\n", Details);
  if (pText == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  // The text is final: it is printed as text, not used as a format, so the
  // "%%" that a format would have turned into "%" is turned here.
  CollapsePercentPairs (pText);
  *ppOutputMessage = pText;
  return EFI_SUCCESS;
}

//
// Modules.
//

EFI_STATUS
FormatDimmUidText (
  OUT CHAR16  *pUid,
  IN  UINT32  UidLength,
  IN  UINT16  VendorId,
  IN  UINT8   ManufacturingInfoValid,
  IN  UINT8   ManufacturingLocation,
  IN  UINT16  ManufacturingDate,
  IN  UINT32  SerialNumber
  )
{
  // A size in bytes, while UidLength counts characters; the cast widens the value before the
  // multiplication.
  UINTN  Size;

  if (pUid == NULL || UidLength == 0) {
    return EFI_INVALID_PARAMETER;
  }
  // Set before the checks below, so that every successful return leaves a terminated text.
  pUid[0] = u'\0';
  // Without a vendor, manufacturing information or a serial number there is no identifier. That is
  // not an error: the caller sees an empty text, which AppendObject treats as no id text.
  if (VendorId == 0 || ManufacturingInfoValid == 0 || SerialNumber == 0) {
    return EFI_SUCCESS;
  }
  Size = (UINTN)UidLength * sizeof (CHAR16);
  // Only the value 1 selects the long form with location and date; other values that are not zero
  // give the short one.
  if (ManufacturingInfoValid == 1) {
    // The multi-byte fields are printed with their bytes reversed. Vendor 0x3412, location 0x05,
    // date 0x2118 and serial 0x78563412 give "1234-05-1821-12345678".
    UnicodeSFormat (pUid, Size, u"%04x-%02x-%04x-%08x", ReverseBytes16 (VendorId), ManufacturingLocation,
                    ReverseBytes16 (ManufacturingDate), ReverseBytes32 (SerialNumber));
  } else {
    UnicodeSFormat (pUid, Size, u"%04x-%08x", ReverseBytes16 (VendorId), ReverseBytes32 (SerialNumber));
  }
  return EFI_SUCCESS;
}

// Records a code for a module under its handle, with the identifier built here as id text. The
// handle is the key; the identifier is stored only when the object is created, so a later call
// with other identity values does not change it.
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
  )
{
  CHAR16  Uid[DIMM_UID_TEXT_LENGTH];

  if (pCommandStatus == NULL) {
    return;
  }
  // The result needs no check: the buffer exists and is not empty, so the call cannot fail, and
  // Uid is terminated in either case.
  FormatDimmUidText (Uid, DIMM_UID_TEXT_LENGTH, VendorId, ManufacturingInfoValid, ManufacturingLocation,
                     ManufacturingDate, SerialNumber);
  // Erasing first leaves Status as the only code of the object; without it, the code joins those
  // already set. Since the object then already exists, SetObjStatus takes its path for known
  // objects and GeneralStatus stays as it was.
  if (EraseFirst) {
    EraseObjStatus (pCommandStatus, DimmHandle, Uid, DIMM_UID_TEXT_LENGTH, OBJECT_TYPE_DIMM);
  }
  SetObjStatus (pCommandStatus, DimmHandle, Uid, DIMM_UID_TEXT_LENGTH, Status, OBJECT_TYPE_DIMM);
}

// Takes the identity from a DIMM_INFO and otherwise behaves like SetObjStatusForDimmIdentity.
VOID
SetObjStatusForDimmInfo (
  IN OUT COMMAND_STATUS   *pCommandStatus,
  IN     const DIMM_INFO  *pDimmInfo,
  IN     NVM_STATUS       Status,
  IN     BOOLEAN          EraseFirst
  )
{
  // pDimmInfo is read below, so a missing one ends the call here and no status is recorded.
  if (pCommandStatus == NULL || pDimmInfo == NULL) {
    return;
  }

  SetObjStatusForDimmIdentity (pCommandStatus, pDimmInfo->DimmHandle, pDimmInfo->VendorId,
                               pDimmInfo->ManufacturingInfoValid, pDimmInfo->ManufacturingLocation,
                               pDimmInfo->ManufacturingDate, pDimmInfo->SerialNumber, Status, EraseFirst);
}
