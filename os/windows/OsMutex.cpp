/** @file
  The named mutex as a Win32 mutex object.
**/

#include <os/Os.h>
#include <os/windows/OsWindows.h>

VOID *
OsCreateMutex (
  IN const CHAR8  *pName
  )
{
  if (pName == NULL) {
    return NULL;
  }
  return CreateMutexA (NULL, FALSE, pName);
}

BOOLEAN
OsLockMutex (
  IN VOID  *pMutex
  )
{
  DWORD  Result;

  if (pMutex == NULL) {
    return FALSE;
  }
  // An abandoned mutex is ours all the same; refusing it would leave it held
  // by this thread without anyone to release it.
  Result = WaitForSingleObject ((HANDLE)pMutex, INFINITE);
  return Result == WAIT_OBJECT_0 || Result == WAIT_ABANDONED;
}

BOOLEAN
OsUnlockMutex (
  IN VOID  *pMutex
  )
{
  return pMutex != NULL && ReleaseMutex ((HANDLE)pMutex);
}

BOOLEAN
OsCloseMutex (
  IN VOID         *pMutex,
  IN const CHAR8  *pName
  )
{
  (VOID)pName;
  return pMutex == NULL || CloseHandle ((HANDLE)pMutex);
}
