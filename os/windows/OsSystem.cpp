/** @file
  Who and what the system is: the administrator check, the version resource
  of kernel32.dll, the system's name, the host name; and the sleep behind
  every stall.
**/

#include <Library/MemoryAllocationLib.h>
#include <os/Os.h>
#include <os/OsPortable.h>
#include <os/windows/OsWindows.h>

// wProcessorArchitecture of a 32-bit x86 system.
#define WIN32_PROCESSOR_ARCHITECTURE_X86  0

#define KERNEL_MODULE          "kernel32.dll"
#define VERSION_TEXT_SIZE      128u
#define VERSION_QUERY_SIZE     64u
#define LONGEST_SLEEP_MS       0x7FFFFFFFu

typedef BOOL (WINAPI *GET_PRODUCT_INFO)(DWORD, DWORD, DWORD, DWORD, PDWORD);
typedef VOID (WINAPI *GET_NATIVE_SYSTEM_INFO)(LPSYSTEM_INFO);

UINT16
OsCheckAdmin (
  VOID
  )
{
  SID_IDENTIFIER_AUTHORITY  NtAuthority = SECURITY_NT_AUTHORITY;
  PSID                      pAdministrators;
  BOOL                      Member;

  if (!AllocateAndInitializeSid (&NtAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS,
                                 0, 0, 0, 0, 0, 0, &pAdministrators))
  {
    return OS_NVM_ERR_INVALID_PERMISSIONS;
  }
  if (!CheckTokenMembership (NULL, pAdministrators, &Member)) {
    Member = FALSE;
  }
  FreeSid (pAdministrators);
  return Member ? OS_NVM_SUCCESS : OS_NVM_ERR_INVALID_PERMISSIONS;
}

/**
  The "ProductVersion" text of the first translation of kernel32.dll's
  version resource.

  @retval 0   Read; pBuffer is empty when the translation has no such entry.
  @retval -1  The resource or its translation cannot be read; pBuffer is
              unchanged.
**/
static INT32
ReadProductVersion (
  OUT CHAR8   *pBuffer,
  IN  UINT32  Size
  )
{
  CHAR8  Query[VERSION_QUERY_SIZE];
  VOID   *pData;
  VOID   *pValue;
  WORD   Translation[2];
  DWORD  Ignored;
  DWORD  DataSize;
  UINT   ValueLength;
  INT32  Result;

  DataSize = GetFileVersionInfoSizeA (KERNEL_MODULE, &Ignored);
  if (DataSize == 0) {
    return -1;
  }
  pData = AllocateZeroPool (DataSize);
  if (pData == NULL) {
    return -1;
  }

  Result = -1;
  if (GetFileVersionInfoA (KERNEL_MODULE, 0, DataSize, pData) &&
      VerQueryValueA (pData, "\\VarFileInfo\\Translation", &pValue, &ValueLength) &&
      ValueLength >= sizeof (Translation))
  {
    CopyBytes (Translation, pValue, sizeof (Translation));
    Query[0] = '\0';
    OsStrAppend (Query, sizeof (Query), "\\StringFileInfo\\");
    OsAppendUnsigned (Query, sizeof (Query), Translation[0], 16, 4);
    OsAppendUnsigned (Query, sizeof (Query), Translation[1], 16, 4);
    OsStrAppend (Query, sizeof (Query), "\\ProductVersion");

    pBuffer[0] = '\0';
    if (VerQueryValueA (pData, Query, &pValue, &ValueLength) && ValueLength != 0) {
      // The entry's length counts characters; it need not hold a terminator.
      OsStrCopy (pBuffer, (const CHAR8 *)pValue, (ValueLength + 1 < Size) ? ValueLength + 1 : Size);
    }
    Result = 0;
  }

  ReleasePool (pData);
  return Result;
}

INT32
OsGetKernelVersion (
  OUT UINT16  *pMajor,
  OUT UINT16  *pMinor,
  OUT UINT16  *pBuild
  )
{
  CHAR8        Version[VERSION_TEXT_SIZE];
  UINT16       Numbers[3] = { 0, 0, 0 };
  const CHAR8  *pText;
  const CHAR8  *pRest;
  UINT64       Length;
  UINT32       Index;

  if (pMajor == NULL || pMinor == NULL || pBuild == NULL || ReadProductVersion (Version, sizeof (Version)) != 0) {
    return -1;
  }
  pText = Version;
  for (Length = 0; Version[Length] != '\0'; Length++) {
  }
  for (Index = 0; Index < ARRAY_SIZE (Numbers) && pText != NULL; Index++) {
    Length -= OsParseDecimalU16 (pText, Length, &pRest, &Numbers[Index]);
    pText   = pRest;
  }
  *pMajor = Numbers[0];
  *pMinor = Numbers[1];
  *pBuild = Numbers[2];
  return 0;
}

INT32
OsGetOsVersion (
  OUT CHAR8   *pBuffer,
  IN  UINT32  Size
  )
{
  if (pBuffer == NULL || Size == 0) {
    return -1;
  }
  return ReadProductVersion (pBuffer, Size);
}

INT32
OsFormatOsName (
  IN  UINT16  Major,
  IN  UINT16  Minor,
  IN  UINT16  Build,
  OUT CHAR8   *pBuffer,
  IN  UINT32  Size
  )
{
  OSVERSIONINFOEXA        Wanted;
  SYSTEM_INFO             System;
  HMODULE                 Kernel;
  GET_PRODUCT_INFO        pGetProductInfo;
  GET_NATIVE_SYSTEM_INFO  pGetNativeSystemInfo;
  const CHAR8             *pEdition;
  DWORD                   ProductType;
  OS_ARCHITECTURE         Architecture;
  BOOLEAN                 Workstation;

  ZeroBytes (&Wanted, sizeof (Wanted));
  Wanted.dwOSVersionInfoSize = sizeof (Wanted);
  Wanted.wProductType        = VER_NT_WORKSTATION;
  Workstation = VerifyVersionInfoA (&Wanted, VER_PRODUCT_TYPE,
                                    VerSetConditionMask (0, VER_PRODUCT_TYPE, VER_EQUAL)) != FALSE;

  // Both are looked up by name: older systems lack them.
  Kernel               = GetModuleHandleA (KERNEL_MODULE);
  pGetProductInfo      = NULL;
  pGetNativeSystemInfo = NULL;
  if (Kernel != NULL) {
    pGetProductInfo = reinterpret_cast<GET_PRODUCT_INFO>(
      reinterpret_cast<VOID (*)(VOID)>(GetProcAddress (Kernel, "GetProductInfo")));
    pGetNativeSystemInfo = reinterpret_cast<GET_NATIVE_SYSTEM_INFO>(
      reinterpret_cast<VOID (*)(VOID)>(GetProcAddress (Kernel, "GetNativeSystemInfo")));
  }

  pEdition = NULL;
  if (pGetProductInfo != NULL) {
    ProductType = 0;
    pGetProductInfo (Major, Minor, 0, 0, &ProductType);
    pEdition = OsEditionName (ProductType);
  }

  ZeroBytes (&System, sizeof (System));
  if (pGetNativeSystemInfo != NULL) {
    pGetNativeSystemInfo (&System);
  } else {
    GetSystemInfo (&System);
  }
  Architecture = OsArchitectureOther;
  if (System.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64) {
    Architecture = OsArchitectureX64;
  } else if (System.wProcessorArchitecture == WIN32_PROCESSOR_ARCHITECTURE_X86) {
    Architecture = OsArchitectureX86;
  }

  OsComposeOsName (Major, Minor, Build, Workstation, pEdition, Architecture, pBuffer, Size);
  return 0;
}

INT32
OsGetOsName (
  OUT CHAR8  *pBuffer,
  IN  INT32  Size
  )
{
  UINT16  Major;
  UINT16  Minor;
  UINT16  Build;

  if (pBuffer == NULL || Size <= 0) {
    return -1;
  }
  if (OsGetKernelVersion (&Major, &Minor, &Build) != 0) {
    Major = 0;
    Minor = 0;
    Build = 0;
  }
  return OsFormatOsName (Major, Minor, Build, pBuffer, (UINT32)Size);
}

INT32
OsGetHostName (
  OUT CHAR8   *pBuffer,
  IN  UINT32  Size
  )
{
  WSADATA  Data;
  INT32    Result;

  if (pBuffer == NULL || Size == 0) {
    return -1;
  }
  if (WSAStartup (MAKEWORD (2, 2), &Data) != 0) {
    return -1;
  }
  Result = gethostname (pBuffer, (int)(Size > 0x7FFFFFFFu ? 0x7FFFFFFFu : Size)) == 0 ? 0 : -1;
  WSACleanup ();
  if (Result != 0) {
    pBuffer[0] = '\0';
  }
  pBuffer[Size - 1] = '\0';
  return Result;
}

VOID
OsSleepMicroseconds (
  IN UINT64  Microseconds
  )
{
  UINT64  Milliseconds;
  DWORD   Chunk;

  // Rounded up: a stall never comes back early.
  Milliseconds = Microseconds / 1000 + ((Microseconds % 1000) != 0 ? 1 : 0);
  while (Milliseconds > 0) {
    Chunk = (DWORD)(Milliseconds > LONGEST_SLEEP_MS ? LONGEST_SLEEP_MS : Milliseconds);
    Sleep (Chunk);
    Milliseconds -= Chunk;
  }
}

UINT64
OsMonotonicMilliseconds (
  VOID
  )
{
  LARGE_INTEGER  Frequency;
  LARGE_INTEGER  Counter;

  // The tick count moves in steps of about 16 ms; the performance counter
  // measures a short stall truly.
  if (!QueryPerformanceFrequency (&Frequency) || Frequency.QuadPart <= 0 ||
      !QueryPerformanceCounter (&Counter))
  {
    return GetTickCount64 ();
  }

  return (UINT64)(Counter.QuadPart / Frequency.QuadPart) * 1000u +
         (UINT64)(Counter.QuadPart % Frequency.QuadPart) * 1000u / (UINT64)Frequency.QuadPart;
}
