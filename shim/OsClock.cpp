#include <shim/OsClock.h>

#ifdef _WIN32

#include <windows.h>

void
ShimOsSleepMilliseconds (
  uint64_t  Milliseconds
  )
{
  while (Milliseconds > 0) {
    DWORD  Chunk = Milliseconds > 0x7FFFFFFFull ? 0x7FFFFFFFu : (DWORD)Milliseconds;

    Sleep (Chunk);
    Milliseconds -= Chunk;
  }
}

uint64_t
ShimOsMonotonicMilliseconds (
  void
  )
{
  return (uint64_t)GetTickCount64 ();
}

#else

#include <errno.h>
#include <time.h>

void
ShimOsSleepMilliseconds (
  uint64_t  Milliseconds
  )
{
  struct timespec  Left;

  Left.tv_sec  = (decltype (Left.tv_sec))(Milliseconds / 1000);
  Left.tv_nsec = (decltype (Left.tv_nsec))((Milliseconds % 1000) * 1000000);
  // A signal cuts the sleep short; the rest is slept.
  while (nanosleep (&Left, &Left) != 0 && errno == EINTR) {
  }
}

uint64_t
ShimOsMonotonicMilliseconds (
  void
  )
{
  struct timespec  Now;

  if (clock_gettime (CLOCK_MONOTONIC, &Now) != 0) {
    return 0;
  }

  return (uint64_t)Now.tv_sec * 1000 + (uint64_t)Now.tv_nsec / 1000000;
}

#endif
