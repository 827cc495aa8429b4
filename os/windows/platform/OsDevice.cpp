/** @file
  One pass-through control request to a module device of the operating
  system's storage-class-memory driver.
**/

#include <os/Os.h>
#include <os/OsPortable.h>
#include <os/windows/OsWindows.h>

#define DEVICE_NAME_SIZE  256u

INT32
OsDeviceIoctl (
  IN     UINT16            DeviceHandle,
  IN OUT OS_IOCTL_REQUEST  *pRequest,
  IN     UINT32            ControlCode
  )
{
  CHAR8   Name[DEVICE_NAME_SIZE];
  HANDLE  Device;
  DWORD   Returned;
  INT32   Result;

  if (pRequest == NULL) {
    return -1;
  }
  OsStrCopy (Name, "\\\\.\\PhysicalNvdimm", sizeof (Name));
  OsAppendUnsigned (Name, sizeof (Name), DeviceHandle, 16, 1);

  Device = CreateFileA (Name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                        OPEN_EXISTING, 0, NULL);
  if (Device == INVALID_HANDLE_VALUE) {
    return -1;
  }

  pRequest->ErrorCode = 0;
  Returned            = 0;
  Result              = 0;
  if (!DeviceIoControl (Device, ControlCode, pRequest->pRequest, pRequest->RequestSize, pRequest->pReply,
                        pRequest->ReplySize, &Returned, NULL))
  {
    pRequest->ErrorCode = GetLastError ();
    Result              = -1;
  } else if (Returned > pRequest->ReplySize) {
    Result = -1;
  }
  CloseHandle (Device);
  return Result;
}
