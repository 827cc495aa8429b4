/** @file
  The platform of a build on the simulated platform: the module devices, the
  firmware tables and the driver version are the simulator's.
**/

#include <os/Os.h>
#include <sim/SimPlatform.h>

/// What a failed control request reports: the device is not functioning.
#define SIM_REQUEST_ERROR_CODE  31u

INT32
OsDeviceIoctl (
  IN     UINT16            DeviceHandle,
  IN OUT OS_IOCTL_REQUEST  *pRequest,
  IN     UINT32            ControlCode
  )
{
  UINT32  BytesReturned;

  if (pRequest == NULL) {
    return -1;
  }
  pRequest->ErrorCode = 0;
  BytesReturned       = 0;
  if (!sim::DeviceIoControl (DeviceHandle, ControlCode, pRequest->pRequest, pRequest->RequestSize,
                             pRequest->pReply, pRequest->ReplySize, &BytesReturned))
  {
    pRequest->ErrorCode = SIM_REQUEST_ERROR_CODE;
    return -1;
  }
  return BytesReturned > pRequest->ReplySize ? -1 : 0;
}

UINT32
OsGetSystemFirmwareTable (
  IN  UINT32  Provider,
  IN  UINT32  TableId,
  OUT VOID    *pBuffer OPTIONAL,
  IN  UINT32  BufferSize
  )
{
  return sim::GetSystemFirmwareTable (Provider, TableId, pBuffer, pBuffer == NULL ? 0 : BufferSize);
}

INT32
OsGetDriverVersion (
  OUT CHAR8  *pBuffer,
  IN  INT32  Size
  )
{
  const CHAR8  *pVersion;
  CHAR8        *pEnd;

  if (pBuffer == NULL || Size <= 0) {
    return -1;
  }
  pVersion = sim::DriverVersion ();
  if (pVersion == NULL) {
    return -1;
  }
  pEnd = OsStrCopy (pBuffer, pVersion, (UINT64)Size);
  if (pVersion[pEnd - pBuffer] != '\0') {
    // Cut short: a partial version would be taken for another one.
    pBuffer[0] = '\0';
    return -1;
  }
  return 0;
}
