/** @file
  The installed module driver's version, from the first device of its
  device-setup class.
**/

#include <os/Os.h>
#include <os/OsPortable.h>
#include <os/windows/OsWindows.h>

#include <stdio.h>

#define MESSAGE_SIZE           160u
#define PROPERTY_BUFFER_SIZE   512u

/// The driver's device-setup class.
static const CHAR16  mClassGuidText[] = u"{5099944a-f6b9-4057-a056-8c550228544c}";

/// DEVPKEY_Device_DriverVersion.
static const DEVPROPKEY  mDriverVersionKey = {
  { 0xA8B865DD, 0x2E3D, 0x4094, { 0xAD, 0x97, 0xE5, 0x93, 0xA7, 0x0C, 0x75, 0xD6 } }, 3
};

/// Prints "<Text><Error> " to standard output.
static VOID
PrintFailure (
  IN const CHAR8  *pText,
  IN DWORD        Error
  )
{
  CHAR8  Message[MESSAGE_SIZE];

  OsStrCopy (Message, pText, sizeof (Message));
  if ((INT32)Error < 0) {
    OsStrAppend (Message, sizeof (Message), "-");
    OsAppendUnsigned (Message, sizeof (Message), (UINT64)(-(INT64)(INT32)Error), 10, 1);
  } else {
    OsAppendUnsigned (Message, sizeof (Message), Error, 10, 1);
  }
  OsStrAppend (Message, sizeof (Message), " ");
  fputs (Message, stdout);
}

/// Narrows the property text into pBuffer; FALSE for a character beyond
/// ASCII or a text that does not fit.
static BOOLEAN
NarrowVersion (
  IN  const CHAR16  *pText,
  IN  UINT32        Characters,
  OUT CHAR8         *pBuffer,
  IN  UINT32        Size
  )
{
  UINT32  Index;

  for (Index = 0; Index < Characters && pText[Index] != 0; Index++) {
    if (pText[Index] > 0x7F || Index + 1 >= Size) {
      return FALSE;
    }
    pBuffer[Index] = (CHAR8)pText[Index];
  }
  pBuffer[Index] = '\0';
  return TRUE;
}

INT32
OsGetDriverVersion (
  OUT CHAR8  *pBuffer,
  IN  INT32  Size
  )
{
  EFI_GUID         ClassGuid;
  HDEVINFO         Devices;
  SP_DEVINFO_DATA  Device;
  DEVPROPTYPE      Type;
  CHAR16           Property[PROPERTY_BUFFER_SIZE / sizeof (CHAR16)];
  DWORD            Index;
  INT32            Result;

  if (pBuffer == NULL || Size <= 0) {
    return -1;
  }
  if (CLSIDFromString (reinterpret_cast<LPCOLESTR>(mClassGuidText), &ClassGuid) != NOERROR) {
    return -1;
  }

  Devices = SetupDiGetClassDevsA (NULL, NULL, NULL, DIGCF_ALLCLASSES);
  if (Devices == INVALID_HANDLE_VALUE) {
    PrintFailure ("SetupDiGetClassDevs failed trying to get the driver version, GetLastError: ", GetLastError ());
    return -1;
  }

  Result = -1;
  for (Index = 0;; Index++) {
    ZeroMemory (&Device, sizeof (Device));
    Device.cbSize = sizeof (Device);
    if (!SetupDiEnumDeviceInfo (Devices, Index, &Device)) {
      break;
    }
    if (!IsEqualGUID (Device.ClassGuid, ClassGuid)) {
      continue;
    }

    ZeroMemory (Property, sizeof (Property));
    if (!SetupDiGetDevicePropertyW (Devices, &Device, &mDriverVersionKey, &Type, (PBYTE)Property,
                                    sizeof (Property), NULL, 0))
    {
      PrintFailure ("SetupDiGetDevicePropertyW failed trying to get the driver version, GetLastError: ",
                    GetLastError ());
    } else if (!NarrowVersion (Property, ARRAY_SIZE (Property), pBuffer, (UINT32)Size)) {
      PrintFailure ("wcstombs_s failed converting the driver version string, GetLastError: ", GetLastError ());
    } else {
      Result = 0;
    }
    break;
  }

  SetupDiDestroyDeviceInfoList (Devices);
  return Result;
}
