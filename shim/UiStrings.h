/** @file
  The user-interface string table and its lookup.

  Every text the system shows a user stands in one constant table under a
  fixed 16-bit id; callers name the id through the constants below. Ids that
  have no constant hold the empty text, as do the texts of the setup forms
  (ids 381 and up), which nothing here displays. A text may stand under
  several ids.
**/

#ifndef SHIM_UI_STRINGS_H_
#define SHIM_UI_STRINGS_H_

#include <Base.h>

/// Number of entries of gUiStringTable; valid ids are 0 to UI_STRING_COUNT - 1.
constexpr UINT16  UI_STRING_COUNT = 968;

/// The texts, indexed by string id; no entry is NULL.
extern const CHAR16 *const  gUiStringTable[UI_STRING_COUNT];

/**
  Returns a new pool copy of one text of the table, with its terminator.
  The caller releases it with ReleasePool.

  @param[in] Handle    String-package handle; not used.
  @param[in] StringId  Id of the text.
  @param[in] Language  Language; not used, callers pass NULL.

  @retval NULL  StringId is not below UI_STRING_COUNT, or out of memory.
**/
CHAR16 *
GetHiiString (
  IN EFI_HANDLE   Handle,
  IN UINT16       StringId,
  IN const CHAR8  *Language OPTIONAL
  );

// String ids. Status messages are named after the first NVM status code that
// shows them (NVM_ERR_COMMAND_NOT_RUN shows STR_STATUS_COMMAND_NOT_RUN).

// Separators, general words and messages shared by commands
constexpr UINT16  STR_SEPARATOR_DOT                                     = 0;
// The constants are constexpr at namespace scope and so have internal linkage, which lets several
// source files include this header without duplicate definitions. Each number must equal the label
// of its row in gUiStringTable; the compiler does not compare them.
constexpr UINT16  STR_SEPARATOR_COLON                                   = 1;
// This is the id to use when an empty text is wanted on purpose. GetHiiString still allocates a
// block for it, which holds just the terminator and has to be released like any other.
constexpr UINT16  STR_EMPTY                                             = 2;
constexpr UINT16  STR_SUCCESS                                           = 3;
// The text is in lower case, "failed", so it suits the middle or end of a message. Text 292 is the
// capitalised "Failed" that can stand alone.
constexpr UINT16  STR_FAILED                                            = 4;
constexpr UINT16  STR_OBJ_SOCKET                                        = 5;
// The constants say DIMM where the texts say "PMem module". Search the table by id or by the shown
// wording, not by the name of the constant.
constexpr UINT16  STR_OBJ_DIMM                                          = 6;
constexpr UINT16  STR_OBJ_NAMESPACE                                     = 7;
constexpr UINT16  STR_OBJ_REGION                                        = 8;
constexpr UINT16  STR_SEVERITY_ERROR                                    = 9;
// The same word stands under id 291 for diagnostic results. The two entries are independent, so a
// change of wording here does not reach the other one.
constexpr UINT16  STR_SEVERITY_WARNING                                  = 10;
constexpr UINT16  STR_SEVERITY_INFO                                     = 11;
// Like text 4 this starts in lower case and reads as the tail of a message, not as a sentence of
// its own.
constexpr UINT16  STR_EXECUTED_SUCCESSFULLY                             = 12;
constexpr UINT16  STR_TABLE_NFIT                                        = 13;
constexpr UINT16  STR_TABLE_PCAT                                        = 14;
constexpr UINT16  STR_TABLE_PMTT                                        = 15;
constexpr UINT16  STR_TABLE_UNKNOWN                                     = 16;
// Takes three arguments in this order: a string, then two numbers shown in hexadecimal. With
// "PCAT", 1 and 2 the message is "[PCAT] Invalid ACPI table revision(Major: 0x1, Minor: 0x2)".
constexpr UINT16  STR_ACPI_INVALID_REVISION_MAJOR_MINOR                 = 17;
// Takes a string and a single number, padded to two hexadecimal digits: revision 1 shows as 0x01.
// It cannot be swapped with text 17, which consumes one argument more.
constexpr UINT16  STR_ACPI_INVALID_REVISION                             = 18;
// This text and the next two each take two decimal numbers for the bounds. With 0 and 100 the
// range reads <0,100>; the rejected value itself is not part of the message.
constexpr UINT16  STR_STATUS_CONTROLLER_TEMPERATURE_OUT_OF_RANGE        = 19;
constexpr UINT16  STR_STATUS_MEDIA_TEMPERATURE_OUT_OF_RANGE             = 20;
constexpr UINT16  STR_STATUS_CAPACITY_OUT_OF_RANGE                      = 21;
// Specific to activating firmware. Text 119 is the general message for changes that take effect
// after a power cycle.
constexpr UINT16  STR_STATUS_SUCCESS_FW_RESET_REQUIRED                  = 22;

// Messages of the NVM status codes
constexpr UINT16  STR_STATUS_COMMAND_NOT_RUN                            = 23;
constexpr UINT16  STR_STATUS_COMMAND_FAILED                             = 24;
constexpr UINT16  STR_STATUS_INVALID_PARAMETER                          = 25;
constexpr UINT16  STR_STATUS_FORCE_REQUIRED                             = 26;
constexpr UINT16  STR_STATUS_DIMM_NOT_FOUND                             = 27;
constexpr UINT16  STR_STATUS_NO_MANAGEABLE_DIMMS                        = 28;
constexpr UINT16  STR_STATUS_DIMM_EXCLUDED                              = 29;
// Spans several lines, with embedded newlines before each listed cause, so code that lays out
// messages must not count on one line per text. Text 28 is the single-line message for a system
// without manageable modules.
constexpr UINT16  STR_STATUS_NO_USABLE_DIMMS                            = 30;
constexpr UINT16  STR_STATUS_FW_NOT_COMPATIBLE_WITH_SOFTWARE            = 31;
constexpr UINT16  STR_STATUS_INFO_FW_UNCHANGED                          = 32;
constexpr UINT16  STR_STATUS_FW_ALREADY_STAGED                          = 33;
constexpr UINT16  STR_STATUS_FW_STAGING_FAILED                          = 34;
constexpr UINT16  STR_STATUS_DUPLICATED_DIMM_ID                         = 35;
constexpr UINT16  STR_STATUS_INVALID_SOCKET_ID                          = 36;
constexpr UINT16  STR_STATUS_SOCKET_ID_DIMM_ID_CONFLICT                 = 37;
constexpr UINT16  STR_STATUS_DUPLICATED_SOCKET_ID                       = 38;
constexpr UINT16  STR_STATUS_INVALID_PASSPHRASE                         = 39;
constexpr UINT16  STR_STATUS_COMMAND_NOT_SUPPORTED_BY_SKU               = 40;
constexpr UINT16  STR_STATUS_CONFIG_NOT_SUPPORTED_BY_SKU                = 41;
constexpr UINT16  STR_STATUS_USER_PASSPHRASE_LIMIT_REACHED              = 42;
// Kept apart from text 42 because the user and master passphrases have separate limits; the
// message has to name the one that was reached.
constexpr UINT16  STR_STATUS_MASTER_PASSPHRASE_LIMIT_REACHED            = 43;
constexpr UINT16  STR_STATUS_SPI_ACCESS_NOT_ENABLED                     = 44;
constexpr UINT16  STR_STATUS_SPI_RECOVERY_NOT_SUPPORTED                 = 45;
constexpr UINT16  STR_STATUS_NAMESPACES_EXIST_BEFORE_ERASE              = 46;
constexpr UINT16  STR_STATUS_PASSPHRASE_TOO_LONG                        = 47;
constexpr UINT16  STR_STATUS_PASSPHRASE_NOT_PROVIDED                    = 48;
constexpr UINT16  STR_STATUS_PASSPHRASES_DO_NOT_MATCH                   = 49;
constexpr UINT16  STR_STATUS_INVALID_SENSOR                             = 50;
constexpr UINT16  STR_STATUS_INVALID_ALARM_ENABLED_VALUE                = 51;
constexpr UINT16  STR_STATUS_MEDIA_NOT_ACCESSIBLE                       = 52;
constexpr UINT16  STR_STATUS_MEDIA_DISABLED                             = 53;
// Starts like text 52 but adds the advice to replace the module, so choosing between the two
// changes what the user is told to do.
constexpr UINT16  STR_STATUS_MEDIA_NOT_ACCESSIBLE_REPLACE_DIMM          = 54;
// Ids 55 to 57 are unassigned, which is why the numbers jump here. The gap must stay: closing it
// would move later texts away from their constants.
constexpr UINT16  STR_STATUS_ENABLE_SECURITY_WITH_GOAL_PENDING          = 58;
constexpr UINT16  STR_STATUS_SECURITY_MUST_BE_DISABLED                  = 59;
constexpr UINT16  STR_STATUS_AUTO_PROVISIONING_ENABLED                  = 60;
constexpr UINT16  STR_STATUS_INVALID_SECURITY_STATE                     = 61;
constexpr UINT16  STR_STATUS_INVALID_SECURITY_OPERATION                 = 62;
constexpr UINT16  STR_STATUS_UNABLE_TO_GET_SECURITY_STATE               = 63;
constexpr UINT16  STR_STATUS_INCONSISTENT_SECURITY_STATE                = 64;
constexpr UINT16  STR_STATUS_MEMORY_MODE_CAPACITY_UNUSABLE              = 66;
constexpr UINT16  STR_STATUS_DIMM_NOT_PAIRED_WITH_DDR                   = 67;
// The limit is a string argument here, as the text ends in 1:%ls. The next constant's text ends in
// 1:%d and takes a number. The two look alike, but handing one the other's argument type breaks
// the formatting, so a shared call cannot serve both.
constexpr UINT16  STR_STATUS_WARN_NM_FM_RATIO_LOW                       = 68;
constexpr UINT16  STR_STATUS_WARN_NM_FM_RATIO_HIGH                      = 69;
// The ratio 1:1 is written into the text, so this message takes no argument, unlike the two before
// it.
constexpr UINT16  STR_STATUS_MEMORY_MODE_BELOW_NM_FM_LIMIT              = 70;
constexpr UINT16  STR_STATUS_WARN_MAPPED_MEMORY_LIMITED_BY_SKU          = 71;
// Takes two numbers: the interleave sets allowed per die, then the number of modules that will get
// regions. With 6 and 4 it reads "limited to 6 interleave sets per Die, so only 4 PMem modules
// will have AppDirect2 regions created".
constexpr UINT16  STR_STATUS_WARN_INTERLEAVE_SET_LIMIT_REGIONS          = 72;
// The arguments stand in the same order as in text 72, but the second one now counts the modules
// whose capacity will be out of reach. Mixing up the two ids would turn the message into its
// opposite.
constexpr UINT16  STR_STATUS_WARN_INTERLEAVE_SET_LIMIT_INACCESSIBLE     = 73;
// Takes only the limit per die; there is no module count.
constexpr UINT16  STR_STATUS_WARN_INTERLEAVE_SET_LIMIT_REDUCED          = 74;
// Takes no argument and sends the reader to a value of the PCAT table instead of printing the
// limit.
constexpr UINT16  STR_STATUS_INTERLEAVE_SET_LIMIT_EXCEEDED              = 75;
constexpr UINT16  STR_STATUS_OPTIMIZED_NAMESPACE_TOO_SMALL              = 76;
constexpr UINT16  STR_STATUS_CONFIG_DATA_INVALID                        = 78;
constexpr UINT16  STR_STATUS_UNSPECIFIED_DIMM_GOAL                      = 79;
constexpr UINT16  STR_STATUS_UNSPECIFIED_DIMM_CURRENT                   = 80;
// Covers the case where both the current and the goal configuration affect an unspecified module.
// Texts 79 and 80 name just one of them, so a caller has to test for both before it settles on
// either.
constexpr UINT16  STR_STATUS_UNSPECIFIED_DIMM_CURRENT_AND_GOAL          = 81;
constexpr UINT16  STR_STATUS_CONFIG_SEND_FAILED                         = 82;
// Written as a format although it takes no arguments: "100%%" becomes "100%" only when a
// printf-style formatter processes it. Printed as plain text it would show both signs. It also
// contains newlines between the listed conditions.
constexpr UINT16  STR_STATUS_INVALID_DIMM_SELECTION                     = 83;
constexpr UINT16  STR_STATUS_REGION_NOT_FOUND                           = 84;
constexpr UINT16  STR_STATUS_CONFIG_CHANGE_NOT_SUPPORTED                = 85;
constexpr UINT16  STR_STATUS_MEMORY_MODE_NOT_SUPPORTED                  = 86;
constexpr UINT16  STR_STATUS_MIXED_MODE_NOT_SUPPORTED                   = 87;
constexpr UINT16  STR_STATUS_APPDIRECT_NOT_SUPPORTED                    = 88;
constexpr UINT16  STR_STATUS_GOAL_ALREADY_EXISTS                        = 89;
constexpr UINT16  STR_STATUS_REGION_SIZE_TOO_SMALL_FOR_ALIGNMENT        = 90;
constexpr UINT16  STR_STATUS_INTERLEAVE_SIZE_NOT_SUPPORTED              = 91;
constexpr UINT16  STR_STATUS_DEFAULT_INTERLEAVE_NOT_SUPPORTED           = 92;
constexpr UINT16  STR_STATUS_REGION_NOT_HEALTHY                         = 93;
constexpr UINT16  STR_STATUS_NO_SPACE_FOR_APPDIRECT_NAMESPACE           = 94;
constexpr UINT16  STR_STATUS_NO_GOAL_ON_DIMM                            = 95;
constexpr UINT16  STR_STATUS_RESERVE_NEEDS_TWO_DIMMS                    = 96;
// Meant for commands in general and followed by a warning about data loss on a second line. Text
// 46 is the shorter message for an erase.
constexpr UINT16  STR_STATUS_NAMESPACES_EXIST                           = 97;
constexpr UINT16  STR_STATUS_REMAINING_ONLY_ON_LAST_PROPERTY            = 98;
constexpr UINT16  STR_STATUS_NO_VALID_MAPPING                           = 99;
constexpr UINT16  STR_STATUS_PENDING_GOAL_FOR_NAMESPACE                 = 100;
constexpr UINT16  STR_STATUS_INVALID_PCD_DATA                           = 101;
constexpr UINT16  STR_STATUS_FILE_OPEN_FOR_WRITE_FAILED                 = 102;
constexpr UINT16  STR_STATUS_NO_CONFIGURED_DIMMS_TO_DUMP                = 103;
constexpr UINT16  STR_STATUS_FILE_OPERATION_FAILED                      = 104;
constexpr UINT16  STR_STATUS_INCORRECT_LOAD_FILE_VERSION                = 105;
constexpr UINT16  STR_STATUS_INVALID_FILE                               = 106;
constexpr UINT16  STR_STATUS_IMPROPER_CONFIGURATION                     = 107;
constexpr UINT16  STR_STATUS_INCOMPLETE_CONFIGURATION                   = 108;
// A single word, "Invalid", as are "Valid" for the next id and most of the downgrade text after
// it, so it suits a result shown beside an image. Text 112 is the full sentence about a file that
// is not valid.
constexpr UINT16  STR_STATUS_INFO_IMAGE_INVALID                         = 109;
constexpr UINT16  STR_STATUS_SUCCESS_IMAGE_EXAMINE_OK                   = 110;
constexpr UINT16  STR_STATUS_INFO_IMAGE_DOWNGRADE                       = 111;
constexpr UINT16  STR_STATUS_IMAGE_FILE_NOT_VALID                       = 112;
constexpr UINT16  STR_STATUS_INCONSISTENT_MODE_CAPABILITIES             = 114;
constexpr UINT16  STR_STATUS_INCONSISTENT_SECURITY_CAPABILITIES         = 115;
constexpr UINT16  STR_STATUS_MIXED_SKU                                  = 116;
constexpr UINT16  STR_STATUS_SKU_INCOMPATIBLE                           = 117;
constexpr UINT16  STR_STATUS_ERROR_INJECTION_BIOS_KNOB_DISABLED         = 118;
constexpr UINT16  STR_STATUS_SUCCESS_POWER_CYCLE_REQUIRED               = 119;
constexpr UINT16  STR_STATUS_NO_DIMM_FULFILLS_PROPERTIES                = 120;
// The neighbouring ids 121 and 123 are both unassigned, so an id that is off by one yields a blank
// message here instead of a wrong one.
constexpr UINT16  STR_STATUS_UNSUPPORTED_BLOCK_SIZE                     = 122;
constexpr UINT16  STR_STATUS_CAPACITY_BELOW_MINIMUM_NAMESPACE_SIZE      = 124;
constexpr UINT16  STR_STATUS_NAMESPACE_DOES_NOT_EXIST                   = 125;
constexpr UINT16  STR_STATUS_NAMESPACE_CONFIGURATION_BROKEN             = 126;
constexpr UINT16  STR_STATUS_NO_FREE_SPACE                              = 127;
// Tells the user that an optimized namespace needs more blocks than were requested. Text 127 only
// reports that space ran out.
constexpr UINT16  STR_STATUS_OPTIMIZED_NAMESPACE_NOT_ENOUGH_SPACE       = 128;
constexpr UINT16  STR_STATUS_OPTIMIZED_NAMESPACE_CLEAN_FAILED           = 129;
constexpr UINT16  STR_STATUS_STORAGE_MODE_NOT_SUPPORTED                 = 130;
constexpr UINT16  STR_STATUS_NAMESPACE_BLOCK_ACCESS_DISABLED            = 131;
constexpr UINT16  STR_STATUS_BAD_ALIGNMENT                              = 132;
constexpr UINT16  STR_STATUS_RENAME_NAMESPACE_NOT_SUPPORTED             = 133;
constexpr UINT16  STR_STATUS_LABELS_INIT_FAILED                         = 134;
constexpr UINT16  STR_STATUS_SMART_INFO_FAILED                          = 135;
// Texts 136 to 140 describe a health state as a status message. The short labels for the same kind
// of state begin at id 245.
constexpr UINT16  STR_STATUS_HEALTH_NONCRITICAL                         = 136;
constexpr UINT16  STR_STATUS_HEALTH_CRITICAL                            = 137;
constexpr UINT16  STR_STATUS_HEALTH_FATAL                               = 138;
constexpr UINT16  STR_STATUS_HEALTH_READ_ONLY                           = 139;
constexpr UINT16  STR_STATUS_HEALTH_UNKNOWN                             = 140;
constexpr UINT16  STR_STATUS_GET_DIMM_INFO_FAILED                       = 141;
constexpr UINT16  STR_STATUS_SET_OPTIONAL_CONFIG_POLICY_FAILED          = 142;
constexpr UINT16  STR_STATUS_INVALID_OPTIONAL_CONFIG_POLICY             = 143;
constexpr UINT16  STR_STATUS_GET_DIMM_REGISTERS_FAILED                  = 144;
constexpr UINT16  STR_STATUS_UNINITIALIZED_DIMM_IN_SMBIOS               = 145;
constexpr UINT16  STR_STATUS_OPERATION_IN_PROGRESS                      = 146;
constexpr UINT16  STR_STATUS_GET_PCD_FAILED                             = 147;
constexpr UINT16  STR_STATUS_ARS_IN_PROGRESS                            = 148;
constexpr UINT16  STR_STATUS_FW_UPDATE_IN_PROGRESS                      = 149;
constexpr UINT16  STR_STATUS_OVERWRITE_IN_PROGRESS                      = 150;
// The general case beside texts 148 to 150, each of which names the operation that is running.
constexpr UINT16  STR_STATUS_UNKNOWN_LONG_OP_IN_PROGRESS                = 151;
// One text covers two outcomes, an aborted operation and a failed firmware reversion, so the
// message alone does not tell which one happened.
constexpr UINT16  STR_STATUS_LONG_OP_ABORTED                            = 152;
constexpr UINT16  STR_STATUS_FW_UPDATE_AUTH_FAILURE                     = 153;
constexpr UINT16  STR_STATUS_UNSUPPORTED_COMMAND                        = 154;
constexpr UINT16  STR_STATUS_DEVICE_ERROR                               = 155;
// Text 225 has the same wording under another id. Finding this message in a log therefore does not
// identify the status behind it.
constexpr UINT16  STR_STATUS_TRANSFER_ERROR                             = 156;
constexpr UINT16  STR_STATUS_FW_IMAGE_REJECTED                          = 157;
constexpr UINT16  STR_STATUS_LONG_OP_UNKNOWN                            = 158;
constexpr UINT16  STR_STATUS_APPDIRECT_IN_SYSTEM                        = 159;
constexpr UINT16  STR_STATUS_OTHER_ERROR                                = 160;

// Security states and module settings
constexpr UINT16  STR_SECURITY_UNKNOWN                                  = 161;
// "Disabled" also stands under ids 169 and 175. Code should compare states by their values and not
// by the shown text, since the text cannot tell these uses apart.
constexpr UINT16  STR_SECURITY_DISABLED                                 = 162;
constexpr UINT16  STR_SECURITY_FROZEN                                   = 163;
constexpr UINT16  STR_SECURITY_UNLOCKED                                 = 164;
// Shortened to "MP Exceeded", while text 168 reads just "Exceeded"; the prefix is what sets the
// two apart on screen.
constexpr UINT16  STR_SECURITY_MP_EXCEEDED                              = 165;
constexpr UINT16  STR_SECURITY_LOCKED                                   = 166;
constexpr UINT16  STR_SECURITY_NOT_SUPPORTED                            = 167;
constexpr UINT16  STR_SECURITY_EXCEEDED                                 = 168;
constexpr UINT16  STR_STATE_DISABLED                                    = 169;
// Within this pair and the one at 175 and 176, the disabled text comes first and the enabled text
// follows at the next id.
constexpr UINT16  STR_STATE_ENABLED                                     = 170;
constexpr UINT16  STR_MASTER_PASSPHRASE_NONE                            = 171;
constexpr UINT16  STR_MASTER_PASSPHRASE_ENABLED                         = 172;
constexpr UINT16  STR_S3_RESUME_SECURE                                  = 173;
constexpr UINT16  STR_S3_RESUME_UNSECURE                                = 174;
constexpr UINT16  STR_DISABLED                                          = 175;
constexpr UINT16  STR_ENABLED                                           = 176;
constexpr UINT16  STR_SETTING_UNKNOWN                                   = 177;  // other values of the enabled, S3-resume and passphrase settings

// Boot status
constexpr UINT16  STR_BOOT_STATUS_DDRT_SMBUS_UNKNOWN                    = 178;
constexpr UINT16  STR_BOOT_STATUS_BSR_UNKNOWN                           = 179;
// Same wording as text 3, but tied to the boot status, so the general message can change without
// altering this one.
constexpr UINT16  STR_BOOT_STATUS_SUCCESS                               = 180;
constexpr UINT16  STR_BOOT_STATUS_MEDIA_NOT_READY                       = 181;
constexpr UINT16  STR_BOOT_STATUS_MEDIA_ERROR                           = 182;
constexpr UINT16  STR_BOOT_STATUS_MEDIA_DISABLED                        = 183;
constexpr UINT16  STR_BOOT_STATUS_DDRT_NOT_READY                        = 184;
constexpr UINT16  STR_BOOT_STATUS_SMBUS_NOT_READY                       = 185;
constexpr UINT16  STR_BOOT_STATUS_MAILBOX_NOT_READY                     = 186;
// The last of the boot-status texts; ids 188 and 189 after it are unassigned and return empty
// strings.
constexpr UINT16  STR_BOOT_STATUS_REBOOT_REQUIRED                       = 187;

// Long operations and the last firmware update
constexpr UINT16  STR_LONG_OP_UNKNOWN                                   = 190;
constexpr UINT16  STR_LONG_OP_NOT_STARTED                               = 191;
constexpr UINT16  STR_LONG_OP_IN_PROGRESS                               = 192;
constexpr UINT16  STR_LONG_OP_COMPLETED                                 = 193;
constexpr UINT16  STR_LONG_OP_ABORTED                                   = 194;
// "Error" differs from "Aborted" at 194: the two endings have separate texts and must not be
// folded into one.
constexpr UINT16  STR_LONG_OP_ERROR                                     = 195;
constexpr UINT16  STR_FW_UPDATE_STAGED                                  = 196;
constexpr UINT16  STR_FW_UPDATE_LOADED                                  = 197;
// Reports that the update did not load and that the previous firmware is running again, which says
// more than a plain failure.
constexpr UINT16  STR_FW_UPDATE_LOAD_FAILED                             = 198;
constexpr UINT16  STR_FW_UPDATE_UNKNOWN                                 = 199;

// Firmware activation and staging
constexpr UINT16  STR_REBOOT_REQUIRED                                   = 200;
constexpr UINT16  STR_REBOOT_NOT_REQUIRED                               = 201;
// The order within the pairs differs: 200 and 201 put the affirmative text first, 202 and 203 the
// negative one. Adding a boolean to the first id would give "Not required" for 200 + 1 but
// "Activatable" for 202 + 1, so one common formula does not fit both.
constexpr UINT16  STR_FW_NOT_ACTIVATABLE                                = 202;
constexpr UINT16  STR_FW_ACTIVATABLE                                    = 203;
constexpr UINT16  STR_STATUS_INCORRECT_FW_VERSION                       = 204;
// Speaks about this one module. Text 31 is about an image that does not fit the software version.
constexpr UINT16  STR_STATUS_IMAGE_NOT_COMPATIBLE_WITH_DIMM             = 205;

// Goal states
constexpr UINT16  STR_GOAL_STATUS_UNKNOWN                               = 206;
// The goal-state texts carry a short state and an explanation in one string, here "New:" followed
// by the need to reboot. A narrow column has to allow for a full sentence.
constexpr UINT16  STR_GOAL_STATUS_NEW                                   = 207;
constexpr UINT16  STR_GOAL_STATUS_BAD_REQUEST                           = 208;
constexpr UINT16  STR_GOAL_STATUS_NOT_ENOUGH_RESOURCES                  = 209;
constexpr UINT16  STR_GOAL_STATUS_FIRMWARE_ERROR                        = 210;
// Begins with "Failed - Unknown:", that is, the goal was processed and failed for a reason not
// known. Text 206 begins with "Unknown:" and says that the status itself could not be determined.
constexpr UINT16  STR_GOAL_STATUS_FAILED_UNKNOWN                        = 211;

// Debug log, interface and driver failures
constexpr UINT16  STR_STATUS_FW_DEBUG_LOG_SIZE_FAILED                   = 212;
constexpr UINT16  STR_STATUS_SET_FW_LOG_LEVEL_FAILED                    = 213;
constexpr UINT16  STR_STATUS_NO_FW_DEBUG_LOGS                           = 214;
constexpr UINT16  STR_STATUS_API_NOT_SUPPORTED                          = 215;
constexpr UINT16  STR_STATUS_PCD_DELETE_DENIED                          = 216;
constexpr UINT16  STR_STATUS_UNKNOWN                                    = 217;  // "Unknown" as a status message and the failed FIPS-mode read
constexpr UINT16  STR_STATUS_INVALID_PERMISSIONS                        = 218;
constexpr UINT16  STR_STATUS_BAD_DEVICE                                 = 219;
constexpr UINT16  STR_STATUS_BUSY_DEVICE                                = 220;
constexpr UINT16  STR_STATUS_OS_DRIVER_FAILURE                          = 221;
constexpr UINT16  STR_STATUS_NO_MEMORY                                  = 222;
constexpr UINT16  STR_STATUS_BAD_SIZE                                   = 223;
constexpr UINT16  STR_STATUS_TIMEOUT                                    = 224;
// Shares its wording with text 156; the two stay separate ids for separate statuses.
constexpr UINT16  STR_STATUS_DATA_TRANSFER                              = 225;
constexpr UINT16  STR_STATUS_DEVICE_FAILURE                             = 226;
constexpr UINT16  STR_STATUS_INVALID_FIRMWARE                           = 227;
constexpr UINT16  STR_STATUS_DRIVER_FAILURE                             = 228;
constexpr UINT16  STR_STATUS_UNSUPPORTED                                = 229;
constexpr UINT16  STR_STATUS_SPD_NOT_ACCESSIBLE                         = 230;
constexpr UINT16  STR_STATUS_INCOMPATIBLE_HARDWARE_REVISION             = 231;

// Health-state reasons
constexpr UINT16  STR_HEALTH_REASON_PERCENTAGE_REMAINING_LOW            = 233;
constexpr UINT16  STR_HEALTH_REASON_PACKAGE_SPARING                     = 234;
constexpr UINT16  STR_HEALTH_REASON_CAP_SELF_TEST_WARNING               = 235;
// This text has no percent sign. Its counterpart, text 233, ends in a single "%", so it has to be
// passed as a string argument and not used as a printf-style format, where a lone percent sign is
// not a valid conversion.
constexpr UINT16  STR_HEALTH_REASON_PERCENTAGE_REMAINING_ZERO           = 236;
constexpr UINT16  STR_HEALTH_REASON_DIE_FAILURE                         = 237;
constexpr UINT16  STR_HEALTH_REASON_AIT_DRAM_DISABLED                   = 238;
constexpr UINT16  STR_HEALTH_REASON_CAP_SELF_TEST_FAIL                  = 239;
constexpr UINT16  STR_HEALTH_REASON_CRITICAL_INTERNAL_FAILURE           = 240;
constexpr UINT16  STR_HEALTH_REASON_PERFORMANCE_DEGRADED                = 241;
constexpr UINT16  STR_HEALTH_REASON_CAP_SELF_TEST_COMM_FAILURE          = 242;
// "None" is a shown value and not an empty text. Id 244 after it is the unassigned one.
constexpr UINT16  STR_HEALTH_REASON_NONE                                = 243;

// Health states and further messages
constexpr UINT16  STR_HEALTH_HEALTHY                                    = 245;
constexpr UINT16  STR_HEALTH_NONCRITICAL                                = 246;
constexpr UINT16  STR_HEALTH_CRITICAL                                   = 247;
constexpr UINT16  STR_HEALTH_FATAL                                      = 248;
// This text and the next describe modules that cannot be used normally, apart from the failure
// levels at 246 to 248.
constexpr UINT16  STR_HEALTH_UNMANAGEABLE                               = 249;
constexpr UINT16  STR_HEALTH_NON_FUNCTIONAL                             = 250;
constexpr UINT16  STR_UNKNOWN                                           = 251;  // the general "Unknown": health, reboot, activation and capacity texts
constexpr UINT16  STR_STATUS_EVENT_LOG_EMPTY                            = 252;
constexpr UINT16  STR_STATUS_FILE_NOT_FOUND                             = 253;

// Capacity units
constexpr UINT16  STR_UNIT_B                                            = 254;
// Decimal and binary units alternate from here on. By the usual prefixes 1 MB is 1,000,000 bytes
// and 1 MiB is 1,048,576, so picking the neighbouring id would misstate an amount. These are
// labels only; the caller has to scale the number to match.
constexpr UINT16  STR_UNIT_MB                                           = 255;
constexpr UINT16  STR_UNIT_MIB                                          = 256;
constexpr UINT16  STR_UNIT_GB                                           = 257;
// Follows the same pattern: 1 GiB is 1,073,741,824 bytes against 1,000,000,000 for 1 GB.
constexpr UINT16  STR_UNIT_GIB                                          = 258;
constexpr UINT16  STR_UNIT_TB                                           = 259;
constexpr UINT16  STR_UNIT_TIB                                          = 260;

// Command access restrictions, further messages and FIPS modes
constexpr UINT16  STR_CAP_RESTRICTION_NONE                              = 264;
// Ids 264 to 271 follow a three-bit pattern: 264 plus 1 for BIOS, 2 for SMBus and 4 for
// management. Management with BIOS is 264 + 4 + 1 = 269, and all three together give 271. Keep the
// order of the rows when editing them, or the pattern is lost.
constexpr UINT16  STR_CAP_RESTRICTION_BIOS                              = 265;
constexpr UINT16  STR_CAP_RESTRICTION_SMBUS                             = 266;
constexpr UINT16  STR_CAP_RESTRICTION_BIOS_SMBUS                        = 267;
constexpr UINT16  STR_CAP_RESTRICTION_MGMT                              = 268;
constexpr UINT16  STR_CAP_RESTRICTION_MGMT_BIOS                         = 269;
constexpr UINT16  STR_CAP_RESTRICTION_MGMT_SMBUS                        = 270;
constexpr UINT16  STR_CAP_RESTRICTION_MGMT_BIOS_SMBUS                   = 271;
// Outside the bit pattern: 264 + 8 is 272, but the text is "Unsupported" and not a further
// combination.
constexpr UINT16  STR_CAP_RESTRICTION_UNSUPPORTED                       = 272;
// The angle brackets belong to the text and set it apart from the real restriction names. Output
// written as markup would have to escape them.
constexpr UINT16  STR_CAP_RESTRICTION_INVALID                           = 273;
constexpr UINT16  STR_STATUS_SPI_RECOVERY_ON_HEALTHY_DIMM               = 274;
constexpr UINT16  STR_STATUS_MASTER_PASSPHRASE_NOT_SET                  = 275;
constexpr UINT16  STR_STATUS_INCOMPATIBLE_SOFTWARE_REVISION             = 276;
// Says that initialisation failed because no modules are present. Text 28 covers a system in which
// none is manageable.
constexpr UINT16  STR_STATUS_INIT_FAILED_NO_DIMMS                       = 277;
constexpr UINT16  STR_STATUS_WARN_PMTT_TABLE_NOT_FOUND                  = 278;
constexpr UINT16  STR_FIPS_MODE_NON_FIPS                                = 279;
// Still non-FIPS at present; the text announces the change for the next boot, so it must not be
// read as an active FIPS mode.
constexpr UINT16  STR_FIPS_MODE_NON_FIPS_TRANSITION                     = 280;
constexpr UINT16  STR_FIPS_MODE_INIT_NOT_DONE                           = 281;
// Differs from text 281 only in whether the one-time initialisation has been done; both report
// FIPS mode.
constexpr UINT16  STR_FIPS_MODE_INIT_DONE                               = 282;

// Diagnostics: test names, result states
constexpr UINT16  STR_DIAG_TEST_QUICK                                   = 286;
constexpr UINT16  STR_DIAG_TEST_CONFIG                                  = 287;
constexpr UINT16  STR_DIAG_TEST_SECURITY                                = 288;
constexpr UINT16  STR_DIAG_TEST_FW                                      = 289;
// Written "Ok", with its own spelling and not "Success", so a tool that searches the output for a
// passed test must look for this form.
constexpr UINT16  STR_DIAG_STATE_OK                                     = 290;
constexpr UINT16  STR_DIAG_STATE_WARNING                                = 291;
constexpr UINT16  STR_DIAG_STATE_FAILED                                 = 292;
constexpr UINT16  STR_DIAG_STATE_ABORTED                                = 293;
// A placeholder text for a value that is not available, distinct from the four result states
// before it.
constexpr UINT16  STR_DIAG_NOT_AVAILABLE                                = 294;

// Quick health check
constexpr UINT16  STR_DIAG_QUICK_SUCCESS                                = 300;
// Takes the module as a string, then the vendor id as a number padded to four hexadecimal digits:
// 0x12 shows as 0x0012.
constexpr UINT16  STR_DIAG_QUICK_UNSUPPORTED_VENDOR_ID                  = 301;
constexpr UINT16  STR_DIAG_QUICK_UNSUPPORTED_DEVICE_ID                  = 302;
// Both arguments are strings here, so the firmware API version must already be formatted before it
// is inserted.
constexpr UINT16  STR_DIAG_QUICK_UNSUPPORTED_FW_API                     = 303;
constexpr UINT16  STR_DIAG_QUICK_BAD_HEALTH_STATE                       = 304;
// Takes the module as a string, then the measured temperature, then the threshold. With 85 and 82
// the message says that 85 C is above 82 C; swapped numbers would contradict the sentence.
constexpr UINT16  STR_DIAG_QUICK_MEDIA_TEMP_ABOVE_ALARM                 = 305;
// The doubled percent signs come out as one each after formatting. The first number is the reading
// and the second the threshold, as in "40% which is less than the alarm threshold 50%".
constexpr UINT16  STR_DIAG_QUICK_PERCENTAGE_REMAINING_BELOW_ALARM       = 306;
constexpr UINT16  STR_DIAG_QUICK_CONTROLLER_TEMP_ABOVE_ALARM            = 307;
constexpr UINT16  STR_DIAG_QUICK_BSR_NOT_READABLE                       = 308;
constexpr UINT16  STR_DIAG_QUICK_MEDIA_NOT_READY                        = 309;
constexpr UINT16  STR_DIAG_QUICK_MEDIA_ERROR                            = 310;
constexpr UINT16  STR_DIAG_QUICK_BIOS_POST_FAILED                       = 311;
// Takes the module as a string and then the major and minor checkpoint, both in hexadecimal. Texts
// 321 and 330 expect the same three arguments in the same order.
constexpr UINT16  STR_DIAG_QUICK_FW_INIT_FAILED                         = 312;
constexpr UINT16  STR_DIAG_QUICK_VIRAL_STATE                            = 314;
constexpr UINT16  STR_DIAG_QUICK_NO_PACKAGE_SPARES                      = 315;
// The module is a number here (0x%04x) and not a string as in most of the quick-check texts. Text
// 328 does the same. Passing the string form used for the neighbouring messages would not match
// the conversion.
constexpr UINT16  STR_DIAG_QUICK_DIRTY_SHUTDOWN                         = 316;
constexpr UINT16  STR_DIAG_QUICK_AIT_DRAM_NOT_READY                     = 317;
constexpr UINT16  STR_DIAG_QUICK_MEDIA_DISABLED                         = 318;
constexpr UINT16  STR_DIAG_QUICK_AIT_DRAM_DISABLED                      = 319;
constexpr UINT16  STR_DIAG_QUICK_FW_LOAD_FAILED                         = 320;
constexpr UINT16  STR_DIAG_QUICK_INTERNAL_CPU_ERROR                     = 321;
// Texts 322 to 325 leave out the opening "The quick health check detected that", so a search for
// that phrase does not find them.
constexpr UINT16  STR_DIAG_QUICK_DDRT_IO_INIT_NOT_COMPLETE              = 322;
constexpr UINT16  STR_DIAG_QUICK_DDRT_IO_INIT_NOT_STARTED               = 323;
constexpr UINT16  STR_DIAG_QUICK_MAILBOX_NOT_READY                      = 324;
// One text stands for training that is unfinished and for training that failed; the user cannot
// tell them apart from the message.
constexpr UINT16  STR_DIAG_QUICK_DDRT_TRAINING_NOT_COMPLETE             = 325;
constexpr UINT16  STR_DIAG_QUICK_ABORTED                                = 326;
constexpr UINT16  STR_DIAG_QUICK_REBOOT_REQUIRED                        = 327;
constexpr UINT16  STR_DIAG_QUICK_DIMM_BUSY                              = 328;
constexpr UINT16  STR_DIAG_QUICK_SPA_NOT_MAPPED                         = 329;
constexpr UINT16  STR_DIAG_QUICK_ROM_INIT_FAILED                        = 330;

// Configuration check: status names in the PCD detail texts
constexpr UINT16  STR_DIAG_PCD_PMEM_MODULE_FIRMWARE_ERROR               = 331;
// The texts 331 to 345 repeat the part of the constant's name after STR_DIAG_PCD_. When one of
// them is renamed, change the text and the constant together to keep them searchable.
constexpr UINT16  STR_DIAG_PCD_INSUFFICIENT_SILICON_RESOURCES           = 332;
constexpr UINT16  STR_DIAG_PCD_INSUFFICIENT_SPA_SPACE                   = 333;
constexpr UINT16  STR_DIAG_PCD_PMEM_MODULE_MISSING_IN_INTERLEAVE_SET    = 334;
constexpr UINT16  STR_DIAG_PCD_MATCHING_INTERLEAVE_SET_NOT_FOUND        = 335;
constexpr UINT16  STR_DIAG_PCD_EXCEEDS_PARTITION_SIZE                   = 336;
constexpr UINT16  STR_DIAG_PCD_CIN_MISSING_IN_ONE_OR_MORE_PMEM_MODULES  = 337;
constexpr UINT16  STR_DIAG_PCD_CHANNEL_INTERLEAVE_ACROSS_IMCS_NOT_MATCH = 338;
constexpr UINT16  STR_DIAG_PCD_UNSUPPORTED_PARTITION_ALIGNMENT          = 339;
constexpr UINT16  STR_DIAG_PCD_REQUEST_UNSUPPORTED                      = 340;
constexpr UINT16  STR_DIAG_PCD_UNKNOWN                                  = 341;
constexpr UINT16  STR_DIAG_PCD_NM_FM_RATIO_UNSUPPORTED                  = 342;
constexpr UINT16  STR_DIAG_PCD_CPU_MAX_MEMORY_LIMIT_VIOLATION           = 343;
constexpr UINT16  STR_DIAG_PCD_POPULATION_VIOLATION                     = 344;
// Not the same as text 344: the violation is reported along with the fact that persistent memory
// was mapped nonetheless.
constexpr UINT16  STR_DIAG_PCD_POPULATION_VIOLATION_BUT_PM_MAPPED       = 345;

// Platform configuration check
constexpr UINT16  STR_DIAG_CONFIG_SUCCESS                               = 346;
constexpr UINT16  STR_DIAG_CONFIG_NO_MANAGEABLE_DIMMS                   = 347;
constexpr UINT16  STR_DIAG_CONFIG_NOT_CONFIGURED                        = 348;
// The number comes first here: how many modules share a serial number, then the serial number as a
// string. Most texts of this check that name a module start with the string.
constexpr UINT16  STR_DIAG_CONFIG_DUPLICATE_SERIAL                      = 349;
constexpr UINT16  STR_DIAG_CONFIG_GOAL_NOT_APPLIED                      = 350;
constexpr UINT16  STR_DIAG_CONFIG_DIMM_INIT_FAILED                      = 351;
constexpr UINT16  STR_DIAG_CONFIG_INVALID_PCD                           = 352;
constexpr UINT16  STR_DIAG_CONFIG_NAMESPACE_INFO_UNAVAILABLE            = 353;
constexpr UINT16  STR_DIAG_CONFIG_PROVISIONING_NOT_ALLOWED              = 354;
// Texts 355 to 359 each take two strings, the module and a detailed status. They differ in the
// stated cause, so the same argument list works for all five and only the id has to be chosen.
constexpr UINT16  STR_DIAG_CONFIG_GOAL_DATA_ERROR                       = 355;
constexpr UINT16  STR_DIAG_CONFIG_INSUFFICIENT_RESOURCES                = 356;
constexpr UINT16  STR_DIAG_CONFIG_FIRMWARE_ERROR                        = 357;
constexpr UINT16  STR_DIAG_CONFIG_CURRENT_CONFIG_ERROR                  = 358;
constexpr UINT16  STR_DIAG_CONFIG_UNKNOWN_REASON                        = 359;
// Takes the number of the interleave set, then a string that completes the sentence after "moved".
// The string needs no full stop of its own, since the text adds one.
constexpr UINT16  STR_DIAG_CONFIG_BROKEN_ISET_MOVED                     = 360;
constexpr UINT16  STR_DIAG_CONFIG_ADR_NOT_SUPPORTED                     = 361;
constexpr UINT16  STR_DIAG_CONFIG_ABORTED                               = 362;
// Takes five arguments: one number and four strings. The first string is shown in brackets beside
// the number, and the other three fill the partition status and the two interleave statuses in the
// order of the text.
constexpr UINT16  STR_DIAG_CONFIG_COUT_STATUS                           = 363;
constexpr UINT16  STR_DIAG_CONFIG_CCUR_STATUS                           = 364;
// Takes the number of the interleave set, the module's UID as a string, and five numbers for
// socket, die, iMC, channel and slot, seven arguments in all.
constexpr UINT16  STR_DIAG_CONFIG_BROKEN_ISET_MISSING                   = 365;
// Takes twelve arguments: the set number, the UID as a string, five numbers for the current
// location and five for the location the module should move to. Both locations run from socket to
// slot. Exchanging the two groups would still format cleanly but send the user the wrong way.
constexpr UINT16  STR_DIAG_CONFIG_BROKEN_ISET_MISPLACED                 = 366;

// Security check
constexpr UINT16  STR_DIAG_SECURITY_SUCCESS                             = 367;
constexpr UINT16  STR_DIAG_SECURITY_NO_MANAGEABLE_DIMMS                 = 368;
// The string argument ends the sentence directly after "inconsistent", so it must read as a
// continuation and not as a sentence of its own.
constexpr UINT16  STR_DIAG_SECURITY_INCONSISTENT                        = 369;
constexpr UINT16  STR_DIAG_SECURITY_NOT_SUPPORTED                       = 370;
constexpr UINT16  STR_DIAG_SECURITY_ABORTED                             = 371;

// Firmware consistency and settings check
constexpr UINT16  STR_DIAG_FW_SUCCESS                                   = 372;
constexpr UINT16  STR_DIAG_FW_NO_MANAGEABLE_DIMMS                       = 373;
// Mixes argument types: the module as a string, the subsystem device id as a number and the
// preferred version as a string. The installed version is not part of the message.
constexpr UINT16  STR_DIAG_FW_VERSION_NONOPTIMAL                        = 374;
// The module is given as a number here, followed by the non-critical threshold and then the fatal
// one. The message reports that the first lies above the second, for example 90 C above 85 C. Text
// 376 has the same form for the controller.
constexpr UINT16  STR_DIAG_FW_MEDIA_TEMP_THRESHOLD                      = 375;
constexpr UINT16  STR_DIAG_FW_CONTROLLER_TEMP_THRESHOLD                 = 376;
// Takes the module as a number, the reported percentage and the recommended one. Both percent
// signs are doubled for the formatter, so with 20 and 50 it shows 20% and 50%.
constexpr UINT16  STR_DIAG_FW_PERCENTAGE_REMAINING_THRESHOLD            = 377;
constexpr UINT16  STR_DIAG_FW_ABORTED                                   = 379;
// The highest id with a constant. Later rows are mostly empty, but ids 400, 500, 669, 672 and 827
// hold "Unknown", so a wrong id in that range does not always give a blank text.
constexpr UINT16  STR_DIAG_FW_VIRAL_POLICY_INCONSISTENT                 = 380;

#endif // SHIM_UI_STRINGS_H_
