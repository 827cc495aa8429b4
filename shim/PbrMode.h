/** @file
  Private to the shim: the recording and playback mode of the session
  (gPbrContext) as the table fetch and the pass-through see it.
**/

#ifndef SHIM_PBR_MODE_H_
#define SHIM_PBR_MODE_H_

#include <Base.h>
#include <common/Pbr.h>

#define SHIM_PBR_MODE_NORMAL    PBR_MODE_NORMAL
#define SHIM_PBR_MODE_RECORD    PBR_MODE_RECORD
#define SHIM_PBR_MODE_PLAYBACK  PBR_MODE_PLAYBACK

/// The session's mode.
inline UINT32
ShimPbrMode (
  VOID
  )
{
  return gPbrContext.Mode;
}

#endif // SHIM_PBR_MODE_H_
