/** @file
  PFN info block and the reads and writes of the user data behind it.
**/

#include <core/Pfn.h>

#include <Library/MemoryAllocationLib.h>
#include <shim/DebugLog.h>

EFI_STATUS
PfnInit (
  IN  UINT64                       RawSize,
  IN  UINT32                       LbaSize,
  IN  const EFI_GUID               *pParentUuid,
  IN  const NAMESPACE_BYTE_ACCESS  *pAccess,
  OUT PFN                          **ppPfn,
  OUT UINT64                       *pUsableSize OPTIONAL
  )
{
  EFI_STATUS  ReturnCode;
  PFN         *pPfn;
  PFN_INFO    *pInfo;
  UINT64      Reserved;

  if (pParentUuid == NULL || pAccess == NULL || ppPfn == NULL || pAccess->ReadBytes == NULL ||
      pAccess->WriteBytes == NULL || LbaSize == 0 || RawSize > pAccess->Size ||
      RawSize < PFN_INFO_OFFSET + PFN_INFO_SIZE) {
    return EFI_INVALID_PARAMETER;
  }

  pPfn = (PFN *)AllocateZeroPool (sizeof (PFN));
  if (pPfn == NULL) {
    NVDIMM_ERR ("Memory allocation for %x bytes failed", sizeof (PFN));
    return EFI_OUT_OF_RESOURCES;
  }
  pInfo = (PFN_INFO *)AllocateZeroPool (sizeof (PFN_INFO));
  if (pInfo == NULL) {
    NVDIMM_ERR ("Memory allocation for %x bytes failed", sizeof (PFN_INFO));
    ReleasePool (pPfn);
    return EFI_OUT_OF_RESOURCES;
  }
  GuidCopy (&pPfn->ParentUuid, pParentUuid);
  pPfn->RawSize = RawSize;
  pPfn->LbaSize = LbaSize;
  pPfn->Access  = *pAccess;

  ReturnCode = pAccess->ReadBytes (pAccess->pContext, PFN_INFO_OFFSET, pInfo, sizeof (*pInfo));
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR ("Failed to read namespace bytes");
    goto Failed;
  }

  // The cut-offs at both ends and the data offset must leave the usable area inside the namespace.
  if (pInfo->DataOff > RawSize || (UINT64)pInfo->StartPad + pInfo->EndTrunc > RawSize - pInfo->DataOff) {
    NVDIMM_ERR ("PFN info block does not fit the namespace: DataOff %llx StartPad %x EndTrunc %x", pInfo->DataOff,
      pInfo->StartPad, pInfo->EndTrunc);
    ReturnCode = EFI_VOLUME_CORRUPTED;
    goto Failed;
  }
  Reserved         = pInfo->DataOff + pInfo->StartPad + pInfo->EndTrunc;
  pPfn->DataOffset = pInfo->DataOff;
  pPfn->StartPad   = pInfo->StartPad;
  pPfn->UsableSize = RawSize - Reserved;
  if (pUsableSize != NULL) {
    *pUsableSize = pPfn->UsableSize;
  }
  *ppPfn = pPfn;
  ReleasePool (pInfo);
  return EFI_SUCCESS;

Failed:
  ReleasePool (pInfo);
  ReleasePool (pPfn);
  return ReturnCode;
}

/// Namespace offset of a block, when the whole block lies in the usable area.
static EFI_STATUS
PfnBlockOffset (
  IN  PFN     *pPfn,
  IN  UINT64  Lba,
  OUT UINT64  *pOffset
  )
{
  if (pPfn->LbaSize == 0 || Lba >= pPfn->UsableSize / pPfn->LbaSize) {
    NVDIMM_DBG ("Pfn block %llx beyond the usable size %llx", Lba, pPfn->UsableSize);
    return EFI_INVALID_PARAMETER;
  }
  *pOffset = Lba * pPfn->LbaSize + pPfn->StartPad + pPfn->DataOffset;
  return EFI_SUCCESS;
}

EFI_STATUS
PfnRead (
  IN  PFN     *pPfn,
  IN  UINT64  Lba,
  OUT VOID    *pBuffer
  )
{
  EFI_STATUS  ReturnCode;
  UINT64      Offset;

  if (pPfn == NULL || pBuffer == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = PfnBlockOffset (pPfn, Lba, &Offset);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = pPfn->Access.ReadBytes (pPfn->Access.pContext, Offset, pBuffer, pPfn->LbaSize);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR ("Pfn read failed %d", ReturnCode);
  }
  return ReturnCode;
}

EFI_STATUS
PfnWrite (
  IN PFN         *pPfn,
  IN UINT64      Lba,
  IN const VOID  *pBuffer
  )
{
  EFI_STATUS  ReturnCode;
  UINT64      Offset;

  if (pPfn == NULL || pBuffer == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = PfnBlockOffset (pPfn, Lba, &Offset);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = pPfn->Access.WriteBytes (pPfn->Access.pContext, Offset, pBuffer, pPfn->LbaSize);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR ("Pfn write failed %d", ReturnCode);
  }
  return ReturnCode;
}
