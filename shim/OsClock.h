/** @file
  The operating system's sleep and monotonic clock, until the
  operating-system layer provides them. Only the shim's stall calls these;
  everything else waits through ShimSleepMilliseconds.

  Kept free of <Base.h>, since the Windows headers define some of its names
  differently.
**/

#ifndef SHIM_OS_CLOCK_H_
#define SHIM_OS_CLOCK_H_

#include <stdint.h>

/// Sleeps the calling thread for Milliseconds.
void ShimOsSleepMilliseconds (uint64_t Milliseconds);

/// Milliseconds of the system's monotonic clock.
uint64_t ShimOsMonotonicMilliseconds (void);

#endif // SHIM_OS_CLOCK_H_
