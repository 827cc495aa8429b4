/*
 * Prints what the platform supports for persistent memory as one "/SystemCapabilities" data set.
 * ShowSystemCapabilities gets a SYSTEM_CAPABILITIES_INFO from the driver, builds a
 * CAPABILITY_SELECTION from the "-a" and "-d" options, and asks IsShown before writing each key.
 * Small helpers turn the packed mode bits into text. A failed capacity text does not stop the
 * remaining keys; its status is returned at the end. The buffers in the driver's answer belong to
 * the command and are released at Finish.
 */
#include <cli/commands/ShowSystemCapabilitiesCommand.h>

#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <driver/NvmDimmConfig.h>
#include <driver/TopologyOps.h>

#define SYSTEM_CAPABILITIES_ROOT  u"/SystemCapabilities"

#define ALIGNMENT_KEY                     u"Alignment"
#define ALLOWED_VOLATILE_MODE_KEY         u"AllowedVolatileMode"
#define CURRENT_VOLATILE_MODE_KEY         u"CurrentVolatileMode"
#define ALLOWED_APP_DIRECT_MODE_KEY       u"AllowedAppDirectMode"
#define MODES_SUPPORTED_KEY               u"ModesSupported"
#define SUPPORTED_APP_DIRECT_SETTINGS_KEY    u"SupportedAppDirectSettings"
#define RECOMMENDED_APP_DIRECT_SETTINGS_KEY  u"RecommendedAppDirectSettings"
#define MIN_NAMESPACE_SIZE_KEY            u"MinNamespaceSize"

static COMMAND  mShowSystemCapabilitiesCommand = {
  .Verb    = u"show",
  .Options = {
    VERBOSE_OPTION_SLOT,
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    ALL_OPTION_SLOT,
    DISPLAY_OPTION_SLOT,
    UNITS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    TARGET_SLOT (u"-system", NULL, TRUE, ValueEmpty),
    TARGET_SLOT (u"-capabilities", NULL, TRUE, ValueEmpty),
  },
  .Properties           = {},
  .Help                 = u"Show the platform supported PMem module capabilities.",
  .Run                  = ShowSystemCapabilities,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (FALSE),
};

/// The names "-d" accepts, in the order users are told them.
static const CHAR16 *const  mCapabilityAttributes[] = {
  u"PlatformConfigSupported",
  ALIGNMENT_KEY,
  ALLOWED_VOLATILE_MODE_KEY,
  CURRENT_VOLATILE_MODE_KEY,
  ALLOWED_APP_DIRECT_MODE_KEY,
  MODES_SUPPORTED_KEY,
  SUPPORTED_APP_DIRECT_SETTINGS_KEY,
  RECOMMENDED_APP_DIRECT_SETTINGS_KEY,
  MIN_NAMESPACE_SIZE_KEY,
  u"AppDirectMirrorSupported",
  u"DimmSpareSupported",
  u"AppDirectMigrationSupported",
  u"RenameNamespaceSupported",
  u"GrowAppDirectNamespaceSupported",
  u"ShrinkAppDirectNamespaceSupported",
  u"InitiateScrubSupported",
  u"AdrSupported",
  u"EraseDeviceDataSupported",
  u"EnableDeviceSecuritySupported",
  u"DisableDeviceSecuritySupported",
  u"UnlockDeviceSecuritySupported",
  u"FreezeDeviceSecuritySupported",
  u"ChangeDevicePassphraseSupported",
  u"ChangeMasterPassphraseSupported",
  u"MasterEraseDeviceDataSupported",
};

EFI_STATUS
RegisterShowSystemCapabilitiesCommand (
  VOID
  )
{
  return RegisterCommand (&mShowSystemCapabilitiesCommand);
}

/// Which keys are written: all ("-a"), the listed ones ("-d") or the defaults.
typedef struct {
  // Wins over the list and the defaults.
  BOOLEAN       All;
  // NULL when "-d" was not given. The text is borrowed: ShowSystemCapabilities owns it and
  // releases it at Finish, after the last use of the selection.
  const CHAR16  *pDisplayList;
} CAPABILITY_SELECTION;

// Decides whether a key is written, trying "-a", then the "-d" list, then the key's own default. A
// list replaces the defaults instead of adding to them: with "-d Alignment" only Alignment is
// written, although PlatformConfigSupported is shown by default.
static BOOLEAN
IsShown (
  IN const CAPABILITY_SELECTION  *pSelection,
  IN const CHAR16                *pKey,
  IN BOOLEAN                     ShownByDefault
  )
{
  if (pSelection->All) {
    return TRUE;
  }

  if (pSelection->pDisplayList != NULL) {
    return IsStringInCommaList (pSelection->pDisplayList, pKey);
  }

  return ShownByDefault;
}

/// Writes the text of a two-bit field of the memory modes state.
static VOID
PrintMemoryModeField (
  IN DATA_SET            *pDataSet,
  IN const CHAR16        *pKey,
  IN const CHAR16 *const (&Texts)[4],
  IN UINT8               MemoryModesState,
  IN UINT8               Shift
  )
{
  // The mask keeps the index within 0 to 3, and the array reference parameter accepts only tables
  // of exactly four texts, so the lookup cannot run past the table. For a state of 0x15 (binary 01
  // 01 01), shifts 0, 2 and 4 each give index 1: "2LM", "App Direct" and "1LM or 2LM".
  SetShowKey (pDataSet, pKey, Texts[(MemoryModesState >> Shift) & 0x3]);
}

// In this table and the next two, the position is the value of the two-bit field. Values without a
// meaning here still need an entry, "Unknown", because every index from 0 to 3 can occur.
static const CHAR16 *const  mAllowedVolatileModes[4]  = { u"1LM", u"1LM or 2LM", u"1LM+2LM", u"Unknown" };
static const CHAR16 *const  mCurrentVolatileModes[4]  = { u"1LM", u"2LM", u"1LM+2LM", u"Unknown" };
static const CHAR16 *const  mAllowedAppDirectModes[4] = { u"Disabled", u"App Direct", u"Unknown", u"Unknown" };

/// Bits 4-5 of the memory modes state.
static VOID
PrintAllowedVolatileMode (
  IN DATA_SET  *pDataSet,
  IN UINT8     MemoryModesState
  )
{
  PrintMemoryModeField (pDataSet, ALLOWED_VOLATILE_MODE_KEY, mAllowedVolatileModes, MemoryModesState, 4);
}

/// Bits 0-1 of the memory modes state.
static VOID
PrintCurrentVolatileMode (
  IN DATA_SET  *pDataSet,
  IN UINT8     MemoryModesState
  )
{
  PrintMemoryModeField (pDataSet, CURRENT_VOLATILE_MODE_KEY, mCurrentVolatileModes, MemoryModesState, 0);
}

/// Bits 2-3 of the memory modes state.
static VOID
PrintAllowedAppDirectMode (
  IN DATA_SET  *pDataSet,
  IN UINT8     MemoryModesState
  )
{
  PrintMemoryModeField (pDataSet, ALLOWED_APP_DIRECT_MODE_KEY, mAllowedAppDirectModes, MemoryModesState, 2);
}

/// The supported modes joined by ", "; the key is left out when none is set.
static VOID
PrintSupportedMemoryModes (
  IN DATA_SET  *pDataSet,
  IN UINT8     MemoryModesSupported
  )
{
  // The position in this array is the bit number in MemoryModesSupported, so the order must not
  // change. A value of 0x5 has bits 0 and 2 set and gives "1LM, App Direct".
  static const CHAR16 *const  Modes[] = { u"1LM", u"2LM", u"App Direct" };
  CHAR16                      *pText;
  CHAR16                      *pLonger;
  UINTN                       Bit;

  pText = NULL;
  for (Bit = 0; Bit < ARRAY_SIZE (Modes); Bit++) {
    if ((MemoryModesSupported & (1u << Bit)) == 0) {
      continue;
    }

    // The first mode starts the text and later ones are appended after a comma. The old text is an
    // input of the new one, so it can be released only after the new one is made.
    pLonger = (pText == NULL) ? CatSPrintNew (u"%ls", Modes[Bit]) : CatSPrintNew (u"%ls, %ls", pText, Modes[Bit]);
    ReleasePool (pText);
    pText = pLonger;
    // When a longer text cannot be made, the old one has already been released, so there is
    // nothing left to free. The key is then left out, and the caller is not told.
    if (pText == NULL) {
      return;
    }
  }

  SetShowKey (pDataSet, MODES_SUPPORTED_KEY, pText);
  ReleasePool (pText);
}

EFI_STATUS
ShowSystemCapabilities (
  IN COMMAND  *pCmd
  )
{
  NVMDIMM_CONFIG_PROTOCOL   *pNvmDimmConfigProtocol;
  SYSTEM_CAPABILITIES_INFO  Info;
  CAPABILITY_SELECTION      Selection;
  CHAR16                    *pDisplayList;
  CHAR16                    *pSettings;
  DATA_SET                  *pDataSet;
  EFI_STATUS                Status;
  EFI_STATUS                AlignmentStatus;
  EFI_STATUS                MinNsStatus;
  UINT16                    Units;
  UINTN                     Index;

  // Finish reads pCmd, so a NULL command must return before any jump there.
  if (pCmd == NULL) {
    QueueMessage ((PRINTER_CONTEXT *)NULL, EFI_INVALID_PARAMETER, u"%ls", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  // Clearing Info before the first jump matters, since Finish releases its two interleave pointers
  // even when the driver was never asked.
  ZeroBytes (&Info, sizeof (Info));
  pDisplayList = NULL;

  Status = GetDisplayUnits (pCmd, &Units);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = OpenShowConfigProtocol (pCmd, &pNvmDimmConfigProtocol);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  Status = pNvmDimmConfigProtocol->GetSystemCapabilitiesInfo (pNvmDimmConfigProtocol, &Info);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    goto Finish;
  }

  // The long option name is tried first and the short one only when the long one has no value. The
  // text belongs to this function until Finish.
  pDisplayList = GetOptionValue (pCmd, DISPLAY_OPTION);
  if (pDisplayList == NULL) {
    pDisplayList = GetOptionValue (pCmd, DISPLAY_OPTION_SHORT);
  }

  if (pDisplayList != NULL) {
    // The names are checked before the combination with "-a", so "-a" together with a misspelt
    // "-d" name reports the name. Both checks come before the first key is written.
    Status = CheckDisplayListValues (pDisplayList, mCapabilityAttributes, ARRAY_SIZE (mCapabilityAttributes));
    if (EFI_ERROR (Status)) {
      QueueMessage (pCmd, Status, u"%ls", u"Syntax Error: Incorrect value for option -d|-display.");
      goto Finish;
    }
  }

  Selection.All          = CommandHasOption (pCmd, ALL_OPTION) || CommandHasOption (pCmd, ALL_OPTION_SHORT);
  Selection.pDisplayList = pDisplayList;
  if (Selection.All && pDisplayList != NULL) {
    QueueMessage (pCmd, EFI_INVALID_PARAMETER, u"%ls",
                  u"Syntax Error: Options -a|-all and -d|-display can not be used together.");
    Status = EFI_INVALID_PARAMETER;
    goto Finish;
  }

  pDataSet = LookupShowDataSet (pCmd->pPrintCtx, SYSTEM_CAPABILITIES_ROOT);

  if (IsShown (&Selection, u"PlatformConfigSupported", TRUE)) {
    // Only the lowest bit is printed, so a raw value of 3 shows as 1.
    SetShowKeyFormat (pDataSet, u"PlatformConfigSupported", u"%d", Info.PlatformConfigSupported & 0x1);
  }

  // Kept apart from Status so that a failed text does not end the output. It stays EFI_SUCCESS
  // when the key is not selected or the exponent is 64 or more.
  AlignmentStatus = EFI_SUCCESS;
  if (IsShown (&Selection, ALIGNMENT_KEY, TRUE)) {
    // The exponent comes from the PCAT: one that no 64-bit size holds has no text.
    if (Info.InterleaveAlignmentSize < 64) {
      // The field is a power of two: an exponent of 30 gives 1073741824 bytes. The constant has to
      // be 64 bits wide, because shifting a 32-bit one by 32 or more is undefined.
      AlignmentStatus = SetShowCapacityKey (pDataSet, ALIGNMENT_KEY, 1ull << Info.InterleaveAlignmentSize, Units);
    }
  }

  if (IsShown (&Selection, ALLOWED_VOLATILE_MODE_KEY, TRUE)) {
    PrintAllowedVolatileMode (pDataSet, Info.MemoryModesState);
  }

  if (IsShown (&Selection, CURRENT_VOLATILE_MODE_KEY, TRUE)) {
    PrintCurrentVolatileMode (pDataSet, Info.MemoryModesState);
  }

  if (IsShown (&Selection, ALLOWED_APP_DIRECT_MODE_KEY, TRUE)) {
    PrintAllowedAppDirectMode (pDataSet, Info.MemoryModesState);
  }

  // From here on, keys are off by default and appear only with "-a" or when "-d" names them.
  if (IsShown (&Selection, MODES_SUPPORTED_KEY, FALSE)) {
    PrintSupportedMemoryModes (pDataSet, Info.MemoryModesSupported);
  }

  MinNsStatus = EFI_SUCCESS;
  if (IsShown (&Selection, MIN_NAMESPACE_SIZE_KEY, FALSE)) {
    MinNsStatus = SetShowCapacityKey (pDataSet, MIN_NAMESPACE_SIZE_KEY, Info.MinNsSize, Units);
  }

  {
    // Pairs each key with its value from Info, which is why the table is built here after the
    // driver call and is not static. A key added here must also go into mCapabilityAttributes, or
    // "-d" will reject its name. Values are printed as they are, without a mask.
    const struct {
      const CHAR16  *pKey;
      UINT8         Value;
    } Flags[] = {
      { u"AppDirectMirrorSupported", Info.AppDirectMirrorSupported },
      { u"DimmSpareSupported", Info.DimmSpareSupported },
      { u"AppDirectMigrationSupported", Info.AppDirectMigrationSupported },
      { u"RenameNamespaceSupported", Info.RenameNsSupported },
      { u"GrowAppDirectNamespaceSupported", Info.GrowAppDirectNsSupported },
      { u"ShrinkAppDirectNamespaceSupported", Info.ShrinkAppDirectNsSupported },
      { u"InitiateScrubSupported", Info.InitiateScrubSupported },
      { u"AdrSupported", Info.AdrSupported },
      { u"EraseDeviceDataSupported", Info.EraseDeviceDataSupported },
      { u"EnableDeviceSecuritySupported", Info.EnableDeviceSecuritySupported },
      { u"DisableDeviceSecuritySupported", Info.DisableDeviceSecuritySupported },
      { u"UnlockDeviceSecuritySupported", Info.UnlockDeviceSecuritySupported },
      { u"FreezeDeviceSecuritySupported", Info.FreezeDeviceSecuritySupported },
      { u"ChangeDevicePassphraseSupported", Info.ChangeDevicePassphraseSupported },
      { u"ChangeMasterPassphraseSupported", Info.ChangeMasterPassphraseSupported },
      { u"MasterEraseDeviceDataSupported", Info.MasterEraseDeviceDataSupported },
    };

    for (Index = 0; Index < ARRAY_SIZE (Flags); Index++) {
      if (IsShown (&Selection, Flags[Index].pKey, FALSE)) {
        SetShowKeyFormat (pDataSet, Flags[Index].pKey, u"%d", Flags[Index].Value);
      }
    }
  }

  // This block and the next make their text from the same interleave arrays and differ only in the
  // BOOLEAN argument, FALSE for the supported and TRUE for the recommended settings. Each text is
  // released here, while the arrays stay in place until Finish.
  if (IsShown (&Selection, SUPPORTED_APP_DIRECT_SETTINGS_KEY, FALSE)) {
    pSettings = PrintAppDirectSettings (Info.pInterleaveFormatsSupported, Info.InterleaveFormatsSupportedNum,
                                        Info.pInterleaveSize, FALSE, APP_DIRECT_SETTINGS_STYLE_TEXT);
    SetShowKey (pDataSet, SUPPORTED_APP_DIRECT_SETTINGS_KEY, pSettings);
    ReleasePool (pSettings);
  }

  if (IsShown (&Selection, RECOMMENDED_APP_DIRECT_SETTINGS_KEY, FALSE)) {
    pSettings = PrintAppDirectSettings (Info.pInterleaveFormatsSupported, Info.InterleaveFormatsSupportedNum,
                                        Info.pInterleaveSize, TRUE, APP_DIRECT_SETTINGS_STYLE_TEXT);
    SetShowKey (pDataSet, RECOMMENDED_APP_DIRECT_SETTINGS_KEY, pSettings);
    ReleasePool (pSettings);
  }

  // If both capacity texts failed, the alignment's status is the one returned.
  Status = EFI_ERROR (AlignmentStatus) ? AlignmentStatus : MinNsStatus;

Finish:
  FlushShowPrinter (pCmd->pPrintCtx);
  ReleasePool (Info.pInterleaveFormatsSupported);
  ReleasePool (Info.pInterleaveSize);
  ReleasePool (pDisplayList);
  return Status;
}
