/** @file
  The one kept command record and the bytes a command may have touched.
**/

#include <core/FwCmdPool.h>

#include <Library/MemoryAllocationLib.h>

#include <atomic>
#include <cstddef>

// The kept record, zero throughout, or NULL.
static std::atomic<FW_CMD *>  mKept { NULL };
// The record lent from mKept and the largest large sizes it was sent with;
// only that record is ever kept again, as only its history is known.
static std::atomic<FW_CMD *>  mLent { NULL };
static std::atomic<UINT32>    mLentInputHigh { 0 };
static std::atomic<UINT32>    mLentOutputHigh { 0 };

static UINT32
LargeBytes (
  IN UINT32  Size,
  IN UINT32  High
  )
{
  UINT32  Bytes;

  Bytes = Size > High ? Size : High;
  return Bytes > FW_CMD_LARGE_PAYLOAD_SIZE ? FW_CMD_LARGE_PAYLOAD_SIZE : Bytes;
}

FW_CMD *
AllocateFwCmd (
  VOID
  )
{
  FW_CMD  *pFwCmd;

  pFwCmd = mKept.exchange (NULL);
  if (pFwCmd == NULL) {
    pFwCmd = (FW_CMD *)AllocateZeroPool (sizeof (FW_CMD));
    if (pFwCmd == NULL) {
      return NULL;
    }
  }
  mLentInputHigh.store (0);
  mLentOutputHigh.store (0);
  mLent.store (pFwCmd);
  return pFwCmd;
}

VOID
NoteFwCmdLargeSizes (
  IN const FW_CMD  *pFwCmd
  )
{
  if (pFwCmd == NULL || pFwCmd != mLent.load ()) {
    return;
  }
  mLentInputHigh.store (LargeBytes (pFwCmd->InputLargePayloadSize, mLentInputHigh.load ()));
  mLentOutputHigh.store (LargeBytes (pFwCmd->OutputLargePayloadSize, mLentOutputHigh.load ()));
}

VOID
FreeFwCmd (
  IN FW_CMD  *pFwCmd OPTIONAL
  )
{
  FW_CMD  *pExpected;
  UINT8   *pBytes;
  UINT32  InputBytes;
  UINT32  OutputBytes;

  if (pFwCmd == NULL) {
    return;
  }
  pExpected = pFwCmd;
  if (!mLent.compare_exchange_strong (pExpected, NULL)) {
    ReleasePool (pFwCmd);
    return;
  }

  // The builders and the transport write the large areas only below the
  // sizes they set; everything else of the record is small and cleared whole.
  InputBytes  = LargeBytes (pFwCmd->InputLargePayloadSize, mLentInputHigh.load ());
  OutputBytes = LargeBytes (pFwCmd->OutputLargePayloadSize, mLentOutputHigh.load ());
  pBytes      = (UINT8 *)pFwCmd;
  ZeroBytes (pBytes, offsetof (FW_CMD, InputLargePayload));
  ZeroBytes (pFwCmd->InputLargePayload, InputBytes);
  ZeroBytes (pBytes + offsetof (FW_CMD, OutputPayload),
             offsetof (FW_CMD, OutputLargePayload) - offsetof (FW_CMD, OutputPayload));
  ZeroBytes (pFwCmd->OutputLargePayload, OutputBytes);
  ZeroBytes (pBytes + offsetof (FW_CMD, DimmID), sizeof (FW_CMD) - offsetof (FW_CMD, DimmID));

  pExpected = NULL;
  if (!mKept.compare_exchange_strong (pExpected, pFwCmd)) {
    ReleasePool (pFwCmd);
  }
}

VOID
ReleaseFwCmdPool (
  VOID
  )
{
  ReleasePool (mKept.exchange (NULL));
}
