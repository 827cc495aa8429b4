/** @file
  The module record: one DIMM per persistent-memory module of the NFIT,
  kept in the driver data's module list (core/DimmList.h) from binding
  start to binding stop. Also the boot-status bits, the unique-identifier
  record, and the small operations every part of the module core uses on
  records: lookups, UID texts, manageability, status setters,
  configuration-status predicates, the firmware version and temperature
  codecs.
**/

#ifndef CORE_DIMM_H_
#define CORE_DIMM_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <common/NvmRecords.h>
#include <core/NfitTables.h>

typedef struct _DIMM DIMM;

//
// Records of later parts of the module core that a DIMM points at. Their
// definitions must use these tags.
//
typedef struct _DIMM_REGION         DIMM_REGION;
typedef struct _INTERLEAVE_SET      INTERLEAVE_SET;
typedef struct _REGION_GOAL         REGION_GOAL;
typedef struct _LABEL_STORAGE_AREA  LABEL_STORAGE_AREA;

/// The ASCII letters "DIMM" in the upper four bytes.
#define DIMM_SIGNATURE  0x4D4D494400000000ull

/// Characters of a part-number text, without the terminator.
#define DIMM_PART_NUMBER_LEN  20

/// Region format interface codes a record keeps.
#define MAX_IFC_NUM  2

/// Region records of one module within the interleave sets of one source.
#define MAX_DIMM_REGIONS_PER_DIMM  2

//
// Boot-status bits (BootStatusBitmask).
//
#define DIMM_BOOT_STATUS_NORMAL             0x0000
#define DIMM_BOOT_STATUS_UNKNOWN            0x0001   ///< BSR not known yet
#define DIMM_BOOT_STATUS_MEDIA_NOT_READY    0x0002
#define DIMM_BOOT_STATUS_MEDIA_ERROR        0x0004
#define DIMM_BOOT_STATUS_MEDIA_DISABLED     0x0008
#define DIMM_BOOT_STATUS_DDRT_NOT_READY     0x0020
#define DIMM_BOOT_STATUS_MAILBOX_NOT_READY  0x0040
#define DIMM_BOOT_STATUS_REBOOT_REQUIRED    0x0080
#define DIMM_BOOT_STATUS_SMBUS_NOT_READY    0x0100
#define DIMM_BOOT_STATUS_INTERFACE_UNKNOWN  0x0200   ///< interfaces not probed yet

/// The bits that make a module's media unusable.
#define DIMM_BOOT_STATUS_MEDIA_BITS \
  (DIMM_BOOT_STATUS_MEDIA_NOT_READY | DIMM_BOOT_STATUS_MEDIA_ERROR | DIMM_BOOT_STATUS_MEDIA_DISABLED)

//
// ConfigStatus values of the current configuration that the predicates test.
//
#define DIMM_CONFIG_STATUS_NEW                  5
#define DIMM_CONFIG_STATUS_UNSUPPORTED          12
#define DIMM_CONFIG_STATUS_PARTIALLY_SUPPORTED  15

/// Boot status register as a 64-bit value.
typedef union {
  UINT64  AsUint64;
} DIMM_BSR;

static_assert (sizeof (DIMM_BSR) == 8, "the register is 64 bits");

/// Where a module sits, from its device handle.
typedef struct {
  UINT8  SocketId;
  UINT8  MemControllerId;
  UINT8  ChannelPos;          ///< channel x 2 + position
} SLOT_LOCATION;

#pragma pack(push, 1)
/// How configuration data names a module (each field as the control region stores it).
typedef struct {
  UINT16  VendorId;
  UINT8   ManufacturingLocation;
  UINT16  ManufacturingDate;
  UINT32  SerialNumber;
} DIMM_UNIQUE_IDENTIFIER;
#pragma pack(pop)

static_assert (sizeof (DIMM_UNIQUE_IDENTIFIER) == 9, "nine bytes without gaps");

/**
  One module. Made zeroed and filled by the inventory build, freed with
  its owned buffers by RemoveAllDimmsFromList.

  The firmware interface (FIS) version is FwVer.FwApiMajor and
  FwVer.FwApiMinor.
**/
struct _DIMM {
  LIST_ENTRY  Link;
  UINT64      Signature;                 ///< DIMM_SIGNATURE
  UINT16      DimmID;                    ///< NFIT physical id (the SMBIOS handle)
  UINT32      DeviceHandle;              ///< NFIT device handle; pass-through target and status object id
  UINT16      SocketId;
  UINT16      ImcId;
  UINT16      NodeControllerId;
  UINT16      ChannelId;
  UINT16      ChannelPos;
  SLOT_LOCATION SlotLocation;            ///< from the device handle
  UINT16      VendorId;                  ///< control region, as stored (byte-swapped)
  UINT16      DeviceId;
  UINT16      SubsystemVendorId;
  UINT16      SubsystemDeviceId;
  UINT16      Manufacturer;              ///< Identify manufacturer word
  UINT8       ManufacturingInfoValid;    ///< 1: location and date are valid
  UINT8       ManufacturingLocation;
  UINT16      ManufacturingDate;
  UINT32      SerialNumber;
  CHAR8       PartNumber[DIMM_PART_NUMBER_LEN + 1];
  UINT16      RevisionId;
  UINT16      SubsystemRevisionId;
  UINT32      SkuInformation;            ///< Identify SKU word
  UINT16      FmtInterfaceCode[MAX_IFC_NUM];
  UINT32      FmtInterfaceCodeNum;
  FIRMWARE_VERSION FwVer;
  UINT64      RawCapacity;
  UINT64      VolatileStart;
  UINT64      VolatileCapacity;
  UINT64      PmStart;
  UINT64      PmCapacity;
  DIMM_REGION *pPcdDimmRegions[MAX_DIMM_REGIONS_PER_DIMM];
  UINT32      PcdDimmRegionsNum;
  UINT32      NfitDimmRegionsNum;
  BOOLEAN     IsNew;                     ///< current configuration's ConfigStatus is 5
  BOOLEAN     FwImageStaged;             ///< an image was sent completely in this process
  UINT8       LsaStatus;
  NFIT_REGION_MAPPING *pRegionMappingStructure;
  NFIT_SPA_RANGE      *pMailboxSpaRangeTbl;
  NFIT_REGION_MAPPING *pBlockWindowRegionMappingStructure;
  NFIT_SPA_RANGE      *pBlockWindowSpaRangeTbl;
  UINT64      FlushHintAddress;
  BOOLEAN     SecurityEnabled;
  UINT16      NvDimmStateFlags;          ///< of the first region-mapping structure
  BOOLEAN     Configured;                ///< ConfigStatus 1, 6, 13 or 15
  UINT64      VolatileMemSizeIntoSpa;
  UINT64      PersistentMemSizeIntoSpa;
  INTERLEAVE_SET *pPcdISets[MAX_DIMM_REGIONS_PER_DIMM];
  UINT32      PcdISetsNum;
  UINT8       ConfigStatus;              ///< low byte of the current configuration's ConfigStatus
  INTERLEAVE_SET *pNfitISets[MAX_DIMM_REGIONS_PER_DIMM];
  UINT32      NfitISetsNum;
  UINT32      PcdOemPartitionSize;
  UINT32      PcdLsaPartitionSize;
  BOOLEAN     RegionsGoalConfig;
  UINT64      VolatileSizeGoal;
  REGION_GOAL *pRegionsGoal[MAX_DIMM_REGIONS_PER_DIMM];
  UINT32      RegionsGoalNum;
  BOOLEAN     GoalConfigSent;
  UINT8       GoalConfigStatus;
  BOOLEAN     GoalConfigUnreadable;      ///< the last goal read could not read partition 1
  VOID        *pPcdLsaCache;             ///< cached copy of partition 2
  VOID        *pPcdOemCache;             ///< cached copy of partition 1
  UINT32      PcdOemCacheSize;
  UINT16      ControllerRevisionId;
  BOOLEAN     NonFunctional;
  DIMM_BSR    Bsr;
  UINT16      BootStatusBitmask;
  LABEL_STORAGE_AREA *pLsa;
  BOOLEAN     PcdMappedMemRead;          ///< the current configuration was read into the record
  UINT8       FwApiMajor;                ///< Identify word at 0x4F
  UINT8       FwApiMinor;
  BOOLEAN     SkuViolation;
};

#define DIMM_FROM_NODE(a)  BASE_CR (a, DIMM, Link)

/**
  The record with that DimmID in a module list.

  @retval NULL  pDimms is NULL or no record has the id.
**/
DIMM *
GetDimmByPid (
  IN UINT16      DimmPid,
  IN LIST_ENTRY  *pDimms
  );

/// The first record with that serial number, or NULL.
DIMM *
GetDimmBySerialNumber (
  IN LIST_ENTRY  *pDimms,
  IN UINT32      SerialNumber
  );

/**
  The first record whose vendor id and serial number match the identifier,
  and, when the record's manufacturing data are valid, its location and
  date too; NULL when none.
**/
DIMM *
GetDimmByUniqueIdentifier (
  IN LIST_ENTRY              *pDimms,
  IN DIMM_UNIQUE_IDENTIFIER  DimmUid
  );

/**
  The module's UID text: "%04x" of the byte-swapped vendor id, when the
  manufacturing data are valid (1) "-%02x-%04x" of location and byte-swapped
  date, then "-%08x" of the byte-swapped serial number; the empty text when
  the vendor id, the valid byte or the serial number is 0. At most
  Length - 1 characters.

  @param[in]  pDimm    The module.
  @param[out] pBuffer  Receives the text (the empty text when none can be built).
  @param[in]  Length   Characters of pBuffer.

  @retval EFI_SUCCESS            pBuffer holds the text.
  @retval EFI_INVALID_PARAMETER  pDimm or pBuffer is NULL, or Length is 0.
**/
EFI_STATUS
GetDimmUid (
  IN  DIMM    *pDimm,
  OUT CHAR16  *pBuffer,
  IN  UINT64  Length
  );

/// TRUE when the system manages the module (interface code, vendor, device, FIS version).
BOOLEAN
IsDimmManageable (
  IN DIMM  *pDimm
  );

/// TRUE for FIS 1.2 and later within major 1, and majors 2 and 3.
BOOLEAN
IsDimmFisVersionSupported (
  IN DIMM  *pDimm
  );

/// TRUE for the subsystem device ids 0x097A, 0x097B and 0x097C.
BOOLEAN
IsDimmSubsystemDeviceIdSupported (
  IN DIMM  *pDimm
  );

/// The number of manageable modules among the non-NULL entries (Count taken as 16 bits).
UINT16
GetManageableDimmsCount (
  IN DIMM    **ppDimms,
  IN UINT32  Count
  );

/**
  Sets Status for the module's object (id DeviceHandle, its UID as name,
  OBJECT_TYPE_DIMM). Nothing for a NULL status or module.
**/
VOID
SetDimmObjStatus (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     DIMM            *pDimm,
  IN     NVM_STATUS      Status
  );

/// As SetDimmObjStatus; with EraseFirst the object's earlier codes are cleared first.
VOID
SetDimmObjStatusWithErase (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     DIMM            *pDimm,
  IN     NVM_STATUS      Status,
  IN     BOOLEAN         EraseFirst
  );

/// TRUE for ConfigStatus 12 or 15 (the platform did not accept the configuration in full).
BOOLEAN
IsDimmConfigStatus12Or15 (
  IN DIMM  *pDimm
  );

/// TRUE for ConfigStatus 12.
BOOLEAN
IsDimmConfigStatus12 (
  IN DIMM  *pDimm
  );

/// TRUE for an existing record whose ConfigStatus is not 12.
BOOLEAN
IsDimmConfigStatusNot12 (
  IN DIMM  *pDimm
  );

/**
  The firmware version from the five BCD revision bytes of the Identify
  data (product b4, revision b3, security version b2, build b1 b0); the
  interface bytes are 0. All zero for NULL.
**/
FIRMWARE_VERSION
DecodeFwVersion (
  IN const UINT8  *pFwRevision OPTIONAL
  );

/// One BCD byte as its decimal value.
UINT8
DecodeBcdByte (
  IN UINT8  Bcd
  );

/// A firmware temperature word (bit 15 sign, 0.0625-degree steps) in whole degrees Celsius, truncated.
INT16
DecodeFwTemperature (
  IN UINT16  FwTemperature
  );

/// Whole degrees Celsius as a firmware temperature word.
UINT16
EncodeFwTemperature (
  IN INT16  Temperature
  );

#endif // CORE_DIMM_H_
