/** @file
  Who and what the system is: the administrator check, the kernel version,
  the system's name, the host name; and the sleep behind every stall.
**/

#include <os/Os.h>
#include <os/OsPortable.h>
#include <os/linux/OsLinux.h>

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/utsname.h>
#include <time.h>
#include <unistd.h>

#define OS_RELEASE_LINE_SIZE  1024u

UINT16
OsCheckAdmin (
  VOID
  )
{
  return geteuid () == 0 ? OS_NVM_SUCCESS : OS_NVM_ERR_INVALID_PERMISSIONS;
}

INT32
OsGetKernelVersion (
  OUT UINT16  *pMajor,
  OUT UINT16  *pMinor,
  OUT UINT16  *pBuild
  )
{
  struct utsname  Names;
  UINT16          Numbers[3] = { 0, 0, 0 };
  const CHAR8     *pText;
  const CHAR8     *pRest;
  UINT64          Length;
  UINT32          Index;

  if (pMajor == NULL || pMinor == NULL || pBuild == NULL || uname (&Names) != 0) {
    return -1;
  }
  pText  = Names.release;
  Length = strnlen (Names.release, sizeof (Names.release));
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
  struct utsname  Names;

  if (pBuffer == NULL || Size == 0 || uname (&Names) != 0) {
    return -1;
  }
  OsStrCopy (pBuffer, Names.release, Size);
  return 0;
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
  struct utsname   Names;
  OS_ARCHITECTURE  Architecture;

  // Linux has no product type: a workstation without an edition.
  Architecture = OsArchitectureOther;
  if (uname (&Names) == 0) {
    if (strcmp (Names.machine, "x86_64") == 0) {
      Architecture = OsArchitectureX64;
    } else if (Names.machine[0] == 'i' && strcmp (&Names.machine[2], "86") == 0) {
      Architecture = OsArchitectureX86;
    }
  }
  OsComposeOsName (Major, Minor, Build, TRUE, NULL, Architecture, pBuffer, Size);
  return 0;
}

/// Takes the value of one os-release line: quoted (with backslash escapes
/// inside double quotes) or bare.
static VOID
UnquoteValue (
  IN  const CHAR8  *pValue,
  OUT CHAR8        *pBuffer,
  IN  UINT32       Size
  )
{
  CHAR8   Quote;
  UINT32  Length;

  Quote = (pValue[0] == '"' || pValue[0] == '\'') ? pValue[0] : '\0';
  if (Quote != '\0') {
    pValue++;
  }
  for (Length = 0; *pValue != '\0' && *pValue != '\n' && *pValue != '\r' && Length + 1 < Size; pValue++) {
    if (Quote != '\0' && *pValue == Quote) {
      break;
    }
    if (Quote == '"' && pValue[0] == '\\' && pValue[1] != '\0' && strchr ("\\\"$`", pValue[1]) != NULL) {
      pValue++;
    }
    pBuffer[Length++] = *pValue;
  }
  pBuffer[Length] = '\0';
}

INT32
OsReadOsReleaseName (
  IN  const CHAR8  *pPath,
  OUT CHAR8        *pBuffer,
  IN  UINT32       Size
  )
{
  static const CHAR8  Key[] = "PRETTY_NAME=";
  CHAR8               Line[OS_RELEASE_LINE_SIZE];
  FILE                *pFile;
  BOOLEAN             LineStart;
  BOOLEAN             Found;

  if (pPath == NULL || pBuffer == NULL || Size == 0) {
    return -1;
  }
  pFile = fopen (pPath, "re");
  if (pFile == NULL) {
    return -1;
  }

  // Pieces of an overlong line are never taken for the start of a line.
  Found     = FALSE;
  LineStart = TRUE;
  while (!Found && fgets (Line, sizeof (Line), pFile) != NULL) {
    if (LineStart && strncmp (Line, Key, sizeof (Key) - 1) == 0) {
      UnquoteValue (&Line[sizeof (Key) - 1], pBuffer, Size);
      Found = pBuffer[0] != '\0';
    }
    LineStart = strchr (Line, '\n') != NULL;
  }
  fclose (pFile);
  return Found ? 0 : -1;
}

INT32
OsGetOsName (
  OUT CHAR8  *pBuffer,
  IN  INT32  Size
  )
{
  struct utsname  Names;

  if (pBuffer == NULL || Size <= 0) {
    return -1;
  }
  if (OsReadOsReleaseName ("/etc/os-release", pBuffer, (UINT32)Size) == 0 ||
      OsReadOsReleaseName ("/usr/lib/os-release", pBuffer, (UINT32)Size) == 0)
  {
    return 0;
  }
  pBuffer[0] = '\0';
  if (uname (&Names) == 0) {
    OsStrAppend (pBuffer, (UINT32)Size, Names.sysname);
    OsStrAppend (pBuffer, (UINT32)Size, " ");
    OsStrAppend (pBuffer, (UINT32)Size, Names.release);
  }
  return 0;
}

INT32
OsGetHostName (
  OUT CHAR8   *pBuffer,
  IN  UINT32  Size
  )
{
  if (pBuffer == NULL || Size == 0) {
    return -1;
  }
  if (gethostname (pBuffer, Size) != 0) {
    pBuffer[0] = '\0';
    return -1;
  }
  // A name cut to the size need not be terminated.
  pBuffer[Size - 1] = '\0';
  return 0;
}

VOID
OsSleepMicroseconds (
  IN UINT64  Microseconds
  )
{
  struct timespec  Wait;
  struct timespec  Left;

  Wait.tv_sec  = (time_t)(Microseconds / 1000000u);
  Wait.tv_nsec = (INT64)(Microseconds % 1000000u) * 1000;
  while (nanosleep (&Wait, &Left) != 0 && errno == EINTR) {
    Wait = Left;
  }
}

UINT64
OsMonotonicMilliseconds (
  VOID
  )
{
  struct timespec  Now;

  clock_gettime (CLOCK_MONOTONIC, &Now);
  return (UINT64)Now.tv_sec * 1000u + (UINT64)Now.tv_nsec / 1000000u;
}
