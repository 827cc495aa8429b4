/*
 * Prints the PMem modules of the system, either as a five-column table or, with -all or -display,
 * as a list of keys per module. ShowDimms checks the options and owns all buffers, RunShowDimms
 * gathers the filters and module records, and WriteDimmList fills one printer data set per shown
 * module. Each printed key is a row of a table that pairs its name with a function making its
 * text, and WriteKey is the common path from such a row to the data set. A SHOW_DIMMS_RUN travels
 * through these functions with the driver protocol, the units, the boot status of the current
 * module and a deferred formatting status. The placeholder mode is shared with the rest of the
 * process, so it is set only after the options have been read and is reset on the way out.
 */
#include <cli/commands/ShowDimmsCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/CommandParser.h>
#include <cli/CommandStart.h>
#include <cli/DimmSelection.h>
#include <cli/FunctionalDimmRecords.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <common/CommandStatus.h>
#include <common/Convert.h>
#include <common/DisplayPreferences.h>
#include <common/FieldPlaceholder.h>
#include <common/FwImage.h>
#include <common/ModuleChecks.h>
#include <common/ProtocolUtility.h>
#include <common/Sensors.h>
#include <common/Utility.h>
#include <common/ValueText.h>
#include <driver/NvmDimmConfig.h>
#include <shim/DebugLog.h>

#define DIMM_LIST_ROOT        u"/DimmList"
// The number is the module's index in the full record list, not a count of shown modules. When a
// filter hides module 1 of three, the nodes are Dimm[0] and Dimm[2]. The root and node names must
// match DIMM_LIST_ROOT and the column paths of the table attributes.
#define DIMM_NODE_PATH        u"/DimmList/Dimm[%d]"
#define DIMM_ID_KEY           u"DimmID"
#define NOT_APPLICABLE_TEXT   u"N/A"
#define UNKNOWN_TEXT          u"Unknown"
#define MIXED_SKU_MESSAGE     u"Warning: Mixed SKU detected. Driver functionalities limited.\n"
#define UNSUPPORTED_FIELDS_MESSAGE \
  u"Error: One or more of the fields specified are not supported on all the PMem modules."

/// The interface format code of the modules this system manages.
#define NON_ENERGY_BACKED_BYTE_ADDRESSABLE_IFC  0x0301

/// Characters of a module identifier as the preference gives it.
#define DIMM_ID_TEXT_SIZE  MAX_DIMM_UID_LENGTH

// RegisterCommand receives the address of this template, which is why it has static storage. Both
// targets accept an empty value; for the DIMM target RunShowDimms then applies no module filter.
static COMMAND  mShowDimmsCommand = {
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
    TARGET_SLOT (DIMM_TARGET, u"DimmIDs", TRUE, ValueOptional),
    TARGET_SLOT (SOCKET_TARGET, u"SocketIDs", FALSE, ValueOptional),
  },
  .Properties = {},
  PRINTER_CONTROLLED_TEMPLATE_TAIL (u"Show information about one or more PMem modules.", ShowDimms),
};

// The names CheckAllAndDisplayOptions is given for -display. A new key needs an entry here as well
// as a row in mGeneralKeys or mManageableKeys. The array size comes from
// SHOW_DIMMS_DISPLAY_NAME_COUNT: too many names do not compile, while too few leave NULL pointers
// at the end, so the constant has to change together with the list.
const CHAR16 *const  gShowDimmsDisplayNames[SHOW_DIMMS_DISPLAY_NAME_COUNT] = {
  u"DimmID", u"SocketID", u"FWVersion", u"FWAPIVersion", u"FWActiveAPIVersion", u"InterfaceFormatCode",
  u"Capacity", u"ManageabilityState", u"PopulationViolation", u"LockState", u"SVNDowngrade",
  u"SecureErasePolicy", u"S3ResumeOptIn", u"FwActivateOptIn", u"HealthState", u"HealthStateReason",
  u"FormFactor", u"VendorID", u"ManufacturerID", u"DeviceID", u"RevisionID", u"SubsystemVendorID",
  u"SubsystemDeviceID", u"SubsystemRevisionID", u"ControllerRevisionID", u"ManufacturingInfoValid",
  u"ManufacturingLocation", u"ManufacturingDate", u"PartNumber", u"SerialNumber", u"DeviceLocator",
  u"MemControllerID", u"DataWidth", u"TotalWidth", u"Speed", u"MemoryCapacity", u"AppDirectCapacity",
  u"UnconfiguredCapacity", u"PackageSparingEnabled", u"PackageSparingCapable", u"PackageSparesAvailable",
  u"IsNew", u"BankLabel", u"MemoryType", u"AveragePowerReportingTimeConstant", u"Manufacturer", u"ChannelID",
  u"SlotID", u"ChannelPos", u"PeakPowerBudget", u"AvgPowerLimit", u"AvgPowerTimeConstant",
  u"MemoryBandwidthBoostFeature", u"MemoryBandwidthBoostMaxPowerLimit",
  u"MemoryBandwidthBoostAveragePowerTimeConstant", u"MaxAveragePowerLimit",
  u"MaxMemoryBandwidthBoostMaxPowerLimit", u"MaxMemoryBandwidthBoostAveragePowerTimeConstant",
  u"MemoryBandwidthBoostAveragePowerTimeConstantStep", u"MaxAveragePowerReportingTimeConstant",
  u"AveragePowerReportingTimeConstantStep", u"LatchedLastShutdownStatus", u"UnlatchedLastShutdownStatus",
  u"MaxMediaTemperature", u"MaxControllerTemperature", u"ThermalThrottleLossPercent", u"DimmHandle",
  u"DimmUID", u"ModesSupported", u"SecurityCapabilities", u"MasterPassphraseEnabled",
  u"ConfigurationStatus", u"SKUViolation", u"ARSStatus", u"OverwriteStatus", u"LastShutdownTime",
  u"InaccessibleCapacity", u"ReservedCapacity", u"ViralPolicy", u"ViralState", u"AitDramEnabled",
  u"BootStatus", u"PhysicalID", u"ErrorInjectionEnabled", u"MediaTemperatureInjectionEnabled",
  u"SoftwareTriggersEnabled", u"SoftwareTriggersEnabledDetails", u"PoisonErrorInjectionsCounter",
  u"PoisonErrorClearCounter", u"MediaTemperatureInjectionsCounter", u"SoftwareTriggersCounter",
  u"BootStatusRegister", u"AveragePower", u"Average12vPower", u"Average1_2vPower", u"ExtendedAdrEnabled",
  u"PpcExtendedAdrEnabled", u"LatchSystemShutdownState", u"PreviousPowerCycleLatchSystemShutdownState",
  u"MixedSKU", u"FIPSModeStatus",
};

// The keys that WriteListEntry sets to "N/A" for an unmanageable module, in this order. A key
// added to mManageableKeys needs its name here too, or unmanageable modules will show no line for
// it. The size constant has to follow the list, since missing entries would be NULL.
const CHAR16 *const  gShowDimmsManageableOnlyNames[SHOW_DIMMS_MANAGEABLE_NAME_COUNT] = {
  u"ManufacturerID", u"ControllerRevisionID", u"MemoryCapacity", u"AppDirectCapacity", u"UnconfiguredCapacity",
  u"InaccessibleCapacity", u"ReservedCapacity", u"PackageSparingCapable", u"PackageSparingEnabled",
  u"PackageSparesAvailable", u"IsNew", u"AveragePowerReportingTimeConstant", u"ViralPolicy", u"ViralState",
  u"PeakPowerBudget", u"AvgPowerLimit", u"AvgPowerTimeConstant", u"MemoryBandwidthBoostFeature",
  u"MemoryBandwidthBoostMaxPowerLimit", u"MemoryBandwidthBoostAveragePowerTimeConstant",
  u"MaxAveragePowerLimit", u"MaxMemoryBandwidthBoostMaxPowerLimit",
  u"MaxMemoryBandwidthBoostAveragePowerTimeConstant", u"MemoryBandwidthBoostAveragePowerTimeConstantStep",
  u"MaxAveragePowerReportingTimeConstant", u"AveragePowerReportingTimeConstantStep",
  u"LatchedLastShutdownStatus", u"UnlatchedLastShutdownStatus", u"MaxMediaTemperature",
  u"MaxControllerTemperature", u"ThermalThrottleLossPercent", u"LastShutdownTime", u"ModesSupported",
  u"SecurityCapabilities", u"MasterPassphraseEnabled", u"ConfigurationStatus", u"SKUViolation", u"ARSStatus",
  u"OverwriteStatus", u"AitDramEnabled", u"BootStatus", u"ErrorInjectionEnabled",
  u"MediaTemperatureInjectionEnabled", u"SoftwareTriggersEnabled", u"SoftwareTriggersEnabledDetails",
  u"PoisonErrorInjectionsCounter", u"PoisonErrorClearCounter", u"MediaTemperatureInjectionsCounter",
  u"SoftwareTriggersCounter", u"BootStatusRegister", u"AveragePower", u"Average12vPower", u"Average1_2vPower",
  u"ExtendedAdrEnabled", u"PpcExtendedAdrEnabled", u"LatchSystemShutdownState",
  u"PreviousPowerCycleLatchSystemShutdownState", u"MixedSKU", u"FIPSModeStatus",
};

// The heading refers to the DimmID key, and WriteListEntry writes that key even when the -display
// list omits it.
static const PRINTER_LIST_ATTRIB  mShowDimmsListAttributes = {
  {
    { u"Dimm", u"---DimmID=$(DimmID)---", u"   %ls=%ls", DIMM_ID_KEY },
  }
};

// The column order is set here and differs from the order in which mTableKeys has the values
// written. The last part of each path must equal a key that WriteTableRow writes, otherwise the
// column has no value to show.
static const PRINTER_TABLE_ATTRIB  mShowDimmsTableAttributes = {
  {
    { u"DimmID", 22, u"/DimmList/Dimm.DimmID" },
    { u"Capacity", 25, u"/DimmList/Dimm.Capacity" },
    { u"LockState", 31, u"/DimmList/Dimm.LockState" },
    { u"HealthState", 19, u"/DimmList/Dimm.HealthState" },
    { u"FWVersion", 13, u"/DimmList/Dimm.FWVersion" },
  }
};

static const PRINTER_VIEW_ATTRIBS  mShowDimmsViewAttributes = { &mShowDimmsListAttributes, &mShowDimmsTableAttributes };

/// What one run knows beyond the module record.
typedef struct {
  // Borrowed from OpenConfigProtocolForCommand; used here for the key texts that need a further
  // driver call, which are the boot status and the FIPS mode.
  NVMDIMM_CONFIG_PROTOCOL  *pProtocol;
  // Owned by ShowDimms, which frees it after the output. Among the key texts only the FIPS mode
  // call uses it.
  COMMAND_STATUS           *pCommandStatus;
  // The unit chosen for the command, handed to MakeCapacityString for every capacity of the run.
  UINT16                   Units;
  // A result for the whole system, so the MixedSKU key shows the same value on each manageable
  // module, even when -dimm or -socket narrows the list.
  BOOLEAN                  MixedSku;
  /// Status of the last identifier or capacity text made.
  EFI_STATUS               FormatStatus;
  /// The boot status of the module being written, read once when first needed.
  BOOLEAN                  BootStatusRead;
  // Printed as two 32-bit halves: 0x0000000100000002 becomes "0x00000001_00000002". It belongs to
  // the current module only while BootStatusRead is TRUE.
  UINT64                   Bsr;
  // Filled by the same driver call as Bsr and turned into words by the BootStatus key.
  UINT16                   BootStatusBitmask;
} SHOW_DIMMS_RUN;

/**
  The text of one key: *ppText receives a new pool text, or NULL when none
  can be made (the key is then left out, or shows the placeholder). An error
  ends the command.
**/
typedef EFI_STATUS (*DIMM_KEY_TEXT) (
  IN OUT SHOW_DIMMS_RUN   *pRun,
  IN     const DIMM_INFO  *pDimm,
  OUT    CHAR16           **ppText
  );

/// FALSE when the module has no such key at all (not even a placeholder).
typedef BOOLEAN (*DIMM_KEY_APPLIES) (
  IN const DIMM_INFO  *pDimm
  );

// One row of a key table. The position of a row in its table is its place in the output, and the
// first row of mGeneralKeys has the extra duty of being the key that is always written.
typedef struct {
  // Must be spelled exactly as in the name lists, because the -display filter and FindKey both
  // compare by name.
  const CHAR16      *pKey;
  // Makes the text; WriteKey releases it afterwards, so it must return pool memory and never a
  // constant string.
  DIMM_KEY_TEXT     Text;
  // NULL means the key applies to every module whose table is walked. It is asked before Text, so
  // a key that does not apply costs no text and no driver call.
  DIMM_KEY_APPLIES  Applies;
} DIMM_KEY;

// ---- Text helpers --------------------------------------------------------

static CHAR16 *
CopyText (
  IN const CHAR16  *pText
  )
{
  // The text goes through a "%ls" format rather than being the format itself, so a percent sign in
  // it is printed as it stands.
  return CatSPrintNew (u"%ls", pText);
}

/// "Unknown" when the part could not be read, else the text made from it.
static CHAR16 *
UnknownOr (
  IN BOOLEAN  NotRead,
  IN CHAR16   *pText
  )
{
  // Takes over pText in both cases: it is either handed back or released. As C++ evaluates
  // arguments before the call, the text is built even when NotRead is TRUE, so the converters also
  // run on fields that were not read.
  if (!NotRead) {
    return pText;
  }

  ReleasePool (pText);
  return CopyText (UNKNOWN_TEXT);
}

// ErrorMask has one bit per part of the record that failed to load. Several keys may test the same
// bit; a failed capacity read, for example, turns all five partition capacities into "Unknown"
// while the total Capacity key is not tested.
static BOOLEAN
HasError (
  IN const DIMM_INFO  *pDimm,
  IN UINT32           ErrorBit
  )
{
  return (BOOLEAN)((pDimm->ErrorMask & ErrorBit) != 0);
}

/// A text field of the record, bounded by its own size.
static CHAR16 *
FieldText (
  IN const CHAR16  *pField,
  IN UINTN         FieldLength
  )
{
  CHAR16  *pText;

  // One extra zeroed character ends the text even when the field uses its full length. A field of
  // 16 characters gets 17, of which the last stays 0. The copy length is in bytes, hence the
  // factor of sizeof (CHAR16).
  pText = static_cast<CHAR16 *>(AllocateZeroPool ((FieldLength + 1) * sizeof (CHAR16)));
  if (pText != NULL) {
    CopyBytes (pText, pField, FieldLength * sizeof (CHAR16));
  }

  return pText;
}

// The length is taken with ARRAY_SIZE, so the argument must be an array member of the record and
// not a pointer to text.
#define FIELD_TEXT(Field)  FieldText ((Field), ARRAY_SIZE (Field))

/// A setting's opt-in word through its UINT8 text converter; any larger word is unknown.
static CHAR16 *
OptInText (
  IN UINT32  Value,
  IN CHAR16  *(*ToStr)(EFI_HANDLE, UINT8)
  )
{
  // A plain cast would keep only the low byte, so 0x100 would become 0 and read as a real state.
  // The clamp turns every value above 255 into 255 instead.
  return ToStr (NULL, (Value > MAX_UINT8) ? (UINT8)MAX_UINT8 : (UINT8)Value);
}

// A failure does not end the command. It gives NULL, which leads to a missing or placeholder
// value, and is kept in FormatStatus, which RunShowDimms looks at after all modules are written.
static CHAR16 *
CapacityText (
  IN OUT SHOW_DIMMS_RUN  *pRun,
  IN     UINT64          Capacity
  )
{
  CHAR16  *pText;

  pText             = NULL;
  pRun->FormatStatus = MakeCapacityString (NULL, Capacity, pRun->Units, TRUE, &pText);
  if (EFI_ERROR (pRun->FormatStatus)) {
    ReleasePool (pText);
    return NULL;
  }

  return pText;
}

// Tests the interface version held in FwVer. The separate FwActiveApiMajor and FwActiveApiMinor
// pair, which has a key of its own, plays no part in these decisions.
static BOOLEAN
FwApiAtLeast (
  IN const DIMM_INFO  *pDimm,
  IN UINT8            Major,
  IN UINT8            Minor
  )
{
  return IsFisVersionAtLeast (pDimm->FwVer.FwApiMajor, pDimm->FwVer.FwApiMinor, Major, Minor);
}

/// Interface versions later than 1.12 report the maximum temperatures.
static CHAR16 *
MaxTemperatureText (
  IN const DIMM_INFO  *pDimm,
  IN UINT16           Degrees
  )
{
  // The version is tested before the error bit, so a module at 1.12 shows "N/A" even when its
  // health data could not be read, and one at 1.13 shows "Unknown" in that case.
  if (!FwApiAtLeast (pDimm, 1, 13)) {
    return CopyText (NOT_APPLICABLE_TEXT);
  }

  return UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_SMART_AND_HEALTH), CatSPrintNew (u"%u C", Degrees));
}

// Serves both the BootStatus and the BootStatusRegister key. Either may be requested alone, so
// each calls this first, and whichever comes first makes the driver call for both.
static VOID
ReadBootStatus (
  IN OUT SHOW_DIMMS_RUN   *pRun,
  IN     const DIMM_INFO  *pDimm
  )
{
  // The values are tied to the module only through this flag. WriteDimmList clears it before each
  // module; without that, the second module would show the boot status of the first.
  if (pRun->BootStatusRead) {
    return;
  }

  // The operation presets both outputs, so its status tells nothing more.
  pRun->Bsr               = 0;
  pRun->BootStatusBitmask = 0;
  // Both results come from one call, so the two keys describe the same reading.
  pRun->pProtocol->GetBSRAndBootStatusBitMask (pRun->pProtocol, pDimm->DimmID, &pRun->Bsr, &pRun->BootStatusBitmask);
  pRun->BootStatusRead = TRUE;
}

static CHAR16 *
InterfaceFormatCodeText (
  IN const DIMM_INFO  *pDimm
  )
{
  CHAR16  *pText;
  UINT32  Index;

  // A count beyond the array size would make the loop read past InterfaceFormatCode. Such a record
  // yields no text at all.
  if (pDimm->InterfaceFormatCodeNum > DIMM_INFO_MAX_IFC_NUM) {
    return NULL;
  }

  pText = NULL;
  for (Index = 0; Index < pDimm->InterfaceFormatCodeNum; Index++) {
    // Only the one managed format code is given a text; other codes are passed over. A record with
    // a single different code therefore leaves pText at NULL.
    if (pDimm->InterfaceFormatCode[Index] == NON_ENERGY_BACKED_BYTE_ADDRESSABLE_IFC) {
      pText = CatSPrintNew (u"0x%04x %ls", NON_ENERGY_BACKED_BYTE_ADDRESSABLE_IFC,
                            u"(Non-Energy Backed Byte Addressable)");
      break;
    }
  }

  if (pDimm->InterfaceFormatCodeNum == DIMM_INFO_MAX_IFC_NUM) {
    pText = CatSPrintReplace (pText, u", ");
  }

  return pText;
}

// The status is an index into the texts: 0 gives "Valid" and 3 gives "Failed - Broken interleave".
// The order of the array is thus part of its meaning. A value of 7 or more gives NULL, which
// WriteKey treats as a missing text.
static CHAR16 *
ConfigurationStatusText (
  IN UINT8  ConfigStatus
  )
{
  static const CHAR16 *const  ConfigStatusTexts[] = {
    u"Valid", u"Not configured", u"Failed - Bad configuration", u"Failed - Broken interleave",
    u"Failed - Reverted", u"Failed - Unsupported", u"Failed - Partially supported",
  };

  return (ConfigStatus < ARRAY_SIZE (ConfigStatusTexts)) ? CopyText (ConfigStatusTexts[ConfigStatus]) : NULL;
}

// Every code other than 9 and 13, including 0, becomes "Other", so an unlisted form factor is not
// treated as a missing value.
static CHAR16 *
FormFactorText (
  IN UINT8  FormFactor
  )
{
  switch (FormFactor) {
    case 9:
      return CopyText (u"DIMM");
    case 13:
      return CopyText (u"SODIMM");
    default:
      return CopyText (u"Other");
  }
}

// ---- The keys ------------------------------------------------------------

// Every key's text, one small function each; a lambda per table row keeps a
// key's name and its text side by side.
#define KEY_TEXT(Body) \
  [](SHOW_DIMMS_RUN *pRun, const DIMM_INFO *pDimm, CHAR16 **ppText) -> EFI_STATUS { \
    (VOID)pRun; (VOID)pDimm; *ppText = (Body); return EFI_SUCCESS; }

// The text follows the user's identifier preference, which may be built from the handle or the
// UID. With an unreadable UID it shows "Unknown" without trying the handle, and FormatStatus is
// left as it was.
static EFI_STATUS
DimmIdText (
  IN OUT SHOW_DIMMS_RUN   *pRun,
  IN     const DIMM_INFO  *pDimm,
  OUT    CHAR16           **ppText
  )
{
  CHAR16  DimmId[DIMM_ID_TEXT_SIZE];

  *ppText = NULL;
  if (HasError (pDimm, DIMM_INFO_ERROR_UID)) {
    *ppText = CopyText (UNKNOWN_TEXT);
    return EFI_SUCCESS;
  }

  // The UID is first copied out of its fixed-size field, so that the formatter gets a terminated
  // string; the copy is needed only for the next call.
  CHAR16  *pUid = FIELD_TEXT (pDimm->DimmUid);
  // The failure is recorded rather than returned. WriteKey then sees success with no text, and the
  // rest of the module is still written.
  pRun->FormatStatus = GetPreferredDimmIdString (pDimm->DimmHandle, pUid, DimmId, ARRAY_SIZE (DimmId));
  ReleasePool (pUid);
  if (!EFI_ERROR (pRun->FormatStatus)) {
    *ppText = CopyText (DimmId);
  }

  return EFI_SUCCESS;
}

// The only key text that passes on an error of its converter. Such an error ends the whole command
// through WriteKey, and the views are then not attached. A converter that sets no text but
// succeeds only gives a missing value.
static EFI_STATUS
HealthStateReasonText (
  IN OUT SHOW_DIMMS_RUN   *pRun,
  IN     const DIMM_INFO  *pDimm,
  OUT    CHAR16           **ppText
  )
{
  (VOID)pRun;
  *ppText = NULL;
  return HealthStateReasonToStr (NULL, pDimm->HealthStatusReason, ppText);
}

// Joins product, revision, security version and build into one version text. FormatFwVersionStr
// writes to a local buffer of FW_VERSION_STR_LEN characters, so the result is copied to the pool
// for WriteKey to release.
static EFI_STATUS
FwVersionText (
  IN OUT SHOW_DIMMS_RUN   *pRun,
  IN     const DIMM_INFO  *pDimm,
  OUT    CHAR16           **ppText
  )
{
  CHAR16  Text[FW_VERSION_STR_LEN];

  (VOID)pRun;
  FormatFwVersionStr (Text, pDimm->FwVer.FwProduct, pDimm->FwVer.FwRevision, pDimm->FwVer.FwSecurityVersion,
                      pDimm->FwVer.FwBuild);
  *ppText = CopyText (Text);
  return EFI_SUCCESS;
}

// Shared by FWAPIVersion and FWActiveAPIVersion, which differ only in the pair of numbers they
// pass.
static CHAR16 *
FwApiVersionText (
  IN UINT8  Major,
  IN UINT8  Minor
  )
{
  CHAR16  Text[FW_API_VERSION_STR_LEN];

  FormatFwApiVersionStr (Text, Major, Minor);
  return CopyText (Text);
}

// Makes a driver call for each module that shows this key. The command goes on when the call
// fails, because the failure becomes part of the text.
static EFI_STATUS
FipsModeStatusText (
  IN OUT SHOW_DIMMS_RUN   *pRun,
  IN     const DIMM_INFO  *pDimm,
  OUT    CHAR16           **ppText
  )
{
  PT_OUTPUT_PAYLOAD_FIPS_MODE  FipsMode;
  EFI_STATUS                   FipsStatus;

  // The payload is handed to FipsModeToStr whatever the call returned, so it must not hold stack
  // leftovers if the driver wrote nothing.
  ZeroBytes (&FipsMode, sizeof (FipsMode));
  // The status is passed to the converter together with the firmware version instead of being
  // tested here, so the converter decides what a failed read is called.
  FipsStatus = pRun->pProtocol->GetFIPSMode (pRun->pProtocol, pDimm->DimmID, &FipsMode, pRun->pCommandStatus);
  *ppText    = FipsModeToStr (NULL, &FipsMode.FipsMode, pDimm->FwVer, FipsStatus);
  return EFI_SUCCESS;
}

// Guards MemoryBandwidthBoostFeature and MemoryBandwidthBoostMaxPowerLimit. On a manageable module
// at 2.0 these two keys are left out entirely, without placeholder, and do not count as
// unsupported.
static BOOLEAN
FromFwApi21 (
  IN const DIMM_INFO  *pDimm
  )
{
  return FwApiAtLeast (pDimm, 2, 1);
}

// Looser than FromFwApi21: a module at 2.0 passes here but not there, so it shows
// MaxMemoryBandwidthBoostMaxPowerLimit without the two keys guarded by the other test.
static BOOLEAN
FromFwApiMajor2 (
  IN const DIMM_INFO  *pDimm
  )
{
  return (BOOLEAN)(pDimm->FwVer.FwApiMajor > 1);
}

/// The keys of every module, in output order.
static const DIMM_KEY  mGeneralKeys[] = {
  { DIMM_ID_KEY, DimmIdText, NULL },
  { u"Capacity", KEY_TEXT (CapacityText (pRun, pDimm->Capacity)), NULL },
  { u"LockState", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_SECURITY_INFO) || pDimm->ManageabilityState != 1,
                                       SecurityStateToStr (NULL, pDimm->SecurityStateBitmask))), NULL },
  { u"SVNDowngrade", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_SVN_DOWNGRADE),
                                          OptInText (pDimm->SvnDowngradeOptIn, EnabledStateToStr))), NULL },
  { u"SecureErasePolicy", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_SECURE_ERASE_POLICY),
                                               OptInText (pDimm->SecureErasePolicyOptIn, MasterPassphraseStateToStr))), NULL },
  { u"S3ResumeOptIn", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_S3RESUME),
                                           OptInText (pDimm->S3ResumeOptIn, S3ResumeStateToStr))), NULL },
  { u"FwActivateOptIn", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_FW_ACTIVATE),
                                             OptInText (pDimm->FwActivateOptIn, EnabledDisabledToStr))), NULL },
  { u"HealthState", KEY_TEXT (HealthToString (NULL, pDimm->HealthState)), NULL },
  { u"HealthStateReason", HealthStateReasonText, NULL },
  { u"FWVersion", FwVersionText, NULL },
  { u"FWAPIVersion", KEY_TEXT (FwApiVersionText (pDimm->FwVer.FwApiMajor, pDimm->FwVer.FwApiMinor)), NULL },
  { u"FWActiveAPIVersion", KEY_TEXT (FwApiVersionText (pDimm->FwActiveApiMajor, pDimm->FwActiveApiMinor)), NULL },
  { u"InterfaceFormatCode", KEY_TEXT (InterfaceFormatCodeText (pDimm)), NULL },
  { u"ManageabilityState", KEY_TEXT (CopyText (pDimm->ManageabilityState == 1 ? u"Manageable" : u"Unmanageable")), NULL },
  { u"PopulationViolation", KEY_TEXT (CopyText (pDimm->IsInPopulationViolation ? u"Yes" : u"No")), NULL },
  { u"PhysicalID", KEY_TEXT (CatSPrintNew (u"0x%04x", pDimm->DimmID)), NULL },
  { u"DimmHandle", KEY_TEXT (CatSPrintNew (u"0x%04x", pDimm->DimmHandle)), NULL },
  { u"DimmUID", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_UID), FIELD_TEXT (pDimm->DimmUid))), NULL },
  { u"SocketID", KEY_TEXT (CatSPrintNew (u"0x%04x", pDimm->SocketId)), NULL },
  { u"MemControllerID", KEY_TEXT (CatSPrintNew (u"0x%04x", pDimm->ImcId)), NULL },
  { u"ChannelID", KEY_TEXT (CatSPrintNew (u"0x%04x", pDimm->ChannelId)), NULL },
  { u"ChannelPos", KEY_TEXT (CatSPrintNew (u"%d", pDimm->ChannelPos)), NULL },
  { u"MemoryType", KEY_TEXT (MemoryTypeToStr (pDimm->MemoryType)), NULL },
  { u"Manufacturer", KEY_TEXT (FIELD_TEXT (pDimm->Manufacturer)), NULL },
  { u"VendorID", KEY_TEXT (CatSPrintNew (u"0x%04x", ReverseBytes16 (pDimm->VendorId))), NULL },
  { u"DeviceID", KEY_TEXT (CatSPrintNew (u"0x%04x", ReverseBytes16 (pDimm->DeviceId))), NULL },
  { u"RevisionID", KEY_TEXT (CatSPrintNew (u"0x%04x", pDimm->RevisionId)), NULL },
  { u"SubsystemVendorID", KEY_TEXT (CatSPrintNew (u"0x%04x", ReverseBytes16 (pDimm->SubsystemVendorId))), NULL },
  { u"SubsystemDeviceID", KEY_TEXT (CatSPrintNew (u"0x%04x", pDimm->SubsystemDeviceId)), NULL },
  { u"SubsystemRevisionID", KEY_TEXT (CatSPrintNew (u"0x%04x", pDimm->SubsystemRevisionId)), NULL },
  { u"DeviceLocator", KEY_TEXT (FIELD_TEXT (pDimm->DeviceLocator)), NULL },
  { u"ManufacturingInfoValid", KEY_TEXT (CatSPrintNew (u"%d", pDimm->ManufacturingInfoValid)), NULL },
  { u"ManufacturingLocation", KEY_TEXT (pDimm->ManufacturingInfoValid != 0
                                          ? CatSPrintNew (u"0x%02x", pDimm->ManufacturingLocation)
                                          : CopyText (NOT_APPLICABLE_TEXT)), NULL },
  { u"ManufacturingDate", KEY_TEXT (pDimm->ManufacturingInfoValid != 0
                                      ? CatSPrintNew (u"%02x-%02x", pDimm->ManufacturingDate & 0xFF,
                                                      (pDimm->ManufacturingDate >> 8) & 0xFF)
                                      : CopyText (NOT_APPLICABLE_TEXT)), NULL },
  { u"SerialNumber", KEY_TEXT (CatSPrintNew (u"0x%08x", ReverseBytes32 (pDimm->SerialNumber))), NULL },
  { u"PartNumber", KEY_TEXT (FIELD_TEXT (pDimm->PartNumber)), NULL },
  { u"BankLabel", KEY_TEXT (FIELD_TEXT (pDimm->BankLabel)), NULL },
  { u"DataWidth", KEY_TEXT (CatSPrintNew (u"%d b", pDimm->DataWidth)), NULL },
  { u"TotalWidth", KEY_TEXT (CatSPrintNew (u"%d b", pDimm->TotalWidth)), NULL },
  { u"Speed", KEY_TEXT (CatSPrintNew (u"%d MT/s", pDimm->Speed)), NULL },
  { u"FormFactor", KEY_TEXT (FormFactorText (pDimm->FormFactor)), NULL },
};

/// The keys of manageable modules, in output order.
static const DIMM_KEY  mManageableKeys[] = {
  { u"ManufacturerID", KEY_TEXT (CatSPrintNew (u"0x%04x", ReverseBytes16 (pDimm->ManufacturerId))), NULL },
  { u"ControllerRevisionID", KEY_TEXT (ControllerRidToStr (pDimm->ControllerRid, pDimm->SubsystemDeviceId)), NULL },
  { u"MemoryCapacity", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_CAPACITY),
                                            CapacityText (pRun, pDimm->VolatileCapacity))), NULL },
  { u"AppDirectCapacity", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_CAPACITY),
                                               CapacityText (pRun, pDimm->AppDirectCapacity))), NULL },
  { u"UnconfiguredCapacity", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_CAPACITY),
                                                  CapacityText (pRun, pDimm->UnconfiguredCapacity))), NULL },
  { u"InaccessibleCapacity", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_CAPACITY),
                                                  CapacityText (pRun, pDimm->InaccessibleCapacity))), NULL },
  { u"ReservedCapacity", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_CAPACITY),
                                              CapacityText (pRun, pDimm->ReservedCapacity))), NULL },
  { u"PackageSparingCapable", KEY_TEXT (CatSPrintNew (u"%d", pDimm->PackageSparingCapable)), NULL },
  { u"PackageSparingEnabled", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_PACKAGE_SPARING),
                                                   CatSPrintNew (u"%d", pDimm->PackageSparingEnabled))), NULL },
  { u"PackageSparesAvailable", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_PACKAGE_SPARING),
                                                    CatSPrintNew (u"%d", pDimm->PackageSparesAvailable))), NULL },
  { u"IsNew", KEY_TEXT (CatSPrintNew (u"%d", pDimm->IsNew)), NULL },
  { u"AveragePowerReportingTimeConstant", KEY_TEXT (TypedValueToStr (&pDimm->AveragePowerReportingTimeConstant, u"%llu ms")), NULL },
  { u"ViralPolicy", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_VIRAL_POLICY),
                                         CatSPrintNew (u"%d", pDimm->ViralPolicyEnable))), NULL },
  { u"ViralState", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_VIRAL_POLICY),
                                        CatSPrintNew (u"%d", pDimm->ViralStatus))), NULL },
  { u"PeakPowerBudget", KEY_TEXT (TypedValueToStr (&pDimm->PeakPowerBudget, u"%d mW")), NULL },
  { u"AvgPowerLimit", KEY_TEXT (TypedValueToStr (&pDimm->AvgPowerLimit, u"%d mW")), NULL },
  { u"MemoryBandwidthBoostFeature", KEY_TEXT (TypedValueToStr (&pDimm->MemoryBandwidthBoostFeature, u"0x%x")), FromFwApi21 },
  { u"MemoryBandwidthBoostMaxPowerLimit", KEY_TEXT (TypedValueToStr (&pDimm->MemoryBandwidthBoostMaxPowerLimit, u"%d mW")), FromFwApi21 },
  { u"MemoryBandwidthBoostAveragePowerTimeConstant",
    KEY_TEXT (TypedValueToStr (&pDimm->MemoryBandwidthBoostAveragePowerTimeConstant, u"%llu ms")), NULL },
  { u"MaxAveragePowerLimit", KEY_TEXT (TypedValueToStr (&pDimm->MaxAveragePowerLimit, u"%d mW")), NULL },
  { u"MaxMemoryBandwidthBoostMaxPowerLimit",
    KEY_TEXT (TypedValueToStr (&pDimm->MaxMemoryBandwidthBoostMaxPowerLimit, u"%d mW")), FromFwApiMajor2 },
  { u"MaxMemoryBandwidthBoostAveragePowerTimeConstant",
    KEY_TEXT (TypedValueToStr (&pDimm->MaxMemoryBandwidthBoostAveragePowerTimeConstant, u"%d ms")), NULL },
  { u"MemoryBandwidthBoostAveragePowerTimeConstantStep",
    KEY_TEXT (TypedValueToStr (&pDimm->MemoryBandwidthBoostAveragePowerTimeConstantStep, u"%d ms")), NULL },
  { u"MaxAveragePowerReportingTimeConstant",
    KEY_TEXT (TypedValueToStr (&pDimm->MaxAveragePowerReportingTimeConstant, u"%d ms")), NULL },
  { u"AveragePowerReportingTimeConstantStep",
    KEY_TEXT (TypedValueToStr (&pDimm->AveragePowerReportingTimeConstantStep, u"%d ms")), NULL },
  { u"AveragePower", KEY_TEXT (TypedValueToStr (&pDimm->AveragePower, u"%d mW")), NULL },
  { u"Average12vPower", KEY_TEXT (TypedValueToStr (&pDimm->Average12vPower, u"%d mW")), NULL },
  { u"Average1_2vPower", KEY_TEXT (TypedValueToStr (&pDimm->Average1_2vPower, u"%d mW")), NULL },
  { u"LatchedLastShutdownStatus", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_SMART_AND_HEALTH),
                                                       LastShutdownStatusToStr (pDimm->LatchedLastShutdownStatusDetails, pDimm->FwVer))), NULL },
  { u"UnlatchedLastShutdownStatus", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_SMART_AND_HEALTH),
                                                         LastShutdownStatusToStr (pDimm->UnlatchedLastShutdownStatusDetails, pDimm->FwVer))), NULL },
  { u"ThermalThrottleLossPercent", KEY_TEXT (FwApiAtLeast (pDimm, 2, 1)
                                               ? CatSPrintNew (u"%u", pDimm->ThermalThrottleLossPercent)
                                               : CopyText (NOT_APPLICABLE_TEXT)), NULL },
  { u"LastShutdownTime", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_SMART_AND_HEALTH),
                                              EpochTimeToStr (pDimm->LastShutdownTime, EPOCH_FORMAT_LONG))), NULL },
  { u"ModesSupported", KEY_TEXT (MemoryModesToStr (pDimm->ModesSupported)), NULL },
  { u"SecurityCapabilities", KEY_TEXT (SecurityCapabilitiesToStr (pDimm->SecurityCapabilities)), NULL },
  { u"MasterPassphraseEnabled", KEY_TEXT (CatSPrintNew (u"%d", pDimm->MasterPassphraseEnabled)), NULL },
  { u"ConfigurationStatus", KEY_TEXT (ConfigurationStatusText (pDimm->ConfigStatus)), NULL },
  { u"SKUViolation", KEY_TEXT (CatSPrintNew (u"%d", pDimm->SkuViolation)), NULL },
  { u"ARSStatus", KEY_TEXT (LongOpStatusToStr (NULL, pDimm->ARSStatus)), NULL },
  { u"OverwriteStatus", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_OVERWRITE_STATUS),
                                             LongOpStatusToStr (NULL, pDimm->OverwriteDimmStatus))), NULL },
  { u"AitDramEnabled", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_SMART_AND_HEALTH),
                                            CatSPrintNew (u"%d", pDimm->AitDramEnabled))), NULL },
  { u"BootStatus", KEY_TEXT ((ReadBootStatus (pRun, pDimm), BootStatusBitmaskToStr (NULL, pRun->BootStatusBitmask))), NULL },
  { u"BootStatusRegister", KEY_TEXT ((ReadBootStatus (pRun, pDimm),
                                      CatSPrintNew (u"0x%08x_%08x", (UINT32)(pRun->Bsr >> 32), (UINT32)pRun->Bsr))), NULL },
  { u"LatchSystemShutdownState", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_LATCH_SYSTEM_SHUTDOWN_STATE),
                                                      CatSPrintNew (u"%d", pDimm->LatchSystemShutdownState))), NULL },
  { u"PreviousPowerCycleLatchSystemShutdownState",
    KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_LATCH_SYSTEM_SHUTDOWN_STATE),
                         CatSPrintNew (u"%d", pDimm->PreviousPowerCycleLatchSystemShutdownState))), NULL },
  { u"ExtendedAdrEnabled", KEY_TEXT (TypedValueToStr (&pDimm->ExtendedAdrEnabled, u"%d")), NULL },
  { u"PpcExtendedAdrEnabled", KEY_TEXT (TypedValueToStr (&pDimm->PpcExtendedAdrEnabled, u"%d")), NULL },
  { u"ErrorInjectionEnabled", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_MEM_INFO_PAGE),
                                                   CatSPrintNew (u"%d", pDimm->ErrorInjectionEnabled))), NULL },
  { u"MediaTemperatureInjectionEnabled", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_MEM_INFO_PAGE),
                                                              CatSPrintNew (u"%d", pDimm->MediaTemperatureInjectionEnabled))), NULL },
  { u"SoftwareTriggersEnabled", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_MEM_INFO_PAGE),
                                                     CatSPrintNew (u"%d", pDimm->SoftwareTriggersEnabled))), NULL },
  { u"SoftwareTriggersEnabledDetails", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_MEM_INFO_PAGE),
                                                            HealthFlagsToStr (pDimm->SoftwareTriggersEnabledDetails))), NULL },
  { u"PoisonErrorInjectionsCounter", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_MEM_INFO_PAGE),
                                                          CatSPrintNew (u"%d", pDimm->PoisonErrorInjectionsCounter))), NULL },
  { u"PoisonErrorClearCounter", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_MEM_INFO_PAGE),
                                                     CatSPrintNew (u"%d", pDimm->PoisonErrorClearCounter))), NULL },
  { u"MediaTemperatureInjectionsCounter", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_MEM_INFO_PAGE),
                                                               CatSPrintNew (u"%d", pDimm->MediaTemperatureInjectionsCounter))), NULL },
  { u"SoftwareTriggersCounter", KEY_TEXT (UnknownOr (HasError (pDimm, DIMM_INFO_ERROR_MEM_INFO_PAGE),
                                                     CatSPrintNew (u"%d", pDimm->SoftwareTriggersCounter))), NULL },
  { u"MaxControllerTemperature", KEY_TEXT (MaxTemperatureText (pDimm, pDimm->MaxControllerTemperature)), NULL },
  { u"MaxMediaTemperature", KEY_TEXT (MaxTemperatureText (pDimm, pDimm->MaxMediaTemperature)), NULL },
  { u"MixedSKU", KEY_TEXT (CopyText (pRun->MixedSku ? u"1" : u"0")), NULL },
  { u"FIPSModeStatus", FipsModeStatusText, NULL },
};

/// The columns of the table view, in the order their keys are written.
static const CHAR16 *const  mTableKeys[] = { u"Capacity", u"HealthState", u"LockState", u"FWVersion", DIMM_ID_KEY };

// ---- Writing a module ----------------------------------------------------

/// What a view asks for, and what it found missing.
typedef struct {
  /// NULL: every key (-all); else the -display list.
  const CHAR16  *pDisplayList;
  /// -display: missing texts show the placeholder and are counted.
  UINT32        UnsupportedCount;
} SHOW_DIMMS_VIEW;

// A NULL list stands for -all and accepts every key. The table view does not come through here, as
// its keys are fixed.
static BOOLEAN
IsKeyRequested (
  IN const SHOW_DIMMS_VIEW  *pView,
  IN const CHAR16           *pKey
  )
{
  return (BOOLEAN)(pView->pDisplayList == NULL || IsStringInCommaList (pView->pDisplayList, pKey));
}

// A value that cannot be stored costs only that one key: the error is logged and not returned. A
// NULL pValue is allowed and leaves the choice between placeholder and omission to
// SetKeyValueOrPlaceholder and the current placeholder mode.
static VOID
SetKey (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pValue OPTIONAL,
  OUT BOOLEAN      *pPlaceholderUsed OPTIONAL
  )
{
  EFI_STATUS  Status;

  Status = SetKeyValueOrPlaceholder (pDataSet, pKey, pValue, pPlaceholderUsed);
  if (EFI_ERROR (Status)) {
    // The log names the placeholder when pValue is NULL, which also keeps a NULL pointer out of
    // the "%ls" argument.
    NVDIMM_WARN ("Failed to Set Key (%ls) Val (%ls) ReturnCode (0x%x)", pKey,
                 pValue != NULL ? pValue : gPlaceholderText, Status);
  }
}

/// Writes one key; an error of its text ends the command.
static EFI_STATUS
WriteKey (
  IN OUT SHOW_DIMMS_RUN   *pRun,
  IN OUT SHOW_DIMMS_VIEW  *pView OPTIONAL,
  IN     const DIMM_KEY   *pKey,
  IN     const DIMM_INFO  *pDimm,
  IN     DATA_SET         *pDataSet
  )
{
  CHAR16      *pText;
  BOOLEAN     PlaceholderUsed;
  EFI_STATUS  Status;

  // Returning success here keeps an inapplicable key apart from a missing text: nothing is set and
  // UnsupportedCount does not move.
  if (pKey->Applies != NULL && !pKey->Applies (pDimm)) {
    return EFI_SUCCESS;
  }

  pText  = NULL;
  Status = pKey->Text (pRun, pDimm, &pText);
  // A text function may have set a text before it failed, so the text is released on this path as
  // well.
  if (EFI_ERROR (Status)) {
    ReleasePool (pText);
    return Status;
  }

  SetKey (pDataSet, pKey->pKey, pText, &PlaceholderUsed);
  // Counting happens for -all as well as -display, but RunShowDimms reports the count only for
  // -display. The table view passes no view and is never counted.
  if (PlaceholderUsed && pView != NULL) {
    pView->UnsupportedCount++;
  }

  ReleasePool (pText);
  return EFI_SUCCESS;
}

// Searches mGeneralKeys only. Every name in mTableKeys therefore has to be a general key; a
// manageable-only name would return NULL, which WriteKey would dereference.
static const DIMM_KEY *
FindKey (
  IN const CHAR16  *pName
  )
{
  UINTN  Index;

  for (Index = 0; Index < ARRAY_SIZE (mGeneralKeys); Index++) {
    if (StrCompare (mGeneralKeys[Index].pKey, pName) == 0) {
      return &mGeneralKeys[Index];
    }
  }

  return NULL;
}

/// The five keys of the table view; missing texts are left out.
static EFI_STATUS
WriteTableRow (
  IN OUT SHOW_DIMMS_RUN   *pRun,
  IN     const DIMM_INFO  *pDimm,
  IN     DATA_SET         *pDataSet
  )
{
  EFI_STATUS  Status;
  UINTN       Index;

  // Table rows are written for unmanageable modules too, since the five keys come from the general
  // table. LockState then reads "Unknown", because its text requires a ManageabilityState of 1.
  for (Index = 0; Index < ARRAY_SIZE (mTableKeys); Index++) {
    Status = WriteKey (pRun, NULL, FindKey (mTableKeys[Index]), pDimm, pDataSet);
    if (EFI_ERROR (Status)) {
      return Status;
    }
  }

  return EFI_SUCCESS;
}

/// The catalogue's keys that the view asks for; DimmID always.
static EFI_STATUS
WriteListEntry (
  IN OUT SHOW_DIMMS_RUN   *pRun,
  IN OUT SHOW_DIMMS_VIEW  *pView,
  IN     const DIMM_INFO  *pDimm,
  IN     DATA_SET         *pDataSet
  )
{
  EFI_STATUS  Status;
  UINTN       Index;

  for (Index = 0; Index < ARRAY_SIZE (mGeneralKeys); Index++) {
    // Index 0 is DimmID, which is written whatever the list asks for. This depends on DimmID
    // staying the first row of mGeneralKeys; another key placed before it would become the
    // unconditional one.
    if (Index != 0 && !IsKeyRequested (pView, mGeneralKeys[Index].pKey)) {
      continue;
    }

    Status = WriteKey (pRun, pView, &mGeneralKeys[Index], pDimm, pDataSet);
    if (EFI_ERROR (Status)) {
      return Status;
    }
  }

  // Here the names come from the plain list and not from mManageableKeys, so no text function runs
  // and no driver call is made for such a module. The Applies tests are skipped as well:
  // MemoryBandwidthBoostFeature shows "N/A" here whatever the firmware version.
  if (pDimm->ManageabilityState == 0) {
    for (Index = 0; Index < ARRAY_SIZE (gShowDimmsManageableOnlyNames); Index++) {
      if (IsKeyRequested (pView, gShowDimmsManageableOnlyNames[Index])) {
        SetKey (pDataSet, gShowDimmsManageableOnlyNames[Index], NOT_APPLICABLE_TEXT, NULL);
      }
    }

    return EFI_SUCCESS;
  }

  for (Index = 0; Index < ARRAY_SIZE (mManageableKeys); Index++) {
    if (!IsKeyRequested (pView, mManageableKeys[Index].pKey)) {
      continue;
    }

    Status = WriteKey (pRun, pView, &mManageableKeys[Index], pDimm, pDataSet);
    if (EFI_ERROR (Status)) {
      return Status;
    }
  }

  return EFI_SUCCESS;
}

// ---- The command ---------------------------------------------------------

EFI_STATUS
IsDimmsMixedSkuCfg (
  IN  PRINTER_CONTEXT          *pPrinterCtx OPTIONAL,
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  OUT BOOLEAN                  *pIsMixedSku,
  OUT BOOLEAN                  *pIsSkuViolation
  )
{
  DIMM_INFO   *pDimms;
  UINT32      DimmCount;
  UINT32      CodeCount;
  UINT32      Index;
  EFI_STATUS  Status;

  // All three pointers are required; only the printer context may be NULL.
  if (pNvmDimmConfigProtocol == NULL || pIsMixedSku == NULL || pIsSkuViolation == NULL) {
    NVDIMM_CRIT ("%ls", CLI_ERR_NULL_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  *pIsMixedSku     = FALSE;
  *pIsSkuViolation = FALSE;
  // Loads a list of its own, limited to functional modules, which is separate from the list that
  // ShowDimms prints. It is released before a successful return. Both outputs are already FALSE at
  // this point, so they are defined even when the read fails.
  Status           = ReadFunctionalDimms (pNvmDimmConfigProtocol, pPrinterCtx, DIMM_INFO_CATEGORY_PACKAGE_SPARING,
                                          &pDimms, &DimmCount);
  // This status gets an additional log line but is returned like any other error.
  if (Status == EFI_ABORTED) {
    NVDIMM_WARN ("Failed to retrieve the DIMM inventory found in NFIT");
  }

  if (EFI_ERROR (Status)) {
    return Status;
  }

  for (Index = 0; Index < DimmCount; Index++) {
    // The record holds at most two codes, whatever its count says.
    CodeCount = pDimms[Index].InterfaceFormatCodeNum;
    // The count is passed on together with the array, so it is capped to keep the check inside the
    // array. A recorded count of 5 is passed as DIMM_INFO_MAX_IFC_NUM.
    if (CodeCount > DIMM_INFO_MAX_IFC_NUM) {
      CodeCount = DIMM_INFO_MAX_IFC_NUM;
    }

    if (!IsDimmInterfaceCodeSupportedByValues (pDimms[Index].SubsystemVendorId, CodeCount,
                                               pDimms[Index].InterfaceFormatCode, pDimms[Index].SubsystemDeviceId,
                                               pDimms[Index].FwVer.FwApiMajor, pDimms[Index].FwVer.FwApiMinor))
    {
      // A module with an unsupported interface code affects neither flag.
      continue;
    }

    // One violating module is enough; nothing sets the flag back to FALSE.
    if (pDimms[Index].SkuViolation) {
      *pIsSkuViolation = TRUE;
    }

    // Each remaining module is compared with the first record of the list rather than with its
    // neighbour. With three modules, records 1 and 2 are each checked against record 0, and a
    // single difference marks the system as mixed.
    if (CheckCapabilitiesConsistency (pDimms[0].SkuInformation, pDimms[Index].SkuInformation) != NVM_SUCCESS) {
      *pIsMixedSku = TRUE;
    }
  }

  ReleasePool (pDimms);
  return EFI_SUCCESS;
}

/// What ShowDimms holds until its end.
typedef struct {
  // Allocated by ShowDimms. The pDisplayValues text inside it is a separate allocation and has to
  // be released before the structure.
  CMD_DISPLAY_OPTIONS  *pDisplay;
  UINT16               *pSockets;
  // 0 means that no socket filter applies, not that no socket matches.
  UINT32               SocketCount;
  UINT16               *pDimmIds;
  // 0 means that no module filter applies; it stays 0 when -dimm has no value.
  UINT32               DimmIdCount;
  // The full record list of GetAllDimmList. Filters do not shorten it; IsEntryShown decides per
  // entry.
  DIMM_INFO            *pDimms;
  UINT32               DimmCount;
} SHOW_DIMMS_STATE;

// Both filters must agree. With -dimm naming 0x0010 and -socket naming 1, module 0x0010 is hidden
// if it sits on socket 0. An empty filter lets everything through, so without targets every entry
// is shown.
static BOOLEAN
IsEntryShown (
  IN const SHOW_DIMMS_STATE  *pState,
  IN const DIMM_INFO         *pDimm
  )
{
  return (BOOLEAN)((pState->DimmIdCount == 0 || IsValueInU16List (pState->pDimmIds, pState->DimmIdCount, pDimm->DimmID)) &&
                   (pState->SocketCount == 0 || IsValueInU16List (pState->pSockets, pState->SocketCount, pDimm->SocketId)));
}

/// Fills the data sets of the shown entries and attaches the views.
static EFI_STATUS
WriteDimmList (
  IN     COMMAND                 *pCmd,
  IN OUT SHOW_DIMMS_RUN          *pRun,
  IN OUT SHOW_DIMMS_VIEW         *pView,
  IN     const SHOW_DIMMS_STATE  *pState
  )
{
  DATA_SET    *pDataSet;
  CHAR16      *pPath;
  UINT32      Index;
  EFI_STATUS  Status;
  BOOLEAN     ListView;

  // Either option selects the list of keys; without both, the table row is written. RunShowDimms
  // uses the same condition to choose which parts of the records to load, so the two must stay in
  // step.
  ListView = (BOOLEAN)(pState->pDisplay->AllOptionSet || pState->pDisplay->DisplayOptionSet);
  for (Index = 0; Index < pState->DimmCount; Index++) {
    if (!IsEntryShown (pState, &pState->pDimms[Index])) {
      continue;
    }

    // Makes ReadBootStatus ask the driver again for this module.
    pRun->BootStatusRead = FALSE;
    pDataSet             = NULL;
    pPath                = CatSPrintNew (DIMM_NODE_PATH, Index);
    // A failed path allocation is turned into a status so that one test covers both failures.
    Status               = (pPath != NULL) ? LookupDataSet (pCmd->pPrintCtx, pPath, &pDataSet) : EFI_OUT_OF_RESOURCES;
    ReleasePool (pPath);
    if (EFI_ERROR (Status) || pDataSet == NULL) {
      NVDIMM_WARN ("Failed to look up the data set of a module (0x%x)", Status);
      // A module without a data set is logged and skipped, and the others are still printed. This
      // failure does not reach the command's return value.
      continue;
    }

    // Only the list form gets the view, so placeholders in table rows are not counted.
    Status = ListView ? WriteListEntry (pRun, pView, &pState->pDimms[Index], pDataSet)
                      : WriteTableRow (pRun, &pState->pDimms[Index], pDataSet);
    if (EFI_ERROR (Status)) {
      return Status;
    }
  }

  // Reached only after all modules are written, so an error from a key text leaves the data
  // without its list and table layout. With no entry shown the views are attached all the same.
  PrinterSetViewAttribs (pCmd->pPrintCtx, DIMM_LIST_ROOT, &mShowDimmsViewAttributes);
  return EFI_SUCCESS;
}

/// Steps 4 to 12 of the run and the output; every message is queued.
static EFI_STATUS
RunShowDimms (
  IN     COMMAND           *pCmd,
  IN OUT SHOW_DIMMS_STATE  *pState,
  IN OUT COMMAND_STATUS    **ppCommandStatus
  )
{
  NVMDIMM_CONFIG_PROTOCOL  *pProtocol;
  SHOW_DIMMS_RUN           Run;
  SHOW_DIMMS_VIEW          View;
  CHAR16                   *pTargetValue;
  UINT16                   Units;
  UINT16                   Categories;
  BOOLEAN                  MixedSku;
  BOOLEAN                  SkuViolation;
  BOOLEAN                  SocketMatch;
  UINT32                   Index;
  EFI_STATUS               Status;

  // Sockets and units are parsed before the driver is opened, so a bad value there ends the
  // command without any driver call. The result goes into pState, where ShowDimms releases it on
  // every path.
  Status = GetSocketTargetIds (pCmd, &pState->pSockets, &pState->SocketCount);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  Status = GetDisplayUnits (pCmd, &Units);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  Status = OpenConfigProtocolForCommand (pCmd, &pProtocol);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  // The caller's pointer is filled, not a local one, so ShowDimms can free the status even if a
  // later step fails.
  Status = InitializeCommandStatus (ppCommandStatus);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"%ls", CLI_ERR_INTERNAL_ERROR);
    NVDIMM_DBG ("Failed on InitializeCommandStatus");
    return Status;
  }

  // The table needs only the security data for LockState and the health data for HealthState
  // beyond the basic record. A new table column that depends on another part of the record needs
  // its category added here.
  Categories = (pState->pDisplay->AllOptionSet || pState->pDisplay->DisplayOptionSet)
                 ? (UINT16)DIMM_INFO_CATEGORY_ALL
                 : (UINT16)(DIMM_INFO_CATEGORY_SECURITY | DIMM_INFO_CATEGORY_SMART_AND_HEALTH);
  Status = GetAllDimmList (pProtocol, pCmd, Categories, &pState->pDimms, &pState->DimmCount);
  // Success without a list is treated as nothing found, because the later steps index the array.
  if (EFI_ERROR (Status) || pState->pDimms == NULL) {
    NVDIMM_WARN ("Failed to populate the list of DIMM_INFO structures");
    return EFI_ERROR (Status) ? Status : EFI_NOT_FOUND;
  }

  // Runs before -dimm is interpreted and looks at all functional modules, so the warning can
  // appear even when the chosen modules are alike. SkuViolation is required by the call but not
  // used afterwards.
  Status = IsDimmsMixedSkuCfg (pCmd->pPrintCtx, pProtocol, &MixedSku, &SkuViolation);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  if (MixedSku) {
    // Queued with EFI_SUCCESS, so it is a warning and the module output follows.
    QueueMessage (pCmd, EFI_SUCCESS, u"%ls", MIXED_SKU_MESSAGE);
    NVDIMM_WARN ("Mixed SKU detected. Driver functionalities limited.");
  }

  pTargetValue = GetTargetValue (pCmd, DIMM_TARGET);
  // A bare -dimm and an absent -dimm both skip the parsing, leaving DimmIdCount at 0 and therefore
  // all modules selected.
  if (pTargetValue != NULL && pTargetValue[0] != u'\0') {
    // The values are resolved against the loaded records, so the list must exist before this step.
    Status = GetDimmIdsFromString (pCmd, pTargetValue, pState->pDimms, pState->DimmCount, &pState->pDimmIds,
                                   &pState->DimmIdCount);
    if (EFI_ERROR (Status)) {
      NVDIMM_WARN ("Target value is not a valid Dimm ID");
      return Status;
    }
  }

  // Must follow the -dimm step, since IsEntryShown applies both filters. The loop stops at the
  // first match; it only needs to know that the output will not be empty.
  if (pState->SocketCount > 0) {
    SocketMatch = FALSE;
    for (Index = 0; Index < pState->DimmCount && !SocketMatch; Index++) {
      SocketMatch = IsEntryShown (pState, &pState->pDimms[Index]);
    }

    if (!SocketMatch) {
      // The wording depends on whether modules were named: with a module filter the two targets do
      // not overlap, without one the sockets hold no modules.
      QueueMessage (pCmd, EFI_NOT_FOUND, u"%ls",
                    (pState->DimmIdCount > 0)
                      ? u"Error: None of the specified PMem module(s) belong to the specified socket(s)."
                      : u"Error: There are no PMem modules on the specified socket(s).");
      NVDIMM_DBG ("No DIMMs on provided Socket");
      return EFI_NOT_FOUND;
    }
  }

  // Also clears BootStatusRead and the boot status values, which have no explicit assignment
  // below.
  ZeroBytes (&Run, sizeof (Run));
  Run.pProtocol      = pProtocol;
  Run.pCommandStatus = *ppCommandStatus;
  Run.Units          = Units;
  Run.MixedSku       = MixedSku;
  Run.FormatStatus   = EFI_SUCCESS;
  // NULL makes IsKeyRequested accept every key, which is right for -all. The list is borrowed from
  // pState and has to outlive the writing.
  View.pDisplayList     = pState->pDisplay->DisplayOptionSet ? pState->pDisplay->pDisplayValues : NULL;
  View.UnsupportedCount = 0;

  Status = WriteDimmList (pCmd, &Run, &View, pState);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  // Formatting failures surface only here, after the output has been filled, so the user still
  // gets the remaining values along with the error status.
  Status = Run.FormatStatus;
  // An earlier formatting error is kept; otherwise missing values turn the result into
  // EFI_INVALID_PARAMETER. For example, -display ConfigurationStatus on a module with status 9
  // gets no text, which counts once and queues the message, while the other keys remain in the
  // output.
  if (pState->pDisplay->DisplayOptionSet && View.UnsupportedCount > 0) {
    if (!EFI_ERROR (Status)) {
      Status = EFI_INVALID_PARAMETER;
    }

    QueueMessage (pCmd, Status, u"%ls", UNSUPPORTED_FIELDS_MESSAGE);
  }

  return Status;
}

// Every path past the NULL check runs through the single cleanup at the end, so later steps return
// their status instead of releasing anything themselves.
EFI_STATUS
ShowDimms (
  IN COMMAND  *pCmd
  )
{
  SHOW_DIMMS_STATE  State;
  COMMAND_STATUS    *pCommandStatus;
  EFI_STATUS        Status;

  if (pCmd == NULL) {
    NVDIMM_DBG ("pCmd parameter is NULL.");
    // Without a command there is no printer context, so the message goes out with a NULL context
    // and the function returns before any state exists.
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, u"%ls", CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  // All pointers and counts start at zero, so the cleanup can tell what was never filled, and the
  // filters start out as "no restriction".
  ZeroBytes (&State, sizeof (State));
  pCommandStatus = NULL;
  State.pDisplay = static_cast<CMD_DISPLAY_OPTIONS *>(AllocateZeroPool (sizeof (CMD_DISPLAY_OPTIONS)));
  if (State.pDisplay == NULL) {
    // Status is set by hand so that this case skips the run but still reaches the output step,
    // which prints the queued message.
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    Status = EFI_OUT_OF_RESOURCES;
  } else {
    Status = CheckAllAndDisplayOptions (pCmd, gShowDimmsDisplayNames, ARRAY_SIZE (gShowDimmsDisplayNames),
                                        State.pDisplay);
  }

  if (!EFI_ERROR (Status)) {
    // Depends on the option check above having filled DisplayOptionSet, and must come before the
    // run because the key writers use the mode. With -all and the table the usual mode stays in
    // force.
    if (State.pDisplay->DisplayOptionSet) {
      SetPlaceholderMode (PLACEHOLDER_TEXT_UNSUPPORTED);
    }

    Status = RunShowDimms (pCmd, &State, &pCommandStatus);
  }

  // Whatever ended the run, later commands of this process see the usual placeholder.
  ResetPlaceholderMode ();
  // Runs after failures too; this is what brings queued error messages to the user. Both data and
  // messages must therefore be queued before this point.
  if (pCmd->pPrintCtx != NULL) {
    PrinterProcessSetBuffer (pCmd->pPrintCtx);
  }

  // pDisplay is NULL only when its allocation failed, and the inner text can be reached only
  // through it, so this test comes first.
  if (State.pDisplay != NULL) {
    ReleasePool (State.pDisplay->pDisplayValues);
    ReleasePool (State.pDisplay);
  }

  ReleasePool (State.pSockets);
  ReleasePool (State.pDimmIds);
  ReleasePool (State.pDimms);
  // The pointer is still NULL when the run ended before the command status was created.
  FreeCommandStatus (&pCommandStatus);
  return Status;
}

EFI_STATUS
RegisterShowDimmsCommand (
  VOID
  )
{
  // Hands over the file's own template, which names ShowDimms as the function to run.
  return RegisterCommand (&mShowDimmsCommand);
}
