/** @file
  The helpers every reader of a label storage area shares: bitmap size, the
  state of a slot, the choice of the current index block and the release of
  an area.
**/

#include <Library/MemoryAllocationLib.h>
#include <common/LabelStorageArea.h>
#include <shim/DebugLog.h>

/// Sequence numbers run 1, 2, 3, 1, ...; of a pair summing to this (1 and 3) the smaller is newer.
#define LSA_SEQUENCE_WRAP_SUM  4

UINT32
LabelBitmapSize (
  IN UINT32  Slots
  )
{
  // Written without Slots + 7 so that the largest counts do not wrap.
  return Slots / 8 + ((Slots % 8) != 0 ? 1 : 0);
}

UINT32
GetLsaSlotCount (
  IN const LABEL_STORAGE_AREA  *pLsa
  )
{
  UINT32  Slots = pLsa->Index[0].NumOfLabel < pLsa->Index[1].NumOfLabel ? pLsa->Index[0].NumOfLabel
                                                                         : pLsa->Index[1].NumOfLabel;

  return Slots < MAX_UINT16 ? Slots : MAX_UINT16;
}

BOOLEAN
IsLabelSlotFree (
  IN const NAMESPACE_INDEX  *pIndex,
  IN UINT32                 Slot
  )
{
  return ((pIndex->pFree[Slot / 8] >> (Slot % 8)) & 1) != 0;
}

VOID
SetLabelSlotFree (
  IN OUT NAMESPACE_INDEX  *pIndex,
  IN     UINT32           Slot,
  IN     BOOLEAN          Free
  )
{
  if (Free) {
    pIndex->pFree[Slot / 8] = (UINT8)(pIndex->pFree[Slot / 8] | (1u << (Slot % 8)));
  } else {
    pIndex->pFree[Slot / 8] = (UINT8)(pIndex->pFree[Slot / 8] & ~(1u << (Slot % 8)));
  }
}

EFI_STATUS
CheckLabelSlotState (
  IN  const NAMESPACE_INDEX  *pIndex,
  IN  UINT16                 Slot,
  OUT UINT16                 *pState
  )
{
  if (pIndex == NULL || pState == NULL || pIndex->pFree == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // The bitmap holds the block's slots and no more.
  if (Slot >= pIndex->NumOfLabel) {
    NVDIMM_DBG ("Slot %d is past the %d slots of the index.", Slot, pIndex->NumOfLabel);
    return EFI_INVALID_PARAMETER;
  }
  *pState = IsLabelSlotFree (pIndex, Slot) ? LABEL_SLOT_FREE : LABEL_SLOT_IN_USE;
  return EFI_SUCCESS;
}

EFI_STATUS
GetLsaIndexes (
  IN  const LABEL_STORAGE_AREA  *pLsa,
  OUT UINT16                    *pCurrentIndex OPTIONAL,
  OUT UINT16                    *pOtherIndex OPTIONAL
  )
{
  UINT32  FirstSeq;
  UINT32  SecondSeq;
  UINT64  Sum;
  UINT32  CurrentSeq;
  UINT16  Current;
  UINT16  Other;

  if (pLsa == NULL || (pCurrentIndex == NULL && pOtherIndex == NULL)) {
    return EFI_INVALID_PARAMETER;
  }
  FirstSeq  = pLsa->Index[0].Sequence;
  SecondSeq = pLsa->Index[1].Sequence;
  // Summed wide: two large values from media must not wrap into the range.
  Sum = (UINT64)FirstSeq + SecondSeq;
  if (Sum < 1 || Sum > 6) {
    NVDIMM_DBG ("Invalid sequence numbers FirstSeq: %d, SecondSeq: %d", FirstSeq, SecondSeq);
    return EFI_INVALID_PARAMETER;
  }
  if (Sum == LSA_SEQUENCE_WRAP_SUM) {
    CurrentSeq = FirstSeq < SecondSeq ? FirstSeq : SecondSeq;
  } else {
    CurrentSeq = FirstSeq > SecondSeq ? FirstSeq : SecondSeq;
  }
  Current = (SecondSeq == CurrentSeq) ? 1 : 0;
  Other   = (Current == 1) ? 0 : 1;
  NVDIMM_DBG ("Current index: %d (sequence %d), other index: %d (sequence %d)", Current,
              pLsa->Index[Current].Sequence, Other, pLsa->Index[Other].Sequence);
  if (pCurrentIndex != NULL) {
    *pCurrentIndex = Current;
  }
  if (pOtherIndex != NULL) {
    *pOtherIndex = Other;
  }
  return EFI_SUCCESS;
}

VOID
FreeLabelStorageData (
  IN OUT LABEL_STORAGE_AREA  **ppLsa
  )
{
  if (ppLsa == NULL || *ppLsa == NULL) {
    return;
  }
  ReleasePool ((*ppLsa)->Index[0].pFree);
  ReleasePool ((*ppLsa)->Index[1].pFree);
  ReleasePool ((*ppLsa)->pLabels);
  ReleasePool (*ppLsa);
  *ppLsa = NULL;
}
