/** @file
  The operating-system name and edition tables, the composed system name, and
  the fixed platform values.
**/

#include <os/Os.h>
#include <os/OsPortable.h>

#define OS_PLATFORM_ALIGNMENT     0x40000000ull
#define OS_PLATFORM_CAPABILITIES_BITS  0x01483935u

typedef struct {
  UINT32       ProductType;
  const CHAR8  *pText;
} OS_EDITION_NAME;

static const OS_EDITION_NAME  mEditions[] = {
  { 1,  "Ultimate Edition" },
  { 2,  "Home Basic Edition" },
  { 3,  "Home Premium Edition" },
  { 4,  "Enterprise Edition" },
  { 6,  "Business Edition" },
  { 7,  "Standard Edition" },
  { 8,  "Datacenter Edition" },
  { 9,  "Small Business Server" },
  { 10, "Enterprise Edition" },
  { 11, "Starter Edition" },
  { 12, "Datacenter Edition (core installation)" },
  { 13, "Standard Edition (core installation)" },
  { 14, "Enterprise Edition (core installation)" },
  { 15, "Enterprise Edition for Quorvel-based Systems" },
  { 17, "Web Server Edition" },
  { 18, "Cluster Server Edition" },
  { 25, "Small Business Server Premium Edition" },
  { 48, "Professional" },
};

typedef struct {
  UINT16       Major;
  UINT16       Minor;
  const CHAR8  *pWorkstation;
  const CHAR8  *pServer;
} OS_WINDOWS_NAME;

static const OS_WINDOWS_NAME  mWindowsNames[] = {
  { 6,  0, "Microsoft Windows Vista", "Microsoft Windows Server 2008" },
  { 6,  1, "Microsoft Windows 7",     "Microsoft Windows Server 2008 R2" },
  { 6,  2, "Microsoft Windows 8",     "Microsoft Windows Server 2012" },
  { 6,  3, "Microsoft Windows 8.1",   "Microsoft Windows Server 2012 R2" },
  { 10, 0, "Microsoft Windows 10",    "Microsoft Windows Server 2016" },
};

const CHAR8 *
OsWindowsName (
  IN UINT16   Major,
  IN UINT16   Minor,
  IN BOOLEAN  Workstation
  )
{
  UINT64  Index;

  for (Index = 0; Index < ARRAY_SIZE (mWindowsNames); Index++) {
    if (mWindowsNames[Index].Major == Major && mWindowsNames[Index].Minor == Minor) {
      return Workstation ? mWindowsNames[Index].pWorkstation : mWindowsNames[Index].pServer;
    }
  }
  return "Unrecognized Microsoft Windows operating system";
}

const CHAR8 *
OsEditionName (
  IN UINT32  ProductType
  )
{
  UINT64  Index;

  for (Index = 0; Index < ARRAY_SIZE (mEditions); Index++) {
    if (mEditions[Index].ProductType == ProductType) {
      return mEditions[Index].pText;
    }
  }
  return "";
}

CHAR8 *
OsComposeOsName (
  IN  UINT16           Major,
  IN  UINT16           Minor,
  IN  UINT16           Build,
  IN  BOOLEAN          Workstation,
  IN  const CHAR8      *pEdition OPTIONAL,
  IN  OS_ARCHITECTURE  Architecture,
  OUT CHAR8            *pBuffer,
  IN  UINT32           Size
  )
{
  OsStrCopy (pBuffer, OsWindowsName (Major, Minor, Workstation), Size);
  if (Major <= 5) {
    return pBuffer;
  }

  OsStrAppend (pBuffer, Size, " ");
  if (pEdition != NULL) {
    OsStrAppend (pBuffer, Size, pEdition);
  }
  OsStrAppend (pBuffer, Size, " (build ");
  OsAppendUnsigned (pBuffer, Size, Build, 10, 1);
  OsStrAppend (pBuffer, Size, ")");
  if (Architecture == OsArchitectureX86) {
    OsStrAppend (pBuffer, Size, ", 32-bit");
  } else if (Architecture == OsArchitectureX64) {
    OsStrAppend (pBuffer, Size, ", 64-bit");
  }
  return pBuffer;
}

INT32
OsGetOsType (
  VOID
  )
{
  return 1;
}

EFI_STATUS
OsGetPlatformCapabilities (
  OUT OS_PLATFORM_CAPABILITIES  *pCapabilities
  )
{
  if (pCapabilities == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pCapabilities->Alignment    = OS_PLATFORM_ALIGNMENT;
  pCapabilities->Reserved     = 0;
  pCapabilities->Capabilities = OS_PLATFORM_CAPABILITIES_BITS;
  return EFI_SUCCESS;
}
