/** @file
  The logger's state, set and read directly by its tests.
**/

#ifndef SHIM_DEBUG_LOG_INTERNAL_H_
#define SHIM_DEBUG_LOG_INTERNAL_H_

#include <Base.h>

/// Replaces the logger's three state bytes.
VOID
DebugLogSetState (
  IN BOOLEAN  Configured,
  IN UINT8    Output,
  IN UINT8    Level
  );

/// Reads the logger's three state bytes.
VOID
DebugLogGetState (
  OUT BOOLEAN  *Configured OPTIONAL,
  OUT UINT8    *Output OPTIONAL,
  OUT UINT8    *Level OPTIONAL
  );

#endif // SHIM_DEBUG_LOG_INTERNAL_H_
