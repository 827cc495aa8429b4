/** @file
  The SMBIOS structure walk.
**/

#include <core/Smbios.h>

#include <Library/BaseLib.h>
#include <shim/DebugLog.h>

/**
  Finds where a structure's strings begin and where the next structure
  begins, without reading at or past pBound.
**/
static EFI_STATUS
FindSmbiosStructEnd (
  IN  const UINT8  *pStart,
  IN  const UINT8  *pBound,
  OUT const UINT8  **ppStrings,
  OUT const UINT8  **ppNext
  )
{
  const UINT8  *pByte;
  UINT8        FormattedLength;
  UINT32       Strings;

  if (pStart >= pBound || (UINTN)(pBound - pStart) < sizeof (SMBIOS_STRUCTURE)) {
    return EFI_VOLUME_CORRUPTED;
  }

  FormattedLength = reinterpret_cast<const SMBIOS_STRUCTURE *>(pStart)->Length;
  if (FormattedLength < sizeof (SMBIOS_STRUCTURE) || FormattedLength > (UINTN)(pBound - pStart)) {
    return EFI_VOLUME_CORRUPTED;
  }

  pByte      = pStart + FormattedLength;
  *ppStrings = pByte;
  for (Strings = 0; Strings < SMBIOS_MAX_STRINGS; Strings++) {
    while (pByte < pBound && *pByte != 0) {
      pByte++;
    }

    // The NUL that ends this string and the byte after it.
    if ((UINTN)(pBound - pByte) < 2) {
      return EFI_VOLUME_CORRUPTED;
    }

    if (pByte[1] == 0) {
      *ppNext = pByte + 2;
      return EFI_SUCCESS;
    }

    pByte++;
  }

  return EFI_NOT_FOUND;
}

EFI_STATUS
GetNextSmbiosStruct (
  IN OUT SMBIOS_STRUCTURE_POINTER  *pStruct,
  IN     const UINT8               *pBound
  )
{
  const UINT8  *pStrings;
  const UINT8  *pNext;
  EFI_STATUS   ReturnCode;

  if (pStruct == NULL || pStruct->Raw == NULL || pBound == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = FindSmbiosStructEnd (pStruct->Raw, pBound, &pStrings, &pNext);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  pStruct->Raw = const_cast<UINT8 *>(pNext);
  return EFI_SUCCESS;
}

EFI_STATUS
GetSmbiosString (
  IN  const SMBIOS_STRUCTURE_POINTER  *pStruct,
  IN  const UINT8                     *pBound,
  IN  UINT16                          StringNumber,
  OUT CHAR16                          *pBuffer,
  IN  UINT16                          BufferLength
  )
{
  const UINT8  *pString;
  const UINT8  *pNext;
  const UINT8  *pEnd;
  UINT16       Number;
  EFI_STATUS   ReturnCode;

  if (pStruct == NULL || pStruct->Raw == NULL || pBound == NULL || pBuffer == NULL ||
      (BufferLength == 0 && StringNumber != 0))
  {
    return EFI_INVALID_PARAMETER;
  }

  if (StringNumber == 0) {
    return EFI_NOT_FOUND;
  }

  ReturnCode = FindSmbiosStructEnd (pStruct->Raw, pBound, &pString, &pNext);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  // Every string of the set ends with a NUL before pNext - 1.
  for (Number = 1; pString < pNext - 1 && *pString != 0; Number++) {
    for (pEnd = pString; *pEnd != 0; pEnd++) {
    }

    if (Number == StringNumber) {
      if ((UINTN)(pEnd - pString) > 2 * (UINTN)BufferLength) {
        return EFI_INVALID_PARAMETER;
      }

      if (AsciiStrToUnicodeStrS (reinterpret_cast<const CHAR8 *>(pString), pBuffer, BufferLength) != RETURN_SUCCESS) {
        return EFI_BUFFER_TOO_SMALL;
      }

      return EFI_SUCCESS;
    }

    pString = pEnd + 1;
  }

  return EFI_NOT_FOUND;
}

EFI_STATUS
GetSmbiosCapacity (
  IN  UINT16  Size,
  IN  UINT32  ExtendedSize,
  IN  UINT16  SmbiosVersion,
  OUT UINT64  *pCapacity
  )
{
  UINT8  Major;
  UINT8  Minor;

  if (pCapacity == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Major = (UINT8)(SmbiosVersion & 0xFF);
  Minor = (UINT8)(SmbiosVersion >> 8);
  if (Major < 2) {
    return EFI_SUCCESS;
  }

  if (Size == 0xFFFF) {
    *pCapacity = 0;
  } else if (Size == 0x7FFF && (Minor >= 7 || Major == 3)) {
    *pCapacity = (UINT64)ExtendedSize * SIZE_1MB;
  } else if ((Size & BIT15) != 0) {
    *pCapacity = (UINT64)(Size & 0x7FFF) * SIZE_1KB;
  } else {
    *pCapacity = (UINT64)Size * SIZE_1MB;
  }

  return EFI_SUCCESS;
}

EFI_STATUS
FindSmbiosMemoryDevice (
  IN  UINT16                    Handle,
  OUT SMBIOS_STRUCTURE_POINTER  *pStruct,
  OUT const UINT8               **pBound
  )
{
  SMBIOS_STRUCTURE_POINTER  Current;
  SMBIOS_STRUCTURE_POINTER  Next;
  SMBIOS_STRUCTURE_POINTER  Bound;
  SMBIOS_VERSION            Version;
  EFI_STATUS                ReturnCode;

  if (pStruct == NULL || pBound == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = GetFirstAndBoundSmBiosStructPointer (&Current, &Bound, &Version);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  while (Current.Raw != NULL && Current.Raw < Bound.Raw &&
         (UINTN)(Bound.Raw - Current.Raw) >= sizeof (SMBIOS_STRUCTURE))
  {
    if (Current.Hdr->Type == SMBIOS_TYPE_END_OF_TABLE) {
      break;
    }

    // Stepping over the structure first proves that it lies inside the table.
    Next       = Current;
    ReturnCode = GetNextSmbiosStruct (&Next, Bound.Raw);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }

    if (Current.Hdr->Type == SMBIOS_TYPE_MEMORY_DEVICE && Current.Hdr->Handle == Handle) {
      *pStruct = Current;
      *pBound  = Bound.Raw;
      return EFI_SUCCESS;
    }

    Current = Next;
  }

  return EFI_NOT_FOUND;
}

EFI_STATUS
GetSmbiosMemoryDeviceType (
  IN  UINT16  Handle,
  OUT UINT8   *pMemoryType
  )
{
  SMBIOS_STRUCTURE_POINTER  Device;
  const UINT8               *pBound;
  EFI_STATUS                ReturnCode;

  if (pMemoryType == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = FindSmbiosMemoryDevice (Handle, &Device, &pBound);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  // The search has checked that the formatted area lies inside the table.
  if (Device.Hdr->Length <= SMBIOS_MEMORY_DEVICE_MEMORY_TYPE_OFFSET) {
    return EFI_NOT_FOUND;
  }

  *pMemoryType = Device.Raw[SMBIOS_MEMORY_DEVICE_MEMORY_TYPE_OFFSET];
  return EFI_SUCCESS;
}
