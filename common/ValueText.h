/** @file
  The words users read for the states, codes and bit masks that modules and
  the platform report.

  Each converter returns a new pool text that the caller releases, unless it
  says otherwise. Lists join their items with ", " in a fixed order. Values
  that come from a module are only compared, never used as an index, so any
  value has a text.
**/

#ifndef COMMON_VALUE_TEXT_H_
#define COMMON_VALUE_TEXT_H_

#include <Base.h>
#include <common/NvmRecords.h>

/// EpochTimeToStr selector of "Sun Sep 13 12:26:40 UTC 2020"; any other gives "09/13/2020 12:26:40".
#define EPOCH_FORMAT_LONG   1
#define EPOCH_FORMAT_SHORT  0

//
// Single values. Handle is the string-package handle of the user-interface
// texts; it is passed on and not read. Each returns NULL only when the pool
// is exhausted (GoalStatusToStr also without a handle).
//

/// 0 "Disabled", 1 "Enabled", other "Unknown".
CHAR16 *
EnabledDisabledToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  );

/// 0 "Disabled", 1 "Enabled", other "Unknown" (the texts of a module setting's state).
CHAR16 *
EnabledStateToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  );

/// 0 "SecureS3", 1 "UnsecureS3", other "Unknown".
CHAR16 *
S3ResumeStateToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  );

/// 0 "No Master Passphrase", 1 "Master Passphrase Enabled", other "Unknown".
CHAR16 *
MasterPassphraseStateToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  );

/// 0 "Not required", 1 "Required", other "Unknown".
CHAR16 *
RebootRequiredToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  );

/// 0 "Not activatable, reboot is required", 1 "Activatable", other "Unknown".
CHAR16 *
FwActivatableToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  );

/**
  The last firmware update status: 1 "Staged successfully", 2 "Update loaded
  successfully", 3 "Update failed to load, fell back to previous firmware",
  other "Unknown".
**/
CHAR16 *
FwUpdateStatusToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  );

/**
  A long operation's status: 0 "Unknown", 1 "Not started", 2 "In progress",
  3 "Completed", 4 "Aborted", other "Error".
**/
CHAR16 *
LongOpStatusToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  );

/**
  A goal's status, 1 "Unknown: ..." to 5 "Failed - Firmware error: ...",
  other "Failed - Unknown: ...".

  @retval NULL  Handle is NULL, or out of memory.
**/
CHAR16 *
GoalStatusToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Status
  );

/**
  A security state value: 1 "Disabled", 2 "Locked", 3 "Unlocked", 4 "Frozen",
  5 "Exceeded", 6 "MP Exceeded", 7 "Not Supported", other "Unknown".
**/
CHAR16 *
SecurityStateEnumToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  );

/// An SMBIOS memory type: 1 "DDR4", 2 "Logical Non-Volatile Device", 3 "DDR5", other "Unknown".
CHAR16 *
MemoryTypeToStr (
  IN UINT8  MemoryType
  );

/**
  A module's FIPS mode. "N/A" when the firmware interface version is below
  3.5; else "Unknown" when the FIPS-mode read failed (or gave no byte); else
  0 "Non-FIPS mode", 1 "Non-FIPS mode, but will transition to FIPS mode on
  next boot", 2 "FIPS mode, one-time initialization not done", 3 "FIPS mode,
  one-time initialization done", other "Unknown".

  @param[in] Handle          String-package handle.
  @param[in] pFipsMode       The FIPS-mode byte (the first of the record).
  @param[in] FwVersion       The module's firmware version record.
  @param[in] FipsModeStatus  Status of the FIPS-mode read.
**/
CHAR16 *
FipsModeToStr (
  IN EFI_HANDLE        Handle,
  IN const UINT8       *pFipsMode OPTIONAL,
  IN FIRMWARE_VERSION  FwVersion,
  IN EFI_STATUS        FipsModeStatus
  );

//
// Bit masks. Unless stated, a mask without any known bit gives NULL.
//

/**
  A module's boot status bits. 0 gives "Success". When bit 0x200 or 0x1 is
  set only those two count ("DDRT/SMBUS Status Unknown", "BSR Unknown");
  otherwise "Media Not Ready" (0x2), "Media Error" (0x4), "Media Disabled"
  (0x8), "DDRT Not Ready" (0x20), "SMBUS Not Ready" (0x100), "Mailbox Not
  Ready" (0x40), "Reboot Required" (0x80), in this order.
**/
CHAR16 *
BootStatusBitmaskToStr (
  IN EFI_HANDLE  Handle,
  IN UINT16      BootStatusBitmask
  );

/**
  The reasons of a module's health state, bits 0x1 to 0x200 in ascending
  order; no such bit gives "None".

  @param[in]  Handle                   String-package handle.
  @param[in]  HealthStatusReasonMask   The reason bits.
  @param[out] ppHealthStatusReasonStr  Receives the new text.

  @retval EFI_SUCCESS            *ppHealthStatusReasonStr holds the text.
  @retval EFI_INVALID_PARAMETER  ppHealthStatusReasonStr is NULL.
  @retval EFI_OUT_OF_RESOURCES   The text could not be made;
                                 *ppHealthStatusReasonStr is NULL.
**/
EFI_STATUS
HealthStateReasonToStr (
  IN  EFI_HANDLE  Handle,
  IN  UINT32      HealthStatusReasonMask,
  OUT CHAR16      **ppHealthStatusReasonStr
  );

/**
  Health flags: "Package Sparing" (0x1), "Reserved" (0x2), "Fatal Error"
  (0x4), "Percentage Remaining" (0x8), "Dirty Shutdown" (0x10); 0 gives
  "None".
**/
CHAR16 *
HealthFlagsToStr (
  IN UINT64  HealthFlags
  );

/**
  A module's security state bits. Bit 0x20 alone gives "Not Supported".
  Otherwise "Disabled" without bit 0x2, else "Locked" with bit 0x4 or
  "Unlocked" without it; then "Exceeded" (0x10), "MP Exceeded" (0x200) and
  "Frozen" (0x8).
**/
CHAR16 *
SecurityStateToStr (
  IN EFI_HANDLE  Handle,
  IN UINT32      SecurityStateBits
  );

/// "Encryption" (0x1), "Erase" (0x2); 0 gives "None".
CHAR16 *
SecurityCapabilitiesToStr (
  IN UINT8  SecurityCapabilities
  );

/// "Memory Mode" (0x1), "App Direct" (0x4).
CHAR16 *
MemoryModesToStr (
  IN UINT8  MemoryModes
  );

/**
  The first of the interleave size bits 0x1 "64B", 0x2 "128B", 0x4 "256B",
  0x40 "4KB", 0x80 "1GB" that is set.

  @retval NULL    None of them is set.
  @retval others  A constant text; do not release it.
**/
const CHAR16 *
InterleaveSizeToStr (
  IN UINT8  InterleaveSizeBits
  );

/**
  The causes of a module's last shutdown, then whether its extended flush
  completed (bits 14 to 17 all set) and whether its Sx extended flush
  completed (bits 18 to 21 all set). "Controller's FW State Flush Complete"
  (0x80) is told only while the firmware interface major version is below 3.

  @param[in] LastShutdownStatus  The status bits.
  @param[in] FwVersion           The module's firmware version record.

  @retval NULL    Out of memory.
**/
CHAR16 *
LastShutdownStatusToStr (
  IN UINT32            LastShutdownStatus,
  IN FIRMWARE_VERSION  FwVersion
  );

//
// Other values.
//

/**
  The location text of a module: "%ls%d, 0x%04x" of a letter chosen by bits
  4-5 of the handle ("A", "B", "C", "D" for subsystem device ids from 0x097C,
  "A", "S", "B", "C" below), bits 0-1 of the handle and its low 16 bits.
**/
CHAR16 *
DimmLocationToStr (
  IN UINT32  DeviceHandle,
  IN UINT16  SubsystemDeviceId
  );

/// The same text for a controller revision id; the name under which inventory and image checks ask for it.
inline CHAR16 *
ControllerRidToStr (
  IN UINT16  ControllerRid,
  IN UINT16  SubsystemDeviceId
  )
{
  return DimmLocationToStr (ControllerRid, SubsystemDeviceId);
}

/**
  The text of a typed value: a text value with the format (default "%ls"),
  a number with the format (default "%d"), a boolean with the format or else
  "TRUE" or "FALSE".

  @param[in] pAttrib  The typed value.
  @param[in] pFormat  The format, or NULL for the default.

  @retval NULL       pAttrib is NULL, its status is EFI_UNSUPPORTED, its type
                     is unknown, or out of memory.
  @retval "Unknown"  Its status is another error.
**/
CHAR16 *
TypedValueToStr (
  IN const DIMM_INFO_ATTRIB  *pAttrib,
  IN const CHAR16            *pFormat OPTIONAL
  );

/**
  Appends an App Direct interleave setting: "N/A" when Interleaved is 0, else
  "x%d" of Ways and " - %ls IMC x %ls Channel" of the two sizes as
  InterleaveSizeToStr names them. When a size has no name the whole text
  becomes "Error".

  @param[in]     Interleaved          Non-zero when the capacity is interleaved.
  @param[in]     Ways                 Number of interleaved modules.
  @param[in]     ImcSizeBits          The iMC interleave size bits.
  @param[in]     ChannelSizeBits      The channel interleave size bits.
  @param[in,out] ppText               Pool text to append to (NULL starts one).

  @retval EFI_SUCCESS            *ppText holds the new text.
  @retval EFI_INVALID_PARAMETER  ppText is NULL.
  @retval EFI_OUT_OF_RESOURCES   Out of memory; *ppText is released and NULL.
**/
EFI_STATUS
InterleaveSettingsToString (
  IN     UINT64  Interleaved,
  IN     UINT8   Ways,
  IN     UINT8   ImcSizeBits,
  IN     UINT8   ChannelSizeBits,
  IN OUT CHAR16  **ppText
  );

/**
  A time in seconds since 1970-01-01 00:00 UTC as a Gregorian date and time:
  "Thu Jan 01 00:00:00 UTC 1970" with EPOCH_FORMAT_LONG, else
  "01/01/1970 00:00:00".

  @retval NULL    Out of memory.
**/
CHAR16 *
EpochTimeToStr (
  IN UINT64  TimeInSeconds,
  IN UINT8   Format
  );

#endif // COMMON_VALUE_TEXT_H_
