/** @file
  Sockets, topology and system capabilities.
**/

#include <driver/TopologyOps.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/AcpiParsing.h>
#include <core/Dimm.h>
#include <core/PlatformTables.h>
#include <core/PmttWalk.h>
#include <core/Smbios.h>
#include <driver/AcpiPcdOps.h>
#include <driver/DimmInfo.h>
#include <driver/NvmDimmDriver.h>
#include <shim/AcpiTables.h>
#include <shim/DebugLog.h>

#include <cstddef>

//
// Revision-1 PMTT walk.
//
#define PMTT1_FIRST_NODE_OFFSET     40
#define PMTT1_SOCKET_STEP           12
#define PMTT1_MODULE_STEP           20
#define PMTT1_SOCKET_ID_OFFSET      8
#define PMTT1_SMBIOS_HANDLE_OFFSET  16
#define PMTT1_NO_SMBIOS_HANDLE      0xFFFFFFFFu

//
// SMBIOS memory device (type 17).
//
#define SMBIOS17_SIZE               0x0C
#define SMBIOS17_DEVICE_LOCATOR     0x10
#define SMBIOS17_BANK_LOCATOR       0x11
#define SMBIOS17_TYPE_DETAIL        0x13
#define SMBIOS17_EXTENDED_SIZE      0x1C
#define SMBIOS17_TYPE_DDR3          0x18
#define SMBIOS17_TYPE_DDR4          0x1A
#define SMBIOS17_TYPE_LOGICAL_NV    0x1F
#define SMBIOS17_DETAIL_NONVOLATILE BIT12

/// The socket id of a DDR module that SMBIOS alone cannot place.
#define TOPOLOGY_SOCKET_UNKNOWN  0xFFFF

/// Bits of the NFIT platform capabilities word.
#define NFIT_CAPABILITY_MEMORY_CONTROLLER_FLUSH  BIT1

static const UINT64  mSupportedBlockSizes[SUPPORTED_BLOCK_SIZES_COUNT] = {
  512, 514, 520, 528, 4096, 4112, 4160, 4224
};

/// A structure field lies inside the formatted area.
static BOOLEAN
IsSmbiosFieldThere (
  IN const SMBIOS_STRUCTURE_POINTER  *pStruct,
  IN UINT8                           Offset,
  IN UINT8                           Size
  )
{
  return (UINT32)Offset + Size <= pStruct->Hdr->Length;
}

INT32
TopologyMemoryTypeCompare (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  )
{
  UINT8  Left;
  UINT8  Right;

  Left  = static_cast<const TOPOLOGY_DIMM_INFO *>(pFirst)->MemoryType;
  Right = static_cast<const TOPOLOGY_DIMM_INFO *>(pSecond)->MemoryType;
  if (Left == Right) {
    return 0;
  }
  if ((Right == MEMORYTYPE_KOLVM && Left != MEMORYTYPE_KOLVM) ||
      (Left != MEMORYTYPE_KOLVM && Right != MEMORYTYPE_KOLVM && Left < Right))
  {
    return 1;
  }
  return -1;
}

INT32
Uint16Compare (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  )
{
  UINT16  Left;
  UINT16  Right;

  Left  = *static_cast<const UINT16 *>(pFirst);
  Right = *static_cast<const UINT16 *>(pSecond);
  if (Left < Right) {
    return -1;
  }
  return (Left > Right) ? 1 : 0;
}

/**
  One record per SKU table. Revision 3 layouts give a die's logical socket.
  Nothing is handed out unless every record was made.
**/
static EFI_STATUS
CopySkuTables (
  IN  const PARSED_PCAT  *pPcat,
  IN  BOOLEAN            DieTables,
  OUT SOCKET_SKU_INFO    **ppSockets
  )
{
  SOCKET_SKU_INFO  *pSockets;
  UINT32           Index;
  UINT32           LogicalSocketId;
  EFI_STATUS       ReturnCode;

  pSockets = static_cast<SOCKET_SKU_INFO *>(AllocateZeroPool (sizeof (SOCKET_SKU_INFO) * pPcat->SocketSkuInfoNum));
  if (pSockets == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  for (Index = 0; Index < pPcat->SocketSkuInfoNum; Index++) {
    if (DieTables) {
      const DIE_SKU_INFO_TABLE  *pDie = pPcat->pPcatVersion.Pcat3Tables.ppDieSkuInfoTable[Index];

      if (pDie == NULL) {
        ReturnCode = EFI_DEVICE_ERROR;
        goto Failed;
      }
      LogicalSocketId = 0;
      ReturnCode      = GetLogicalSocketIdFromPmtt (pDie->SocketId, pDie->DieId, &LogicalSocketId);
      if (EFI_ERROR (ReturnCode)) {
        NVDIMM_DBG ("Unable to retrieve logical socket ID");
        goto Failed;
      }
      pSockets[Index].SocketId          = (UINT16)LogicalSocketId;
      pSockets[Index].MappedMemoryLimit = pDie->MappedMemorySizeLimit;
      pSockets[Index].TotalMappedMemory = pDie->TotalMemorySizeMappedToSpa;
    } else {
      const SOCKET_SKU_INFO_TABLE  *pSku = pPcat->pPcatVersion.Pcat2Tables.ppSocketSkuInfoTable[Index];

      if (pSku == NULL) {
        ReturnCode = EFI_DEVICE_ERROR;
        goto Failed;
      }
      pSockets[Index].SocketId          = pSku->SocketId;
      pSockets[Index].MappedMemoryLimit = pSku->MappedMemorySizeLimit;
      pSockets[Index].TotalMappedMemory = pSku->TotalMemorySizeMappedToSpa;
    }
  }
  *ppSockets = pSockets;
  return EFI_SUCCESS;

Failed:
  ReleasePool (pSockets);
  *ppSockets = NULL;
  return ReturnCode;
}

EFI_STATUS
EFIAPI
GetSockets (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT32                   *pSocketCount,
  OUT SOCKET_SKU_INFO          **ppSockets
  )
{
  const PARSED_PCAT  *pPcat;
  UINT8              Revision;
  BOOLEAN            DieTables;
  BOOLEAN            HasTables;
  EFI_STATUS         ReturnCode;

  if (pThis == NULL || pSocketCount == NULL || ppSockets == NULL) {
    NVDIMM_DBG ("One or more parameters are  NULL");
    return EFI_INVALID_PARAMETER;
  }

  pPcat = gPlatformTables.pParsedPcat;
  if (pPcat == NULL || pPcat->pPlatformConfigAttr == NULL) {
    NVDIMM_DBG ("PCAT does not exist");
    NVDIMM_DBG ("Failed to retrieve the PCAT tables.");
    return EFI_NOT_FOUND;
  }

  Revision = ParsedPcatRevision (pPcat);
  if (IS_PCAT_REVISION_2 (Revision)) {
    DieTables = FALSE;
    HasTables = pPcat->pPcatVersion.Pcat2Tables.ppSocketSkuInfoTable != NULL;
  } else if (IS_PCAT_REVISION_3 (Revision)) {
    DieTables = TRUE;
    HasTables = pPcat->pPcatVersion.Pcat3Tables.ppDieSkuInfoTable != NULL;
  } else {
    NVDIMM_DBG ("Unknown PCAT table revision");
    return EFI_NOT_FOUND;
  }

  if (!HasTables || pPcat->SocketSkuInfoNum == 0) {
    NVDIMM_DBG ("Platform does not support socket SKU limits.");
    return EFI_SUCCESS;
  }

  ReturnCode = CopySkuTables (pPcat, DieTables, ppSockets);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  *pSocketCount = pPcat->SocketSkuInfoNum;
  return EFI_SUCCESS;
}

/**
  The interleave capability of the PCAT's one interleave table. The format
  count is cut to the words the table really holds.
**/
static EFI_STATUS
FillInterleaveCapability (
  IN     const PARSED_PCAT         *pPcat,
  IN     UINT8                     Revision,
  IN OUT SYSTEM_CAPABILITIES_INFO  *pSysCapInfo
  )
{
  const UINT8  *pTable;
  UINT16       Length;
  UINT32       FixedSize;
  UINT32       Count;
  UINT16       InterleaveSize;

  if (IS_PCAT_REVISION_3 (Revision)) {
    const MEMORY_INTERLEAVE_CAPABILITY_INFO3  *pInfo = pPcat->pPcatVersion.Pcat3Tables.ppMemoryInterleaveCapabilityInfo == NULL
                                                         ? NULL
                                                         : pPcat->pPcatVersion.Pcat3Tables.ppMemoryInterleaveCapabilityInfo[0];
    if (pInfo == NULL || pInfo->Header.Length < sizeof (*pInfo)) {
      return EFI_SUCCESS;
    }
    pTable         = reinterpret_cast<const UINT8 *>(pInfo);
    Length         = pInfo->Header.Length;
    FixedSize      = sizeof (*pInfo);
    Count          = pInfo->NumberOfInterleaveFormatsSupported;
    InterleaveSize = pInfo->InterleaveSize;
    pSysCapInfo->InterleaveAlignmentSize = pInfo->InterleaveAlignmentSize;
    pSysCapInfo->pInterleaveSize         = static_cast<UINT16 *>(AllocateCopyOfPool (sizeof (UINT16), &InterleaveSize));
    if (pSysCapInfo->pInterleaveSize == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
  } else {
    const MEMORY_INTERLEAVE_CAPABILITY_INFO  *pInfo = pPcat->pPcatVersion.Pcat2Tables.ppMemoryInterleaveCapabilityInfo == NULL
                                                        ? NULL
                                                        : pPcat->pPcatVersion.Pcat2Tables.ppMemoryInterleaveCapabilityInfo[0];
    if (pInfo == NULL || pInfo->Header.Length < sizeof (*pInfo)) {
      return EFI_SUCCESS;
    }
    pTable    = reinterpret_cast<const UINT8 *>(pInfo);
    Length    = pInfo->Header.Length;
    FixedSize = sizeof (*pInfo);
    Count     = pInfo->NumberOfInterleaveFormatsSupported;
    pSysCapInfo->InterleaveAlignmentSize = pInfo->InterleaveAlignmentSize;
  }

  // A count past the table's own bytes would read beyond the copy.
  if (Count > (Length - FixedSize) / PCAT_INTERLEAVE_FORMAT_SIZE) {
    NVDIMM_WARN ("Interleave format count %d exceeds the table; using %d", Count,
                 (Length - FixedSize) / PCAT_INTERLEAVE_FORMAT_SIZE);
    Count = (Length - FixedSize) / PCAT_INTERLEAVE_FORMAT_SIZE;
  }
  pSysCapInfo->InterleaveFormatsSupportedNum = (UINT16)Count;
  if (Count == 0) {
    return EFI_SUCCESS;
  }
  pSysCapInfo->pInterleaveFormatsSupported =
    static_cast<UINT32 *>(AllocateCopyOfPool (Count * PCAT_INTERLEAVE_FORMAT_SIZE, pTable + FixedSize));
  if (pSysCapInfo->pInterleaveFormatsSupported == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
GetSystemCapabilitiesInfo (
  IN     NVMDIMM_CONFIG_PROTOCOL   *pThis,
  IN OUT SYSTEM_CAPABILITIES_INFO  *pSysCapInfo
  )
{
  const PARSED_PCAT                 *pPcat;
  const PARSED_NFIT                 *pNfit;
  const PLATFORM_CAPABILITY_INFO    *pCapability;
  const NFIT_PLATFORM_CAPABILITIES  *pNfitCapabilities;
  UINT8                             Revision;
  UINT32                            Index;
  EFI_STATUS                        ReturnCode;

  if (pThis == NULL || pSysCapInfo == NULL) {
    NVDIMM_DBG ("Invalid parameter");
    return EFI_INVALID_PARAMETER;
  }
  pPcat = gPlatformTables.pParsedPcat;
  if (gNvmDimmData == NULL || pPcat == NULL || pPcat->pPlatformConfigAttr == NULL) {
    NVDIMM_DBG ("Pcat tables not parsed");
    return EFI_NOT_STARTED;
  }
  pNfit = gPlatformTables.pParsedNfit;
  if (pNfit == NULL) {
    NVDIMM_DBG ("Nfit tables not parsed");
    return EFI_NOT_STARTED;
  }

  pSysCapInfo->AlignmentA = gNvmDimmData->PersistentAlignment;
  pSysCapInfo->AlignmentB = gNvmDimmData->AppDirectAlignment;

  Revision = ParsedPcatRevision (pPcat);
  // Bytes 4-7 lie at the same places in both layouts.
  pCapability = NULL;
  if (pPcat->PlatformCapabilityInfoNum == 1 && pPcat->pPcatVersion.Pcat2Tables.ppPlatformCapabilityInfo != NULL) {
    pCapability = pPcat->pPcatVersion.Pcat2Tables.ppPlatformCapabilityInfo[0];
  }
  if (pCapability == NULL) {
    NVDIMM_DBG ("Number of Platform  Capability Information tables: %d", pPcat->PlatformCapabilityInfoNum);
    return EFI_UNSUPPORTED;
  }
  pSysCapInfo->PlatformConfigSupported = pCapability->PMemModuleMgmtSWConfigInputSupport;
  pSysCapInfo->MemoryModesSupported    = pCapability->MemoryModeCapabilities;
  pSysCapInfo->MemoryModesState        = pCapability->CurrentMemoryMode;
  if (IS_PCAT_REVISION_2 (Revision)) {
    pSysCapInfo->AppDirectMirrorSupported    = (pCapability->PersistentMemoryRASCapability & BIT0) != 0;
    pSysCapInfo->DimmSpareSupported          = (pCapability->PersistentMemoryRASCapability & BIT1) != 0;
    pSysCapInfo->AppDirectMigrationSupported = (pCapability->PersistentMemoryRASCapability & BIT2) != 0;
  } else {
    pSysCapInfo->AppDirectMirrorSupported    = 0;
    pSysCapInfo->DimmSpareSupported          = 0;
    pSysCapInfo->AppDirectMigrationSupported = 0;
  }

  if (pPcat->MemoryInterleaveCapabilityInfoNum == 1) {
    ReturnCode = FillInterleaveCapability (pPcat, Revision, pSysCapInfo);
    if (EFI_ERROR (ReturnCode)) {
      // Nothing half-made is left for the caller.
      ReleasePool (pSysCapInfo->pInterleaveSize);
      ReleasePool (pSysCapInfo->pInterleaveFormatsSupported);
      pSysCapInfo->pInterleaveSize                = NULL;
      pSysCapInfo->pInterleaveFormatsSupported    = NULL;
      pSysCapInfo->InterleaveFormatsSupportedNum  = 0;
      return ReturnCode;
    }
  }

  if (pNfit->PlatformCapabilitiesTblesNum == 1 && pNfit->ppPlatformCapabilitiesTbles != NULL) {
    pNfitCapabilities = pNfit->ppPlatformCapabilitiesTbles[0];
    if (pNfitCapabilities != NULL &&
        pNfitCapabilities->Header.Length >= offsetof (NFIT_PLATFORM_CAPABILITIES, Capabilities) + sizeof (UINT32))
    {
      pSysCapInfo->AdrSupported = (pNfitCapabilities->Capabilities & NFIT_CAPABILITY_MEMORY_CONTROLLER_FLUSH) != 0;
    }
  }

  for (Index = 0; Index < SUPPORTED_BLOCK_SIZES_COUNT; Index++) {
    pSysCapInfo->NsBlockSizes[Index] = mSupportedBlockSizes[Index];
  }
  pSysCapInfo->MinNsSize                       = gNvmDimmData->NamespaceAlignment;
  pSysCapInfo->RenameNsSupported               = 0;
  pSysCapInfo->GrowAppDirectNsSupported        = 0;
  pSysCapInfo->ShrinkAppDirectNsSupported      = 0;
  pSysCapInfo->Reserved1[0]                    = 0;
  pSysCapInfo->Reserved1[1]                    = 0;
  pSysCapInfo->InitiateScrubSupported          = 0;
  pSysCapInfo->EraseDeviceDataSupported        = 0;
  pSysCapInfo->EnableDeviceSecuritySupported   = 0;
  pSysCapInfo->DisableDeviceSecuritySupported  = 0;
  pSysCapInfo->UnlockDeviceSecuritySupported   = 0;
  pSysCapInfo->FreezeDeviceSecuritySupported   = 0;
  pSysCapInfo->ChangeDevicePassphraseSupported = 0;
  pSysCapInfo->ChangeMasterPassphraseSupported = 0;
  pSysCapInfo->MasterEraseDeviceDataSupported  = 0;
  return EFI_SUCCESS;
}

VOID
FreePmttInfoList (
  IN OUT LIST_ENTRY  *pList
  )
{
  LIST_ENTRY  *pNode;
  LIST_ENTRY  *pNext;

  if (pList == NULL || pList->ForwardLink == NULL) {
    return;
  }
  for (pNode = GetFirstListNode (pList); !IsListEnd (pList, pNode); pNode = pNext) {
    pNext = GetNextListNode (pList, pNode);
    RemoveListEntry (pNode);
    ReleasePool (PMTT_INFO_FROM_NODE (pNode));
  }
  InitListHead (pList);
}

/// Appends one node; FALSE when memory ran out.
static BOOLEAN
AppendPmttInfo (
  IN OUT LIST_ENTRY       *pList,
  IN     const PMTT_INFO  *pTemplate
  )
{
  PMTT_INFO  *pInfo;

  pInfo = static_cast<PMTT_INFO *>(AllocateCopyOfPool (sizeof (*pInfo), pTemplate));
  if (pInfo == NULL) {
    NVDIMM_ERR ("Out of memory");
    return FALSE;
  }
  pInfo->Signature = PMTT_INFO_SIGNATURE;
  InsertListTail (pList, &pInfo->PmttNode);
  return TRUE;
}

/**
  The modules of a revision-1 table, in table order; those the table does
  not list in SMBIOS are only counted.
**/
static EFI_STATUS
MapPmtt1Sockets (
  IN     const UINT8  *pTable,
  IN     UINT32       Length,
  IN OUT LIST_ENTRY   *pList,
  OUT    UINT32       *pUnlisted,
  OUT    UINT32       *pListed
  )
{
  UINT64     Offset;
  UINT32     ImcSize;
  UINT32     Handle;
  UINT16     NodeLength;
  UINT16     SocketId;
  BOOLEAN    SocketSeen;
  PMTT_INFO  Template;

  SocketSeen = FALSE;
  SocketId   = 0;
  for (Offset = PMTT1_FIRST_NODE_OFFSET; Offset < Length;) {
    if (Length - Offset < sizeof (PMTT_NODE_HEADER)) {
      break;
    }
    NodeLength = ReadU16Unaligned (pTable + Offset + offsetof (PMTT_NODE_HEADER, Length));
    switch (pTable[Offset]) {
      case PMTT_TYPE_SOCKET:
        if (Length - Offset < PMTT1_SOCKET_STEP) {
          return EFI_SUCCESS;
        }
        SocketId   = ReadU16Unaligned (pTable + Offset + PMTT1_SOCKET_ID_OFFSET);
        SocketSeen = TRUE;
        Offset    += PMTT1_SOCKET_STEP;
        break;
      case PMTT_TYPE_IMC:
        ImcSize = GetPmtt1ImcNodeSize (pTable, Offset, Length);
        if (ImcSize == 0) {
          return EFI_SUCCESS;
        }
        Offset += ImcSize;
        break;
      case PMTT_TYPE_MODULE:
        if (Length - Offset < PMTT1_MODULE_STEP) {
          return EFI_SUCCESS;
        }
        if (SocketSeen) {
          Handle = ReadU32Unaligned (pTable + Offset + PMTT1_SMBIOS_HANDLE_OFFSET);
          if (Handle == PMTT1_NO_SMBIOS_HANDLE) {
            (*pUnlisted)++;
          } else if (*pListed >= MAX_TOPOLOGY_DIMMS) {
            NVDIMM_WARN ("The PMTT lists more than %d modules; the rest are left out", MAX_TOPOLOGY_DIMMS);
            return EFI_SUCCESS;
          } else {
            ZeroBytes (&Template, sizeof (Template));
            Template.PmttVersion  = PMTT_TABLE_REVISION_1;
            Template.SmbiosHandle = (UINT16)Handle;
            Template.SocketId     = SocketId;
            if (!AppendPmttInfo (pList, &Template)) {
              return EFI_OUT_OF_RESOURCES;
            }
            (*pListed)++;
          }
        }
        Offset += PMTT1_MODULE_STEP;
        break;
      default:
        // Other nodes are stepped over by their own length.
        if (NodeLength < sizeof (PMTT_NODE_HEADER)) {
          return EFI_SUCCESS;
        }
        Offset += NodeLength;
        break;
    }
  }
  return EFI_SUCCESS;
}

/// One array of parsed module entries, in array order.
static EFI_STATUS
MapPmtt2Modules (
  IN     PMTT_MODULE_INFO  **ppModules,
  IN     UINT32            Count,
  IN OUT LIST_ENTRY        *pList,
  IN OUT UINT32            *pListed
  )
{
  UINT32     Index;
  PMTT_INFO  Template;

  if (ppModules == NULL) {
    return EFI_SUCCESS;
  }
  for (Index = 0; Index < Count; Index++) {
    if (ppModules[Index] == NULL) {
      continue;
    }
    if (*pListed >= MAX_TOPOLOGY_DIMMS) {
      NVDIMM_WARN ("The PMTT lists more than %d modules; the rest are left out", MAX_TOPOLOGY_DIMMS);
      return EFI_SUCCESS;
    }
    ZeroBytes (&Template, sizeof (Template));
    Template.PmttVersion  = PMTT_TABLE_REVISION_2;
    Template.SmbiosHandle = ppModules[Index]->SmbiosHandle;
    Template.SocketId     = ppModules[Index]->SocketId;
    Template.DieId        = ppModules[Index]->DieId;
    Template.ImcId        = ppModules[Index]->ImcId;
    Template.ChannelId    = ppModules[Index]->ChannelId;
    Template.ChannelPos   = ppModules[Index]->SlotId;
    if (!AppendPmttInfo (pList, &Template)) {
      return EFI_OUT_OF_RESOURCES;
    }
    (*pListed)++;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
MapSockets (
  IN OUT LIST_ENTRY  *pList
  )
{
  ACPI_TABLE_HEADER  *pPmtt;
  const PARSED_PMTT  *pParsed;
  LIST_ENTRY         *pNode;
  UINT32             Unlisted;
  UINT32             Listed;
  EFI_STATUS         ReturnCode;

  if (pList == NULL) {
    NVDIMM_ERR ("Invalid Parameter");
    return EFI_INVALID_PARAMETER;
  }
  InitListHead (pList);

  pPmtt      = NULL;
  ReturnCode = GetAcpiPMTT (&gNvmDimmConfigProtocol, &pPmtt);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  if (pPmtt == NULL) {
    return EFI_NOT_FOUND;
  }

  Unlisted = 0;
  Listed   = 0;
  switch (pPmtt->Revision) {
    case PMTT_TABLE_REVISION_1:
      // GetAcpiPMTT hands out only a copy that holds the length it names.
      ReturnCode = MapPmtt1Sockets (reinterpret_cast<const UINT8 *>(pPmtt), pPmtt->Length, pList, &Unlisted, &Listed);
      break;
    case PMTT_TABLE_REVISION_2:
      pParsed = gPlatformTables.pParsedPmtt;
      if (pParsed == NULL) {
        NVDIMM_ERR ("Can't find global pPmtt struct. Exiting");
        ReturnCode = EFI_NOT_FOUND;
        break;
      }
      ReturnCode = MapPmtt2Modules (pParsed->ppDDRModules, pParsed->DDRModulesNum, pList, &Listed);
      if (!EFI_ERROR (ReturnCode)) {
        ReturnCode = MapPmtt2Modules (pParsed->ppKOLVModules, pParsed->KOLVModulesNum, pList, &Listed);
      }
      break;
    default:
      ReturnCode = EFI_UNSUPPORTED;
      break;
  }
  ReleasePool (pPmtt);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  for (pNode = GetFirstListNode (pList); !IsListEnd (pList, pNode); pNode = GetNextListNode (pList, pNode)) {
    NVDIMM_DBG ("Dimm: 0x%X  Socket: %d\n\n", PMTT_INFO_FROM_NODE (pNode)->SmbiosHandle,
                PMTT_INFO_FROM_NODE (pNode)->SocketId);
  }
  if (Unlisted != 0 && IsListEmpty (pList)) {
    return EFI_NOT_FOUND;
  }
  return EFI_SUCCESS;
}

/// A new zeroed topology array into the output.
static EFI_STATUS
AllocateTopologyArray (
  OUT TOPOLOGY_DIMM_INFO  **ppTopologyDimm,
  OUT UINT16              *pTopologyDimmsNumber
  )
{
  *pTopologyDimmsNumber = 0;
  *ppTopologyDimm       = static_cast<TOPOLOGY_DIMM_INFO *>(AllocateZeroPool (sizeof (TOPOLOGY_DIMM_INFO) * MAX_TOPOLOGY_DIMMS));
  return (*ppTopologyDimm == NULL) ? EFI_OUT_OF_RESOURCES : EFI_SUCCESS;
}

/// Sorts the records made; a failure is logged and returned.
static EFI_STATUS
SortTopology (
  IN OUT TOPOLOGY_DIMM_INFO  *pTopologyDimm,
  IN     UINT16              Count
  )
{
  EFI_STATUS  ReturnCode;

  ReturnCode = BubbleSort (pTopologyDimm, Count, sizeof (TOPOLOGY_DIMM_INFO), TopologyMemoryTypeCompare);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Error in sorting the DIMM topology list");
  }
  return ReturnCode;
}

EFI_STATUS
EFIAPI
GetSystemTopology (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT TOPOLOGY_DIMM_INFO       **ppTopologyDimm,
  OUT UINT16                   *pTopologyDimmsNumber
  )
{
  LIST_ENTRY          List;
  LIST_ENTRY          *pNode;
  PMTT_INFO           *pInfo;
  DIMM_INFO           *pDimmInfo;
  DIMM                *pDimm;
  TOPOLOGY_DIMM_INFO  *pRecord;
  UINT16              Count;
  EFI_STATUS          ReturnCode;

  if (pThis == NULL || ppTopologyDimm == NULL || pTopologyDimmsNumber == NULL) {
    return EFI_DEVICE_ERROR;
  }
  ReturnCode = AllocateTopologyArray (ppTopologyDimm, pTopologyDimmsNumber);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  ReturnCode = MapSockets (&List);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Problem detected with PMTT table. Attempting to retrieve information from SMBIOS.");
    FreePmttInfoList (&List);
    // The fallback makes an array of its own.
    ReleasePool (*ppTopologyDimm);
    *ppTopologyDimm = NULL;
    return GetSystemTopologyFromSmbios (pThis, ppTopologyDimm, pTopologyDimmsNumber);
  }

  pDimmInfo = static_cast<DIMM_INFO *>(AllocateZeroPool (sizeof (DIMM_INFO)));
  if (pDimmInfo == NULL) {
    NVDIMM_WARN ("Memory allocation error");
    FreePmttInfoList (&List);
    ReleasePool (*ppTopologyDimm);
    *ppTopologyDimm = NULL;
    return EFI_OUT_OF_RESOURCES;
  }

  Count = 0;
  for (pNode = GetFirstListNode (&List); !IsListEnd (&List, pNode); pNode = GetNextListNode (&List, pNode)) {
    if (Count >= MAX_TOPOLOGY_DIMMS) {
      break;
    }
    pInfo = PMTT_INFO_FROM_NODE (pNode);
    ZeroBytes (pDimmInfo, sizeof (*pDimmInfo));
    pDimmInfo->DimmID = pInfo->SmbiosHandle;
    ReturnCode        = FillSmbiosInfo (pDimmInfo);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Error in retrieving Information from SMBIOS tables");
      goto Finish;
    }

    pRecord             = &(*ppTopologyDimm)[Count];
    pRecord->DimmHandle = 0;
    if (pDimmInfo->MemoryType == MEMORYTYPE_KOLVM) {
      pDimm = (gNvmDimmData == NULL) ? NULL : GetDimmByPid (pInfo->SmbiosHandle, &gNvmDimmData->PMEMDev.Dimms);
      if (pDimm == NULL) {
        NVDIMM_WARN ("Dimm ID: 0x%04x not found!", pInfo->SmbiosHandle);
        ReturnCode = EFI_SUCCESS;
        goto Finish;
      }
      pRecord->DimmHandle = pDimm->DeviceHandle;
      pRecord->ChannelId  = pDimm->ChannelId;
      pRecord->ChannelPos = pDimm->ChannelPos;
      pRecord->ImcId      = pDimm->ImcId;
    }
    pRecord->Capacity = pDimmInfo->SmbiosCapacity;
    StrnCpyS (pRecord->DeviceLocator, TOPOLOGY_DEVICE_LOCATOR_LENGTH, pDimmInfo->DeviceLocator,
              TOPOLOGY_DEVICE_LOCATOR_LENGTH - 1);
    StrnCpyS (pRecord->BankLabel, TOPOLOGY_BANK_LABEL_LENGTH, pDimmInfo->BankLabel, TOPOLOGY_BANK_LABEL_LENGTH - 1);
    pRecord->MemoryType       = pDimmInfo->MemoryType;
    pRecord->PhysicalId       = pInfo->SmbiosHandle;
    pRecord->SocketId         = pInfo->SocketId;
    pRecord->NodeControllerId = (UINT16)(pInfo->SocketId >> 4);
    pRecord->PmttRevision     = pInfo->PmttVersion;
    if (pInfo->PmttVersion == PMTT_TABLE_REVISION_2) {
      pRecord->DieId = pInfo->DieId;
      if (pDimmInfo->MemoryType == MEMORYTYPE_DDR4 || pDimmInfo->MemoryType == MEMORYTYPE_DDR5) {
        pRecord->ChannelId  = pInfo->ChannelId;
        pRecord->ChannelPos = pInfo->ChannelPos;
        pRecord->ImcId      = pInfo->ImcId;
      }
    }
    Count++;
    *pTopologyDimmsNumber = Count;
  }

  ReturnCode = SortTopology (*ppTopologyDimm, Count);

Finish:
  FreePmttInfoList (&List);
  ReleasePool (pDimmInfo);
  return ReturnCode;
}

EFI_STATUS
GetSystemTopologyFromSmbios (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT TOPOLOGY_DIMM_INFO       **ppTopologyDimm,
  OUT UINT16                   *pTopologyDimmsNumber
  )
{
  SMBIOS_STRUCTURE_POINTER  Current;
  SMBIOS_STRUCTURE_POINTER  Next;
  SMBIOS_STRUCTURE_POINTER  Bound;
  SMBIOS_VERSION            Version;
  TOPOLOGY_DIMM_INFO        *pRecord;
  DIMM                      *pDimm;
  UINT8                     Type;
  UINT16                    Detail;
  UINT32                    ExtendedSize;
  UINT16                    Count;
  EFI_STATUS                ReturnCode;
  EFI_STATUS                StringStatus;

  if (pThis == NULL || ppTopologyDimm == NULL || pTopologyDimmsNumber == NULL) {
    return EFI_DEVICE_ERROR;
  }
  ReturnCode = AllocateTopologyArray (ppTopologyDimm, pTopologyDimmsNumber);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  Current.Raw = NULL;
  Bound.Raw   = NULL;
  ReturnCode  = GetFirstAndBoundSmBiosStructPointer (&Current, &Bound, &Version);
  if (EFI_ERROR (ReturnCode) || Current.Raw == NULL || Bound.Raw == NULL) {
    ReleasePool (*ppTopologyDimm);
    *ppTopologyDimm = NULL;
    return EFI_DEVICE_ERROR;
  }

  Count        = 0;
  StringStatus = EFI_SUCCESS;
  while (Current.Raw < Bound.Raw && (UINTN)(Bound.Raw - Current.Raw) >= sizeof (SMBIOS_STRUCTURE)) {
    if (Current.Hdr->Type == SMBIOS_TYPE_END_OF_TABLE) {
      break;
    }
    // Stepping over the structure first proves that it lies inside the table.
    Next       = Current;
    ReturnCode = GetNextSmbiosStruct (&Next, Bound.Raw);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    if (Current.Hdr->Type != SMBIOS_TYPE_MEMORY_DEVICE ||
        !IsSmbiosFieldThere (&Current, SMBIOS_MEMORY_DEVICE_MEMORY_TYPE_OFFSET, 1))
    {
      Current = Next;
      continue;
    }
    Type = Current.Raw[SMBIOS_MEMORY_DEVICE_MEMORY_TYPE_OFFSET];
    if (Type != SMBIOS17_TYPE_DDR3 && Type != SMBIOS17_TYPE_DDR4 && Type != SMBIOS17_TYPE_LOGICAL_NV) {
      Current = Next;
      continue;
    }
    if (Count >= MAX_TOPOLOGY_DIMMS) {
      NVDIMM_WARN ("SMBIOS lists more than %d memory devices; the rest are left out", MAX_TOPOLOGY_DIMMS);
      break;
    }

    pRecord             = &(*ppTopologyDimm)[Count];
    pRecord->PhysicalId = Current.Hdr->Handle;
    if (IsSmbiosFieldThere (&Current, SMBIOS17_SIZE, 2)) {
      ExtendedSize = IsSmbiosFieldThere (&Current, SMBIOS17_EXTENDED_SIZE, 4) ?
                     ReadU32Unaligned (Current.Raw + SMBIOS17_EXTENDED_SIZE) : 0;
      GetSmbiosCapacity (ReadU16Unaligned (Current.Raw + SMBIOS17_SIZE), ExtendedSize,
                         (UINT16)(Version.Major | ((UINT16)Version.Minor << 8)), &pRecord->Capacity);
    }
    // The memory type lies past both string numbers, so both are there.
    StringStatus = GetSmbiosString (&Current, Bound.Raw, Current.Raw[SMBIOS17_DEVICE_LOCATOR], pRecord->DeviceLocator,
                                    TOPOLOGY_DEVICE_LOCATOR_LENGTH);
    if (EFI_ERROR (StringStatus)) {
      NVDIMM_WARN ("Failed to retrieve attribute pDmiPhysicalDev->Type17->DeviceLocator (0x%x)", StringStatus);
    }
    StringStatus = GetSmbiosString (&Current, Bound.Raw, Current.Raw[SMBIOS17_BANK_LOCATOR], pRecord->BankLabel,
                                    TOPOLOGY_BANK_LABEL_LENGTH);
    if (EFI_ERROR (StringStatus)) {
      NVDIMM_WARN ("Failed to retrieve attribute pDmiPhysicalDev->Type17->BankLocator (0x%x)", StringStatus);
    }

    Detail = IsSmbiosFieldThere (&Current, SMBIOS17_TYPE_DETAIL, 2) ? ReadU16Unaligned (Current.Raw + SMBIOS17_TYPE_DETAIL)
                                                                  : 0;
    if (Type == SMBIOS17_TYPE_DDR4 && (Detail & SMBIOS17_DETAIL_NONVOLATILE) == 0) {
      pRecord->MemoryType = MEMORYTYPE_DDR4;
      pRecord->SocketId   = TOPOLOGY_SOCKET_UNKNOWN;
    } else {
      pDimm = (gNvmDimmData == NULL) ? NULL : GetDimmByPid (Current.Hdr->Handle, &gNvmDimmData->PMEMDev.Dimms);
      if (pDimm == NULL) {
        // The formatter binds its arguments by reference: never a packed field.
        NVDIMM_WARN ("Dimm ID: 0x%04x not found!", pRecord->PhysicalId);
        ZeroBytes (pRecord, sizeof (*pRecord));
        return StringStatus;
      }
      pRecord->SocketId   = pDimm->SocketId;
      pRecord->DimmHandle = pDimm->DeviceHandle;
      pRecord->ChannelId  = pDimm->ChannelId;
      pRecord->ChannelPos = pDimm->ChannelPos;
      pRecord->ImcId      = pDimm->ImcId;
      pRecord->MemoryType = MEMORYTYPE_KOLVM;
    }
    Count++;
    *pTopologyDimmsNumber = Count;
    Current = Next;
  }

  return SortTopology (*ppTopologyDimm, Count);
}
