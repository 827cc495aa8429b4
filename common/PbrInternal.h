/** @file
  Private to the playback-and-record files: the partition operations on any
  context (the protocol's act on gPbrContext), the release of a session, the
  bounded copy of partition data, and the session files.
**/

#ifndef COMMON_PBR_INTERNAL_H_
#define COMMON_PBR_INTERNAL_H_

#include <Base.h>
#include <common/Pbr.h>

/// PbrSetData on pContext; EFI_INVALID_PARAMETER also for a NULL pContext.
EFI_STATUS
PbrCtxSetData (
  IN OUT PBR_CONTEXT  *pContext,
  IN     UINT32       Signature,
  IN     const VOID   *pData OPTIONAL,
  IN     UINT32       Size,
  IN     BOOLEAN      Overwrite,
  OUT    VOID         **ppRecordData OPTIONAL,
  OUT    INT32        *pRecordIndex OPTIONAL
  );

/// PbrGetData on pContext; EFI_INVALID_PARAMETER also for a NULL pContext.
EFI_STATUS
PbrCtxGetData (
  IN OUT PBR_CONTEXT  *pContext,
  IN     UINT32       Signature,
  IN     INT32        Index,
  OUT    VOID         **ppData,
  OUT    UINT32       *pSize,
  OUT    INT32        *pRecordIndex OPTIONAL
  );

/// The partition with Signature (never an unused slot), or NULL.
PBR_PARTITION *
PbrFindPartition (
  IN PBR_CONTEXT  *pContext,
  IN UINT32       Signature
  );

/// Releases every partition buffer and the main header and clears their
/// slots and pointer; the mode stays.
VOID
PbrCtxFreeSession (
  IN OUT PBR_CONTEXT  *pContext
  );

/// Copies Length bytes, at most DestSize, through the bounded copy in pieces
/// of at most 1,024 bytes.
VOID
PbrCopyData (
  OUT VOID        *pDest,
  IN  UINT64      DestSize,
  IN  const VOID  *pSource,
  IN  UINT64      Length
  );

// ---------------------------------------------------------------------------
// Session files. The directory is created owner-only; a directory that is a
// link or belongs to another user is refused, and files are opened without
// following links and only when they are regular files of this user.
// ---------------------------------------------------------------------------

/// The directory of the session files, with its separator.
#define PBR_DIRECTORY        "/tmp/pbr/"
#define PBR_CONTEXT_FILE     PBR_DIRECTORY "pbr_ctx.tmp"
#define PBR_MAIN_FILE        PBR_DIRECTORY "pbr_main.tmp"
/// Room for the path of a partition file.
#define PBR_PATH_SIZE        64

/// An open session file.
typedef struct {
  INT64  Handle;
} PBR_FILE;

/**
  Creates the directory with its missing parents, the last one owner-only,
  and checks it.

  @retval EFI_SUCCESS        It can be used.
  @retval EFI_ACCESS_DENIED  It is a link, not a directory, belongs to another
                             user, or cannot be made.
**/
EFI_STATUS
PbrPrepareDirectory (
  VOID
  );

/**
  Opens a session file, for writing created (owner-only) and emptied.

  @retval EFI_SUCCESS        *pFile is open.
  @retval EFI_NOT_FOUND      Reading: there is no such file.
  @retval EFI_ACCESS_DENIED  It is a link or not a regular file of this user,
                             or cannot be opened.
**/
EFI_STATUS
PbrFileOpen (
  IN  const CHAR8  *pPath,
  IN  BOOLEAN      Write,
  OUT PBR_FILE     *pFile
  );

/// TRUE when all Size bytes were read.
BOOLEAN PbrFileRead (IN PBR_FILE *pFile, OUT VOID *pBuffer, IN UINT32 Size);

/// TRUE when all Size bytes were written.
BOOLEAN PbrFileWrite (IN PBR_FILE *pFile, IN const VOID *pBuffer, IN UINT32 Size);

/// The file's size; 0 when it cannot be had.
UINT64 PbrFileSize (IN PBR_FILE *pFile);

VOID PbrFileClose (IN PBR_FILE *pFile);

#endif // COMMON_PBR_INTERNAL_H_
