/** @file
  Creation of a path's directories, one prefix at a time.
**/

#include <Library/MemoryAllocationLib.h>
#include <os/Os.h>
#include <os/OsPortable.h>

static BOOLEAN
HoldsCharacter (
  IN const CHAR8  *pText,
  IN CHAR8        Character
  )
{
  for (; *pText != '\0'; pText++) {
    if (*pText == Character) {
      return TRUE;
    }
  }
  return FALSE;
}

INT32
OsMakeDirs (
  IN const CHAR8  *pPath
  )
{
  CHAR8   *pWork;
  CHAR8   Separator;
  UINT64  Length;
  UINT64  Index;
  INT32   Result;

  if (pPath == NULL) {
    return -1;
  }

  if (pPath[0] != '\0' && HoldsCharacter (&pPath[1], '/')) {
    Separator = '/';
  } else if (HoldsCharacter (pPath, '\\')) {
    Separator = '\\';
  } else {
    Separator = '/';
  }

  for (Length = 0; pPath[Length] != '\0'; Length++) {
  }
  pWork = (CHAR8 *)AllocateCopyOfPool (Length + 1, pPath);
  if (pWork == NULL) {
    return -1;
  }

  Result = 0;
  // Index 0 would be the empty prefix of an absolute path.
  for (Index = 1; Index < Length && Result == 0; Index++) {
    if (pWork[Index] != Separator) {
      continue;
    }
    pWork[Index] = '\0';
    Result       = OsCreateDirectory (pWork);
    pWork[Index] = Separator;
  }

  ReleasePool (pWork);
  return Result;
}
