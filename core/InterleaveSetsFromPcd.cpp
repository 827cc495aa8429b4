/** @file
  Interleave sets from the modules' current configurations: every
  interleave information table of every module's "CCUR" table, a set
  described by several members made once.
**/

#include <core/InterleaveSets.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/ModuleChecks.h>
#include <core/PcdLayout.h>
#include <shim/DebugLog.h>

/// TRUE when a set of the list with that index already holds a part of a module with that serial number.
static BOOLEAN
IsDimmInSetOfIndex (
  IN LIST_ENTRY  *pISList,
  IN UINT16      InterleaveSetIndex,
  IN UINT32      SerialNumber
  )
{
  LIST_ENTRY  *pNode;
  LIST_ENTRY  *pRegionNode;

  LIST_FOR_EACH (pNode, pISList) {
    INTERLEAVE_SET  *pIS = IS_FROM_NODE (pNode);

    if (pIS->InterleaveSetIndex != InterleaveSetIndex) {
      continue;
    }
    LIST_FOR_EACH (pRegionNode, &pIS->DimmRegionList) {
      DIMM  *pMember = DIMM_REGION_FROM_NODE (pRegionNode)->pDimm;

      if (pMember != NULL && pMember->SerialNumber == SerialNumber) {
        return TRUE;
      }
    }
  }
  return FALSE;
}

/// Finds the module an identification entry names.
static EFI_STATUS
FindIdentifiedDimm (
  IN  LIST_ENTRY                             *pDimmList,
  IN  const DIMM_IDENTIFICATION_INFORMATION  *pEntry,
  IN  UINT8                                  Revision,
  OUT DIMM                                   **ppDimm
  )
{
  DIMM_UNIQUE_IDENTIFIER  Uid;

  *ppDimm = NULL;
  if (Revision == PCD_REVISION_1) {
    if (pEntry->DimmIdentification.Version1.DimmManufacturerId == 0 ||
        pEntry->DimmIdentification.Version1.DimmSerialNumber == 0)
    {
      NVDIMM_DBG ("Serial or manufacturer number in the Identification Information table is equal to 0.");
      return EFI_DEVICE_ERROR;
    }
    *ppDimm = GetDimmBySerialNumber (pDimmList, pEntry->DimmIdentification.Version1.DimmSerialNumber);
  } else if (Revision == PCD_REVISION_2 || IS_PCD_REVISION_WITH_LOCATION (Revision)) {
    // Version2 and Version3 begin with the same identifier.
    Uid = pEntry->DimmIdentification.Version2.DimmUniqueIdentifer;
    if (Uid.VendorId == 0 || Uid.SerialNumber == 0) {
      NVDIMM_DBG ("Serial or manufacturer number in the Identification Information table is equal to 0.");
      return EFI_DEVICE_ERROR;
    }
    *ppDimm = GetDimmByUniqueIdentifier (pDimmList, Uid);
  } else {
    NVDIMM_DBG ("Error: Invalid revision value %d for PCD config table.", Revision);
    return EFI_INVALID_PARAMETER;
  }
  if (*ppDimm == NULL) {
    NVDIMM_DBG ("Dimm not found using the Identification Information table");
    return EFI_NOT_FOUND;
  }
  return EFI_SUCCESS;
}

/**
  One member of an interleave information table: finds its module, makes
  the table's set on the first member, and the member's part.

  @retval EFI_SUCCESS            *ppRegion holds the part; *ppIS the set.
  @retval EFI_ALREADY_STARTED    *pAlreadyInSet: the set was described before.
  @retval EFI_NOT_FOUND          The module is not listed.
  @retval EFI_OUT_OF_RESOURCES   No pool, or the module is in two sets already.
  @retval others                 The entry's identity is not usable.
**/
static EFI_STATUS
InitializeDimmRegion (
  IN     DIMM                                   *pReadingDimm,
  IN     LIST_ENTRY                             *pDimmList,
  IN OUT LIST_ENTRY                             *pISList,
  IN     const DIMM_IDENTIFICATION_INFORMATION  *pEntry,
  IN     const INTERLEAVE_INFORMATION_TABLE     *pTable,
  IN     UINT8                                  Revision,
  IN OUT UINT16                                 *pRegionId,
  IN OUT INTERLEAVE_SET                         **ppIS,
  OUT    DIMM_REGION                            **ppRegion,
  OUT    BOOLEAN                                *pAlreadyInSet
  )
{
  DIMM         *pDimm = NULL;
  DIMM_REGION  *pRegion;
  EFI_STATUS   ReturnCode;
  BOOLEAN      Record;

  *ppRegion      = NULL;
  *pAlreadyInSet = FALSE;

  ReturnCode = FindIdentifiedDimm (pDimmList, pEntry, Revision, &pDimm);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  if (IsDimmInSetOfIndex (pISList, pTable->InterleaveSetIndex, pDimm->SerialNumber)) {
    *pAlreadyInSet = TRUE;
    return EFI_ALREADY_STARTED;
  }
  Record = pReadingDimm->Configured && !pReadingDimm->NonFunctional;

  if (*ppIS == NULL) {
    INTERLEAVE_SET  *pIS = NewInterleaveSet ();

    if (pIS == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
    pIS->InterleaveSetIndex = pTable->InterleaveSetIndex;
    pIS->RegionId           = (*pRegionId)++;
    if (IS_PCD_REVISION_1_OR_2 (Revision)) {
      pIS->ChannelInterleaveSize = pTable->Interleave.Format.InterleaveFormatChannel;
      pIS->ImcInterleaveSize     = pTable->Interleave.Format.InterleaveFormatImc;
      pIS->ChannelWays           = pTable->Interleave.Format.InterleaveFormatWays;
    } else {
      pIS->ChannelInterleaveSize = pTable->Interleave.Size.InterleaveSizeChannel;
      pIS->ImcInterleaveSize     = pTable->Interleave.Size.InterleaveSizeImc;
      GetBitFieldForNumOfChannelWays (pTable->NumOfDimmsInInterleaveSet, &pIS->ChannelWays);
    }
    InsertListTail (pISList, &pIS->Link);
    *ppIS = pIS;
  }

  if (Record && pDimm->PcdISetsNum >= MAX_DIMM_REGIONS_PER_DIMM) {
    return EFI_OUT_OF_RESOURCES;
  }
  pRegion = (DIMM_REGION *)AllocateZeroPool (sizeof (DIMM_REGION));
  if (pRegion == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  pRegion->Signature       = DIMM_REGION_SIGNATURE;
  pRegion->pDimm           = pDimm;
  pRegion->PartitionOffset = pEntry->PartitionOffset;
  pRegion->PartitionSize   = pEntry->PmPartitionSize;
  if (Record) {
    pDimm->pPcdISets[pDimm->PcdISetsNum++] = *ppIS;
  }
  *ppRegion = pRegion;
  return EFI_SUCCESS;
}

/// One interleave information table of a module's current configuration.
static EFI_STATUS
RetrieveISFromInterleaveInformationTable (
  IN     PARSED_NFIT                         *pNfit,
  IN     LIST_ENTRY                          *pDimmList,
  IN     const INTERLEAVE_INFORMATION_TABLE  *pTable,
  IN     UINT8                               Revision,
  IN     DIMM                                *pReadingDimm,
  IN OUT UINT16                              *pRegionId,
  IN OUT LIST_ENTRY                          *pISList
  )
{
  const DIMM_IDENTIFICATION_INFORMATION  *pEntries = INTERLEAVE_INFORMATION_ENTRIES (pTable);
  INTERLEAVE_SET                         *pIS      = NULL;
  DIMM_REGION                            *pRegion  = NULL;
  BOOLEAN                                AlreadyInSet = FALSE;
  EFI_STATUS                             ReturnCode   = EFI_SUCCESS;
  BOOLEAN                                Record = pReadingDimm->Configured && !pReadingDimm->NonFunctional;

  for (UINT32 Index = 0; Index < pTable->NumOfDimmsInInterleaveSet; Index++) {
    ReturnCode = InitializeDimmRegion (pReadingDimm, pDimmList, pISList, &pEntries[Index], pTable, Revision,
                   pRegionId, &pIS, &pRegion, &AlreadyInSet);
    if (pIS == NULL || AlreadyInSet) {
      return ReturnCode;
    }
    if (ReturnCode == EFI_NOT_FOUND) {
      NVDIMM_DBG ("The Dimm related with the DimmRegion has not been found on the Dimm list");
      RaiseISState (pIS, IS_STATE_DIMM_MISSING);
      continue;
    }
    if (EFI_ERROR (ReturnCode) || pRegion == NULL) {
      NVDIMM_DBG ("One of parameters was NULL or out of memory");
      RaiseISState (pIS, IS_STATE_INIT_FAILURE);
      continue;
    }
    if (Record && pRegion->pDimm->PcdDimmRegionsNum >= MAX_DIMM_REGIONS_PER_DIMM) {
      NVDIMM_DBG ("One of parameters was NULL or out of memory");
      ReleasePool (pRegion);
      RaiseISState (pIS, IS_STATE_INIT_FAILURE);
      continue;
    }
    InsertListTail (&pIS->DimmRegionList, &pRegion->Link);
    pIS->Size += pRegion->PartitionSize;
    if (Record) {
      pRegion->pDimm->pPcdDimmRegions[pRegion->pDimm->PcdDimmRegionsNum++] = pRegion;
    }
  }
  if (pIS == NULL) {
    return ReturnCode;
  }
  if (!pReadingDimm->Configured) {
    RaiseISState (pIS, IS_STATE_CONFIG_INACTIVE);
  }
  pIS->SocketId = pReadingDimm->SocketId;
  return FinishInterleaveSet (pNfit, pIS);
}

/// The extension tables of one module's current configuration.
static EFI_STATUS
WalkCurrentConfig (
  IN     PARSED_NFIT                     *pNfit,
  IN     LIST_ENTRY                      *pDimmList,
  IN     DIMM                            *pDimm,
  IN     const PCD_CONFIGURATION_HEADER  *pHeader,
  IN     const PCD_CURRENT_CONFIG        *pCurrent,
  IN OUT UINT16                          *pRegionId,
  IN OUT LIST_ENTRY                      *pISList
  )
{
  PCAT_TABLE_HEADER  *pExtension = NULL;
  UINT32             Limit;
  UINT64             Offset;
  EFI_STATUS         ReturnCode;

  // The table's own Length has been held to the bytes read; the header's
  // size may only shorten the walk.
  Limit = pCurrent->Header.Length < pHeader->CurrentConfDataSize ? pCurrent->Header.Length : pHeader->CurrentConfDataSize;
  for (Offset = PCD_CURRENT_CONFIG_EXTENSIONS_OFFSET; Offset < Limit; Offset += pExtension->Length) {
    ReturnCode = GetPcdExtensionTable (pCurrent, Limit, (UINT32)Offset, &pExtension);
    if (ReturnCode == EFI_NOT_FOUND) {
      break;
    }
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Current Config table of DIMM 0x%x is corrupted", pDimm->DeviceHandle);
      return EFI_VOLUME_CORRUPTED;
    }
    if (pExtension->Type == PCAT_TYPE_INTERLEAVE_INFORMATION_TABLE) {
      RetrieveISFromInterleaveInformationTable (pNfit, pDimmList, (const INTERLEAVE_INFORMATION_TABLE *)pExtension,
        pCurrent->Header.Revision, pDimm, pRegionId, pISList);
    } else if (pExtension->Type != PCAT_TYPE_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE) {
      NVDIMM_WARN ("This type (%d) of PCAT table shouldn't be contained in Current Configuration table",
        pExtension->Type);
      return EFI_DEVICE_ERROR;
    }
  }
  return EFI_SUCCESS;
}

EFI_STATUS
RetrieveISsFromPlatformConfigData (
  IN     PARSED_NFIT  *pNfit,
  IN     LIST_ENTRY   *pDimmList,
  IN OUT LIST_ENTRY   *pISList
  )
{
  LIST_ENTRY  *pNode;
  EFI_STATUS  ReturnCode;
  EFI_STATUS  LastStatus = EFI_SUCCESS;
  BOOLEAN     NoResponse = FALSE;
  UINT16      RegionId;

  if (pNfit == NULL || pDimmList == NULL || pISList == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  RegionId = NextRegionId (pISList);

  LIST_FOR_EACH (pNode, pDimmList) {
    DIMM                      *pDimm    = DIMM_FROM_NODE (pNode);
    PCD_CONFIGURATION_HEADER  *pHeader  = NULL;
    PCD_CURRENT_CONFIG        *pCurrent = NULL;
    UINT32                    DataSize  = 0;

    pDimm->ConfigStatus = 0;
    pDimm->IsNew        = FALSE;
    pDimm->Configured   = FALSE;
    if (!IsDimmManageable (pDimm) || (pDimm->BootStatusBitmask & DIMM_BOOT_STATUS_MEDIA_BITS) != 0) {
      continue;
    }

    ReturnCode = GetPlatformConfigDataOemPartition (pDimm, FALSE, &pHeader, &DataSize);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Failed to read the configuration data of DIMM 0x%x", pDimm->DeviceHandle);
      if (ReturnCode == EFI_NO_RESPONSE) {
        NoResponse = TRUE;
      }
      continue;
    }
    ReturnCode = GetPcdCurrentConfig (pHeader, DataSize, &pCurrent);
    if (ReturnCode == EFI_NOT_FOUND) {
      NVDIMM_DBG ("There is no Current Config table");
      ReleasePool (pHeader);
      continue;
    }
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Current Config table of DIMM 0x%x is not valid", pDimm->DeviceHandle);
      ReleasePool (pHeader);
      continue;
    }

    pDimm->ConfigStatus             = (UINT8)(pCurrent->ConfigStatus & 0xFF);
    pDimm->IsNew                    = pDimm->ConfigStatus == DIMM_CONFIG_STATUS_NEW;
    pDimm->Configured               = pDimm->ConfigStatus == 1 || pDimm->ConfigStatus == 6 ||
                                      pDimm->ConfigStatus == 13 || pDimm->ConfigStatus == 15;
    pDimm->VolatileMemSizeIntoSpa   = pCurrent->VolatileMemSizeIntoSpa;
    pDimm->PersistentMemSizeIntoSpa = pCurrent->PersistentMemSizeIntoSpa;

    LastStatus = WalkCurrentConfig (pNfit, pDimmList, pDimm, pHeader, pCurrent, &RegionId, pISList);
    ReleasePool (pHeader);
  }
  return NoResponse ? EFI_NO_RESPONSE : LastStatus;
}
