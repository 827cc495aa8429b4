/** @file
  Tags of a playback-and-record session: where every partition stood when a
  recorded command line began, so that playback can go back there.
**/

#include <common/Pbr.h>
#include <common/PbrInternal.h>
#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/DebugLog.h>

/// The parts of a tag record, once checked against its size.
typedef struct {
  const PBR_TAG_RECORD  *pHead;
  const PBR_TAG_ENTRY   *pEntries;
  const CHAR8           *pName;
  UINT64                NameLength;
  const CHAR8           *pDescription;
  UINT64                DescriptionLength;
} PBR_TAG_VIEW;

/// Length of a NUL-terminated text that starts at Offset, or FALSE when it
/// has no terminator before Size.
static BOOLEAN
TextLength (
  IN  const UINT8  *pData,
  IN  UINT64       Size,
  IN  UINT64       Offset,
  OUT UINT64       *pLength
  )
{
  UINT64  End;

  for (End = Offset; End < Size; End++) {
    if (pData[End] == 0) {
      *pLength = End - Offset;
      return TRUE;
    }
  }
  return FALSE;
}

/**
  Splits a tag record into its parts.

  @retval EFI_SUCCESS           *pView describes it.
  @retval EFI_COMPROMISED_DATA  Its entries or texts do not lie inside it.
**/
static EFI_STATUS
ViewTag (
  IN  UINT32        Index,
  IN  const UINT8   *pData,
  IN  UINT32        Size,
  OUT PBR_TAG_VIEW  *pView
  )
{
  UINT64  NameOffset;

  if (Size < sizeof (PBR_TAG_RECORD)) {
    NVDIMM_ERR ("PBR tag %d is damaged: %d bytes\n", Index, Size);
    return EFI_COMPROMISED_DATA;
  }
  pView->pHead    = (const PBR_TAG_RECORD *)pData;
  pView->pEntries = (const PBR_TAG_ENTRY *)(pData + sizeof (PBR_TAG_RECORD));
  NameOffset      = sizeof (PBR_TAG_RECORD) + (UINT64)pView->pHead->EntryCount * sizeof (PBR_TAG_ENTRY);
  if (!TextLength (pData, Size, NameOffset, &pView->NameLength) ||
      !TextLength (pData, Size, NameOffset + pView->NameLength + 1, &pView->DescriptionLength))
  {
    NVDIMM_ERR ("PBR tag %d is damaged: %d entries in %d bytes\n", Index, pView->pHead->EntryCount, Size);
    return EFI_COMPROMISED_DATA;
  }
  pView->pName        = (const CHAR8 *)(pData + NameOffset);
  pView->pDescription = pView->pName + pView->NameLength + 1;
  return EFI_SUCCESS;
}

/// A new CHAR16 copy of Length ASCII characters.
static CHAR16 *
WidenText (
  IN const CHAR8  *pText,
  IN UINT64       Length
  )
{
  CHAR16  *pWide;
  UINT64  Index;

  pWide = (CHAR16 *)AllocateZeroPool ((Length + 1) * sizeof (CHAR16));
  if (pWide != NULL) {
    for (Index = 0; Index < Length; Index++) {
      pWide[Index] = (CHAR16)(UINT8)pText[Index];
    }
  }
  return pWide;
}

/// Writes pText's characters as 8-bit ones with a terminator; the end.
static CHAR8 *
NarrowText (
  OUT CHAR8         *pOut,
  IN  const CHAR16  *pText,
  IN  UINT64        Length
  )
{
  UINT64  Index;

  for (Index = 0; Index < Length; Index++) {
    pOut[Index] = (CHAR8)(pText[Index] & 0xFF);
  }
  pOut[Length] = '\0';
  return pOut + Length + 1;
}

EFI_STATUS
EFIAPI
PbrSetTag (
  IN  UINT32        TagId,
  IN  const CHAR16  *pName,
  IN  const CHAR16  *pDescription,
  OUT UINT32        *pTagIndex OPTIONAL
  )
{
  PBR_CONTEXT     *pContext;
  PBR_TAG_RECORD  *pTag;
  PBR_TAG_ENTRY   *pEntry;
  BOOLEAN         Tagged[MAX_PARTITIONS];
  UINT64          NameLength;
  UINT64          DescriptionLength;
  UINT64          Size;
  UINT32          Count;
  UINT32          Slot;
  INT32           RecordIndex;
  VOID            *pData;
  EFI_STATUS      ReturnCode;

  pContext = &gPbrContext;
  if (pContext->Mode != PBR_MODE_RECORD) {
    return EFI_SUCCESS;
  }
  if (pName == NULL || pDescription == NULL) {
    NVDIMM_DBG ("Invalid input params\n");
    return EFI_INVALID_PARAMETER;
  }

  // The partitions in use now; a tag partition that this call makes is not
  // among them.
  Count = 0;
  for (Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
    Tagged[Slot] = pContext->Partitions[Slot].Signature != 0;
    Count       += Tagged[Slot] ? 1 : 0;
  }
  NameLength        = StrLength (pName);
  DescriptionLength = StrLength (pDescription);
  Size              = sizeof (PBR_TAG_RECORD) + (UINT64)Count * sizeof (PBR_TAG_ENTRY) + NameLength +
                      DescriptionLength + 2;

  ReturnCode = Size > MAX_UINT32 - sizeof (PBR_DATA_RECORD) ? EFI_OUT_OF_RESOURCES :
               PbrCtxSetData (pContext, PBR_TAG_SIG, NULL, (UINT32)Size, FALSE, &pData, &RecordIndex);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR ("Failed to set tag data\n");
    return ReturnCode;
  }

  pTag              = (PBR_TAG_RECORD *)pData;
  pTag->Signature   = PBR_TAG_SIG;
  pTag->TagId       = TagId;
  pTag->RecordIndex = (UINT32)RecordIndex;
  pTag->Size        = (UINT32)Size;
  pTag->EntryCount  = Count;
  // The offsets as they are with the new tag record in place.
  pEntry = (PBR_TAG_ENTRY *)(pTag + 1);
  for (Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
    if (Tagged[Slot]) {
      pEntry->Signature = pContext->Partitions[Slot].Signature;
      pEntry->Offset    = pContext->Partitions[Slot].CurrentOffset;
      pEntry++;
    }
  }
  NarrowText (NarrowText ((CHAR8 *)pEntry, pName, NameLength), pDescription, DescriptionLength);

  if (pTagIndex != NULL) {
    *pTagIndex = (UINT32)RecordIndex;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
PbrGetTagCount (
  OUT UINT32  *pCount
  )
{
  PBR_PARTITION  *pPartition;

  if (pCount == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  pPartition = PbrFindPartition (&gPbrContext, PBR_TAG_SIG);
  *pCount    = pPartition == NULL ? 0 : pPartition->RecordCount;
  NVDIMM_DBG ("Tag count: %d\n", *pCount);
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
PbrGetTag (
  IN  UINT32         Index,
  OUT UINT32         *pTagId,
  OUT CHAR16         **ppName,
  OUT CHAR16         **ppDescription,
  OUT PBR_TAG_ENTRY  **ppEntries OPTIONAL,
  OUT UINT32         *pEntryCount OPTIONAL
  )
{
  PBR_TAG_VIEW   View;
  UINT8          *pData;
  UINT32         Size;
  CHAR16         *pName;
  CHAR16         *pDescription;
  PBR_TAG_ENTRY  *pEntries;
  BOOLEAN        WantEntries;
  EFI_STATUS     ReturnCode;

  if (pTagId == NULL || ppName == NULL || ppDescription == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = Index > (UINT32)MAX_INT32 ? EFI_NOT_FOUND :
               PbrCtxGetData (&gPbrContext, PBR_TAG_SIG, (INT32)Index, (VOID **)&pData, &Size, NULL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("No TAG data!\n");
    return ReturnCode;
  }

  pName        = NULL;
  pDescription = NULL;
  pEntries     = NULL;
  ReturnCode   = ViewTag (Index, pData, Size, &View);
  if (!EFI_ERROR (ReturnCode)) {
    pName        = WidenText (View.pName, View.NameLength);
    pDescription = WidenText (View.pDescription, View.DescriptionLength);
    WantEntries  = ppEntries != NULL && View.pHead->EntryCount > 0;
    if (WantEntries) {
      pEntries = (PBR_TAG_ENTRY *)AllocateCopyOfPool ((UINT64)View.pHead->EntryCount * sizeof (PBR_TAG_ENTRY),
                                                      View.pEntries);
    }
    if (pName == NULL || pDescription == NULL || (WantEntries && pEntries == NULL)) {
      ReturnCode = EFI_OUT_OF_RESOURCES;
    }
  }

  if (EFI_ERROR (ReturnCode)) {
    ReleasePool (pName);
    ReleasePool (pDescription);
    ReleasePool (pEntries);
  } else {
    *pTagId        = View.pHead->TagId;
    *ppName        = pName;
    *ppDescription = pDescription;
    if (ppEntries != NULL) {
      *ppEntries = pEntries;
    }
    if (pEntryCount != NULL) {
      *pEntryCount = View.pHead->EntryCount;
    }
  }
  ReleasePool (pData);
  return ReturnCode;
}

EFI_STATUS
EFIAPI
PbrResetSession (
  IN UINT32  TagIndex
  )
{
  PBR_CONTEXT    *pContext;
  PBR_TAG_VIEW   View;
  PBR_TAG_ENTRY  Entry;
  UINT8          *pData;
  UINT32         Size;
  UINT32         Slot;
  UINT32         Found;
  EFI_STATUS     ReturnCode;

  pContext   = &gPbrContext;
  ReturnCode = TagIndex > (UINT32)MAX_INT32 ? EFI_NOT_FOUND :
               PbrCtxGetData (pContext, PBR_TAG_SIG, (INT32)TagIndex, (VOID **)&pData, &Size, NULL);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("No TAG ID!\n");
    return ReturnCode;
  }

  ReturnCode = ViewTag (TagIndex, pData, Size, &View);
  if (!EFI_ERROR (ReturnCode)) {
    for (Slot = 0; Slot < MAX_PARTITIONS; Slot++) {
      if (pContext->Partitions[Slot].Signature == 0) {
        continue;
      }
      pContext->Partitions[Slot].CurrentOffset = 0;
      for (Found = 0; Found < View.pHead->EntryCount; Found++) {
        CopyBytes (&Entry, &View.pEntries[Found], sizeof (Entry));
        if (Entry.Signature == pContext->Partitions[Slot].Signature) {
          pContext->Partitions[Slot].CurrentOffset = Entry.Offset;
          break;
        }
      }
    }
  }
  ReleasePool (pData);
  return ReturnCode;
}
