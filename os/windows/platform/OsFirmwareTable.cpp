/** @file
  One firmware-table query to the operating system.
**/

#include <os/Os.h>
#include <os/windows/OsWindows.h>

UINT32
OsGetSystemFirmwareTable (
  IN  UINT32  Provider,
  IN  UINT32  TableId,
  OUT VOID    *pBuffer OPTIONAL,
  IN  UINT32  BufferSize
  )
{
  return GetSystemFirmwareTable (Provider, TableId, pBuffer, pBuffer == NULL ? 0 : BufferSize);
}
