/** @file
  Operations on module records: lookups, UID texts, manageability, status
  setters, configuration-status predicates and the firmware codecs.
**/

#include <core/Dimm.h>
#include <common/ModuleChecks.h>
#include <shim/DebugLog.h>

// Searches a linked list of module records, asks the shared check functions whether a module can
// be managed, and converts firmware version and temperature values. The three lookups share one
// list walk and differ only in the match function and in the key type behind its untyped pointer.
// Support checks, UID texts and status updates copy the needed fields out of a record and hand
// them to helpers that take plain values. Nothing here changes a record or keeps state between
// calls, and a NULL record yields FALSE, an error or no action.
typedef BOOLEAN (*DIMM_MATCH) (IN const DIMM *pDimm, IN const VOID *pKey);

// The first record of the list that Matches the key; NULL when none does or
// the list is missing.
static DIMM *
FindDimm (
  IN LIST_ENTRY   *pDimms,
  IN DIMM_MATCH   Matches,
  IN const VOID   *pKey
  )
{
  LIST_ENTRY  *pNode;
  DIMM        *pDimm;

  if (pDimms == NULL) {
    return NULL;
  }
  // The list is circular: its head is a bare link outside any DIMM, so reaching it again ends the
  // walk before DIMM_FROM_NODE is applied to it. The NULL test also ends the walk on a head whose
  // links are still zero.
  for (pNode = pDimms->ForwardLink; pNode != NULL && pNode != pDimms; pNode = pNode->ForwardLink) {
    pDimm = DIMM_FROM_NODE (pNode);
    if (Matches (pDimm, pKey)) {
      return pDimm;
    }
  }
  return NULL;
}

static BOOLEAN
MatchesPid (
  IN const DIMM  *pDimm,
  IN const VOID  *pKey
  )
{
  // The key must point at the type this cast names; the compiler cannot check that through
  // DIMM_MATCH, so each lookup has to pair its matcher with the right key.
  return (BOOLEAN)(pDimm->DimmID == *(const UINT16 *)pKey);
}

static BOOLEAN
MatchesSerialNumber (
  IN const DIMM  *pDimm,
  IN const VOID  *pKey
  )
{
  return (BOOLEAN)(pDimm->SerialNumber == *(const UINT32 *)pKey);
}

// Location and date count only where the module says they are valid.
static BOOLEAN
MatchesUniqueIdentifier (
  IN const DIMM  *pDimm,
  IN const VOID  *pKey
  )
{
  const DIMM_UNIQUE_IDENTIFIER  *pUid = (const DIMM_UNIQUE_IDENTIFIER *)pKey;

  // Both sides are compared as stored, with no byte swapping, so the caller's identifier must use
  // the record's byte order.
  if (pDimm->VendorId != pUid->VendorId || pDimm->SerialNumber != pUid->SerialNumber) {
    return FALSE;
  }
  return (BOOLEAN)(pDimm->ManufacturingInfoValid == 0 ||
                   (pDimm->ManufacturingLocation == pUid->ManufacturingLocation &&
                    pDimm->ManufacturingDate == pUid->ManufacturingDate));
}

DIMM *
GetDimmByPid (
  IN UINT16      DimmPid,
  IN LIST_ENTRY  *pDimms
  )
{
  // The key is the address of a parameter, which is enough because FindDimm uses it only until it
  // returns.
  return FindDimm (pDimms, MatchesPid, &DimmPid);
}

DIMM *
GetDimmBySerialNumber (
  IN LIST_ENTRY  *pDimms,
  IN UINT32      SerialNumber
  )
{
  return FindDimm (pDimms, MatchesSerialNumber, &SerialNumber);
}

DIMM *
GetDimmByUniqueIdentifier (
  IN LIST_ENTRY              *pDimms,
  IN DIMM_UNIQUE_IDENTIFIER  DimmUid
  )
{
  return FindDimm (pDimms, MatchesUniqueIdentifier, &DimmUid);
}

EFI_STATUS
GetDimmUid (
  IN  DIMM    *pDimm,
  OUT CHAR16  *pBuffer,
  IN  UINT64  Length
  )
{
  // A UID never needs more than MAX_DIMM_UID_LENGTH characters; a larger
  // buffer is only used up to what its 32-bit length can say.
  UINT32  Room;

  if (pDimm == NULL || pBuffer == NULL || Length == 0) {
    return EFI_INVALID_PARAMETER;
  }
  // Clamping comes before the narrowing cast: a Length of 0x100000000 would otherwise become a
  // Room of 0.
  Room = (Length > MAX_UINT32) ? MAX_UINT32 : (UINT32)Length;
  // The empty text when no UID can be built, never what the buffer held.
  return FormatDimmUidText (pBuffer, Room, pDimm->VendorId, pDimm->ManufacturingInfoValid,
                            pDimm->ManufacturingLocation, pDimm->ManufacturingDate, pDimm->SerialNumber);
}

BOOLEAN
IsDimmManageable (
  IN DIMM  *pDimm
  )
{
  UINT32   CodesNum;
  BOOLEAN  Manageable;

  if (pDimm == NULL) {
    return FALSE;
  }
  // The count comes from the NFIT; the record holds at most MAX_IFC_NUM codes.
  CodesNum   = (pDimm->FmtInterfaceCodeNum > MAX_IFC_NUM) ? MAX_IFC_NUM : pDimm->FmtInterfaceCodeNum;
  Manageable = IsDimmInterfaceCodeSupportedByValues (pDimm->SubsystemVendorId, CodesNum, pDimm->FmtInterfaceCode,
                                                     pDimm->SubsystemDeviceId, pDimm->FwVer.FwApiMajor,
                                                     pDimm->FwVer.FwApiMinor);
  if (!Manageable) {
    NVDIMM_ERR ("Dimm 0x%x unmanageable! 0x%x, Num:0x%x, #0:0x%x, 0x%x, FIS %x.%x", pDimm->DeviceHandle,
                pDimm->SubsystemVendorId, pDimm->FmtInterfaceCodeNum, pDimm->FmtInterfaceCode[0],
                pDimm->SubsystemDeviceId, pDimm->FwVer.FwApiMajor, pDimm->FwVer.FwApiMinor);
  }
  return Manageable;
}

BOOLEAN
IsDimmFisVersionSupported (
  IN DIMM  *pDimm
  )
{
  if (pDimm == NULL) {
    return FALSE;
  }
  return IsFisVersionSupported (pDimm->FwVer.FwApiMajor, pDimm->FwVer.FwApiMinor);
}

BOOLEAN
IsDimmSubsystemDeviceIdSupported (
  IN DIMM  *pDimm
  )
{
  if (pDimm == NULL) {
    return FALSE;
  }
  return IsSupportedSubsystemDeviceId (pDimm->SubsystemDeviceId);
}

UINT16
GetManageableDimmsCount (
  IN DIMM    **ppDimms,
  IN UINT32  Count
  )
{
  UINT16  Index;
  UINT16  Manageable;

  if (ppDimms == NULL) {
    return 0;
  }
  Manageable = 0;
  // The cast gives the bound the same width as Index, so Index can reach it and the loop ends; a
  // Count of 0x10002 examines two entries.
  for (Index = 0; Index < (UINT16)Count; Index++) {
    if (ppDimms[Index] != NULL && IsDimmManageable (ppDimms[Index])) {
      Manageable++;
    }
  }
  return Manageable;
}

VOID
SetDimmObjStatus (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     DIMM            *pDimm,
  IN     NVM_STATUS      Status
  )
{
  SetDimmObjStatusWithErase (pCommandStatus, pDimm, Status, FALSE);
}

VOID
SetDimmObjStatusWithErase (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     DIMM            *pDimm,
  IN     NVM_STATUS      Status,
  IN     BOOLEAN         EraseFirst
  )
{
  if (pCommandStatus == NULL || pDimm == NULL) {
    return;
  }
  SetObjStatusForDimmIdentity (pCommandStatus, pDimm->DeviceHandle, pDimm->VendorId, pDimm->ManufacturingInfoValid,
                               pDimm->ManufacturingLocation, pDimm->ManufacturingDate, pDimm->SerialNumber, Status,
                               EraseFirst);
}

BOOLEAN
IsDimmConfigStatus12Or15 (
  IN DIMM  *pDimm
  )
{
  if (pDimm == NULL) {
    return FALSE;
  }
  return pDimm->ConfigStatus == DIMM_CONFIG_STATUS_UNSUPPORTED ||
         pDimm->ConfigStatus == DIMM_CONFIG_STATUS_PARTIALLY_SUPPORTED;
}

BOOLEAN
IsDimmConfigStatus12 (
  IN DIMM  *pDimm
  )
{
  if (pDimm == NULL) {
    return FALSE;
  }
  return pDimm->ConfigStatus == DIMM_CONFIG_STATUS_UNSUPPORTED;
}

BOOLEAN
IsDimmConfigStatusNot12 (
  IN DIMM  *pDimm
  )
{
  if (pDimm == NULL) {
    return FALSE;
  }
  // Not the plain opposite of IsDimmConfigStatus12: for a NULL module both return FALSE.
  return pDimm->ConfigStatus != DIMM_CONFIG_STATUS_UNSUPPORTED;
}

UINT8
DecodeBcdByte (
  IN UINT8  Bcd
  )
{
  // The high nibble is the tens digit, so 0x27 gives 27. Nibbles above 9 are not rejected; even
  // 0xFF gives 165, which still fits the byte.
  return (UINT8)((Bcd >> 4) * 10 + (Bcd & 0x0F));
}

FIRMWARE_VERSION
DecodeFwVersion (
  IN const UINT8  *pFwRevision OPTIONAL
  )
{
  FIRMWARE_VERSION  Version = {};

  if (pFwRevision == NULL) {
    return Version;
  }
  // The revision bytes run from least to most significant, so the product is read from the last of
  // the five, and the caller must supply all five.
  Version.FwProduct         = DecodeBcdByte (pFwRevision[4]);
  Version.FwRevision        = DecodeBcdByte (pFwRevision[3]);
  Version.FwSecurityVersion = DecodeBcdByte (pFwRevision[2]);
  // Two BCD bytes form a four-digit build number: 0x12 in byte 1 and 0x34 in byte 0 give 12 * 100
  // + 34 = 1234.
  Version.FwBuild           = (UINT16)(DecodeBcdByte (pFwRevision[1]) * 100 + DecodeBcdByte (pFwRevision[0]));
  return Version;
}

#define FW_TEMPERATURE_SIGN       0x8000u
#define FW_TEMPERATURE_MAGNITUDE  0x7FFFu

INT16
DecodeFwTemperature (
  IN UINT16  FwTemperature
  )
{
  INT32  Degrees;

  // The word is sign and magnitude, not two's complement, so the sign bit is masked off before
  // scaling. 0x0195 is 405 steps, and 405 * 625 / 10000 gives 25. Applying the sign afterwards
  // truncates towards zero: 0x8018 is -1.5 degrees and becomes -1.
  Degrees = (INT32)((FwTemperature & FW_TEMPERATURE_MAGNITUDE) * 625u / 10000u);
  if ((FwTemperature & FW_TEMPERATURE_SIGN) != 0) {
    Degrees = -Degrees;
  }
  return (INT16)Degrees;
}

UINT16
EncodeFwTemperature (
  IN INT16  Temperature
  )
{
  UINT32  Magnitude;
  UINT16  Word;

  // Widening before the negation matters for -32768, whose magnitude does not fit an INT16.
  Magnitude = (UINT32)((Temperature < 0) ? -(INT32)Temperature : (INT32)Temperature);
  // One degree is 16 steps, so -5 becomes 80 (0x0050) and, with the sign bit, 0x8050. Magnitudes
  // up to 2047 fit the 15 bits that the mask keeps.
  Word      = (UINT16)((Magnitude * 10000u / 625u) & FW_TEMPERATURE_MAGNITUDE);
  if (Temperature < 0) {
    Word |= FW_TEMPERATURE_SIGN;
  }
  return Word;
}
