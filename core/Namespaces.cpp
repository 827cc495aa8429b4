/** @file
  App Direct namespaces rebuilt from the modules' labels: the labels of one
  namespace gathered from every module, the interleave set they belong to,
  the base address, and the lock test.
**/

#include <core/Namespace.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/AcpiParsing.h>
#include <core/DimmList.h>
#include <core/DimmMemmapLayout.h>
#include <core/FwCmdTransport.h>
#include <core/LabelStorage.h>
#include <core/NamespaceBlockAccess.h>
#include <core/PlatformTables.h>
#include <core/SecurityState.h>
#include <shim/DebugLog.h>

// Rebuilds namespace records from the modules' label storage areas and ties them to interleave
// sets. InitializeNamespaces first caches the areas, then turns labels in use into records module
// by module, and drops the caches at the end. For a UUID not listed yet, the retrieval gathers the
// matching labels of the manageable modules, finds the set by its cookie, derives the base address
// and may look on the media for a BTT or PFN. The record's HealthState collects the problems met
// on the way and decides whether the namespace ends up enabled.
const EFI_GUID  gNfitPmRangeTypeGuid = NFIT_PM_RANGE_TYPE_GUID;
const EFI_GUID  gBttAbstractionGuid  = BTT_ABSTRACTION_GUID;
const EFI_GUID  gPfnAbstractionGuid  = PFN_ABSTRACTION_GUID;

/// The NFIT range types an App Direct label of version 1.2 may name.
static const EFI_GUID  mNfitRangeTypeGuids[] = {
  NFIT_PM_RANGE_TYPE_GUID,
  NFIT_VOLATILE_RANGE_TYPE_GUID,
  NFIT_VOLATILE_VIRTUAL_DISK_TYPE_GUID,
  NFIT_VOLATILE_VIRTUAL_CD_TYPE_GUID,
  NFIT_PERSISTENT_VIRTUAL_DISK_TYPE_GUID,
  NFIT_PERSISTENT_VIRTUAL_CD_TYPE_GUID,
};

static const EFI_GUID  mZeroGuid = {};

/// TRUE for a head that was never initialised or has no member.
static BOOLEAN
IsListAbsent (
  IN const LIST_ENTRY  *pList
  )
{
  return pList == NULL || pList->ForwardLink == NULL || IsListEmpty (pList);
}

// The answer selects the label format for the whole area: the callers treat an index of another
// version as 1.2, whose labels carry a type GUID and a checksum.
static BOOLEAN
IsIndexVersion1_1 (
  IN const NAMESPACE_INDEX  *pIndex
  )
{
  return pIndex->Major == LSA_VERSION_MAJOR && pIndex->Minor == LSA_VERSION_MINOR_1_1;
}

/// The parts of a namespace its record holds room for.
static UINT32
NamespacePartsCount (
  IN const NAMESPACE  *pNamespace
  )
{
  // The clamp keeps a loop over the parts inside Range even if RangesCount is larger than the
  // array.
  return pNamespace->RangesCount < MAX_NAMESPACE_RANGES ? pNamespace->RangesCount : MAX_NAMESPACE_RANGES;
}

/// Health only ever gets worse while the labels are gathered.
static VOID
RaiseHealth (
  IN OUT NAMESPACE  *pNamespace,
  IN     UINT16     HealthState
  )
{
  // The first problem replaces OK and CRITICAL replaces whatever is there, but a lesser state does
  // not overwrite an earlier one. UNSUPPORTED_BLOCK after CRITICAL thus leaves CRITICAL, while
  // CRITICAL after UNSUPPORTED_BLOCK takes over.
  if (pNamespace->HealthState == NAMESPACE_HEALTH_OK || HealthState == NAMESPACE_HEALTH_CRITICAL) {
    pNamespace->HealthState = HealthState;
  }
}

/// Links a record into one set's list, out of any other it was in.
static VOID
LinkNamespaceToSet (
  IN OUT NAMESPACE       *pNamespace,
  IN OUT INTERLEAVE_SET  *pIS
  )
{
  // IsNode can be in one list at a time; inserting it while still linked would corrupt the old
  // set's list. A NULL ForwardLink means not linked yet, which relies on the record having been
  // allocated zeroed.
  if (pNamespace->IsNode.ForwardLink != NULL) {
    RemoveListEntry (&pNamespace->IsNode);
  }
  InsertListTail (&pIS->AppDirectNamespaceList, &pNamespace->IsNode);
  pNamespace->pParentIS = pIS;
}

// The parts of one namespace share a UUID across modules. This test keeps the label found on a
// second module from starting a second record for the same namespace.
static BOOLEAN
IsNamespaceListed (
  IN LIST_ENTRY      *pNamespacesList,
  IN const EFI_GUID  *pUuid
  )
{
  LIST_ENTRY  *pNode;

  if (IsListAbsent (pNamespacesList)) {
    return FALSE;
  }
  LIST_FOR_EACH (pNode, pNamespacesList) {
    if (GuidEquals (&NAMESPACE_FROM_NODE (pNode)->NamespaceGuid, pUuid)) {
      return TRUE;
    }
  }
  return FALSE;
}

// The two versions mark the type differently: a 1.1 label is App Direct when its local flag is
// clear, a 1.2 label when its type GUID is the persistent memory one. Passing the wrong version
// therefore misjudges the label.
BOOLEAN
IsAppDirectLabel (
  IN const NAMESPACE_LABEL  *pLabel,
  IN BOOLEAN                Version1_1
  )
{
  if (pLabel == NULL) {
    return FALSE;
  }
  if (Version1_1) {
    return (pLabel->LabelFlags & NSLABEL_FLAG_LOCAL) == 0;
  }
  return GuidEquals (&pLabel->TypeGuid, &gNfitPmRangeTypeGuid);
}

EFI_STATUS
ValidateNamespaceLabel (
  IN const NAMESPACE_LABEL  *pLabel,
  IN BOOLEAN                Version1_1
  )
{
  if (pLabel == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (pLabel->RawSize == 0) {
    return EFI_VOLUME_CORRUPTED;
  }
  if (!IsAppDirectLabel (pLabel, Version1_1)) {
    // A zero LbaSize is refused for these labels only; an App Direct label may carry 0, which
    // AddNamespacePart takes as 512.
    if (pLabel->LbaSize == 0 || pLabel->Position != 0 || pLabel->NumOfLabels != 0) {
      return EFI_VOLUME_CORRUPTED;
    }
  } else if (pLabel->Position > pLabel->NumOfLabels) {
    return EFI_VOLUME_CORRUPTED;
  }
  return EFI_SUCCESS;
}

// On success the caller owns the returned pool copy and frees it with ReleasePool. The area cached
// on the module is preferred; without one the area is read for this call alone. On failure
// *ppLabel is NULL once the arguments have been accepted.
EFI_STATUS
GetAppDirectLabelByUUID (
  IN  DIMM             *pDimm,
  IN  const EFI_GUID   *pUuid,
  OUT NAMESPACE_LABEL  **ppLabel
  )
{
  LABEL_STORAGE_AREA  *pLsa;
  LABEL_STORAGE_AREA  *pFreshLsa = NULL;
  NAMESPACE_INDEX     *pIndex;
  NAMESPACE_LABEL     *pLabel;
  UINT16              Current;
  UINT16              State;
  UINT32              Slots;
  UINT32              Slot;
  BOOLEAN             Version1_1;
  EFI_STATUS          ReturnCode;

  if (pDimm == NULL || pUuid == NULL || ppLabel == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *ppLabel = NULL;

  if (pDimm->pLsa != NULL) {
    NVDIMM_DBG ("Using LSA cache pointer on DIMM");
    pLsa = pDimm->pLsa;
  } else {
    NVDIMM_DBG ("Loading the actual cache");
    ReturnCode = ReadLabelStorageArea (pDimm->DimmID, &pFreshLsa);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    pLsa = pFreshLsa;
  }

  ReturnCode = GetLsaIndexes (pLsa, &Current, NULL);
  if (EFI_ERROR (ReturnCode)) {
    goto Finish;
  }
  pIndex     = &pLsa->Index[Current];
  Version1_1 = IsIndexVersion1_1 (pIndex);
  Slots      = GetLsaSlotCount (pLsa);
  ReturnCode = EFI_NOT_FOUND;
  // Slots that the current index does not report as in use are passed over, because their entries
  // can hold labels that are no longer valid.
  for (Slot = 0; Slot < Slots && pLsa->pLabels != NULL; Slot++) {
    if (EFI_ERROR (CheckLabelSlotState (pIndex, (UINT16)Slot, &State)) || State != LABEL_SLOT_IN_USE) {
      continue;
    }
    pLabel = &pLsa->pLabels[Slot];
    if (!IsAppDirectLabel (pLabel, Version1_1) || !GuidEquals (&pLabel->Uuid, pUuid)) {
      continue;
    }
    // The scan goes on after a match, so a second label in use with the same UUID is noticed here.
    // The first copy is then released and the caller gets an error instead of an arbitrary choice
    // between the two.
    if (*ppLabel != NULL) {
      NVDIMM_DBG ("More than one AppDirect label with the same UUID found (DIMM=%d, pos=%d)", pDimm->DimmID, Slot);
      ReleasePool (*ppLabel);
      *ppLabel   = NULL;
      ReturnCode = EFI_DEVICE_ERROR;
      goto Finish;
    }
    *ppLabel = (NAMESPACE_LABEL *)AllocateCopyOfPool (NSLABEL_ENTRY_SIZE, pLabel);
    if (*ppLabel == NULL) {
      ReturnCode = EFI_OUT_OF_RESOURCES;
      goto Finish;
    }
    ReturnCode = EFI_SUCCESS;
  }

Finish:
  // Only an area read by this call is released. When the module's cached area was used, pFreshLsa
  // is still NULL and the cache stays with the module.
  FreeLabelStorageData (&pFreshLsa);
  return ReturnCode;
}

/// TRUE when a version 1.2 label names one of the NFIT range types.
static BOOLEAN
IsNfitRangeTypeGuid (
  IN const EFI_GUID  *pGuid
  )
{
  for (UINT32 Index = 0; Index < ARRAY_SIZE (mNfitRangeTypeGuids); Index++) {
    if (GuidEquals (pGuid, &mNfitRangeTypeGuids[Index])) {
      return TRUE;
    }
  }
  return FALSE;
}

/**
  Takes one module's label of the namespace into the record when it agrees
  with the first label; a label that is left out says why in the log.
**/
static VOID
AddNamespacePart (
  IN OUT NAMESPACE              *pNamespace,
  IN     const NAMESPACE_LABEL  *pFirst,
  IN     const NAMESPACE_LABEL  *pLabel,
  IN     DIMM                   *pDimm,
  IN     BOOLEAN                Version1_1,
  IN OUT UINT32                 *pCounted,
  IN OUT UINT64                 *pTotal
  )
{
  NAMESPACE_LABEL  Copy;

  // A label that differs in flags, block size, name or cookie is left out without touching the
  // health here. The count can then fall short of NumOfLabels, and RetrieveNamespacesFromLsa makes
  // the namespace critical for that.
  if (pLabel->LabelFlags != pFirst->LabelFlags || pLabel->LbaSize != pFirst->LbaSize ||
      CompareBytes (pLabel->Name, pFirst->Name, NSLABEL_NAME_LEN) != 0 || pLabel->ISetCookie != pFirst->ISetCookie)
  {
    NVDIMM_DBG ("AppDirect Namespace labels are not consistent. Skipping the current label.");
    return;
  }

  // A label block size of 0 stands for 512. A size other than 0, 512 and 4096 also falls back to
  // 512 but is noted as unsupported, a state that by itself still lets the namespace be enabled.
  if (pLabel->LbaSize == 0 || pLabel->LbaSize == NAMESPACE_LBA_SIZE_512) {
    pNamespace->Media.BlockSize = NAMESPACE_LBA_SIZE_512;
  } else if (pLabel->LbaSize == NAMESPACE_LBA_SIZE_4096) {
    pNamespace->Media.BlockSize = NAMESPACE_LBA_SIZE_4096;
  } else {
    NVDIMM_WARN ("Unsupported LbaSize %lld", pLabel->LbaSize);
    pNamespace->Media.BlockSize = NAMESPACE_LBA_SIZE_512;
    RaiseHealth (pNamespace, NAMESPACE_HEALTH_UNSUPPORTED_BLOCK);
  }

  if (EFI_ERROR (ValidateNamespaceLabel (pLabel, Version1_1))) {
    NVDIMM_DBG ("Label invalid or check failed. Skipping");
    return;
  }

  if (!Version1_1) {
    // The check reads its own copy: a failed verification may not touch the label.
    CopyBytes (&Copy, pLabel, sizeof (Copy));
    if (!ChecksumOperations (&Copy, sizeof (Copy), &Copy.LabelChecksum, FALSE)) {
      NVDIMM_DBG ("Label checksum is invalid. Skipping");
      RaiseHealth (pNamespace, NAMESPACE_HEALTH_CRITICAL);
      return;
    }
    if (!IsNfitRangeTypeGuid (&pLabel->TypeGuid)) {
      NVDIMM_DBG ("Unexpected TypeGuid for AppDirect NS");
      return;
    }
    NVDIMM_DBG ("Check Abstraction GUID: %g", &pLabel->AddrAbstrGuid);
    // These flags only repeat what the label claims. CheckAddressAbstraction later compares a BTT
    // or PFN claim with the media and corrects the flags. Version 1.1 labels do not get here, so
    // their flags stay clear until then.
    if (GuidEquals (&pLabel->AddrAbstrGuid, &gBttAbstractionGuid)) {
      pNamespace->IsBttEnabled = TRUE;
    } else if (GuidEquals (&pLabel->AddrAbstrGuid, &gPfnAbstractionGuid)) {
      pNamespace->IsPfnEnabled = TRUE;
    } else if (GuidEquals (&pLabel->AddrAbstrGuid, &mZeroGuid)) {
      pNamespace->IsRawNamespace = TRUE;
    }
  }

  // The record has room for MAX_NAMESPACE_RANGES parts; more labels of one
  // namespace than that, or sizes that do not add up in 64 bits, make it broken.
  if (*pCounted >= MAX_NAMESPACE_RANGES) {
    NVDIMM_WARN ("More than %d labels of one namespace. Skipping", MAX_NAMESPACE_RANGES);
    RaiseHealth (pNamespace, NAMESPACE_HEALTH_CRITICAL);
    return;
  }
  // The test subtracts because the sum itself could wrap: with *pTotal at MAX_UINT64 - 10, a
  // RawSize of 10 is still accepted and 11 is refused.
  if (pLabel->RawSize > MAX_UINT64 - *pTotal) {
    NVDIMM_WARN ("Namespace size does not fit 64 bits. Skipping");
    RaiseHealth (pNamespace, NAMESPACE_HEALTH_CRITICAL);
    return;
  }

  (*pCounted)++;
  NVDIMM_DBG ("Label (%d/%d) of App Direct Namespace %g foundDPA = 0x%lx", *pCounted, pFirst->NumOfLabels,
    &pNamespace->NamespaceGuid, pLabel->Dpa);
  // RangesCount starts at 0 in the zeroed record and advances together with *pCounted, so the
  // bound tested above covers this index too. The part keeps a plain pointer to the module, which
  // therefore has to outlive the record.
  pNamespace->Range[pNamespace->RangesCount].pDimm = pDimm;
  pNamespace->Range[pNamespace->RangesCount].Dpa   = pLabel->Dpa;
  pNamespace->Range[pNamespace->RangesCount].Size  = pLabel->RawSize;
  pNamespace->RangesCount++;
  *pTotal += pLabel->RawSize;
}

/**
  Gathers the labels of the namespace from every manageable module.

  @retval EFI_SUCCESS  Gathered; *pCounted labels were taken.
  @retval others       A module's label could not be looked up.
**/
static EFI_STATUS
GatherNamespaceParts (
  IN OUT NAMESPACE              *pNamespace,
  IN     const NAMESPACE_LABEL  *pFirst,
  IN     BOOLEAN                Version1_1,
  OUT    UINT32                 *pCounted,
  OUT    UINT64                 *pTotal
  )
{
  LIST_ENTRY       *pDimms = GetDimmList ();
  LIST_ENTRY       *pNode;
  DIMM             *pMember;
  NAMESPACE_LABEL  *pLabel;
  EFI_STATUS       ReturnCode;

  *pCounted = 0;
  *pTotal   = 0;
  if (IsListAbsent (pDimms)) {
    return EFI_SUCCESS;
  }
  LIST_FOR_EACH (pNode, pDimms) {
    pMember = DIMM_FROM_NODE (pNode);
    if (!IsDimmManageable (pMember)) {
      continue;
    }
    pLabel     = NULL;
    ReturnCode = GetAppDirectLabelByUUID (pMember, &pFirst->Uuid, &pLabel);
    // A module that answers with one of these two codes contributes no part, and the walk goes on.
    // Another error ends the gathering, and the caller drops the record, since its parts could not
    // be determined completely.
    if (ReturnCode == EFI_NO_MEDIA || ReturnCode == EFI_NOT_FOUND) {
      continue;
    }
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    AddNamespacePart (pNamespace, pFirst, pLabel, pMember, Version1_1, pCounted, pTotal);
    ReleasePool (pLabel);
  }
  return EFI_SUCCESS;
}

/**
  Looks for the BTT or PFN info block on the media of a namespace.

  @param[out] pFound  TRUE when the abstraction was found; the flags then
                      name it alone.

  @retval EFI_SUCCESS  Looked.
  @retval others       The media could not be read.
**/
static EFI_STATUS
DetectAddressAbstraction (
  IN OUT NAMESPACE  *pNamespace,
  IN     BOOLEAN    Version1_1,
  OUT    BOOLEAN    *pFound
  )
{
  CHAR8       Signature[BTT_SIG_LEN];
  EFI_STATUS  ReturnCode;

  *pFound = FALSE;
  // The abstraction GUID of a version 1.1 label is not evaluated, so both signatures are looked
  // for on the media; for version 1.2 only what the labels named is checked. The BTT signature is
  // read at BTT_INFO_SIZE for version 1.1 and at 0 for version 1.2. BTT comes first and wins,
  // because its match returns before the PFN block is read.
  if (Version1_1 || pNamespace->IsBttEnabled) {
    ReturnCode = ReadNamespaceBytes (pNamespace, Version1_1 ? BTT_INFO_SIZE : 0, Signature, sizeof (Signature));
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    if (CompareBytes (Signature, BTT_SIG, sizeof (BTT_SIG)) == 0) {
      pNamespace->IsBttEnabled = TRUE;
      pNamespace->IsPfnEnabled = FALSE;
      *pFound                  = TRUE;
      return EFI_SUCCESS;
    }
  }
  if (Version1_1 || pNamespace->IsPfnEnabled) {
    ReturnCode = ReadNamespaceBytes (pNamespace, PFN_INFO_OFFSET, Signature, sizeof (Signature));
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    if (CompareBytes (Signature, PFN_SIG, sizeof (PFN_SIG)) == 0) {
      pNamespace->IsPfnEnabled = TRUE;
      pNamespace->IsBttEnabled = FALSE;
      *pFound                  = TRUE;
    }
  }
  return EFI_SUCCESS;
}

/// The address abstraction of a namespace: found on the media, or raw.
static VOID
CheckAddressAbstraction (
  IN OUT NAMESPACE  *pNamespace,
  IN     BOOLEAN    Version1_1
  )
{
  NAMESPACE_BYTE_ACCESS  Access;
  // Taken before the detection, which may change the flags. If the labels named an abstraction
  // that the media lacks, the namespace turns critical; a version 1.1 namespace with neither
  // signature is simply raw and keeps its health.
  BOOLEAN                Named = pNamespace->IsBttEnabled || pNamespace->IsPfnEnabled;
  BOOLEAN                Found = FALSE;
  UINT64                 RawSize;

  if (EFI_ERROR (DetectAddressAbstraction (pNamespace, Version1_1, &Found))) {
    NVDIMM_DBG ("Failed to check address abstraction existence");
    // A failed read leaves the abstraction unknown, so it is handled like a named one that is
    // missing: the namespace becomes raw and critical.
    Named = TRUE;
    Found = FALSE;
  }
  if (!Found) {
    NVDIMM_DBG ("Address abstraction not detected");
    if (Named) {
      pNamespace->HealthState = NAMESPACE_HEALTH_CRITICAL;
    }
    pNamespace->IsBttEnabled   = FALSE;
    pNamespace->IsPfnEnabled   = FALSE;
    pNamespace->IsRawNamespace = TRUE;
    return;
  }

  pNamespace->IsRawNamespace = FALSE;
  Access  = GetNamespaceByteAccess (pNamespace);
  RawSize = Access.Size;
  if (pNamespace->IsBttEnabled) {
    // The offset has to stay the same as the one DetectAddressAbstraction reads the signature
    // from, so the two places must change together. The record owns the result, which
    // FreeNamespace releases.
    pNamespace->pBtt = BttInit (RawSize, pNamespace->Media.BlockSize, &pNamespace->NamespaceGuid,
                         Version1_1 ? BTT_INFO_SIZE : 0, &Access, NULL);
    if (pNamespace->pBtt == NULL) {
      NVDIMM_DBG ("Failed to initialize the BTT. Namespace GUID: %g", &pNamespace->NamespaceGuid);
      pNamespace->HealthState = NAMESPACE_HEALTH_CRITICAL;
    }
  } else if (EFI_ERROR (PfnInit (RawSize, pNamespace->Media.BlockSize, &pNamespace->NamespaceGuid, &Access,
                          &pNamespace->pPfn, NULL)))
  {
    NVDIMM_DBG ("Failed to initialize the PFN. Namespace GUID: %g", &pNamespace->NamespaceGuid);
    pNamespace->HealthState = NAMESPACE_HEALTH_CRITICAL;
  }
}

// Needs the module's area already cached in pLsa. Labels that are invalid, of another type or
// already represented in the list are passed over. If an error ends the scan, records inserted
// earlier stay in the list and remain the caller's to release.
EFI_STATUS
RetrieveNamespacesFromLsa (
  IN     DIMM         *pDimm,
  IN     PARSED_NFIT  *pNfit,
  IN OUT LIST_ENTRY   *pNamespacesList
  )
{
  LABEL_STORAGE_AREA  *pLsa;
  NAMESPACE_INDEX     *pIndex;
  NAMESPACE_LABEL     *pLabel;
  NAMESPACE           *pNamespace;
  UINT16              Current;
  UINT16              State;
  UINT32              Slots;
  UINT32              Slot;
  UINT32              Counted;
  UINT64              Total;
  BOOLEAN             Version1_1;
  EFI_STATUS          ReturnCode;

  // The base address is found in the platform's parsed NFIT, as every lookup does.
  (VOID)pNfit;
  if (pNamespacesList == NULL) {
    NVDIMM_DBG ("pNamespacesList is NULL");
    return EFI_INVALID_PARAMETER;
  }
  if (pDimm == NULL) {
    NVDIMM_DBG ("pDimm is NULL");
    return EFI_INVALID_PARAMETER;
  }
  if (pDimm->pLsa == NULL) {
    NVDIMM_DBG ("pLsa is NULL");
    return EFI_INVALID_PARAMETER;
  }
  pLsa       = pDimm->pLsa;
  ReturnCode = GetLsaIndexes (pLsa, &Current, NULL);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  pIndex     = &pLsa->Index[Current];
  Version1_1 = IsIndexVersion1_1 (pIndex);
  Slots      = GetLsaSlotCount (pLsa);

  for (Slot = 0; Slot < Slots && pLsa->pLabels != NULL; Slot++) {
    if (EFI_ERROR (CheckLabelSlotState (pIndex, (UINT16)Slot, &State)) || State != LABEL_SLOT_IN_USE) {
      continue;
    }
    NVDIMM_DBG ("Label found at slot %d", Slot);
    pLabel = &pLsa->pLabels[Slot];
    if (IsNamespaceListed (pNamespacesList, &pLabel->Uuid)) {
      NVDIMM_DBG ("Namespace for this label already initialized");
      continue;
    }
    if (EFI_ERROR (ValidateNamespaceLabel (pLabel, Version1_1))) {
      NVDIMM_DBG ("Label invalid or check failed. Skipping");
      continue;
    }
    // Only App Direct namespaces live in interleave sets; nothing else is built.
    if (!IsAppDirectLabel (pLabel, Version1_1)) {
      NVDIMM_DBG ("Label at slot %d is not an App Direct label. Skipping", Slot);
      continue;
    }

    pNamespace = (NAMESPACE *)AllocateZeroPool (sizeof (NAMESPACE));
    if (pNamespace == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    pNamespace->Signature   = NAMESPACE_SIGNATURE;
    pNamespace->Flags       = pLabel->LabelFlags;
    pNamespace->Enabled     = FALSE;
    pNamespace->HealthState = NAMESPACE_HEALTH_OK;
    // One byte less than the label's field is copied, so the zeroed record keeps a terminator even
    // when the name fills the field.
    CopyBytes (pNamespace->Name, pLabel->Name, NSLABEL_NAME_LEN - 1);
    GuidCopy (&pNamespace->NamespaceGuid, &pLabel->Uuid);
    pNamespace->LabelCookie = pLabel->ISetCookie;
    pNamespace->Major       = LSA_VERSION_MAJOR;
    pNamespace->Minor       = Version1_1 ? LSA_VERSION_MINOR_1_1 : LSA_VERSION_MINOR_1_2;

    // The label that starts the record is not added here: it comes back through the gathering,
    // which visits this module as well. Two modules with one accepted label each thus give Counted
    // 2, not 3.
    ReturnCode = GatherNamespaceParts (pNamespace, pLabel, Version1_1, &Counted, &Total);
    if (EFI_ERROR (ReturnCode)) {
      FreeNamespace (pNamespace);
      return ReturnCode;
    }

    // With a block of one byte, BlockCount is the size in bytes: two parts of 0x40000000 give
    // 0x80000000. The block size that the labels ask for is kept separately in Media.BlockSize.
    pNamespace->BlockSize     = 1;
    pNamespace->BlockCount    = Total;
    pNamespace->UsableSize    = Total;
    pNamespace->NamespaceType = APPDIRECT_NAMESPACE;
    ReturnCode = FindAndAssignISForNamespace (pNamespace);
    // An error does not drop the record yet, because the search may have linked it to a set with
    // the right cookie before a later check failed. Such a namespace stays listed as critical;
    // only one that got no set at all is freed below.
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Interleave Set has not been found for App Direct Namespace.");
      pNamespace->HealthState = NAMESPACE_HEALTH_CRITICAL;
    }
    if (pNamespace->pParentIS == NULL) {
      FreeNamespace (pNamespace);
      continue;
    }

    // A lesser problem, such as an unsupported block size, becomes critical when the set is not
    // healthy either. A namespace that is still OK is not changed by the state of its set here.
    if (pNamespace->HealthState != NAMESPACE_HEALTH_OK && pNamespace->pParentIS->State != IS_STATE_HEALTHY) {
      pNamespace->HealthState = NAMESPACE_HEALTH_CRITICAL;
    }
    // If the labels announce 2 parts and only 1 was accepted, the data is incomplete, so the
    // namespace is listed but not enabled.
    if (Counted != pLabel->NumOfLabels) {
      NVDIMM_DBG ("Invalid number of labels found! Expected %d, got %d", pLabel->NumOfLabels, Counted);
      pNamespace->HealthState = NAMESPACE_HEALTH_CRITICAL;
      pNamespace->Enabled     = FALSE;
    }

    // The low byte of the region id becomes the high byte and the low byte of the slot the low
    // one: region 2 and slot 5 give 0x0205. This needs the parent set, so it has to follow the
    // search above.
    pNamespace->NamespaceId = (UINT16)(((pNamespace->pParentIS->RegionId & 0xFF) << 8) | (Slot & 0xFF));
    // From here the list owns the record. Being listed also makes IsNamespaceListed skip the
    // namespace's labels in the areas of the modules that follow.
    InsertListTail (pNamespacesList, &pNamespace->NamespaceNode);

    // A critical, locked or unknown namespace is spared the media read. A version 1.2 namespace
    // whose labels named neither BTT nor PFN has nothing to verify, so it is left out too.
    if (pNamespace->HealthState != NAMESPACE_HEALTH_CRITICAL && pNamespace->HealthState != NAMESPACE_HEALTH_LOCKED &&
        pNamespace->HealthState != NAMESPACE_HEALTH_UNKNOWN &&
        (Version1_1 || pNamespace->IsBttEnabled || pNamespace->IsPfnEnabled))
    {
      CheckAddressAbstraction (pNamespace, Version1_1);
    }

    // Decided last, because the abstraction check can still turn the health critical.
    pNamespace->Enabled = pNamespace->NamespaceType == APPDIRECT_NAMESPACE &&
                          (pNamespace->HealthState == NAMESPACE_HEALTH_OK ||
                           pNamespace->HealthState == NAMESPACE_HEALTH_UNSUPPORTED_BLOCK);
  }
  return EFI_SUCCESS;
}

// Both lists must have been initialised. A module that fails is noted in its LsaStatus and the
// others are still tried, except that a missing response ends the run. The last failure is
// returned, so an error can come with a partly filled list; an area that was not found does not
// count as a failure.
EFI_STATUS
InitializeNamespaces (
  VOID
  )
{
  LIST_ENTRY  *pDimms      = GetDimmList ();
  LIST_ENTRY  *pNamespaces = GetNamespaceList ();
  LIST_ENTRY  *pNode;
  DIMM        *pDimm;
  EFI_STATUS  ReturnCode;
  EFI_STATUS  LastFailure = EFI_SUCCESS;

  if (pDimms == NULL || pDimms->ForwardLink == NULL || pNamespaces == NULL || pNamespaces->ForwardLink == NULL) {
    return EFI_NOT_READY;
  }

  LIST_FOR_EACH (pNode, pDimms) {
    pDimm = DIMM_FROM_NODE (pNode);
    // An older cache is dropped first, so the labels come from a fresh read. This happens before
    // the test below, so a module that is skipped loses its old cache as well.
    FreeLabelStorageData (&pDimm->pLsa);
    if (!IsDimmManageable (pDimm) || (pDimm->BootStatusBitmask & DIMM_BOOT_STATUS_MEDIA_BITS) != 0) {
      continue;
    }
    ReturnCode = ReadLabelStorageArea (pDimm->DimmID, &pDimm->pLsa);
    if (ReturnCode == EFI_NOT_FOUND) {
      NVDIMM_DBG ("LSA not found on DIMM 0x%x", pDimm->DeviceHandle);
      pDimm->LsaStatus = LSA_STATUS_NOT_FOUND;
    } else if (ReturnCode == EFI_NO_RESPONSE) {
      NVDIMM_DBG ("DIMM 0x%x did not respond to attempt to read LSA", pDimm->DeviceHandle);
      LastFailure = EFI_NO_RESPONSE;
      // Leaving here skips the second pass, so this call builds no record, while the caches loaded
      // so far are still released at Finish.
      goto Finish;
    } else if (EFI_ERROR (ReturnCode)) {
      pDimm->LsaStatus = LSA_STATUS_CORRUPTED;
      NVDIMM_DBG ("LSA corrupted on DIMM 0x%x", pDimm->DeviceHandle);
      LastFailure = ReturnCode;
    }
  }

  // This has to be a pass of its own: building one namespace looks up labels on the other modules
  // too. In a single loop, the modules not reached yet would have no cache, and each lookup would
  // read their whole area again.
  LIST_FOR_EACH (pNode, pDimms) {
    pDimm = DIMM_FROM_NODE (pNode);
    if (!IsDimmManageable (pDimm) || (pDimm->BootStatusBitmask & DIMM_BOOT_STATUS_MEDIA_BITS) != 0 ||
        pDimm->LsaStatus == LSA_STATUS_CORRUPTED || pDimm->LsaStatus == LSA_STATUS_NOT_FOUND)
    {
      continue;
    }
    ReturnCode = RetrieveNamespacesFromLsa (pDimm, gPlatformTables.pParsedNfit, pNamespaces);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Failed to retrieve Namespaces from LSA");
      pDimm->LsaStatus = LSA_STATUS_NAMESPACES_FAILED;
      LastFailure      = ReturnCode;
    } else {
      pDimm->LsaStatus = LSA_STATUS_OK;
    }
  }

Finish:
  LIST_FOR_EACH (pNode, pDimms) {
    FreeLabelStorageData (&DIMM_FROM_NODE (pNode)->pLsa);
  }
  return LastFailure;
}

/**
  Whether each part of the namespace lies wholly inside a free App Direct
  range of its module, for every region of the set.
**/
static EFI_STATUS
ArePartsInFreeRanges (
  IN  const NAMESPACE  *pNamespace,
  IN  INTERLEAVE_SET   *pIS,
  OUT BOOLEAN          *pInside
  )
{
  LIST_ENTRY          *pNode;
  LIST_NODE           FreeList;
  LIST_NODE           *pRangeNode;
  const MEMMAP_RANGE  *pRange;
  DIMM                *pDimm;
  UINT32              Part;
  BOOLEAN             Covered;
  EFI_STATUS          ReturnCode;

  *pInside = FALSE;
  LIST_FOR_EACH (pNode, &pIS->DimmRegionList) {
    pDimm = DIMM_REGION_FROM_NODE (pNode)->pDimm;
    for (Part = 0; Part < NamespacePartsCount (pNamespace); Part++) {
      if (pDimm != NULL && pNamespace->Range[Part].pDimm == pDimm) {
        break;
      }
    }
    // A region whose module holds no part is an ordinary negative answer: EFI_SUCCESS with
    // *pInside still FALSE. Errors are kept for free ranges that could not be listed.
    if (Part == NamespacePartsCount (pNamespace)) {
      return EFI_SUCCESS;
    }

    InitListHead (&FreeList);
    ReturnCode = GetDimmFreeAppDirectRanges (pDimm, &FreeList);
    if (EFI_ERROR (ReturnCode)) {
      FreeMemmapRanges (&FreeList);
      return ReturnCode;
    }
    Covered = FALSE;
    LIST_FOR_EACH (pRangeNode, &FreeList) {
      pRange = MEMMAP_RANGE_FROM_NODE (pRangeNode);
      // The offset into the range is compared first, so neither the subtraction nor the size test
      // can wrap. With a range at 0x1000 of length 0x3000, a part at 0x2000 has offset 0x1000 and
      // 0x2000 bytes left: a size of 0x2000 fits, 0x2001 does not.
      if (pNamespace->Range[Part].Dpa >= pRange->RangeStartDpa &&
          pNamespace->Range[Part].Dpa - pRange->RangeStartDpa <= pRange->RangeLength &&
          pNamespace->Range[Part].Size <= pRange->RangeLength - (pNamespace->Range[Part].Dpa - pRange->RangeStartDpa))
      {
        Covered = TRUE;
        break;
      }
    }
    FreeMemmapRanges (&FreeList);
    if (!Covered) {
      return EFI_SUCCESS;
    }
  }
  *pInside = TRUE;
  return EFI_SUCCESS;
}

// Stops at the first set that agrees in cookie, member count and free ranges, and returns the
// result of the base address calculation. A matching cookie alone already links the record, so
// pParentIS can be set although an error is returned. Callers have to look at both.
EFI_STATUS
FindAndAssignISForNamespace (
  IN OUT NAMESPACE  *pNamespace
  )
{
  LIST_ENTRY      *pSets = GetPcdISList ();
  LIST_ENTRY      *pNode;
  INTERLEAVE_SET  *pIS;
  UINT64          SetCookie;
  UINT32          Members;
  BOOLEAN         Inside;
  EFI_STATUS      ReturnCode;

  if (pNamespace == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (IsListAbsent (pSets)) {
    return EFI_NOT_FOUND;
  }

  LIST_FOR_EACH (pNode, pSets) {
    pIS       = IS_FROM_NODE (pNode);
    // A set keeps one cookie for each label version. Comparing a label with the cookie of the
    // other version would miss its own set.
    SetCookie = (pNamespace->Major == LSA_VERSION_MAJOR && pNamespace->Minor == LSA_VERSION_MINOR_1_1)
                  ? pIS->InterleaveSetCookie_1_1 : pIS->InterleaveSetCookie;
    if (SetCookie != pNamespace->LabelCookie) {
      NVDIMM_DBG ("Cookie from label: %llx Cookie from IS: %llx", pNamespace->LabelCookie, SetCookie);
      continue;
    }

    // A record belongs to one set: the last whose cookie it carries.
    LinkNamespaceToSet (pNamespace, pIS);
    ReturnCode = GetListSize (&pIS->DimmRegionList, &Members);
    if (EFI_ERROR (ReturnCode) || Members != pNamespace->RangesCount) {
      continue;
    }
    ReturnCode = ArePartsInFreeRanges (pNamespace, pIS, &Inside);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Failed to get free memory range");
      return ReturnCode;
    }
    if (!Inside) {
      continue;
    }
    ReturnCode = CalculateAppDirectNamespaceBaseSpa (pNamespace, pIS);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Unable to locate base SPA address of Namespace");
    }
    return ReturnCode;
  }
  // A set whose members do not match the parts holds the record without
  // vouching for it.
  return EFI_NOT_FOUND;
}

// The module whose mapping has RegionOffset 0 starts the interleave, so its part alone fixes the
// base and the others are passed over. Each module holds an equal share, so its offset is
// multiplied by the number of parts: 2 parts, offset 0x1000 and a range base of 0x100000000 give
// 0x100002000. Without such a part the result is EFI_NOT_FOUND.
EFI_STATUS
CalculateAppDirectNamespaceBaseSpa (
  IN OUT NAMESPACE       *pNamespace,
  IN     INTERLEAVE_SET  *pIS
  )
{
  NFIT_REGION_MAPPING  *pMapping;
  UINT64               Offset;
  UINT64               SpaBase;
  UINT32               Part;
  EFI_STATUS           ReturnCode;

  if (pNamespace == NULL || pIS == NULL || pIS->pSpaRangeTbl == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  for (Part = 0; Part < NamespacePartsCount (pNamespace); Part++) {
    if (pNamespace->Range[Part].pDimm == NULL) {
      return EFI_INVALID_PARAMETER;
    }
    pMapping   = NULL;
    ReturnCode = GetNvDimmRegionMappingStructureForPid (gPlatformTables.pParsedNfit,
                   pNamespace->Range[Part].pDimm->DimmID, NULL, TRUE,
                   pIS->pSpaRangeTbl->SpaRangeDescriptionTableIndex, &pMapping);
    if (EFI_ERROR (ReturnCode) || pMapping == NULL) {
      NVDIMM_DBG ("Unable to locate NvDimmRegion table in NFIT for dimm");
      return EFI_ERROR (ReturnCode) ? ReturnCode : EFI_NOT_FOUND;
    }
    if (pMapping->RegionOffset != 0) {
      continue;
    }
    // Without this test the unsigned subtraction below would wrap and turn a too low address into
    // a huge offset.
    if (pNamespace->Range[Part].Dpa < pMapping->NvDimmPhysicalAddressRegionBase) {
      NVDIMM_DBG ("DPA exists before RegionBase");
      return EFI_INVALID_PARAMETER;
    }
    // Offsets from labels: an address past 64 bits is no address.
    Offset  = pNamespace->Range[Part].Dpa - pMapping->NvDimmPhysicalAddressRegionBase;
    SpaBase = pIS->pSpaRangeTbl->SystemPhysicalAddressRangeBase;
    // Dividing the room above SpaBase by the number of parts tests the final sum without computing
    // it, since the product itself could wrap.
    if (pNamespace->RangesCount != 0 && Offset > (MAX_UINT64 - SpaBase) / pNamespace->RangesCount) {
      return EFI_INVALID_PARAMETER;
    }
    pNamespace->BaseSpa = Offset * pNamespace->RangesCount + SpaBase;
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

// One module that is not unlocked makes the whole namespace locked, so the walk stops there. If a
// security state cannot be read, the error comes back with *pIsLocked still FALSE, so the caller
// has to check the status before the answer. A record without parts counts as not locked.
EFI_STATUS
IsNamespaceLocked (
  IN  NAMESPACE  *pNamespace,
  OUT BOOLEAN    *pIsLocked
  )
{
  UINT32      Part;
  UINT32      SecurityState;
  EFI_STATUS  ReturnCode;

  if (pNamespace == NULL || pIsLocked == NULL || pNamespace->pParentIS == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *pIsLocked = FALSE;
  for (Part = 0; Part < NamespacePartsCount (pNamespace); Part++) {
    SecurityState = 0;
    ReturnCode    = GetDimmSecurityState (pNamespace->Range[Part].pDimm, PT_TIMEOUT_INTERVAL, &SecurityState);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Failed to get DIMM security state.");
      return ReturnCode;
    }
    if (!IsSecurityStateUnlocked (SecurityState)) {
      NVDIMM_DBG ("Locked namespace discovered %g", &pNamespace->NamespaceGuid);
      *pIsLocked = TRUE;
      break;
    }
  }
  return EFI_SUCCESS;
}
