/** @file
  The words users read for module and platform states, codes and bit masks.
**/

#include <common/ValueText.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/PlatformIds.h>
#include <common/Utility.h>
#include <shim/DebugLog.h>
#include <shim/UiStrings.h>

namespace {

// A value and the user-interface text that names it.
struct VALUE_TEXT_ID {
  // Matched for equality by ValueToUiText but tested as a bit mask by BitsToUiList, so a table
  // must suit the function it is passed to.
  UINT32  Value;
  UINT16  StringId;
};

// A bit and the fixed text that names it.
struct BIT_TEXT {
  // Table order, not bit order, decides the order of the words in the list.
  UINT64        Bit;
  const CHAR16  *pText;
};

}  // namespace

// Turns a constant into pool text, so callers can release every result the same way whether it
// came from here or from the string package. StrSize counts bytes including the terminator.
static CHAR16 *
CopyText (
  IN const CHAR16  *pText
  )
{
  return static_cast<CHAR16 *>(AllocateCopyOfPool (StrSize (pText), pText));
}

// The text of Value in the table, or of OtherId when the table lacks it. The
// value is only compared, so a module's byte can never index past the table.
static CHAR16 *
ValueToUiText (
  IN EFI_HANDLE           Handle,
  IN UINT32               Value,
  IN const VALUE_TEXT_ID  *pTable,
  IN UINTN                Count,
  IN UINT16               OtherId
  )
{
  UINTN  Index;

  // The first match wins, and a value without an entry gets a text as well, so NULL from here
  // means that the text could not be obtained.
  for (Index = 0; Index < Count; Index++) {
    if (pTable[Index].Value == Value) {
      return GetHiiString (Handle, pTable[Index].StringId, NULL);
    }
  }

  return GetHiiString (Handle, OtherId, NULL);
}

// Appends one item to a list, ", " before every item but the first. On
// failure the list is released and NULL.
static BOOLEAN
AppendListItem (
  IN OUT CHAR16        **ppList,
  IN     const CHAR16  *pItem
  )
{
  // A missing item is treated as a failure of the whole list, so a caller never gets a list with a
  // silent gap.
  if (pItem == NULL) {
    ReleasePool (*ppList);
    *ppList = NULL;
    return FALSE;
  }

  *ppList = CatSPrintReplace (*ppList, *ppList == NULL ? u"%ls" : u", %ls", pItem);
  return (BOOLEAN)(*ppList != NULL);
}

// The fetched text is needed only until AppendListItem has formatted it into the list, so it is
// released here whether or not that worked.
static BOOLEAN
AppendUiListItem (
  IN     EFI_HANDLE  Handle,
  IN OUT CHAR16      **ppList,
  IN     UINT16      StringId
  )
{
  CHAR16   *pItem;
  BOOLEAN  Appended;

  pItem    = GetHiiString (Handle, StringId, NULL);
  Appended = AppendListItem (ppList, pItem);
  ReleasePool (pItem);
  return Appended;
}

// The list of the texts of the bits set in Mask, in table order; NULL when
// none is set or the pool is exhausted.
static CHAR16 *
BitsToFixedList (
  IN UINT64          Mask,
  IN const BIT_TEXT  *pTable,
  IN UINTN           Count
  )
{
  CHAR16  *pList;
  UINTN   Index;

  pList = NULL;
  for (Index = 0; Index < Count; Index++) {
    if ((Mask & pTable[Index].Bit) != 0 && !AppendListItem (&pList, pTable[Index].pText)) {
      // Nothing is left to release: the failed AppendListItem has already dropped the partial
      // list.
      return NULL;
    }
  }

  return pList;
}

// As BitsToFixedList with user-interface texts; Value holds the bit.
static CHAR16 *
BitsToUiList (
  IN EFI_HANDLE           Handle,
  IN UINT64               Mask,
  IN const VALUE_TEXT_ID  *pTable,
  IN UINTN                Count
  )
{
  CHAR16  *pList;
  UINTN   Index;

  pList = NULL;
  for (Index = 0; Index < Count; Index++) {
    // Each table value must be a single bit here; an entry with several bits would be listed as
    // soon as one of them is set.
    if ((Mask & pTable[Index].Value) != 0 && !AppendUiListItem (Handle, &pList, pTable[Index].StringId)) {
      return NULL;
    }
  }

  return pList;
}

//
// Single values
//

CHAR16 *
EnabledDisabledToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  )
{
  static const VALUE_TEXT_ID  kTexts[] = {
    { 0, STR_DISABLED }, { 1, STR_ENABLED }
  };

  return ValueToUiText (Handle, Value, kTexts, ARRAY_SIZE (kTexts), STR_SETTING_UNKNOWN);
}

CHAR16 *
EnabledStateToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  )
{
  // Same values as EnabledDisabledToStr but a different pair of texts, so the two are not
  // interchangeable in what users read.
  static const VALUE_TEXT_ID  kTexts[] = {
    { 0, STR_STATE_DISABLED }, { 1, STR_STATE_ENABLED }
  };

  return ValueToUiText (Handle, Value, kTexts, ARRAY_SIZE (kTexts), STR_SETTING_UNKNOWN);
}

CHAR16 *
S3ResumeStateToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  )
{
  // Here 0 is the secure state and 1 the unsecure one, so the value must not be read as an enabled
  // flag.
  static const VALUE_TEXT_ID  kTexts[] = {
    { 0, STR_S3_RESUME_SECURE }, { 1, STR_S3_RESUME_UNSECURE }
  };

  return ValueToUiText (Handle, Value, kTexts, ARRAY_SIZE (kTexts), STR_SETTING_UNKNOWN);
}

CHAR16 *
MasterPassphraseStateToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  )
{
  static const VALUE_TEXT_ID  kTexts[] = {
    { 0, STR_MASTER_PASSPHRASE_NONE }, { 1, STR_MASTER_PASSPHRASE_ENABLED }
  };

  return ValueToUiText (Handle, Value, kTexts, ARRAY_SIZE (kTexts), STR_SETTING_UNKNOWN);
}

CHAR16 *
RebootRequiredToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  )
{
  // Values above 1 fall back to STR_UNKNOWN, not to the STR_SETTING_UNKNOWN used by the setting
  // texts above.
  static const VALUE_TEXT_ID  kTexts[] = {
    { 0, STR_REBOOT_NOT_REQUIRED }, { 1, STR_REBOOT_REQUIRED }
  };

  return ValueToUiText (Handle, Value, kTexts, ARRAY_SIZE (kTexts), STR_UNKNOWN);
}

CHAR16 *
FwActivatableToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  )
{
  static const VALUE_TEXT_ID  kTexts[] = {
    { 0, STR_FW_NOT_ACTIVATABLE }, { 1, STR_FW_ACTIVATABLE }
  };

  return ValueToUiText (Handle, Value, kTexts, ARRAY_SIZE (kTexts), STR_UNKNOWN);
}

CHAR16 *
FwUpdateStatusToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  )
{
  // 0 has no entry, so it reads as STR_FW_UPDATE_UNKNOWN together with the values from 4 up.
  static const VALUE_TEXT_ID  kTexts[] = {
    { 1, STR_FW_UPDATE_STAGED }, { 2, STR_FW_UPDATE_LOADED }, { 3, STR_FW_UPDATE_LOAD_FAILED }
  };

  return ValueToUiText (Handle, Value, kTexts, ARRAY_SIZE (kTexts), STR_FW_UPDATE_UNKNOWN);
}

CHAR16 *
LongOpStatusToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  )
{
  // Unlike the update status, 0 has its own unknown text here; values from 5 up read as an error.
  static const VALUE_TEXT_ID  kTexts[] = {
    { 0, STR_LONG_OP_UNKNOWN }, { 1, STR_LONG_OP_NOT_STARTED }, { 2, STR_LONG_OP_IN_PROGRESS },
    { 3, STR_LONG_OP_COMPLETED }, { 4, STR_LONG_OP_ABORTED }
  };

  return ValueToUiText (Handle, Value, kTexts, ARRAY_SIZE (kTexts), STR_LONG_OP_ERROR);
}

CHAR16 *
GoalStatusToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Status
  )
{
  // 1 is a listed status with its own unknown text, whereas 0 and values from 6 up get
  // STR_GOAL_STATUS_FAILED_UNKNOWN.
  static const VALUE_TEXT_ID  kTexts[] = {
    { 1, STR_GOAL_STATUS_UNKNOWN }, { 2, STR_GOAL_STATUS_NEW }, { 3, STR_GOAL_STATUS_BAD_REQUEST },
    { 4, STR_GOAL_STATUS_NOT_ENOUGH_RESOURCES }, { 5, STR_GOAL_STATUS_FIRMWARE_ERROR }
  };

  if (Handle == NULL) {
    return NULL;
  }

  return ValueToUiText (Handle, Status, kTexts, ARRAY_SIZE (kTexts), STR_GOAL_STATUS_FAILED_UNKNOWN);
}

CHAR16 *
SecurityStateEnumToStr (
  IN EFI_HANDLE  Handle,
  IN UINT8       Value
  )
{
  // Expects an enumerated state, not the bits that SecurityStateToStr takes. The number 2 means
  // locked here, but as bits it gives the unlocked text there.
  static const VALUE_TEXT_ID  kTexts[] = {
    { 1, STR_SECURITY_DISABLED }, { 2, STR_SECURITY_LOCKED }, { 3, STR_SECURITY_UNLOCKED },
    { 4, STR_SECURITY_FROZEN }, { 5, STR_SECURITY_EXCEEDED }, { 6, STR_SECURITY_MP_EXCEEDED },
    { 7, STR_SECURITY_NOT_SUPPORTED }
  };

  return ValueToUiText (Handle, Value, kTexts, ARRAY_SIZE (kTexts), STR_SECURITY_UNKNOWN);
}

CHAR16 *
MemoryTypeToStr (
  IN UINT8  MemoryType
  )
{
  // These words are fixed, so no string-package handle is needed, yet the result is still pool
  // text to release.
  switch (MemoryType) {
    case 1:
      return CopyText (u"DDR4");
    case 2:
      return CopyText (u"Logical Non-Volatile Device");
    case 3:
      return CopyText (u"DDR5");
    default:
      return CopyText (u"Unknown");
  }
}

CHAR16 *
FipsModeToStr (
  IN EFI_HANDLE        Handle,
  IN const UINT8       *pFipsMode OPTIONAL,
  IN FIRMWARE_VERSION  FwVersion,
  IN EFI_STATUS        FipsModeStatus
  )
{
  static const VALUE_TEXT_ID  kTexts[] = {
    { 0, STR_FIPS_MODE_NON_FIPS }, { 1, STR_FIPS_MODE_NON_FIPS_TRANSITION },
    { 2, STR_FIPS_MODE_INIT_NOT_DONE }, { 3, STR_FIPS_MODE_INIT_DONE }
  };

  // Interfaces before 3.5 have no FIPS mode.
  if (FwVersion.FwApiMajor < 3 || (FwVersion.FwApiMajor == 3 && FwVersion.FwApiMinor < 5)) {
    // The version is tested before the read status, so interface 3.4 gives "N/A" even when reading
    // the mode failed, while 3.5 and 4.0 go on.
    return CopyText (u"N/A");
  }

  // Must come before the value is read, as pFipsMode may be NULL. A failed read and a missing
  // value give the same text.
  if (EFI_ERROR (FipsModeStatus) || pFipsMode == NULL) {
    return GetHiiString (Handle, STR_STATUS_UNKNOWN, NULL);
  }

  return ValueToUiText (Handle, *pFipsMode, kTexts, ARRAY_SIZE (kTexts), STR_STATUS_UNKNOWN);
}

//
// Bit masks
//

CHAR16 *
BootStatusBitmaskToStr (
  IN EFI_HANDLE  Handle,
  IN UINT16      BootStatusBitmask
  )
{
  // The register could not be read: nothing else in it is meaningful.
  static const VALUE_TEXT_ID  kUnknownBits[] = {
    { 0x200, STR_BOOT_STATUS_DDRT_SMBUS_UNKNOWN }, { 0x1, STR_BOOT_STATUS_BSR_UNKNOWN }
  };
  // Deliberately not sorted by bit: a mask of 0x140 lists SMBus (0x100) before the mailbox (0x40).
  static const VALUE_TEXT_ID  kStatusBits[] = {
    { 0x2, STR_BOOT_STATUS_MEDIA_NOT_READY }, { 0x4, STR_BOOT_STATUS_MEDIA_ERROR },
    { 0x8, STR_BOOT_STATUS_MEDIA_DISABLED }, { 0x20, STR_BOOT_STATUS_DDRT_NOT_READY },
    { 0x100, STR_BOOT_STATUS_SMBUS_NOT_READY }, { 0x40, STR_BOOT_STATUS_MAILBOX_NOT_READY },
    { 0x80, STR_BOOT_STATUS_REBOOT_REQUIRED }
  };

  // Zero needs its own answer, since BitsToUiList returns NULL when no bit is set.
  if (BootStatusBitmask == 0) {
    return GetHiiString (Handle, STR_BOOT_STATUS_SUCCESS, NULL);
  }

  // One of these two bits hides all the others: 0x203 lists both unknown texts and leaves out
  // media not ready (0x2).
  if ((BootStatusBitmask & (0x200 | 0x1)) != 0) {
    return BitsToUiList (Handle, BootStatusBitmask, kUnknownBits, ARRAY_SIZE (kUnknownBits));
  }

  return BitsToUiList (Handle, BootStatusBitmask, kStatusBits, ARRAY_SIZE (kStatusBits));
}

EFI_STATUS
HealthStateReasonToStr (
  IN  EFI_HANDLE  Handle,
  IN  UINT32      HealthStatusReasonMask,
  OUT CHAR16      **ppHealthStatusReasonStr
  )
{
  static const VALUE_TEXT_ID  kReasonBits[] = {
    { 0x1, STR_HEALTH_REASON_PERCENTAGE_REMAINING_LOW }, { 0x2, STR_HEALTH_REASON_PACKAGE_SPARING },
    { 0x4, STR_HEALTH_REASON_CAP_SELF_TEST_WARNING }, { 0x8, STR_HEALTH_REASON_PERCENTAGE_REMAINING_ZERO },
    { 0x10, STR_HEALTH_REASON_DIE_FAILURE }, { 0x20, STR_HEALTH_REASON_AIT_DRAM_DISABLED },
    { 0x40, STR_HEALTH_REASON_CAP_SELF_TEST_FAIL }, { 0x80, STR_HEALTH_REASON_CRITICAL_INTERNAL_FAILURE },
    { 0x100, STR_HEALTH_REASON_PERFORMANCE_DEGRADED }, { 0x200, STR_HEALTH_REASON_CAP_SELF_TEST_COMM_FAILURE }
  };
  // Must cover exactly the bits of the table above; the ten entries use bits 0 to 9. If an entry
  // is added and this stays the same, a mask holding just that bit would read as no reason.
  const UINT32  KnownBits = 0x3FF;

  if (ppHealthStatusReasonStr == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  // Because unlisted bits are filtered here, a mask such as 0x400 gives the "none" text.
  // BitsToUiList then always has a bit to name, so NULL below can be reported as exhausted memory.
  if ((HealthStatusReasonMask & KnownBits) == 0) {
    *ppHealthStatusReasonStr = GetHiiString (Handle, STR_HEALTH_REASON_NONE, NULL);
  } else {
    *ppHealthStatusReasonStr = BitsToUiList (Handle, HealthStatusReasonMask, kReasonBits, ARRAY_SIZE (kReasonBits));
  }

  return *ppHealthStatusReasonStr == NULL ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

CHAR16 *
HealthFlagsToStr (
  IN UINT64  HealthFlags
  )
{
  static const BIT_TEXT  kFlagBits[] = {
    { 0x1, u"Package Sparing" }, { 0x2, u"Reserved" }, { 0x4, u"Fatal Error" },
    { 0x8, u"Percentage Remaining" }, { 0x10, u"Dirty Shutdown" }
  };

  // The list builder answers NULL for an empty mask, which callers could not tell from exhausted
  // memory, so zero gets a word of its own.
  if (HealthFlags == 0) {
    return CopyText (u"None");
  }

  return BitsToFixedList (HealthFlags, kFlagBits, ARRAY_SIZE (kFlagBits));
}

CHAR16 *
SecurityStateToStr (
  IN EFI_HANDLE  Handle,
  IN UINT32      SecurityStateBits
  )
{
  // Sets the order in which the flags follow the state: 0x10, then 0x200, then 0x8.
  static const VALUE_TEXT_ID  kFlagBits[] = {
    { 0x10, STR_SECURITY_EXCEEDED }, { 0x200, STR_SECURITY_MP_EXCEEDED }, { 0x8, STR_SECURITY_FROZEN }
  };
  CHAR16  *pList;
  CHAR16  *pFlags;
  UINT16  StateId;

  // Not supported overrides every other bit, so no state or flag is added to it.
  if ((SecurityStateBits & 0x20) != 0) {
    return GetHiiString (Handle, STR_SECURITY_NOT_SUPPORTED, NULL);
  }

  // Bit 0x4 counts only while 0x2 is set: 0x6 is locked, 0x2 unlocked, and 0x4 alone still reads
  // as disabled.
  if ((SecurityStateBits & 0x2) == 0) {
    StateId = STR_SECURITY_DISABLED;
  } else if ((SecurityStateBits & 0x4) != 0) {
    StateId = STR_SECURITY_LOCKED;
  } else {
    StateId = STR_SECURITY_UNLOCKED;
  }

  pList = NULL;
  if (!AppendUiListItem (Handle, &pList, StateId)) {
    return NULL;
  }

  // Needed because BitsToUiList gives NULL for no flags, and AppendListItem would take that as a
  // failure and release the state text. With 0xE the code goes on and gives the locked text
  // followed by the frozen one.
  if ((SecurityStateBits & (0x10 | 0x200 | 0x8)) == 0) {
    return pList;
  }

  pFlags = BitsToUiList (Handle, SecurityStateBits, kFlagBits, ARRAY_SIZE (kFlagBits));
  // The result can be ignored: if the flags or the joined text could not be made, pList is already
  // released and NULL, which is what gets returned.
  AppendListItem (&pList, pFlags);
  ReleasePool (pFlags);
  return pList;
}

CHAR16 *
SecurityCapabilitiesToStr (
  IN UINT8  SecurityCapabilities
  )
{
  static const BIT_TEXT  kCapabilityBits[] = {
    { 0x1, u"Encryption" }, { 0x2, u"Erase" }
  };

  if (SecurityCapabilities == 0) {
    return CopyText (u"None");
  }

  return BitsToFixedList (SecurityCapabilities, kCapabilityBits, ARRAY_SIZE (kCapabilityBits));
}

CHAR16 *
MemoryModesToStr (
  IN UINT8  MemoryModes
  )
{
  static const BIT_TEXT  kModeBits[] = {
    { 0x1, u"Memory Mode" }, { 0x4, u"App Direct" }
  };

  // With neither bit set the result is NULL, not "None" as for the security capabilities, so
  // callers must expect NULL without a memory failure.
  return BitsToFixedList (MemoryModes, kModeBits, ARRAY_SIZE (kModeBits));
}

// Returns a constant that must not be released, unlike the list functions around it.
const CHAR16 *
InterleaveSizeToStr (
  IN UINT8  InterleaveSizeBits
  )
{
  static const BIT_TEXT  kSizeBits[] = {
    { 0x1, u"64B" }, { 0x2, u"128B" }, { 0x4, u"256B" }, { 0x40, u"4KB" }, { 0x80, u"1GB" }
  };
  UINTN  Index;

  // Only the first matching size is told, which is the smallest: 0x44 gives "256B", not "4KB".
  for (Index = 0; Index < ARRAY_SIZE (kSizeBits); Index++) {
    if ((InterleaveSizeBits & kSizeBits[Index].Bit) != 0) {
      return kSizeBits[Index].pText;
    }
  }

  // InterleaveSettingsToString relies on this NULL to recognise an unusable size and write
  // "Error".
  return NULL;
}

CHAR16 *
LastShutdownStatusToStr (
  IN UINT32            LastShutdownStatus,
  IN FIRMWARE_VERSION  FwVersion
  )
{
  static const BIT_TEXT  kCauseBits[] = {
    { 0x1, u"PM ADR Command Received" },
    { 0x2, u"PM S3 Received" },
    { 0x4, u"PM S5 Received" },
    { 0x8, u"DDRT Power Fail Command Received" },
    { 0x10, u"PMIC 12V/DDRT 1.2V Power Loss (PLI)" },
    { 0x20, u"PM Warm Reset Received" },
    { 0x40, u"Thermal Shutdown Received" },
    { 0x80, u"Controller's FW State Flush Complete" },
    { 0x100, u"Viral Interrupt Received" },
    { 0x200, u"Surprise Clock Stop Received" },
    { 0x400, u"Write Data Flush Complete" },
    { 0x800, u"PM S4 Received" },
    { 0x1000, u"PM Idle Received" },
    { 0x1000, u"SRE Clock Stop Received" },
    { 0x2000, u"DDRT Surprise Reset Received" },
  };
  // Each mask spans four bits, 14 to 17 and 18 to 21, and a flush counts as complete only when all
  // four are set: 0x3C000 is complete, 0x1C000 is not.
  const UINT32  ExtendedFlushBits   = 0xFu << 14;
  const UINT32  SxExtendedFlushBits = 0xFu << 18;
  CHAR16        *pList;
  UINT32        Causes;
  BOOLEAN       Made;

  // Filtering works on a copy, so the flush tests below still see the status as it was passed in.
  Causes = LastShutdownStatus;
  // From interface 3 on this bit means something else and is not told.
  if (FwVersion.FwApiMajor >= 3) {
    Causes &= ~0x80u;
  }

  pList = BitsToFixedList (Causes, kCauseBits, ARRAY_SIZE (kCauseBits));
  // NULL from the list builder can mean no cause or exhausted memory. If none of the table's bits
  // 0 to 13 was set, the empty list is fine and the flush texts start it; otherwise the text must
  // not pretend that there was no cause.
  Made  = (BOOLEAN)(pList != NULL || (Causes & 0x3FFF) == 0);
  if (Made) {
    Made = AppendListItem (&pList, (LastShutdownStatus & ExtendedFlushBits) == ExtendedFlushBits ?
                           u"Extended Flush Complete" : u"Extended Flush Not Complete");
  }
  // Skipped after a failure, since appending to the released list would start a new one holding
  // only this last item.
  if (Made) {
    AppendListItem (&pList, (LastShutdownStatus & SxExtendedFlushBits) == SxExtendedFlushBits ?
                    u"Sx Extended Flush Complete" : u"Sx Extended Flush Not Complete");
  }

  // At least two flush items are appended on success, so NULL here means that something could not
  // be allocated. A status of 0 still reads "Extended Flush Not Complete, Sx Extended Flush Not
  // Complete".
  if (pList == NULL) {
    return CopyText (u"Unknown");
  }

  return pList;
}

//
// Other values
//

CHAR16 *
DimmLocationToStr (
  IN UINT32  DeviceHandle,
  IN UINT16  SubsystemDeviceId
  )
{
  static const CHAR16 *const  kLettersFromGen3[] = { u"A", u"B", u"C", u"D" };
  static const CHAR16 *const  kLettersBeforeGen3[] = { u"A", u"S", u"B", u"C" };
  UINT32                      LetterIndex;
  const CHAR16                *pLetter;

  // Bits 4 and 5 choose the letter, and the mask keeps the index within the four entries whatever
  // the handle holds.
  LetterIndex = (DeviceHandle >> 4) & 0x3;
  pLetter     = SubsystemDeviceId >= SUBSYSTEM_DEVICE_ID_GEN3 ? kLettersFromGen3[LetterIndex] :
                kLettersBeforeGen3[LetterIndex];

  // Handle 0x0021 has letter index 2 and number 1, giving "C1, 0x0021" from generation 3 on and
  // "B1, 0x0021" before it. Only the low 16 bits of the handle are printed.
  return CatSPrint (NULL, u"%ls%d, 0x%04x", pLetter, DeviceHandle & 0x3, DeviceHandle & 0xFFFF);
}

CHAR16 *
TypedValueToStr (
  IN const DIMM_INFO_ATTRIB  *pAttrib,
  IN const CHAR16            *pFormat OPTIONAL
  )
{
  // One character longer than the stored string, to leave room for the terminator added below.
  CHAR16  Text[DIMM_INFO_ATTRIB_STRING_LENGTH + 1];

  // EFI_UNSUPPORTED is itself an error code, so it must be tested before EFI_ERROR; otherwise an
  // unsupported attribute would read "Unknown" instead of giving NULL.
  if (pAttrib == NULL || pAttrib->Status == EFI_UNSUPPORTED) {
    return NULL;
  }

  if (EFI_ERROR (pAttrib->Status)) {
    return CopyText (u"Unknown");
  }

  // Type selects which member of Value is read. A format given by the caller must fit that type
  // and take one argument: a text for a string, a number for the integer types.
  switch (pAttrib->Type) {
    case DIMM_INFO_ATTRIB_TYPE_STRING:
      // The value bytes need not hold a terminator.
      CopyBytes (Text, pAttrib->Value.String, sizeof (pAttrib->Value.String));
      Text[DIMM_INFO_ATTRIB_STRING_LENGTH] = u'\0';
      return CatSPrint (NULL, pFormat != NULL ? pFormat : u"%ls", static_cast<const CHAR16 *>(Text));
    case DIMM_INFO_ATTRIB_TYPE_UINT8:
      return CatSPrint (NULL, pFormat != NULL ? pFormat : u"%d", pAttrib->Value.Uint8);
    case DIMM_INFO_ATTRIB_TYPE_UINT16:
      return CatSPrint (NULL, pFormat != NULL ? pFormat : u"%d", pAttrib->Value.Uint16);
    case DIMM_INFO_ATTRIB_TYPE_UINT32:
      return CatSPrint (NULL, pFormat != NULL ? pFormat : u"%d", pAttrib->Value.Uint32);
    case DIMM_INFO_ATTRIB_TYPE_BOOLEAN:
      // With a format the raw value is printed; the words TRUE and FALSE appear only without one.
      if (pFormat != NULL) {
        return CatSPrint (NULL, pFormat, pAttrib->Value.Boolean);
      }
      return CopyText (pAttrib->Value.Boolean ? u"TRUE" : u"FALSE");
    default:
      return NULL;
  }
}

EFI_STATUS
InterleaveSettingsToString (
  IN     UINT64  Interleaved,
  IN     UINT8   Ways,
  IN     UINT8   ImcSizeBits,
  IN     UINT8   ChannelSizeBits,
  IN OUT CHAR16  **ppText
  )
{
  const CHAR16  *pImcSize;
  const CHAR16  *pChannelSize;

  if (ppText == NULL) {
    NVDIMM_DBG ("NULL parameter provided");
    return EFI_INVALID_PARAMETER;
  }

  // *ppText must be NULL or pool text on entry, because each branch releases it. "N/A" and the
  // full description are appended to what it held, whereas "Error" takes its place.
  if (Interleaved == 0) {
    *ppText = CatSPrintReplace (*ppText, u"N/A");
  } else {
    pImcSize     = InterleaveSizeToStr (ImcSizeBits);
    pChannelSize = InterleaveSizeToStr (ChannelSizeBits);
    // Both sizes must be known. Ways 6 with IMC bits 0x40 and channel bits 0x4 gives "x6 - 4KB IMC
    // x 256B Channel".
    if (pImcSize == NULL || pChannelSize == NULL) {
      ReleasePool (*ppText);
      *ppText = CopyText (u"Error");
    } else {
      *ppText = CatSPrintReplace (*ppText, u"x%d - %ls IMC x %ls Channel", Ways, pImcSize, pChannelSize);
    }
  }

  return *ppText == NULL ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

CHAR16 *
EpochTimeToStr (
  IN UINT64  TimeInSeconds,
  IN UINT8   Format
  )
{
  static const CHAR16 *const  kWeekdays[] = { u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat" };
  static const CHAR16 *const  kMonths[]   = {
    u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun", u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"
  };
  UINT64                      Days;
  UINT64                      SecondOfDay;
  UINT64                      ShiftedDays;
  UINT64                      Era;
  UINT64                      DayOfEra;
  UINT64                      YearOfEra;
  UINT64                      DayOfYear;
  UINT64                      MonthFromMarch;
  UINT64                      Year;
  UINT32                      Month;
  UINT32                      Day;

  // Whole days and the rest of the day are handled separately: the days give the date and weekday,
  // the remainder the clock time. 951782400 gives day 11016 and second 0.
  Days        = TimeInSeconds / 86400;
  SecondOfDay = TimeInSeconds % 86400;

  // Counted from 0000-03-01 the leap day ends a year, and the Gregorian cycle
  // of 400 years has a fixed length; this holds for any 64-bit time.
  ShiftedDays    = Days + 719468;
  // 719468 days lie between 0000-03-01 and 1970-01-01, and 146097 days make 400 years. Day 11016
  // becomes 730484, which is era 4, day 146096, the last day of its cycle.
  Era            = ShiftedDays / 146097;
  DayOfEra       = ShiftedDays % 146097;
  // Removes the leap days before dividing by 365, with corrections for the century and 400-year
  // rules. For day 146096 this is (146096 - 100 + 4 - 1) / 365 = 399; without the final -1 it
  // would reach 400, a year too far.
  YearOfEra      = (DayOfEra - DayOfEra / 1460 + DayOfEra / 36524 - DayOfEra / 146096) / 365;
  DayOfYear      = DayOfEra - (365 * YearOfEra + YearOfEra / 4 - YearOfEra / 100);
  // Five months from March on have 153 days, which makes the month lengths a linear formula. Day
  // of year 365 gives month 11 counted from March, then day 365 - 337 + 1 = 29.
  MonthFromMarch = (5 * DayOfYear + 2) / 153;
  Day            = (UINT32)(DayOfYear - (153 * MonthFromMarch + 2) / 5 + 1);
  Month          = (UINT32)(MonthFromMarch < 10 ? MonthFromMarch + 3 : MonthFromMarch - 9);
  // January and February belong to the year that began the previous March, so they need one more:
  // 399 + 1600 + 1 = 2000, making the example 29 February 2000.
  Year           = YearOfEra + Era * 400 + (Month <= 2 ? 1 : 0);

  if (Format == EPOCH_FORMAT_LONG) {
    // Day 0 was a Thursday, index 4 in the table, hence the + 4. Day 11016 gives 11020 % 7 = 2, a
    // Tuesday.
    return CatSPrint (NULL, u"%ls %ls %02d %02d:%02d:%02d UTC %d", kWeekdays[(Days + 4) % 7], kMonths[Month - 1],
                      Day, SecondOfDay / 3600, SecondOfDay / 60 % 60, SecondOfDay % 60, Year);
  }

  // Every Format other than EPOCH_FORMAT_LONG ends here; time 0 gives "01/01/1970 00:00:00", month
  // first.
  return CatSPrint (NULL, u"%02d/%02d/%d %02d:%02d:%02d", Month, Day, Year, SecondOfDay / 3600,
                    SecondOfDay / 60 % 60, SecondOfDay % 60);
}
