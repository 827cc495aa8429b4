/** @file
  Result records of the configuration protocol that the common services read:
  the module information record, its typed values and firmware version, the
  region record, the diagnostic result and the SMART-and-health record.

  The driver fills these records. Of the region and diagnostic records
  only the fields that the common services read stand here so far.
**/

#ifndef COMMON_NVM_RECORDS_H_
#define COMMON_NVM_RECORDS_H_

#include <Base.h>

/// Characters of a module UID text, terminator included.
#define MAX_DIMM_UID_LENGTH  22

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

//
// Category bits of a module information request: which parts read from the
// module's firmware are filled. Identity, location, capacities and the
// SMBIOS fields are always filled.
//
#define DIMM_INFO_CATEGORY_NONE                         0x0000
#define DIMM_INFO_CATEGORY_SECURITY                     0x0002
#define DIMM_INFO_CATEGORY_PACKAGE_SPARING              0x0004
#define DIMM_INFO_CATEGORY_ARS                          0x0008
#define DIMM_INFO_CATEGORY_SMART_AND_HEALTH             0x0010
#define DIMM_INFO_CATEGORY_POWER_MGMT                   0x0020
#define DIMM_INFO_CATEGORY_OPTIONAL_CONFIG_DATA_POLICY  0x0040
#define DIMM_INFO_CATEGORY_OVERWRITE_DIMM_STATUS        0x0080
#define DIMM_INFO_CATEGORY_FW_IMAGE_INFO                0x0100
#define DIMM_INFO_CATEGORY_MEM_INFO_PAGE_3              0x0200
#define DIMM_INFO_CATEGORY_VIRAL_POLICY                 0x0400
#define DIMM_INFO_CATEGORY_DEVICE_CHARACTERISTICS       0x0800
#define DIMM_INFO_CATEGORY_MEM_INFO_PAGE_4              0x1000
#define DIMM_INFO_CATEGORY_EXTENDED_ADR                 0x2000
#define DIMM_INFO_CATEGORY_LATCH_SYSTEM_SHUTDOWN_STATE  0x4000
#define DIMM_INFO_CATEGORY_ALL                          0xFFFF

//
// Bits of DIMM_INFO.ErrorMask: the parts that could not be read.
//
#define DIMM_INFO_ERROR_UID                          0x00000001
#define DIMM_INFO_ERROR_SECURITY_INFO                0x00000004
#define DIMM_INFO_ERROR_PACKAGE_SPARING              0x00000008
#define DIMM_INFO_ERROR_SMART_AND_HEALTH             0x00000010
#define DIMM_INFO_ERROR_POWER_MGMT                   0x00000020
#define DIMM_INFO_ERROR_OPTIONAL_CONFIG_DATA         0x00000040
#define DIMM_INFO_ERROR_OVERWRITE_STATUS             0x00000080
#define DIMM_INFO_ERROR_CAPACITY                     0x00000100
#define DIMM_INFO_ERROR_FW_IMAGE_INFO                0x00000200
#define DIMM_INFO_ERROR_VIRAL_POLICY                 0x00000400
#define DIMM_INFO_ERROR_MEM_INFO_PAGE                0x00000800
#define DIMM_INFO_ERROR_DEVICE_CHARACTERISTICS       0x00002000
#define DIMM_INFO_ERROR_S3RESUME                     0x00004000
#define DIMM_INFO_ERROR_SVN_DOWNGRADE                0x00008000
#define DIMM_INFO_ERROR_SECURE_ERASE_POLICY          0x00010000
#define DIMM_INFO_ERROR_FW_ACTIVATE                  0x00020000
#define DIMM_INFO_ERROR_LATCH_SYSTEM_SHUTDOWN_STATE  0x00040000

//
// DIMM_INFO.MemoryType.
//
#define MEMORYTYPE_UNKNOWN  0
#define MEMORYTYPE_DDR4     1
#define MEMORYTYPE_KOLVM    2   ///< logical non-volatile device
#define MEMORYTYPE_DDR5     3

/// An opt-in value that was not read.
#define DIMM_INFO_OPT_IN_NOT_READ  255

/// Characters of DIMM_INFO.PartNumber, terminator included.
#define DIMM_INFO_PART_NUMBER_LENGTH     22
/// Characters of DIMM_INFO.DeviceLocator, terminator included.
#define DIMM_INFO_DEVICE_LOCATOR_LENGTH  128
/// Characters of DIMM_INFO.BankLabel, terminator included.
#define DIMM_INFO_BANK_LABEL_LENGTH      32
/// Characters of DIMM_INFO.Manufacturer, terminator included.
#define DIMM_INFO_MANUFACTURER_LENGTH    20
/// Interface format codes a module information record holds.
#define DIMM_INFO_MAX_IFC_NUM            2

/**
  The module information record of the configuration protocol. The caller
  owns it and hands it over zeroed. Texts are terminated CHAR16 strings.
  Parts that could not be read are named by ErrorMask or by the status of a
  typed value.
**/
typedef struct {
  UINT16            ManufacturerId;           ///< Identify data, as the module reports it
  UINT8             ManufacturingInfoValid;   ///< non-zero: location and date are valid
  UINT8             ManufacturingLocation;
  UINT16            ManufacturingDate;
  UINT32            SerialNumber;             ///< as stored in the NFIT
  CHAR16            PartNumber[DIMM_INFO_PART_NUMBER_LENGTH];
  CHAR16            DeviceLocator[DIMM_INFO_DEVICE_LOCATOR_LENGTH];  ///< SMBIOS
  CHAR16            BankLabel[DIMM_INFO_BANK_LABEL_LENGTH];          ///< SMBIOS
  FIRMWARE_VERSION  FwVer;                    ///< running firmware with the interface version
  UINT16            DimmID;                   ///< NFIT physical id, also the SMBIOS handle
  UINT16            SocketId;
  UINT16            InterfaceFormatCode[DIMM_INFO_MAX_IFC_NUM];
  UINT32            InterfaceFormatCodeNum;
  UINT8             FormFactor;               ///< SMBIOS
  UINT16            DataWidth;                ///< SMBIOS, bits
  UINT16            TotalWidth;               ///< SMBIOS, bits
  UINT16            Speed;                    ///< SMBIOS, MT/s
  UINT64            SmbiosCapacity;           ///< SMBIOS, bytes; 0 when unknown
  UINT64            Capacity;                 ///< raw capacity, bytes
  UINT64            VolatileCapacity;
  UINT64            PmCapacity;               ///< persistent partition
  UINT8             SecurityState;
  UINT8             PackageSparingCapable;
  UINT8             PackageSparingEnabled;
  UINT8             PackageSparesAvailable;
  UINT8             ARSStatus;
  UINT8             HealthState;              ///< HEALTH_ of common/Sensors.h
  UINT16            HealthStatusReason;
  UINT32            LatchedLastShutdownStatusDetails;
  UINT32            UnlatchedLastShutdownStatusDetails;
  UINT8             ThermalThrottleLossPercent;
  UINT64            LastShutdownTime;         ///< seconds since 1970-01-01 UTC
  UINT8             AitDramEnabled;
  UINT16            MaxMediaTemperature;      ///< degrees Celsius
  UINT16            MaxControllerTemperature; ///< degrees Celsius
  DIMM_INFO_ATTRIB  PeakPowerBudget;          ///< mW
  DIMM_INFO_ATTRIB  AvgPowerLimit;            ///< mW
  DIMM_INFO_ATTRIB  MemoryBandwidthBoostFeature;
  DIMM_INFO_ATTRIB  MemoryBandwidthBoostMaxPowerLimit;             ///< mW
  DIMM_INFO_ATTRIB  MemoryBandwidthBoostAveragePowerTimeConstant;  ///< ms
  DIMM_INFO_ATTRIB  AveragePowerReportingTimeConstant;             ///< ms
  UINT8             ViralPolicyEnable;
  UINT8             ViralStatus;
  UINT64            AppDirectCapacity;
  UINT64            UnconfiguredCapacity;
  UINT64            ReservedCapacity;
  UINT64            InaccessibleCapacity;
  FIRMWARE_VERSION  StagedFwVersion;
  UINT32            FWImageMaxSize;           ///< bytes
  UINT8             LastFwUpdateStatus;
  UINT8             ErrorInjectionEnabled;
  UINT8             MediaTemperatureInjectionEnabled;
  UINT8             SoftwareTriggersEnabled;
  UINT32            PoisonErrorInjectionsCounter;
  UINT32            PoisonErrorClearCounter;
  UINT32            MediaTemperatureInjectionsCounter;
  UINT32            SoftwareTriggersCounter;
  UINT64            SoftwareTriggersEnabledDetails;
  UINT8             ManageabilityState;       ///< 1 manageable
  UINT8             IsNew;
  UINT8             RebootNeeded;             ///< a firmware image was sent in this process
  UINT32            SkuInformation;
  UINT16            VendorId;                 ///< NFIT, as stored
  UINT16            DeviceId;
  UINT16            SubsystemVendorId;
  UINT16            SubsystemDeviceId;
  UINT16            RevisionId;
  UINT16            SubsystemRevisionId;
  UINT16            ImcId;
  UINT16            ChannelId;
  UINT16            ChannelPos;
  UINT16            NodeControllerId;
  UINT8             MemoryType;               ///< MEMORYTYPE_
  UINT8             ConfigStatus;             ///< index of the configuration-status texts, 0 to 6
  UINT8             ModesSupported;           ///< bit 0 memory mode, bit 2 App Direct
  UINT8             SecurityCapabilities;     ///< bit 0 encryption, bit 1 erase
  UINT8             SkuViolation;
  UINT8             IsInPopulationViolation;
  UINT8             OverwriteDimmStatus;
  UINT8             Configured;
  CHAR16            Manufacturer[DIMM_INFO_MANUFACTURER_LENGTH];     ///< SMBIOS
  UINT32            DimmHandle;               ///< NFIT device handle; object id of the module's statuses
  UINT8             SlotLocation[3];          ///< socket, memory controller, channel x 2 + position
  CHAR16            DimmUid[MAX_DIMM_UID_LENGTH];
  UINT32            ErrorMask;                ///< DIMM_INFO_ERROR_
  UINT16            ControllerRid;
  DIMM_INFO_ATTRIB  MaxAveragePowerLimit;                            ///< mW
  DIMM_INFO_ATTRIB  MaxMemoryBandwidthBoostMaxPowerLimit;            ///< mW
  DIMM_INFO_ATTRIB  MaxMemoryBandwidthBoostAveragePowerTimeConstant; ///< ms
  DIMM_INFO_ATTRIB  MemoryBandwidthBoostAveragePowerTimeConstantStep;///< ms
  DIMM_INFO_ATTRIB  MaxAveragePowerReportingTimeConstant;            ///< ms
  DIMM_INFO_ATTRIB  AveragePowerReportingTimeConstantStep;           ///< ms
  UINT8             MasterPassphraseEnabled;
  UINT32            SecurityStateBitmask;
  UINT32            SvnDowngradeOptIn;        ///< DIMM_INFO_OPT_IN_NOT_READ when not read
  UINT32            SecureErasePolicyOptIn;
  UINT32            S3ResumeOptIn;
  UINT32            FwActivateOptIn;
  DIMM_INFO_ATTRIB  AveragePower;             ///< mW
  DIMM_INFO_ATTRIB  Average12vPower;          ///< mW
  DIMM_INFO_ATTRIB  Average1_2vPower;         ///< mW
  DIMM_INFO_ATTRIB  ExtendedAdrEnabled;
  DIMM_INFO_ATTRIB  PpcExtendedAdrEnabled;    ///< of the previous power cycle
  UINT8             StagedFwActivatable;
  UINT8             QuiesceRequired;
  UINT16            ActivationTime;
  UINT8             LatchSystemShutdownState;
  UINT8             PreviousPowerCycleLatchSystemShutdownState;
  UINT8             FwActiveApiMajor;
  UINT8             FwActiveApiMinor;
} DIMM_INFO;

/// One region (persistent-memory interleave set).
typedef struct {
  UINT16  RegionId;
  UINT16  SocketId;
  /// Interleaved or not, and how the platform maps it.
  UINT8   RegionType;
  UINT64  Capacity;
  UINT64  FreeCapacity;
  /// Largest and smallest App Direct namespace the region can hold.
  UINT64  AppDirNamespaceMaxSize;
  UINT64  AppDirNamespaceMinSize;
  UINT16  Health;
  /// Device handles of the member modules.
  UINT16  DimmHandles[REGION_INFO_MAX_DIMMS];
  /// Number of valid DimmHandles.
  UINT16  DimmHandleCount;
  /// The interleave-set cookie.
  UINT64  CookieId;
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
  Temperatures are whole degrees Celsius. The caller zeroes it first.
**/
typedef struct {
  UINT8   PercentageRemainingValid;
  UINT8   MediaTemperatureValid;
  UINT8   ControllerTemperatureValid;
  UINT8   MediaTemperatureTrip;
  UINT8   ControllerTemperatureTrip;
  UINT8   PercentageRemainingTrip;
  INT16   MediaTemperature;
  INT16   ControllerTemperature;
  UINT8   PercentageRemaining;
  UINT32  LatchedDirtyShutdownCount;
  /// Non-zero: the module saw a dirty shutdown before its latest restart.
  UINT8   LatchedLastShutdownStatus;
  /// Seconds.
  UINT32  PowerOnTime;
  /// Seconds.
  UINT32  UpTime;
  UINT64  PowerCycles;
  /// Bit 0 non-critical, bit 1 critical, bit 2 fatal.
  UINT8   HealthStatus;
  /// Health-status reason bits; 0 when the module does not say.
  UINT16  HealthStatusReason;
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
  UINT32  LatchedLastShutdownStatusDetails;
  UINT32  UnlatchedLastShutdownStatusDetails;
  /// Seconds since 1970-01-01 UTC.
  UINT64  LastShutdownTime;
  UINT8   AitDramEnabled;
  /// Percent.
  UINT8   ThermalThrottleLossPercent;
  INT16   MaxMediaTemperature;
  INT16   MaxControllerTemperature;
} SMART_AND_HEALTH_INFO;

#endif // COMMON_NVM_RECORDS_H_
