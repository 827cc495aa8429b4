/** @file
  Filling the module information record.
**/

#include <driver/DimmInfo.h>

#include <common/ModuleChecks.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Sensors.h>
#include <core/DimmInventory.h>
#include <core/FwCmdTransport.h>
#include <core/MailboxCommands.h>
#include <core/Namespace.h>
#include <core/PcdLayout.h>
#include <core/SecurityState.h>
#include <core/Smbios.h>
#include <driver/MemoryCapacity.h>
#include <driver/NvmDimmConfig.h>
#include <driver/SensorOps.h>
#include <shim/AcpiTables.h>
#include <shim/DebugLog.h>

//
// Offsets in the SMBIOS memory-device structure (type 17).
//
#define SMBIOS17_TOTAL_WIDTH     0x08
#define SMBIOS17_DATA_WIDTH      0x0A
// In the units of the size word, unless it holds the value 0x7FFF, which sends the reader to the
// extended size.
#define SMBIOS17_SIZE            0x0C
#define SMBIOS17_FORM_FACTOR     0x0E
// This byte, like those of the bank locator and the manufacturer, holds a string number. The text
// itself follows the formatted area and is fetched through GetSmbiosString.
#define SMBIOS17_DEVICE_LOCATOR  0x10
#define SMBIOS17_BANK_LOCATOR    0x11
#define SMBIOS17_MEMORY_TYPE     0x12
#define SMBIOS17_TYPE_DETAIL     0x13
#define SMBIOS17_SPEED           0x15
#define SMBIOS17_MANUFACTURER    0x17
#define SMBIOS17_EXTENDED_SIZE   0x1C

/// The size word's value that defers to the extended size.
#define SMBIOS17_SIZE_EXTENDED   0x7FFF

//
// SMBIOS memory types and the type-detail bit of a non-volatile device.
//
#define SMBIOS_MEMORY_TYPE_DDR4                0x1A
#define SMBIOS_MEMORY_TYPE_LOGICAL_NONVOLATILE 0x1F
#define SMBIOS_MEMORY_TYPE_DDR5                0x22
// Separates a non-volatile DDR4 module from ordinary DDR4, which share the same memory type.
#define SMBIOS_TYPE_DETAIL_NONVOLATILE         BIT12

//
// Security opt-in codes.
//
#define OPT_IN_SVN_DOWNGRADE         1
// The firmware repeats the code in its answer, and FillSecurityInfo uses that to tell a real
// answer from an empty buffer.
#define OPT_IN_SECURE_ERASE_POLICY   2
#define OPT_IN_S3_RESUME             3
#define OPT_IN_FW_ACTIVATE           4

/// Offsets in the opt-in answer.
#define OPT_IN_ANSWER_CODE   0
// The value is read as four bytes from here, the code as two bytes from offset 0.
#define OPT_IN_ANSWER_VALUE  4

/// The SKU bits the record reads.
#define SKU_MEMORY_MODE      BIT0
#define SKU_APP_DIRECT       BIT2
#define SKU_PACKAGE_SPARING  BIT3
// The same bit that the security check tests for a module that can encrypt.
#define SKU_ENCRYPTION       BIT17

/// Security-state bit of an enabled master passphrase.
#define SECURITY_MASTER_PASSPHRASE_ENABLED  BIT8

/// NFIT state flag: the platform did not map the module.
#define NFIT_STATE_NOT_MAPPED  BIT6

/// Bytes of a firmware image-size unit.
#define FW_IMAGE_SIZE_UNIT  4096u

// Stores a value together with the status of the read it came from; Type records which member of
// Value was filled. The value is written even when Status is an error, so a reader has to look at
// Status first.
static VOID
SetAttribUint16 (
  OUT DIMM_INFO_ATTRIB  *pAttrib,
  IN  EFI_STATUS        Status,
  IN  UINT16            Value
  )
{
  pAttrib->Status       = Status;
  pAttrib->Type         = DIMM_INFO_ATTRIB_TYPE_UINT16;
  pAttrib->Value.Uint16 = Value;
}

static VOID
SetAttribUint32 (
  OUT DIMM_INFO_ATTRIB  *pAttrib,
  IN  EFI_STATUS        Status,
  IN  UINT32            Value
  )
{
  pAttrib->Status       = Status;
  pAttrib->Type         = DIMM_INFO_ATTRIB_TYPE_UINT32;
  pAttrib->Value.Uint32 = Value;
}

static VOID
SetAttribBoolean (
  OUT DIMM_INFO_ATTRIB  *pAttrib,
  IN  EFI_STATUS        Status,
  IN  UINT8             Value
  )
{
  pAttrib->Status        = Status;
  pAttrib->Type          = DIMM_INFO_ATTRIB_TYPE_BOOLEAN;
  pAttrib->Value.Boolean = Value;
}

/// TRUE when the structure's formatted area holds Size bytes at Offset.
static BOOLEAN
IsSmbiosFieldPresent (
  IN const SMBIOS_STRUCTURE_POINTER  *pStruct,
  IN UINT8                           Offset,
  IN UINT8                           Size
  )
{
  // Offsets count from the start of the structure, as its length does. The extended size at 0x1C
  // needs four bytes, so the length must be at least 0x20. The sum is made in 32 bits and cannot
  // wrap.
  return (UINT32)Offset + Size <= pStruct->Hdr->Length;
}

/// One string of a memory device; "Unknown" when the structure has none or it cannot be read.
static EFI_STATUS
CopySmbiosString (
  IN  const SMBIOS_STRUCTURE_POINTER  *pStruct,
  IN  const UINT8                     *pBound,
  IN  UINT8                           NumberOffset,
  OUT CHAR16                          *pBuffer,
  IN  UINT16                          BufferLength
  )
{
  EFI_STATUS  ReturnCode;

  // Stands when the structure is too short for the string number, so that case takes the same
  // fallback as a failed read.
  ReturnCode = EFI_NOT_FOUND;
  if (IsSmbiosFieldPresent (pStruct, NumberOffset, 1)) {
    ReturnCode = GetSmbiosString (pStruct, pBound, pStruct->Raw[NumberOffset], pBuffer, BufferLength);
  }
  // The buffer gets readable text in either case. The error is still returned, so that the caller
  // can log it.
  if (EFI_ERROR (ReturnCode)) {
    StrCpyS (pBuffer, BufferLength, u"Unknown");
  }
  return ReturnCode;
}

/// The record's memory type of a memory device; unknown when the structure is too short to tell.
static UINT8
SmbiosMemoryType (
  IN const SMBIOS_STRUCTURE_POINTER  *pStruct
  )
{
  UINT8  Type;

  if (!IsSmbiosFieldPresent (pStruct, SMBIOS17_MEMORY_TYPE, 1)) {
    return MEMORYTYPE_UNKNOWN;
  }
  Type = pStruct->Raw[SMBIOS17_MEMORY_TYPE];
  switch (Type) {
    case SMBIOS_MEMORY_TYPE_DDR4:
      // DDR4 alone does not decide the answer. Without the detail word the two kinds cannot be
      // told apart, so the result is unknown rather than a guess.
      if (!IsSmbiosFieldPresent (pStruct, SMBIOS17_TYPE_DETAIL, 2)) {
        return MEMORYTYPE_UNKNOWN;
      }
      // Type 0x1A with a detail word of 0x1000 has bit 12 set and gives the non-volatile type;
      // with 0x0080 it gives plain DDR4.
      return ((ReadU16Unaligned (pStruct->Raw + SMBIOS17_TYPE_DETAIL) & SMBIOS_TYPE_DETAIL_NONVOLATILE) != 0) ?
             MEMORYTYPE_KOLVM : MEMORYTYPE_DDR4;
    case SMBIOS_MEMORY_TYPE_DDR5:
      return MEMORYTYPE_DDR5;
    case SMBIOS_MEMORY_TYPE_LOGICAL_NONVOLATILE:
      return MEMORYTYPE_KOLVM;
    default:
      return MEMORYTYPE_UNKNOWN;
  }
}

// Walks the SMBIOS table for the memory device whose handle equals DimmID, then copies the fields
// its length covers. DimmID therefore has to be filled in beforehand. Fields that the structure
// lacks are left as they were in the record, apart from the memory type and the strings, which
// become unknown. The return code reports a table that cannot be walked or a capacity that cannot
// be converted; a failed string is only logged.
EFI_STATUS
FillSmbiosInfo (
  IN OUT DIMM_INFO  *pDimmInfo
  )
{
  SMBIOS_STRUCTURE_POINTER  Current;
  SMBIOS_STRUCTURE_POINTER  Next;
  SMBIOS_STRUCTURE_POINTER  Bound;
  SMBIOS_STRUCTURE_POINTER  Match;
  SMBIOS_VERSION            Version;
  UINT32                    ExtendedSize;
  UINT64                    Capacity;
  EFI_STATUS                ReturnCode;
  EFI_STATUS                StringStatus;

  if (pDimmInfo == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  // Cleared first, so that the test below also catches a call that reports success without setting
  // the pointers.
  Current.Raw = NULL;
  Bound.Raw   = NULL;
  ReturnCode  = GetFirstAndBoundSmBiosStructPointer (&Current, &Bound, &Version);
  if (EFI_ERROR (ReturnCode) || Current.Raw == NULL || Bound.Raw == NULL) {
    NVDIMM_ERR ("Failure to retrieve SMBIOS tables");
    return EFI_DEVICE_ERROR;
  }

  Match.Raw = NULL;
  // The first condition keeps the subtraction from going negative. The second makes sure that a
  // whole header is left before its type is read.
  while (Current.Raw < Bound.Raw && (UINTN)(Bound.Raw - Current.Raw) >= sizeof (SMBIOS_STRUCTURE)) {
    if (Current.Hdr->Type == SMBIOS_TYPE_END_OF_TABLE) {
      break;
    }
    // Stepping over the structure first proves that it lies inside the table.
    Next       = Current;
    // The step is made on a copy, because Current still has to point at this structure for the
    // comparison below.
    ReturnCode = GetNextSmbiosStruct (&Next, Bound.Raw);
    // A broken table ends the search with an error even if the module was already found, and
    // nothing is copied.
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_ERR ("Failure to retrieve SMBIOS tables");
      return ReturnCode;
    }
    // The walk goes on after a match, so if two memory devices had the same handle, the later one
    // would be used.
    if (Current.Hdr->Type == SMBIOS_TYPE_MEMORY_DEVICE && Current.Hdr->Handle == pDimmInfo->DimmID) {
      Match = Current;
    }
    Current = Next;
  }

  // A missing structure is logged but is not an error; the SMBIOS fields of the record stay
  // untouched.
  if (Match.Raw == NULL) {
    NVDIMM_ERR ("SMBIOS table of type 17 for DIMM 0x%x was not found.", pDimmInfo->DimmID);
    return EFI_SUCCESS;
  }

  // Older versions have shorter structures: what lies past the length is unknown.
  pDimmInfo->MemoryType = SmbiosMemoryType (&Match);
  if (IsSmbiosFieldPresent (&Match, SMBIOS17_FORM_FACTOR, 1)) {
    pDimmInfo->FormFactor = Match.Raw[SMBIOS17_FORM_FACTOR];
  }
  if (IsSmbiosFieldPresent (&Match, SMBIOS17_DATA_WIDTH, 2)) {
    pDimmInfo->DataWidth = ReadU16Unaligned (Match.Raw + SMBIOS17_DATA_WIDTH);
  }
  if (IsSmbiosFieldPresent (&Match, SMBIOS17_TOTAL_WIDTH, 2)) {
    pDimmInfo->TotalWidth = ReadU16Unaligned (Match.Raw + SMBIOS17_TOTAL_WIDTH);
  }
  if (IsSmbiosFieldPresent (&Match, SMBIOS17_SPEED, 2)) {
    pDimmInfo->Speed = ReadU16Unaligned (Match.Raw + SMBIOS17_SPEED);
  }

  // Set anew for the capacity step, the only one below that can still change the result.
  ReturnCode = EFI_SUCCESS;
  if (IsSmbiosFieldPresent (&Match, SMBIOS17_SIZE, 2)) {
    ExtendedSize = 0;
    if (IsSmbiosFieldPresent (&Match, SMBIOS17_EXTENDED_SIZE, 4)) {
      ExtendedSize = ReadU32Unaligned (Match.Raw + SMBIOS17_EXTENDED_SIZE);
    }
    // A size that defers to a missing extended size is unknown.
    if (ReadU16Unaligned (Match.Raw + SMBIOS17_SIZE) != SMBIOS17_SIZE_EXTENDED ||
        IsSmbiosFieldPresent (&Match, SMBIOS17_EXTENDED_SIZE, 4))
    {
      // Reached with a size of 0x4000 even in a short structure, but with 0x7FFF only when the
      // extended size is there too.
      Capacity   = 0;
      // The version is packed with the major number in the low byte and the minor in the high
      // byte: 3.2 is passed as 0x0203.
      ReturnCode = GetSmbiosCapacity (ReadU16Unaligned (Match.Raw + SMBIOS17_SIZE), ExtendedSize,
                                      (UINT16)(Version.Major | ((UINT16)Version.Minor << 8)), &Capacity);
      if (EFI_ERROR (ReturnCode)) {
        NVDIMM_DBG ("Failed to retrieve capacity from SMBIOS table (0x%x)", ReturnCode);
      } else {
        pDimmInfo->SmbiosCapacity = Capacity;
      }
    }
  }

  // The strings use a status of their own, so that a missing text does not overwrite the result of
  // the capacity step.
  StringStatus = CopySmbiosString (&Match, Bound.Raw, SMBIOS17_DEVICE_LOCATOR, pDimmInfo->DeviceLocator,
                                   ARRAY_SIZE (pDimmInfo->DeviceLocator));
  if (EFI_ERROR (StringStatus)) {
    NVDIMM_DBG ("Failed to retrieve the device locator from SMBIOS table (0x%x)", StringStatus);
  }
  StringStatus = CopySmbiosString (&Match, Bound.Raw, SMBIOS17_BANK_LOCATOR, pDimmInfo->BankLabel,
                                   ARRAY_SIZE (pDimmInfo->BankLabel));
  if (EFI_ERROR (StringStatus)) {
    NVDIMM_DBG ("Failed to retrieve the bank locator from SMBIOS table (0x%x)", StringStatus);
  }
  StringStatus = CopySmbiosString (&Match, Bound.Raw, SMBIOS17_MANUFACTURER, pDimmInfo->Manufacturer,
                                   ARRAY_SIZE (pDimmInfo->Manufacturer));
  if (EFI_ERROR (StringStatus)) {
    NVDIMM_DBG ("Failed to retrieve the manufacturer string from SMBIOS table (0x%x)", StringStatus);
  }
  return ReturnCode;
}

/**
  A mapped capacity of a mode the SKU lacks, or an App Direct namespace in
  one of the module's interleave sets without the App Direct mode.
**/
static BOOLEAN
HasSkuViolation (
  IN DIMM  *pDimm
  )
{
  LIST_ENTRY  *pNode;
  UINT32      Index;

  // A mapped size of zero never counts as a violation, whatever the SKU allows.
  if ((pDimm->VolatileMemSizeIntoSpa != 0 && (pDimm->SkuInformation & SKU_MEMORY_MODE) == 0) ||
      (pDimm->PersistentMemSizeIntoSpa != 0 && (pDimm->SkuInformation & SKU_APP_DIRECT) == 0))
  {
    return TRUE;
  }
  // With App Direct allowed, no namespace can be in violation and the lists need not be walked.
  if ((pDimm->SkuInformation & SKU_APP_DIRECT) != 0) {
    return FALSE;
  }
  // The second bound keeps the index inside the array of pointers if the stored count is larger
  // than the array.
  for (Index = 0; Index < pDimm->PcdISetsNum && Index < MAX_DIMM_REGIONS_PER_DIMM; Index++) {
    if (pDimm->pPcdISets[Index] == NULL) {
      continue;
    }
    LIST_FOR_EACH (pNode, &pDimm->pPcdISets[Index]->AppDirectNamespaceList) {
      if (NAMESPACE_FROM_IS_NODE (pNode)->NamespaceType == APPDIRECT_NAMESPACE) {
        return TRUE;
      }
    }
  }
  return FALSE;
}

/// The configuration-status index of the record from the current configuration's status.
static UINT8
ConfigStatusIndex (
  IN DIMM  *pDimm
  )
{
  // Maps the status codes 0 to 15 onto the seven index values 0 to 6. Several codes share an
  // index, so the original status cannot be recovered from the record.
  switch (pDimm->ConfigStatus) {
    case 1:
      return 0;
    case 0:
    case 2:
    case 5:
      return 1;
    case 7:
    case 8:
    case 10:
    case 11:
    case 14:
      return 2;
    case 3:
    case 4:
      return 3;
    case 12:
      // This code has two meanings, told apart by the module's state. With interleave sets present
      // and the not-mapped flag set, the index is 3, as for codes 3 and 4. If either is missing,
      // it is 5, as for code 9.
      return (pDimm->PcdISetsNum > 0 && (pDimm->NvDimmStateFlags & NFIT_STATE_NOT_MAPPED) != 0) ? 3 : 5;
    case 9:
      return 5;
    case 6:
      return 4;
    case 13:
    case 15:
      return 6;
    default:
      // A code outside the list is treated like 0, 2 and 5.
      return 1;
  }
}

/// Widens the record's part number; the module record's text need not be terminated.
static VOID
CopyPartNumber (
  IN  DIMM    *pDimm,
  OUT CHAR16  *pBuffer,
  IN  UINT32  BufferLength
  )
{
  UINT32  Index;

  // Stops one character before the end of the buffer, to leave room for the terminator.
  // BufferLength must be at least 1, as the terminator is written in any case.
  for (Index = 0; Index + 1 < BufferLength && Index < ARRAY_SIZE (pDimm->PartNumber); Index++) {
    if (pDimm->PartNumber[Index] == '\0') {
      break;
    }
    // Going through UINT8 prevents sign extension: a byte of 0xE9 becomes 0x00E9, not 0xFFE9 where
    // characters are signed.
    pBuffer[Index] = (CHAR16)(UINT8)pDimm->PartNumber[Index];
  }
  pBuffer[Index] = u'\0';
}

/// The four security opt-ins, the security info and the state derived from it.
static VOID
FillSecurityInfo (
  IN     DIMM       *pDimm,
  IN OUT DIMM_INFO  *pDimmInfo
  )
{
  // Entry N belongs to pointer N in pFields below. A new opt-in has to be added to both, at the
  // same position.
  static const struct {
    UINT16       Code;
    const CHAR8  *pName;
    UINT32       ErrorBit;
  } OptIns[] = {
    { OPT_IN_SVN_DOWNGRADE,       "OPT_IN_SVN_DOWNGRADE",       DIMM_INFO_ERROR_SVN_DOWNGRADE },
    { OPT_IN_SECURE_ERASE_POLICY, "OPT_IN_SECURE_ERASE_POLICY", DIMM_INFO_ERROR_SECURE_ERASE_POLICY },
    { OPT_IN_S3_RESUME,           "OPT_IN_S3_RESUME",           DIMM_INFO_ERROR_S3RESUME },
    { OPT_IN_FW_ACTIVATE,         "OPT_IN_FW_ACTIVATE",         DIMM_INFO_ERROR_FW_ACTIVATE },
  };
  UINT32      *pFields[] = {
    &pDimmInfo->SvnDowngradeOptIn, &pDimmInfo->SecureErasePolicyOptIn, &pDimmInfo->S3ResumeOptIn,
    &pDimmInfo->FwActivateOptIn
  };
  UINT8       Answer[FW_CMD_SMALL_PAYLOAD_SIZE];
  UINT32      Index;
  EFI_STATUS  ReturnCode;

  for (Index = 0; Index < ARRAY_SIZE (OptIns); Index++) {
    *pFields[Index] = DIMM_INFO_OPT_IN_NOT_READ;
    // Cleared for every code. The codes start at 1, so a buffer that the command left at zero can
    // never match, and the field keeps its not-read value.
    ZeroBytes (Answer, sizeof (Answer));
    ReturnCode = FwCmdGetSecurityOptIn (pDimm, OptIns[Index].Code, Answer);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("FW CMD Error (%s): 0x%x", OptIns[Index].pName, ReturnCode);
      // The loop goes on after a failure: each opt-in has an error bit of its own and is read
      // independently of the others.
      pDimmInfo->ErrorMask |= OptIns[Index].ErrorBit;
    }
    // The value is taken only if the answer names the code that was asked for.
    if (ReadU16Unaligned (Answer + OPT_IN_ANSWER_CODE) == OptIns[Index].Code) {
      *pFields[Index] = ReadU32Unaligned (Answer + OPT_IN_ANSWER_VALUE);
    }
  }

  // The buffer still holds the last opt-in answer, which would otherwise be open to being read as
  // security state bits.
  ZeroBytes (Answer, sizeof (Answer));
  ReturnCode = FwCmdGetSecurityInfo (pDimm, Answer);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("FW CMD Error (SECURITY_INFO): 0x%x", ReturnCode);
    pDimmInfo->ErrorMask |= DIMM_INFO_ERROR_SECURITY_INFO;
  }
  pDimmInfo->SecurityStateBitmask = ReadU32Unaligned (Answer);
  ConvertSecurityBitmask (pDimmInfo->SecurityStateBitmask, &pDimmInfo->SecurityState);
  // Reduces bit 8 to 0 or 1: a mask of 0x102 gives 1, and 0x002 gives 0.
  pDimmInfo->MasterPassphraseEnabled =
    ((pDimmInfo->SecurityStateBitmask & SECURITY_MASTER_PASSPHRASE_ENABLED) != 0) ? 1 : 0;
}

// Takes the enabled flag from byte 0 of the answer and the spares from byte 2. If the command
// fails, both fields stay as they were and only the error bit tells that they were not read.
static VOID
FillPackageSparing (
  IN     DIMM       *pDimm,
  IN OUT DIMM_INFO  *pDimmInfo
  )
{
  UINT8       *pAnswer;
  EFI_STATUS  ReturnCode;

  pAnswer    = NULL;
  ReturnCode = FwCmdGetPackageSparingPolicy (pDimm, &pAnswer);
  if (EFI_ERROR (ReturnCode) || pAnswer == NULL) {
    NVDIMM_DBG ("Get package sparing policy failed with error 0x%x for DIMM 0x%x", ReturnCode, pDimm->DeviceHandle);
    pDimmInfo->ErrorMask |= DIMM_INFO_ERROR_PACKAGE_SPARING;
  } else {
    pDimmInfo->PackageSparingEnabled  = pAnswer[0];
    // Only whether there are spares is kept, not how many: a byte of 3 is stored as 1.
    pDimmInfo->PackageSparesAvailable = (pAnswer[2] != 0) ? 1 : 0;
  }
  ReleasePool (pAnswer);
}

// Copies the health data into the record. After a failed read the copied values are zeros, and the
// error bit is what sets them apart from real ones. GetDimmInfo has to set HealthState before
// calling this.
static VOID
FillSmartAndHealth (
  IN     DIMM       *pDimm,
  IN OUT DIMM_INFO  *pDimmInfo
  )
{
  SMART_AND_HEALTH_INFO  Health;
  EFI_STATUS             ReturnCode;

  ZeroBytes (&Health, sizeof (Health));
  ReturnCode = GetSmartAndHealth (&gNvmDimmConfigProtocol, pDimm->DimmID, &Health);
  if (EFI_ERROR (ReturnCode)) {
    // Health bits that were never read say nothing: the state stays unknown.
    pDimmInfo->ErrorMask |= DIMM_INFO_ERROR_SMART_AND_HEALTH;
    ZeroBytes (&Health, sizeof (Health));
  } else if (pDimmInfo->HealthState == HEALTH_UNKNOWN) {
    // Done only while the state is still unknown, so that the unmanageable or non-functional state
    // set by GetDimmInfo is not overwritten.
    ConvertHealthBitmask (Health.HealthStatus, &pDimmInfo->HealthState);
  }
  pDimmInfo->HealthStatusReason                 = Health.HealthStatusReason;
  pDimmInfo->LatchedLastShutdownStatusDetails   = Health.LatchedLastShutdownStatusDetails;
  pDimmInfo->UnlatchedLastShutdownStatusDetails = Health.UnlatchedLastShutdownStatusDetails;
  pDimmInfo->ThermalThrottleLossPercent         = Health.ThermalThrottleLossPercent;
  pDimmInfo->LastShutdownTime                   = Health.LastShutdownTime;
  pDimmInfo->AitDramEnabled                     = Health.AitDramEnabled;
  // The cast keeps the low 16 bits, so a reading of -5 would be stored as 0xFFFB.
  pDimmInfo->MaxMediaTemperature                = (UINT16)Health.MaxMediaTemperature;
  pDimmInfo->MaxControllerTemperature           = (UINT16)Health.MaxControllerTemperature;
}

// The interface version and payload a policy record is read from: the
// answer's own or, when the read failed, the module's interface version with
// a zeroed payload and the failure as the status of every value.
static VOID
PolicyPayloadOf (
  IN     const DIMM  *pDimm,
  IN     UINT8       *pRecord OPTIONAL,
  IN OUT EFI_STATUS  *pStatus,
  IN     UINT8       *pNoPayload,
  OUT    UINT8       *pMajor,
  OUT    UINT8       *pMinor,
  OUT    UINT8       **ppPayload
  )
{
  // A record starts with the major and minor version bytes, and the payload follows. The returned
  // pointer points into the record, so the record must not be released while the payload is in
  // use.
  if (pRecord != NULL) {
    *pMajor    = pRecord[0];
    *pMinor    = pRecord[1];
    *ppPayload = pRecord + 2;
    return;
  }
  // A call that succeeded without giving a record is turned into an error here. Otherwise the
  // zeros of the empty payload would pass as values that were read.
  if (!EFI_ERROR (*pStatus)) {
    *pStatus = EFI_DEVICE_ERROR;
  }
  *pMajor    = pDimm->FwVer.FwApiMajor;
  *pMinor    = pDimm->FwVer.FwApiMinor;
  *ppPayload = pNoPayload;
}

// Reads the power policy and picks the fields that exist in the interface version of the answer. A
// version 1 answer has the peak budget but no boost fields; 2.0 has the boost feature and its
// limit; 2.1 adds the time constant. Only running out of memory is returned as an error; other
// failures end up in the error mask and in the status of the values.
static EFI_STATUS
FillPowerManagement (
  IN     DIMM       *pDimm,
  IN OUT DIMM_INFO  *pDimmInfo
  )
{
  UINT8       *pRecord;
  UINT8       *pPayload;
  UINT8       NoPayload[FW_CMD_SMALL_PAYLOAD_SIZE];
  UINT8       Major;
  UINT8       Minor;
  EFI_STATUS  ReturnCode;

  ZeroBytes (NoPayload, sizeof (NoPayload));
  pRecord    = NULL;
  ReturnCode = FwCmdGetPowerManagementPolicy (pDimm, &pRecord);
  // Handled apart from other failures: no error bit is set, and the returned code makes
  // GetDimmInfo stop.
  if (ReturnCode == EFI_OUT_OF_RESOURCES) {
    ReleasePool (pRecord);
    return ReturnCode;
  }
  if (EFI_ERROR (ReturnCode) || pRecord == NULL) {
    NVDIMM_DBG ("FwCmdGetPowerManagementPolicy failed with error 0x%x for DIMM 0x%x", ReturnCode,
                pDimm->DeviceHandle);
    pDimmInfo->ErrorMask |= DIMM_INFO_ERROR_POWER_MGMT;
    ReleasePool (pRecord);
    // A NULL record is the signal for PolicyPayloadOf to use the module's own version and the
    // zeroed payload.
    pRecord = NULL;
  }

  // A value the module's interface has but that could not be read keeps the
  // failure as its status: it shows as unknown, not as a field the module lacks.
  PolicyPayloadOf (pDimm, pRecord, &ReturnCode, NoPayload, &Major, &Minor, &pPayload);
  if (Major <= 1) {
    // The payload is byte-packed: the budget occupies bytes 1 and 2, the average limit bytes 3 and
    // 4. Many of these fields start at odd offsets, hence the unaligned reads.
    SetAttribUint16 (&pDimmInfo->PeakPowerBudget, ReturnCode, ReadU16Unaligned (pPayload + 1));
  } else {
    // Only the status is written. Type and Value keep what they had and mean nothing with this
    // status.
    pDimmInfo->PeakPowerBudget.Status = EFI_UNSUPPORTED;
  }
  // Present in every version, so it needs no test.
  SetAttribUint16 (&pDimmInfo->AvgPowerLimit, ReturnCode, ReadU16Unaligned (pPayload + 3));
  if (Major >= 2) {
    SetAttribUint16 (&pDimmInfo->MemoryBandwidthBoostFeature, ReturnCode, pPayload[6]);
    SetAttribUint16 (&pDimmInfo->MemoryBandwidthBoostMaxPowerLimit, ReturnCode, ReadU16Unaligned (pPayload + 7));
  } else {
    pDimmInfo->MemoryBandwidthBoostFeature.Status       = EFI_UNSUPPORTED;
    pDimmInfo->MemoryBandwidthBoostMaxPowerLimit.Status = EFI_UNSUPPORTED;
  }
  if (IsFisVersionAtLeast (Major, Minor, 2, 1)) {
    SetAttribUint32 (&pDimmInfo->MemoryBandwidthBoostAveragePowerTimeConstant, ReturnCode,
                     ReadU32Unaligned (pPayload + 9));
  } else {
    pDimmInfo->MemoryBandwidthBoostAveragePowerTimeConstant.Status = EFI_UNSUPPORTED;
  }
  // Must stay behind the last read, since pPayload points into this record.
  ReleasePool (pRecord);
  return EFI_SUCCESS;
}

// Works like FillPowerManagement, with the limits the module supports instead of the policy that
// is set. The average limit needs version 1.13, the boost limit 2.0 and the four time constants
// 2.1.
static EFI_STATUS
FillDeviceCharacteristics (
  IN     DIMM       *pDimm,
  IN OUT DIMM_INFO  *pDimmInfo
  )
{
  // Listed in payload order, as the loop below works out each offset from the position. Reordering
  // the entries would store values in the wrong fields.
  DIMM_INFO_ATTRIB  *pSteps[] = {
    &pDimmInfo->MaxMemoryBandwidthBoostAveragePowerTimeConstant,
    &pDimmInfo->MemoryBandwidthBoostAveragePowerTimeConstantStep,
    &pDimmInfo->MaxAveragePowerReportingTimeConstant,
    &pDimmInfo->AveragePowerReportingTimeConstantStep
  };
  UINT8             *pRecord;
  UINT8             *pPayload;
  UINT8             NoPayload[FW_CMD_SMALL_PAYLOAD_SIZE];
  UINT8             Major;
  UINT8             Minor;
  UINT32            Index;
  EFI_STATUS        ReturnCode;

  ZeroBytes (NoPayload, sizeof (NoPayload));
  pRecord    = NULL;
  ReturnCode = FwCmdDeviceCharacteristics (pDimm, &pRecord);
  if (ReturnCode == EFI_OUT_OF_RESOURCES) {
    ReleasePool (pRecord);
    return ReturnCode;
  }
  if (EFI_ERROR (ReturnCode) || pRecord == NULL) {
    NVDIMM_DBG ("FwCmdDeviceCharacteristics failed with error 0x%x for DIMM 0x%x", ReturnCode, pDimm->DeviceHandle);
    pDimmInfo->ErrorMask |= DIMM_INFO_ERROR_DEVICE_CHARACTERISTICS;
    ReleasePool (pRecord);
    pRecord = NULL;
  }

  PolicyPayloadOf (pDimm, pRecord, &ReturnCode, NoPayload, &Major, &Minor, &pPayload);
  // Compares major and minor together, so 1.12 lacks the field while 1.13 and 2.0 both have it.
  if (IsFisVersionAtLeast (Major, Minor, 1, 13)) {
    SetAttribUint16 (&pDimmInfo->MaxAveragePowerLimit, ReturnCode, ReadU16Unaligned (pPayload + 12));
  } else {
    pDimmInfo->MaxAveragePowerLimit.Status = EFI_UNSUPPORTED;
  }
  if (Major >= 2) {
    SetAttribUint16 (&pDimmInfo->MaxMemoryBandwidthBoostMaxPowerLimit, ReturnCode, ReadU16Unaligned (pPayload + 14));
  } else {
    pDimmInfo->MaxMemoryBandwidthBoostMaxPowerLimit.Status = EFI_UNSUPPORTED;
  }
  for (Index = 0; Index < ARRAY_SIZE (pSteps); Index++) {
    if (IsFisVersionAtLeast (Major, Minor, 2, 1)) {
      // Four bytes per entry: index 0 reads at 16, index 1 at 20, index 2 at 24 and index 3 at 28.
      SetAttribUint32 (pSteps[Index], ReturnCode, ReadU32Unaligned (pPayload + 16 + 4 * Index));
    } else {
      pSteps[Index]->Status = EFI_UNSUPPORTED;
    }
  }
  ReleasePool (pRecord);
  return EFI_SUCCESS;
}

// The answer goes into a buffer on the stack, version bytes included, so nothing has to be
// released. Only one value is taken from it, and a module below version 2.1 shows that value as
// unsupported.
static VOID
FillOptionalConfigDataPolicy (
  IN     DIMM       *pDimm,
  IN OUT DIMM_INFO  *pDimmInfo
  )
{
  UINT8       Record[FW_CMD_FIS_VERSION_RECORD_SIZE];
  UINT8       NoPayload[FW_CMD_SMALL_PAYLOAD_SIZE];
  UINT8       *pPayload;
  UINT8       Major;
  UINT8       Minor;
  EFI_STATUS  ReturnCode;

  ZeroBytes (Record, sizeof (Record));
  ZeroBytes (NoPayload, sizeof (NoPayload));
  ReturnCode = FwCmdGetOptionalConfigurationDataPolicy (pDimm, Record);
  if (EFI_ERROR (ReturnCode)) {
    pDimmInfo->ErrorMask |= DIMM_INFO_ERROR_OPTIONAL_CONFIG_DATA;
  }
  // As for the power policies: unread, the value is unknown, not unsupported.
  PolicyPayloadOf (pDimm, EFI_ERROR (ReturnCode) ? NULL : Record, &ReturnCode, NoPayload, &Major, &Minor, &pPayload);
  if (IsFisVersionAtLeast (Major, Minor, 2, 1)) {
    SetAttribUint32 (&pDimmInfo->AveragePowerReportingTimeConstant, ReturnCode, ReadU32Unaligned (pPayload + 4));
  } else {
    pDimmInfo->AveragePowerReportingTimeConstant.Status = EFI_UNSUPPORTED;
  }
}

// Takes the policy from byte 0 and the current viral status from byte 1. With the error bit set,
// the zeros in both fields mean "not read", not "disabled".
static VOID
FillViralPolicy (
  IN     DIMM       *pDimm,
  IN OUT DIMM_INFO  *pDimmInfo
  )
{
  UINT8  Answer[FW_CMD_SMALL_PAYLOAD_SIZE];

  ZeroBytes (Answer, sizeof (Answer));
  if (EFI_ERROR (FwCmdGetViralPolicy (pDimm, Answer))) {
    pDimmInfo->ErrorMask |= DIMM_INFO_ERROR_VIRAL_POLICY;
    // Cleared again, so that nothing a failed command may have written reaches the record.
    ZeroBytes (Answer, sizeof (Answer));
  }
  pDimmInfo->ViralPolicyEnable = Answer[0];
  pDimmInfo->ViralStatus       = Answer[1];
}

// Decodes the image information at fixed offsets in the answer. If the command fails, the fields
// keep their earlier values and only the error bit is added.
static VOID
FillFwImageInfo (
  IN     DIMM       *pDimm,
  IN OUT DIMM_INFO  *pDimmInfo
  )
{
  UINT8  *pAnswer;

  pAnswer = NULL;
  if (EFI_ERROR (FwCmdGetFirmwareImageInfo (pDimm, &pAnswer)) || pAnswer == NULL) {
    pDimmInfo->ErrorMask |= DIMM_INFO_ERROR_FW_IMAGE_INFO;
  } else {
    // The quick check compares this status with the value for an image that failed to load.
    pDimmInfo->LastFwUpdateStatus  = pAnswer[22];
    pDimmInfo->StagedFwVersion     = DecodeFwVersion (pAnswer + 16);
    pDimmInfo->StagedFwActivatable = pAnswer[21];
    // The size is counted in units of 4096 bytes: 0x0100 gives 1,048,576. Even the largest count,
    // 0xFFFF, gives 268,431,360, which fits in 32 bits.
    pDimmInfo->FWImageMaxSize      = (UINT32)ReadU16Unaligned (pAnswer + 6) * FW_IMAGE_SIZE_UNIT;
    pDimmInfo->QuiesceRequired     = pAnswer[23];
    pDimmInfo->ActivationTime      = ReadU16Unaligned (pAnswer + 24);
  }
  ReleasePool (pAnswer);
}

// Page 3 starts with a word of enable flags, followed by four 32-bit counters and a 64-bit detail
// mask at offset 20. After a failed read none of these fields is changed.
static VOID
FillMemInfoPage3 (
  IN     DIMM       *pDimm,
  IN OUT DIMM_INFO  *pDimmInfo
  )
{
  UINT8   *pPage;
  UINT32  Enabled;

  pPage = NULL;
  if (EFI_ERROR (FwCmdGetMemoryInfoPage (pDimm, 3, FW_CMD_SMALL_PAYLOAD_SIZE, (VOID **)&pPage)) || pPage == NULL) {
    pDimmInfo->ErrorMask |= DIMM_INFO_ERROR_MEM_INFO_PAGE;
  } else {
    Enabled                                      = ReadU32Unaligned (pPage);
    // Each flag is moved to bit 0 and masked, so the fields hold 0 or 1. A word of 0x5 means that
    // error injection and software triggers are on and temperature injection is off.
    pDimmInfo->ErrorInjectionEnabled             = (UINT8)(Enabled & BIT0);
    pDimmInfo->MediaTemperatureInjectionEnabled  = (UINT8)((Enabled >> 1) & BIT0);
    pDimmInfo->SoftwareTriggersEnabled           = (UINT8)((Enabled >> 2) & BIT0);
    pDimmInfo->PoisonErrorInjectionsCounter      = ReadU32Unaligned (pPage + 4);
    pDimmInfo->PoisonErrorClearCounter           = ReadU32Unaligned (pPage + 8);
    pDimmInfo->MediaTemperatureInjectionsCounter = ReadU32Unaligned (pPage + 12);
    pDimmInfo->SoftwareTriggersCounter           = ReadU32Unaligned (pPage + 16);
    pDimmInfo->SoftwareTriggersEnabledDetails    = ReadU64Unaligned (pPage + 20);
  }
  ReleasePool (pPage);
}

// Page 4 holds three power readings of two bytes each. Failures show up in the status of each
// value and not in the error mask.
static VOID
FillMemInfoPage4 (
  IN     DIMM       *pDimm,
  IN OUT DIMM_INFO  *pDimmInfo
  )
{
  UINT8       *pPage;
  EFI_STATUS  ReturnCode;
  EFI_STATUS  RailStatus;

  pPage      = NULL;
  ReturnCode = FwCmdGetMemoryInfoPage (pDimm, 4, FW_CMD_SMALL_PAYLOAD_SIZE, (VOID **)&pPage);
  // From major version 3 the two rail readings count as unsupported, whether or not the page could
  // be read.
  RailStatus = (pDimm->FwVer.FwApiMajor < 3) ? ReturnCode : EFI_UNSUPPORTED;
  // The statuses are set before the page is looked at, so that a failed read still leaves its
  // reason in all three values.
  pDimmInfo->AveragePower.Status     = ReturnCode;
  pDimmInfo->Average12vPower.Status  = RailStatus;
  pDimmInfo->Average1_2vPower.Status = RailStatus;
  if (!EFI_ERROR (ReturnCode) && pPage != NULL) {
    SetAttribUint16 (&pDimmInfo->AveragePower, ReturnCode, ReadU16Unaligned (pPage));
    // The rail values are stored even when RailStatus says unsupported, so they mean something
    // only with a successful status.
    SetAttribUint16 (&pDimmInfo->Average12vPower, RailStatus, ReadU16Unaligned (pPage + 2));
    SetAttribUint16 (&pDimmInfo->Average1_2vPower, RailStatus, ReadU16Unaligned (pPage + 4));
  }
  ReleasePool (pPage);
}

// Reports a failure through the status of the two values; no bit is set in the error mask. The
// values are written only after a successful read.
static VOID
FillExtendedAdr (
  IN     DIMM       *pDimm,
  IN OUT DIMM_INFO  *pDimmInfo
  )
{
  UINT8       Answer[FW_CMD_SMALL_PAYLOAD_SIZE];
  EFI_STATUS  ReturnCode;

  ZeroBytes (Answer, sizeof (Answer));
  ReturnCode = FwCmdGetExtendedAdrInfo (pDimm, Answer);
  pDimmInfo->ExtendedAdrEnabled.Status    = ReturnCode;
  pDimmInfo->PpcExtendedAdrEnabled.Status = ReturnCode;
  if (!EFI_ERROR (ReturnCode)) {
    SetAttribBoolean (&pDimmInfo->ExtendedAdrEnabled, ReturnCode, Answer[0]);
    SetAttribBoolean (&pDimmInfo->PpcExtendedAdrEnabled, ReturnCode, Answer[1]);
  }
}

// Stores the present latch state from byte 0 and that of the previous power cycle from byte 1.
// After a failure both are zero, and the error bit marks them as unread.
static VOID
FillLatchSystemShutdownState (
  IN     DIMM       *pDimm,
  IN OUT DIMM_INFO  *pDimmInfo
  )
{
  UINT8  Answer[FW_CMD_SMALL_PAYLOAD_SIZE];

  ZeroBytes (Answer, sizeof (Answer));
  if (EFI_ERROR (FwCmdGetLatchSystemShutdownStateInfo (pDimm, Answer))) {
    pDimmInfo->ErrorMask |= DIMM_INFO_ERROR_LATCH_SYSTEM_SHUTDOWN_STATE;
    ZeroBytes (Answer, sizeof (Answer));
  }
  pDimmInfo->LatchSystemShutdownState                   = Answer[0];
  pDimmInfo->PreviousPowerCycleLatchSystemShutdownState = Answer[1];
}

/// The fields every request fills from the module record, before the UID.
static VOID
FillIdentity (
  IN  DIMM       *pDimm,
  OUT DIMM_INFO  *pDimmInfo
  )
{
  UINT32  Index;

  pDimmInfo->DimmID    = pDimm->DimmID;
  pDimmInfo->SocketId  = pDimm->SocketId;
  pDimmInfo->ChannelId = pDimm->ChannelId;
  pDimmInfo->ChannelPos = pDimm->ChannelPos;
  // The count comes from the NFIT; the record holds at most two codes.
  for (Index = 0; Index < pDimm->FmtInterfaceCodeNum && Index < DIMM_INFO_MAX_IFC_NUM && Index < MAX_IFC_NUM;
       Index++)
  {
    pDimmInfo->InterfaceFormatCode[Index] = pDimm->FmtInterfaceCode[Index];
  }
  // After the loop, Index is the number of codes really copied. It can be smaller than the NFIT
  // count and is safe to use as a bound for the array.
  pDimmInfo->InterfaceFormatCodeNum = Index;
  pDimmInfo->DimmHandle             = pDimm->DeviceHandle;
  pDimmInfo->FwVer                  = pDimm->FwVer;
  // Comes from a different pair of fields than the version inside FwVer, so the two can differ.
  pDimmInfo->FwActiveApiMajor       = pDimm->FwApiMajor;
  pDimmInfo->FwActiveApiMinor       = pDimm->FwApiMinor;
  pDimmInfo->PackageSparingCapable  = ((pDimm->SkuInformation & SKU_PACKAGE_SPARING) != 0) ? 1 : 0;
  if ((pDimm->SkuInformation & SKU_MEMORY_MODE) != 0) {
    // The bits are added to what is already there, so the record must start out zeroed. The
    // positions match the SKU: a module with both modes gets 0x5.
    pDimmInfo->ModesSupported |= BIT0;
  }
  if ((pDimm->SkuInformation & SKU_APP_DIRECT) != 0) {
    pDimmInfo->ModesSupported |= BIT2;
  }
  if ((pDimm->SkuInformation & SKU_ENCRYPTION) != 0) {
    // A single SKU bit stands for two capabilities, so both are set together.
    pDimmInfo->SecurityCapabilities |= BIT0 | BIT1;
  }
  pDimmInfo->VendorId               = pDimm->VendorId;
  pDimmInfo->DeviceId               = pDimm->DeviceId;
  pDimmInfo->RevisionId             = pDimm->RevisionId;
  pDimmInfo->ImcId                  = pDimm->ImcId;
  pDimmInfo->NodeControllerId       = pDimm->NodeControllerId;
  pDimmInfo->SubsystemVendorId      = pDimm->SubsystemVendorId;
  pDimmInfo->SubsystemDeviceId      = pDimm->SubsystemDeviceId;
  pDimmInfo->SubsystemRevisionId    = pDimm->SubsystemRevisionId;
  pDimmInfo->ControllerRid          = pDimm->ControllerRevisionId;
  pDimmInfo->ManufacturingInfoValid = pDimm->ManufacturingInfoValid;
  pDimmInfo->ManufacturingLocation  = pDimm->ManufacturingLocation;
  pDimmInfo->ManufacturingDate      = pDimm->ManufacturingDate;
  pDimmInfo->ManufacturerId         = pDimm->Manufacturer;
  pDimmInfo->SerialNumber           = pDimm->SerialNumber;
}

// Fills the record in a fixed order: identity, SMBIOS data and UID, then the derived states, then
// the firmware data that the categories ask for. The caller has to pass a zeroed record, because
// error and mode bits are only ever added. EFI_SUCCESS does not mean that everything was read:
// most failures leave just a bit in ErrorMask or a status in the value concerned, so both have to
// be checked.
EFI_STATUS
GetDimmInfo (
  IN  DIMM       *pDimm,
  IN  UINT16     DimmInfoCategories,
  OUT DIMM_INFO  *pDimmInfo
  )
{
  EFI_STATUS  ReturnCode;

  if (pDimm == NULL || pDimmInfo == NULL) {
    NVDIMM_DBG ("Convert operation failed. Invalid pointer");
    return EFI_INVALID_PARAMETER;
  }

  // Loads the current-configuration facts read below; what it cannot load stays as it was.
  GetDimmMappedMemSize (pDimm);

  FillIdentity (pDimm, pDimmInfo);
  // Has to follow FillIdentity, which sets the DimmID it searches for. Its result is not used:
  // without SMBIOS data the rest of the record is still worth filling.
  FillSmbiosInfo (pDimmInfo);

  ReturnCode = GetDimmUid (pDimm, pDimmInfo->DimmUid, MAX_DIMM_UID_LENGTH);
  // Looks at the text and not at the return code, so an empty UID is marked even when the call
  // succeeded.
  if (pDimmInfo->DimmUid[0] == u'\0') {
    pDimmInfo->ErrorMask |= DIMM_INFO_ERROR_UID;
  }
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Ignoring failure with %s. RC: %d", "GetDimmUid(pDimm, pDimmInfo->DimmUid, MAX_DIMM_UID_LENGTH)",
                 ReturnCode);
    return ReturnCode;
  }

  pDimmInfo->ManageabilityState = 1;
  // The starting value that lets FillSmartAndHealth put in the real state later. It stays if that
  // category is not asked for.
  pDimmInfo->HealthState        = HEALTH_UNKNOWN;
  // An unmanageable module is shown as such even if it is also non-functional. A module that is
  // only non-functional still counts as manageable.
  if (!IsDimmManageable (pDimm)) {
    pDimmInfo->ManageabilityState = 0;
    pDimmInfo->HealthState        = HEALTH_UNMANAGEABLE;
  } else if (pDimm->NonFunctional) {
    pDimmInfo->HealthState = HEALTH_NON_FUNCTIONAL;
  }

  pDimmInfo->IsNew                   = pDimm->IsNew;
  pDimmInfo->RebootNeeded            = pDimm->FwImageStaged;
  pDimmInfo->PmCapacity              = pDimm->PmCapacity;
  // Depends on facts loaded by GetDimmMappedMemSize at the top, as does the SKU test below.
  pDimmInfo->ConfigStatus            = ConfigStatusIndex (pDimm);
  pDimmInfo->IsInPopulationViolation = IsDimmConfigStatus12Or15 (pDimm) ? 1 : 0;
  pDimmInfo->SkuInformation          = pDimm->SkuInformation;

  pDimmInfo->SkuViolation = HasSkuViolation (pDimm) ? 1 : 0;

  CopyPartNumber (pDimm, pDimmInfo->PartNumber, ARRAY_SIZE (pDimmInfo->PartNumber));

  // Each category stands for one or more reads from the module and is done only on request. The
  // fields of a category that was not asked for keep their earlier values, with no error bit to
  // show it.
  if ((DimmInfoCategories & DIMM_INFO_CATEGORY_SECURITY) != 0) {
    FillSecurityInfo (pDimm, pDimmInfo);
  }
  if ((DimmInfoCategories & DIMM_INFO_CATEGORY_PACKAGE_SPARING) != 0) {
    FillPackageSparing (pDimm, pDimmInfo);
  }
  if ((DimmInfoCategories & DIMM_INFO_CATEGORY_ARS) != 0) {
    // A failure here is only logged: it sets no error bit, and ReturnCode is not passed on.
    ReturnCode = FwCmdGetARS (pDimm, &pDimmInfo->ARSStatus);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("FwCmdGetARS failed with error 0x%x for DIMM %d", ReturnCode, pDimm->DeviceHandle);
    }
  }
  if ((DimmInfoCategories & DIMM_INFO_CATEGORY_SMART_AND_HEALTH) != 0) {
    FillSmartAndHealth (pDimm, pDimmInfo);
  }
  if ((DimmInfoCategories & DIMM_INFO_CATEGORY_POWER_MGMT) != 0) {
    // This step and the next are the only ones among the categories that can end the function
    // early, when memory runs out. The record is then only partly filled.
    ReturnCode = FillPowerManagement (pDimm, pDimmInfo);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
  }
  if ((DimmInfoCategories & DIMM_INFO_CATEGORY_DEVICE_CHARACTERISTICS) != 0) {
    ReturnCode = FillDeviceCharacteristics (pDimm, pDimmInfo);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
  }
  if ((DimmInfoCategories & DIMM_INFO_CATEGORY_OPTIONAL_CONFIG_DATA_POLICY) != 0) {
    FillOptionalConfigDataPolicy (pDimm, pDimmInfo);
  }
  if ((DimmInfoCategories & DIMM_INFO_CATEGORY_VIRAL_POLICY) != 0) {
    FillViralPolicy (pDimm, pDimmInfo);
  }
  if ((DimmInfoCategories & DIMM_INFO_CATEGORY_OVERWRITE_DIMM_STATUS) != 0) {
    if (EFI_ERROR (GetOverwriteDimmStatus (pDimm, &pDimmInfo->OverwriteDimmStatus))) {
      pDimmInfo->ErrorMask |= DIMM_INFO_ERROR_OVERWRITE_STATUS;
    }
  }

  pDimmInfo->Configured = pDimm->Configured;

  // Read for every request, whatever the categories. A failure marks all the capacities through
  // one shared bit.
  if (EFI_ERROR (GetKolvmCapacities (pDimm->DimmID, &pDimmInfo->Capacity, &pDimmInfo->VolatileCapacity,
                                     &pDimmInfo->AppDirectCapacity, &pDimmInfo->UnconfiguredCapacity,
                                     &pDimmInfo->ReservedCapacity, &pDimmInfo->InaccessibleCapacity)))
  {
    pDimmInfo->ErrorMask |= DIMM_INFO_ERROR_CAPACITY;
  }

  if ((DimmInfoCategories & DIMM_INFO_CATEGORY_FW_IMAGE_INFO) != 0) {
    FillFwImageInfo (pDimm, pDimmInfo);
  }
  if ((DimmInfoCategories & DIMM_INFO_CATEGORY_MEM_INFO_PAGE_3) != 0) {
    FillMemInfoPage3 (pDimm, pDimmInfo);
  }
  if ((DimmInfoCategories & DIMM_INFO_CATEGORY_MEM_INFO_PAGE_4) != 0) {
    FillMemInfoPage4 (pDimm, pDimmInfo);
  }
  if ((DimmInfoCategories & DIMM_INFO_CATEGORY_EXTENDED_ADR) != 0) {
    FillExtendedAdr (pDimm, pDimmInfo);
  }
  if ((DimmInfoCategories & DIMM_INFO_CATEGORY_LATCH_SYSTEM_SHUTDOWN_STATE) != 0) {
    FillLatchSystemShutdownState (pDimm, pDimmInfo);
  }
  return EFI_SUCCESS;
}
