/** @file
  Block and byte access to a namespace's media.
**/

#include <core/NamespaceBlockAccess.h>
#include <shim/DebugLog.h>

EFI_STATUS
ReadNamespaceBlock (
  IN  NAMESPACE  *pNamespace,
  IN  UINT64     Lba,
  OUT VOID       *pBuffer
  )
{
  if (pNamespace == NULL || pBuffer == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (pNamespace->IsBttEnabled) {
    return pNamespace->pBtt == NULL ? EFI_NOT_READY : BttRead (pNamespace->pBtt, Lba, pBuffer);
  }
  if (pNamespace->IsPfnEnabled) {
    return pNamespace->pPfn == NULL ? EFI_NOT_READY : PfnRead (pNamespace->pPfn, Lba, pBuffer);
  }
  return EFI_UNSUPPORTED;
}

EFI_STATUS
WriteNamespaceBlock (
  IN NAMESPACE   *pNamespace,
  IN UINT64      Lba,
  IN const VOID  *pBuffer
  )
{
  if (pNamespace == NULL || pBuffer == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (pNamespace->IsBttEnabled) {
    return pNamespace->pBtt == NULL ? EFI_NOT_READY : BttWrite (pNamespace->pBtt, Lba, pBuffer);
  }
  if (pNamespace->IsPfnEnabled) {
    return pNamespace->pPfn == NULL ? EFI_NOT_READY : PfnWrite (pNamespace->pPfn, Lba, pBuffer);
  }
  return EFI_UNSUPPORTED;
}

EFI_STATUS
ReadNamespaceBytes (
  IN  NAMESPACE  *pNamespace,
  IN  UINT64     Offset,
  OUT VOID       *pBuffer,
  IN  UINT64     Length
  )
{
  (VOID)Offset;
  (VOID)Length;
  if (pNamespace == NULL || pBuffer == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  return EFI_UNSUPPORTED;
}

EFI_STATUS
WriteNamespaceBytes (
  IN NAMESPACE   *pNamespace,
  IN UINT64      Offset,
  IN const VOID  *pBuffer,
  IN UINT64      Length
  )
{
  (VOID)Offset;
  (VOID)Length;
  if (pNamespace == NULL || pBuffer == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  return EFI_UNSUPPORTED;
}

static EFI_STATUS
ReadBytesOfNamespace (
  IN  VOID    *pContext,
  IN  UINT64  Offset,
  OUT VOID    *pBuffer,
  IN  UINT64  Length
  )
{
  return ReadNamespaceBytes ((NAMESPACE *)pContext, Offset, pBuffer, Length);
}

static EFI_STATUS
WriteBytesOfNamespace (
  IN VOID        *pContext,
  IN UINT64      Offset,
  IN const VOID  *pBuffer,
  IN UINT64      Length
  )
{
  return WriteNamespaceBytes ((NAMESPACE *)pContext, Offset, pBuffer, Length);
}

NAMESPACE_BYTE_ACCESS
GetNamespaceByteAccess (
  IN NAMESPACE  *pNamespace
  )
{
  NAMESPACE_BYTE_ACCESS  Access = {};

  Access.pContext   = pNamespace;
  Access.ReadBytes  = ReadBytesOfNamespace;
  Access.WriteBytes = WriteBytesOfNamespace;
  // A capacity that does not fit 64 bits offers no bytes at all.
  if (pNamespace != NULL &&
      (pNamespace->BlockSize == 0 || pNamespace->BlockCount <= MAX_UINT64 / pNamespace->BlockSize)) {
    Access.Size = pNamespace->BlockSize * pNamespace->BlockCount;
  }
  return Access;
}
