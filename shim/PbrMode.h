/** @file
  Private to the shim: the recording and playback mode as the table fetch and
  the pass-through see it.

  The session (gPbrContext) is not part of this build yet, so every run is a
  normal one; recording into it and playing back from it join with the
  session, and until then the branches that need it report EFI_UNSUPPORTED.
**/

#ifndef SHIM_PBR_MODE_H_
#define SHIM_PBR_MODE_H_

#include <Base.h>

#define SHIM_PBR_MODE_NORMAL    0u
#define SHIM_PBR_MODE_RECORD    1u
#define SHIM_PBR_MODE_PLAYBACK  2u

/// The session's mode: always SHIM_PBR_MODE_NORMAL until the session exists.
inline UINT32
ShimPbrMode (
  VOID
  )
{
  return SHIM_PBR_MODE_NORMAL;
}

#endif // SHIM_PBR_MODE_H_
