/** @file
  The registry DWORD values under HKEY_LOCAL_MACHINE "Software\dimcfg".
**/

#include <os/Os.h>
#include <os/windows/OsWindows.h>

#define REGISTRY_KEY  "Software\\dimcfg"

INT32
OsReadRegistryDword (
  IN  const CHAR8  *pName,
  OUT UINT32       *pValue,
  IN  UINT32       Default
  )
{
  HKEY   Key;
  DWORD  Type;
  DWORD  Data;
  DWORD  Size;
  LONG   Result;

  if (pValue == NULL) {
    return OS_REGISTRY_INVALID_PARAMETER;
  }
  *pValue = Default;
  if (pName == NULL) {
    return OS_REGISTRY_INVALID_PARAMETER;
  }

  Result = RegOpenKeyExA (HKEY_LOCAL_MACHINE, REGISTRY_KEY, 0, KEY_READ, &Key);
  if (Result != ERROR_SUCCESS) {
    return (INT32)Result;
  }
  Data   = 0;
  Size   = sizeof (Data);
  Result = RegQueryValueExA (Key, pName, NULL, &Type, (LPBYTE)&Data, &Size);
  if (Result == ERROR_SUCCESS && Size == sizeof (Data)) {
    *pValue = Data;
  } else if (Result == ERROR_SUCCESS) {
    // A shorter value would leave part of the output unset.
    Result = ERROR_INVALID_DATA;
  }
  RegCloseKey (Key);
  return (INT32)Result;
}

INT32
OsWriteRegistryDword (
  IN const CHAR8  *pName,
  IN UINT32       Value
  )
{
  HKEY   Key;
  DWORD  Data;
  LONG   Result;

  if (pName == NULL) {
    return OS_REGISTRY_INVALID_PARAMETER;
  }

  Result = RegOpenKeyExA (HKEY_LOCAL_MACHINE, REGISTRY_KEY, 0, KEY_WRITE, &Key);
  if (Result != ERROR_SUCCESS) {
    Result = RegCreateKeyExA (HKEY_LOCAL_MACHINE, REGISTRY_KEY, 0, NULL, REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS, NULL, &Key, NULL);
    if (Result != ERROR_SUCCESS) {
      return (INT32)Result;
    }
  }
  Data   = Value;
  Result = RegSetValueExA (Key, pName, 0, REG_DWORD, (const BYTE *)&Data, sizeof (Data));
  RegCloseKey (Key);
  return (INT32)Result;
}
