/** @file
  The named mutex as a lock file held with flock. flock keeps processes
  apart; the handle's own recursive lock keeps the threads of one process
  apart, which flock on a shared descriptor would not, and lets the holding
  thread take it again as a Windows mutex does.
**/

#include <Library/MemoryAllocationLib.h>
#include <os/Os.h>
#include <os/linux/OsLinux.h>

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

typedef struct {
  INT32            Fd;
  pthread_mutex_t  Lock;
  /// How often the holding thread took it; read and written under Lock.
  UINT32           Depth;
} LINUX_MUTEX;

VOID *
OsCreateMutex (
  IN const CHAR8  *pName
  )
{
  CHAR8                Path[OS_LINUX_PATH_SIZE];
  LINUX_MUTEX          *pMutex;
  pthread_mutexattr_t  Attributes;
  INT32                Fd;

  if (OsStorePath (pName, ".lock", TRUE, Path, sizeof (Path)) != 0) {
    return NULL;
  }

  Fd = open (Path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (Fd < 0) {
    return NULL;
  }
  pMutex = (LINUX_MUTEX *)AllocateZeroPool (sizeof (LINUX_MUTEX));
  if (pMutex == NULL) {
    close (Fd);
    return NULL;
  }
  pMutex->Fd = Fd;
  pthread_mutexattr_init (&Attributes);
  pthread_mutexattr_settype (&Attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init (&pMutex->Lock, &Attributes);
  pthread_mutexattr_destroy (&Attributes);
  return pMutex;
}

BOOLEAN
OsLockMutex (
  IN VOID  *pHandle
  )
{
  LINUX_MUTEX  *pMutex;
  INT32        Result;

  pMutex = (LINUX_MUTEX *)pHandle;
  if (pMutex == NULL || pthread_mutex_lock (&pMutex->Lock) != 0) {
    return FALSE;
  }
  if (pMutex->Depth == 0) {
    do {
      Result = flock (pMutex->Fd, LOCK_EX);
    } while (Result != 0 && errno == EINTR);
    if (Result != 0) {
      pthread_mutex_unlock (&pMutex->Lock);
      return FALSE;
    }
  }
  pMutex->Depth++;
  return TRUE;
}

BOOLEAN
OsUnlockMutex (
  IN VOID  *pHandle
  )
{
  LINUX_MUTEX  *pMutex;

  pMutex = (LINUX_MUTEX *)pHandle;
  // The holder takes its recursive lock once more; any other thread cannot.
  if (pMutex == NULL || pthread_mutex_trylock (&pMutex->Lock) != 0) {
    return FALSE;
  }
  if (pMutex->Depth == 0) {
    pthread_mutex_unlock (&pMutex->Lock);
    return FALSE;
  }
  pMutex->Depth--;
  if (pMutex->Depth == 0) {
    flock (pMutex->Fd, LOCK_UN);
  }
  pthread_mutex_unlock (&pMutex->Lock);
  pthread_mutex_unlock (&pMutex->Lock);
  return TRUE;
}

BOOLEAN
OsCloseMutex (
  IN VOID         *pHandle,
  IN const CHAR8  *pName
  )
{
  LINUX_MUTEX  *pMutex;
  INT32        Result;

  (VOID)pName;
  pMutex = (LINUX_MUTEX *)pHandle;
  if (pMutex == NULL) {
    return TRUE;
  }
  // Closing the descriptor gives up a lock still held.
  Result = close (pMutex->Fd);
  pthread_mutex_destroy (&pMutex->Lock);
  ReleasePool (pMutex);
  return Result == 0;
}
