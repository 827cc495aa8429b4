/** @file
  PFN info block of a namespace: where the user data starts and how much of
  the namespace is usable, and single-block reads and writes of that data.

  The info block comes from the media and is untrusted: its offsets are held
  to the namespace before any block is read or written through them.
**/

#ifndef CORE_PFN_H_
#define CORE_PFN_H_

#include <Base.h>
#include <core/Btt.h>

#define PFN_INFO_OFFSET  4096u
#define PFN_INFO_SIZE    4096u
#define PFN_SIG_LEN      16u
#define PFN_SIG          "NVDIMM_PFN_INFO"

#pragma pack(push, 1)

/// The PFN info block; only DataOff, StartPad and EndTrunc are used.
typedef struct {
  CHAR8     Signature[PFN_SIG_LEN];
  EFI_GUID  Uuid;
  EFI_GUID  ParentUuid;
  UINT32    Flags;
  UINT16    Major;
  UINT16    Minor;
  UINT64    DataOff;
  UINT64    NPfns;
  UINT32    Mode;
  UINT32    StartPad;
  UINT32    EndTrunc;
  UINT32    Align;
  UINT8     Padding[4000];
  UINT64    Checksum;
} PFN_INFO;

#pragma pack(pop)

static_assert (sizeof (PFN_INFO) == PFN_INFO_SIZE, "PFN_INFO is 4096 bytes");
static_assert (OFFSET_OF (PFN_INFO, DataOff) == 56, "PFN_INFO DataOff at 56");
static_assert (OFFSET_OF (PFN_INFO, StartPad) == 76, "PFN_INFO StartPad at 76");
static_assert (OFFSET_OF (PFN_INFO, EndTrunc) == 80, "PFN_INFO EndTrunc at 80");

typedef struct {
  EFI_GUID               ParentUuid;
  UINT64                 RawSize;
  UINT32                 LbaSize;
  UINT32                 StartPad;
  UINT64                 DataOffset;
  /// Bytes of user data from StartPad + DataOffset on.
  UINT64                 UsableSize;
  NAMESPACE_BYTE_ACCESS  Access;
} PFN;

/**
  Reads the PFN info block of a namespace into a new PFN state.

  @param[in]  RawSize      Namespace capacity in bytes.
  @param[in]  LbaSize      Bytes per block read or written.
  @param[in]  pParentUuid  The namespace GUID.
  @param[in]  pAccess      Byte access to the namespace; copied.
  @param[out] ppPfn        The new state, released with ReleasePool.
  @param[out] pUsableSize  OPTIONAL; the usable bytes of the namespace.

  @retval EFI_SUCCESS            Read; *ppPfn holds the state.
  @retval EFI_INVALID_PARAMETER  A NULL argument, a block size of 0, or a
                                 namespace smaller than its info block.
  @retval EFI_VOLUME_CORRUPTED   The block's offsets do not fit the namespace.
  @retval EFI_OUT_OF_RESOURCES   No memory.
  @retval other                  The namespace read failed.
**/
EFI_STATUS
PfnInit (
  IN  UINT64                       RawSize,
  IN  UINT32                       LbaSize,
  IN  const EFI_GUID               *pParentUuid,
  IN  const NAMESPACE_BYTE_ACCESS  *pAccess,
  OUT PFN                          **ppPfn,
  OUT UINT64                       *pUsableSize OPTIONAL
  );

/**
  Reads one block of the user data.

  @param[in]  pPfn     The state.
  @param[in]  Lba      The block.
  @param[out] pBuffer  Receives LbaSize bytes.

  @retval EFI_SUCCESS            Read.
  @retval EFI_INVALID_PARAMETER  NULL argument or a block beyond the usable size.
  @retval other                  The namespace read failed.
**/
EFI_STATUS
PfnRead (
  IN  PFN     *pPfn,
  IN  UINT64  Lba,
  OUT VOID    *pBuffer
  );

/**
  Writes one block of the user data.

  @param[in] pPfn     The state.
  @param[in] Lba      The block.
  @param[in] pBuffer  LbaSize bytes.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  NULL argument or a block beyond the usable size.
  @retval other                  The namespace write failed.
**/
EFI_STATUS
PfnWrite (
  IN PFN         *pPfn,
  IN UINT64      Lba,
  IN const VOID  *pBuffer
  );

#endif // CORE_PFN_H_
