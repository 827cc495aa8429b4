/** @file
  Platform capability queries on the parsed PCAT and PMTT.
**/

#include <core/PlatformCapabilities.h>

#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/AcpiParsing.h>
#include <core/PlatformTables.h>
#include <shim/DebugLog.h>

/// Which PCAT revisions a query accepts.
#define PCAT_CLASS_ANY  0  ///< 1, 2 and 0x11-0x32
#define PCAT_CLASS_3    1  ///< 0x11-0x32
#define PCAT_CLASS_31   2  ///< 0x31 and 0x32

#define NO_PLATFORM_CAPABILITY_TABLE      "There is no PlatformCapability table in PCAT."
#define NO_PLATFORM_CAPABILITY_INFO_TABLE "There is no PlatformCapabilityInfo table in PCAT."
#define NO_INTERLEAVE_CAPABILITY_TABLE    "There is no MemoryInterleaveCapability table in PCAT."

/// Bit 1 of CacheCapabilities.
#define PCAT_CACHE_CAPABILITY_CROSS_TILE  BIT1

/// The platform capability table of either layout; one of the two is set.
typedef struct {
  UINT8                            Revision;
  const PLATFORM_CAPABILITY_INFO   *pInfo2;
  const PLATFORM_CAPABILITY_INFO3  *pInfo3;
} CAPABILITY_VIEW;

/// The App Direct interleave capability table of either layout; one of the two is set.
typedef struct {
  UINT8                                     Revision;
  const MEMORY_INTERLEAVE_CAPABILITY_INFO   *pInfo2;
  const MEMORY_INTERLEAVE_CAPABILITY_INFO3  *pInfo3;
} INTERLEAVE_VIEW;

static BOOLEAN
IsRevisionAccepted (
  IN UINT8   Revision,
  IN UINT32  Accepted
  )
{
  switch (Accepted) {
    case PCAT_CLASS_ANY:
      return IS_PCAT_REVISION_2 (Revision) || IS_PCAT_REVISION_3 (Revision);
    case PCAT_CLASS_3:
      return IS_PCAT_REVISION_3 (Revision);
    default:
      return IS_PCAT_REVISION_31 (Revision);
  }
}

/**
  The first platform capability table, once the gate and the revision pass.

  @param[in]  Accepted        PCAT_CLASS_ value.
  @param[in]  ExactlyOne      TRUE: the gate needs exactly one table; FALSE:
                              it refuses only none, and more than one counts
                              as the table missing.
  @param[in]  Failure         Status of every failure.
  @param[in]  pMissing        Message when the table is missing.
**/
static EFI_STATUS
GetCapabilityView (
  IN  UINT32           Accepted,
  IN  BOOLEAN          ExactlyOne,
  IN  EFI_STATUS       Failure,
  IN  const CHAR8      *pMissing,
  OUT CAPABILITY_VIEW  *pView
  )
{
  const PARSED_PCAT  *pPcat;

  pPcat = gPlatformTables.pParsedPcat;
  if (pPcat == NULL || pPcat->PlatformCapabilityInfoNum == 0 || (ExactlyOne && pPcat->PlatformCapabilityInfoNum != 1)) {
    NVDIMM_DBG ("Incorrect PCAT tables");
    return Failure;
  }

  ZeroBytes (pView, sizeof (*pView));
  pView->Revision = ParsedPcatRevision (pPcat);
  if (!IsRevisionAccepted (pView->Revision, Accepted)) {
    NVDIMM_DBG ("Unknown PCAT table revision");
    return Failure;
  }

  if (pPcat->PlatformCapabilityInfoNum == 1) {
    if (IS_PCAT_REVISION_2 (pView->Revision)) {
      pView->pInfo2 = pPcat->pPcatVersion.Pcat2Tables.ppPlatformCapabilityInfo != NULL ?
                      pPcat->pPcatVersion.Pcat2Tables.ppPlatformCapabilityInfo[0] : NULL;
    } else {
      pView->pInfo3 = pPcat->pPcatVersion.Pcat3Tables.ppPlatformCapabilityInfo != NULL ?
                      pPcat->pPcatVersion.Pcat3Tables.ppPlatformCapabilityInfo[0] : NULL;
    }
  }

  if (pView->pInfo2 == NULL && pView->pInfo3 == NULL) {
    NVDIMM_DBG ("%s", pMissing);
    return Failure;
  }

  return EFI_SUCCESS;
}

/// The memory interleave capability table for the interleave-set queries (PCAT 0x11-0x32).
static EFI_STATUS
GetInterleaveSetMapTable (
  OUT const MEMORY_INTERLEAVE_CAPABILITY_INFO3  **ppInfo
  )
{
  const PARSED_PCAT  *pPcat;

  pPcat = gPlatformTables.pParsedPcat;
  if (pPcat == NULL || pPcat->MemoryInterleaveCapabilityInfoNum != 1) {
    NVDIMM_DBG ("Incorrect PCAT tables");
    return EFI_NOT_FOUND;
  }

  if (!IS_PCAT_REVISION_3 (ParsedPcatRevision (pPcat))) {
    NVDIMM_DBG ("Unknown PCAT table revision");
    return EFI_NOT_FOUND;
  }

  *ppInfo = pPcat->pPcatVersion.Pcat3Tables.ppMemoryInterleaveCapabilityInfo != NULL ?
            pPcat->pPcatVersion.Pcat3Tables.ppMemoryInterleaveCapabilityInfo[0] : NULL;
  if (*ppInfo == NULL) {
    NVDIMM_DBG (NO_INTERLEAVE_CAPABILITY_TABLE);
    return EFI_NOT_FOUND;
  }

  return EFI_SUCCESS;
}

/// Interleave format Index of a table of either layout; the parser has checked that it is there.
template <typename T>
static UINT32
InterleaveFormat (
  IN const T  *pInfo,
  IN UINT32   Index
  )
{
  UINT32  Format;

  CopyBytes (&Format, reinterpret_cast<const UINT8 *>(pInfo) + sizeof (T) + (UINTN)Index * PCAT_INTERLEAVE_FORMAT_SIZE,
             sizeof (Format));
  return Format;
}

EFI_STATUS
CurrentMemoryMode (
  OUT UINT32  *pResult
  )
{
  CAPABILITY_VIEW  View;
  EFI_STATUS       ReturnCode;

  if (pResult == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = GetCapabilityView (PCAT_CLASS_ANY, TRUE, EFI_ABORTED, NO_PLATFORM_CAPABILITY_TABLE, &View);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  *pResult = (View.pInfo2 != NULL ? View.pInfo2->CurrentMemoryMode : View.pInfo3->CurrentMemoryMode) & 0x3;
  return EFI_SUCCESS;
}

EFI_STATUS
AllowedMemoryMode (
  OUT UINT32  *pResult
  )
{
  CAPABILITY_VIEW  View;
  EFI_STATUS       ReturnCode;

  if (pResult == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = GetCapabilityView (PCAT_CLASS_ANY, TRUE, EFI_ABORTED, NO_PLATFORM_CAPABILITY_TABLE, &View);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  *pResult = ((View.pInfo2 != NULL ? View.pInfo2->CurrentMemoryMode : View.pInfo3->CurrentMemoryMode) >> 4) & 0x3;
  return EFI_SUCCESS;
}

EFI_STATUS
CheckMemModeCapabilities (
  OUT UINT8  *pResult
  )
{
  CAPABILITY_VIEW  View;
  EFI_STATUS       ReturnCode;

  if (pResult == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = GetCapabilityView (PCAT_CLASS_ANY, TRUE, EFI_LOAD_ERROR, NO_PLATFORM_CAPABILITY_TABLE, &View);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  // The first layout has no mixed-mode bit; those platforms all support it.
  *pResult = View.pInfo2 != NULL ? (UINT8)(View.pInfo2->MemoryModeCapabilities | PCAT_MODE_CAPABILITY_MIXED_MODE)
                                 : View.pInfo3->MemoryModeCapabilities;
  return EFI_SUCCESS;
}

EFI_STATUS
CheckIfBiosSupportsConfigChange (
  OUT BOOLEAN  *pConfigChangeSupported
  )
{
  CAPABILITY_VIEW  View;
  EFI_STATUS       ReturnCode;
  UINT8            Support;

  if (pConfigChangeSupported == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *pConfigChangeSupported = FALSE;
  ReturnCode = GetCapabilityView (PCAT_CLASS_ANY, TRUE, EFI_LOAD_ERROR, NO_PLATFORM_CAPABILITY_TABLE, &View);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  Support = View.pInfo2 != NULL ? View.pInfo2->PMemModuleMgmtSWConfigInputSupport
                                : View.pInfo3->PMemModuleMgmtSWConfigInputSupport;
  *pConfigChangeSupported = (Support & BIT0) != 0;
  return EFI_SUCCESS;
}

EFI_STATUS
RetrieveMaxPMInterleaveSets (
  OUT UINT16  *pMaxPMInterleaveSets
  )
{
  CAPABILITY_VIEW  View;
  EFI_STATUS       ReturnCode;

  if (pMaxPMInterleaveSets == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = GetCapabilityView (PCAT_CLASS_3, TRUE, EFI_NOT_FOUND, NO_PLATFORM_CAPABILITY_INFO_TABLE, &View);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  *pMaxPMInterleaveSets = View.pInfo3->MaxPMInterleaveSets;
  return EFI_SUCCESS;
}

EFI_STATUS
RetrievePcatDDRCacheSize (
  OUT UINT64  *pDDRCacheSize
  )
{
  CAPABILITY_VIEW  View;
  EFI_STATUS       ReturnCode;

  if (pDDRCacheSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = GetCapabilityView (PCAT_CLASS_31, FALSE, EFI_NOT_FOUND, NO_PLATFORM_CAPABILITY_INFO_TABLE, &View);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  *pDDRCacheSize = (UINT64)View.pInfo3->DDRCacheSize * SIZE_1GB;
  return EFI_SUCCESS;
}

EFI_STATUS
CheckIsCrossTileCachingSupported (
  OUT BOOLEAN  *pIsSupported
  )
{
  CAPABILITY_VIEW  View;
  EFI_STATUS       ReturnCode;

  if (pIsSupported == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *pIsSupported = FALSE;
  if (gPlatformTables.pParsedPcat == NULL || gPlatformTables.pParsedPcat->PlatformCapabilityInfoNum == 0) {
    NVDIMM_DBG ("Incorrect PCAT tables");
    return EFI_NOT_FOUND;
  }

  // Earlier platforms cannot cache across tiles.
  if (!IS_PCAT_REVISION_31 (ParsedPcatRevision (gPlatformTables.pParsedPcat))) {
    return EFI_SUCCESS;
  }

  ReturnCode = GetCapabilityView (PCAT_CLASS_31, FALSE, EFI_NOT_FOUND, NO_PLATFORM_CAPABILITY_INFO_TABLE, &View);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  *pIsSupported = (View.pInfo3->CacheCapabilities & PCAT_CACHE_CAPABILITY_CROSS_TILE) != 0;
  return EFI_SUCCESS;
}

EFI_STATUS
CheckIsNonPorCrossTileSupportedConfig (
  OUT BOOLEAN  *pIsNonPorCrossTileSupportedConfig
  )
{
  const PARSED_PMTT  *pPmtt;
  BOOLEAN            CrossTile;
  EFI_STATUS         ReturnCode;

  if (pIsNonPorCrossTileSupportedConfig == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *pIsNonPorCrossTileSupportedConfig = FALSE;
  ReturnCode = CheckIsCrossTileCachingSupported (&CrossTile);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Unable to determine if cross-tile caching supported.");
    return ReturnCode;
  }

  if (!CrossTile) {
    return EFI_SUCCESS;
  }

  pPmtt = gPlatformTables.pParsedPmtt;
  if (pPmtt == NULL) {
    NVDIMM_DBG ("Pmtt head not found.");
    return EFI_SUCCESS;
  }

  if (pPmtt->DDRModulesNum == 1 && pPmtt->KOLVModulesNum == 1 &&
      pPmtt->ppDDRModules[0]->ImcId != pPmtt->ppKOLVModules[0]->ImcId)
  {
    *pIsNonPorCrossTileSupportedConfig = TRUE;
  }

  return EFI_SUCCESS;
}

//
// Interleave capabilities
//

EFI_STATUS
RetrieveInterleaveSetMap (
  OUT UINT32  **ppInterleaveMap,
  OUT UINT32  *pInterleaveMapListLength
  )
{
  const MEMORY_INTERLEAVE_CAPABILITY_INFO3  *pInfo;
  UINT32                                    *pMaps;
  UINT32                                    Count;
  UINT32                                    Index;
  EFI_STATUS                                ReturnCode;

  if (ppInterleaveMap == NULL || pInterleaveMapListLength == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = GetInterleaveSetMapTable (&pInfo);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  Count = pInfo->NumberOfInterleaveFormatsSupported;
  pMaps = static_cast<UINT32 *>(AllocateZeroPool ((UINTN)Count * sizeof (UINT32)));
  if (pMaps == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  for (Index = 0; Index < Count; Index++) {
    pMaps[Index] = InterleaveFormat (pInfo, Index) & 0xFFFF;
  }

  *ppInterleaveMap          = pMaps;
  *pInterleaveMapListLength = Count;
  return EFI_SUCCESS;
}

UINT16
GetChannelWaysCodeForDimmsNum (
  IN UINT32  DimmsNum
  )
{
  switch (DimmsNum) {
    case 1:  return 0x1;
    case 2:  return 0x2;
    case 3:  return 0x4;
    case 4:  return 0x8;
    case 6:  return 0x10;
    case 8:  return 0x20;
    case 12: return 0x40;
    case 16: return 0x80;
    case 24: return 0x100;
    default:
      NVDIMM_WARN ("Unsupported number of DIMMs in interleave set: %d", DimmsNum);
      return 0;
  }
}

EFI_STATUS
RetrieveChannelWaysFromInterleaveSetMap (
  OUT UINT32  **ppChannelWays,
  OUT UINT32  *pChannelWaysListLength
  )
{
  const MEMORY_INTERLEAVE_CAPABILITY_INFO3  *pInfo;
  UINT32                                    *pWays;
  UINT32                                    *pGrown;
  UINT32                                    Count;
  UINT32                                    Index;
  UINT32                                    Code;
  UINT8                                     Bits;
  UINT8                                     PreviousBits;
  BOOLEAN                                   Append;
  EFI_STATUS                                ReturnCode;

  if (ppChannelWays == NULL || pChannelWaysListLength == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = GetInterleaveSetMapTable (&pInfo);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  pWays        = NULL;
  Count        = 0;
  PreviousBits = 0;
  for (Index = 0; Index <= pInfo->NumberOfInterleaveFormatsSupported; Index++) {
    Append = FALSE;
    Code   = 0x1;
    if (Index < pInfo->NumberOfInterleaveFormatsSupported) {
      ReturnCode = CountNumOfBitsSet (InterleaveFormat (pInfo, Index) & 0xFFFF, &Bits);
      if (EFI_ERROR (ReturnCode)) {
        NVDIMM_DBG ("CountNumOfBitsSet failed");
        ReleasePool (pWays);
        return ReturnCode;
      }

      if (Bits != PreviousBits) {
        Append = TRUE;
        Code   = GetChannelWaysCodeForDimmsNum (Bits);
      }

      PreviousBits = Bits;
    } else {
      // One way is always possible.
      Append = TRUE;
    }

    if (Append) {
      pGrown = static_cast<UINT32 *>(ReallocPool (0, ((UINTN)Count + 1) * sizeof (UINT32), pWays));
      if (pGrown == NULL) {
        ReleasePool (pWays);
        return EFI_OUT_OF_RESOURCES;
      }

      pWays          = pGrown;
      pWays[Count++] = Code;
    }
  }

  *ppChannelWays          = pWays;
  *pChannelWaysListLength = Count;
  return EFI_SUCCESS;
}

EFI_STATUS
RetrieveSupportediMcAndChannelInterleaveSizes (
  OUT UINT32  **ppChannelInterleaveSize,
  OUT UINT32  **ppiMCInterleaveSize,
  OUT UINT32  **ppRecommended OPTIONAL,
  OUT UINT32  **ppChannelWays OPTIONAL,
  OUT UINT32  *pLength,
  OUT UINT32  *pInterleaveAlignmentSize OPTIONAL,
  OUT UINT8   *pPcatRevision OPTIONAL
  )
{
  const PARSED_PCAT                         *pPcat;
  const MEMORY_INTERLEAVE_CAPABILITY_INFO   *pInfo2;
  const MEMORY_INTERLEAVE_CAPABILITY_INFO3  *pInfo3;
  UINT32                                    *pChannel;
  UINT32                                    *piMC;
  UINT32                                    *pRecommended;
  UINT32                                    *pWays;
  UINT32                                    Count;
  UINT32                                    Index;
  UINT32                                    Format;
  UINT8                                     Revision;
  UINT8                                     MemoryMode;

  if (ppChannelInterleaveSize == NULL || ppiMCInterleaveSize == NULL || pLength == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  pPcat = gPlatformTables.pParsedPcat;
  if (pPcat == NULL || pPcat->PlatformCapabilityInfoNum != 1) {
    NVDIMM_DBG ("Incorrect PCAT tables");
    return EFI_NOT_FOUND;
  }

  if (pPcat->MemoryInterleaveCapabilityInfoNum != 1) {
    NVDIMM_DBG (NO_INTERLEAVE_CAPABILITY_TABLE);
    return EFI_NOT_FOUND;
  }

  Revision = ParsedPcatRevision (pPcat);
  if (pPcatRevision != NULL) {
    *pPcatRevision = Revision;
  }

  pInfo2 = NULL;
  pInfo3 = NULL;
  if (IS_PCAT_REVISION_2 (Revision)) {
    pInfo2 = pPcat->pPcatVersion.Pcat2Tables.ppMemoryInterleaveCapabilityInfo != NULL ?
             pPcat->pPcatVersion.Pcat2Tables.ppMemoryInterleaveCapabilityInfo[0] : NULL;
  } else if (IS_PCAT_REVISION_3 (Revision)) {
    pInfo3 = pPcat->pPcatVersion.Pcat3Tables.ppMemoryInterleaveCapabilityInfo != NULL ?
             pPcat->pPcatVersion.Pcat3Tables.ppMemoryInterleaveCapabilityInfo[0] : NULL;
  } else {
    NVDIMM_DBG ("Unknown PCAT table revision");
    return EFI_ABORTED;
  }

  if (pInfo2 == NULL && pInfo3 == NULL) {
    NVDIMM_DBG (NO_INTERLEAVE_CAPABILITY_TABLE);
    return EFI_NOT_FOUND;
  }

  MemoryMode = pInfo2 != NULL ? pInfo2->MemoryMode : pInfo3->MemoryMode;
  if (MemoryMode != PCAT_MEMORY_MODE_APP_DIRECT) {
    NVDIMM_DBG ("There is no Memory Interleave Capability Information table for PM mode.");
    return EFI_NOT_FOUND;
  }

  // The later layout gives one recommended pair and no formats of sizes.
  Count        = pInfo2 != NULL ? pInfo2->NumberOfInterleaveFormatsSupported : 1;
  pChannel     = static_cast<UINT32 *>(AllocateZeroPool ((UINTN)Count * sizeof (UINT32)));
  piMC         = static_cast<UINT32 *>(AllocateZeroPool ((UINTN)Count * sizeof (UINT32)));
  pRecommended = NULL;
  pWays        = NULL;
  if (pInfo2 != NULL && ppRecommended != NULL) {
    pRecommended = static_cast<UINT32 *>(AllocateZeroPool ((UINTN)Count * sizeof (UINT32)));
  }

  if (pInfo2 != NULL && ppChannelWays != NULL) {
    pWays = static_cast<UINT32 *>(AllocateZeroPool ((UINTN)Count * sizeof (UINT32)));
  }

  if (pChannel == NULL || piMC == NULL || (pInfo2 != NULL && ppRecommended != NULL && pRecommended == NULL) ||
      (pInfo2 != NULL && ppChannelWays != NULL && pWays == NULL))
  {
    ReleasePool (pChannel);
    ReleasePool (piMC);
    ReleasePool (pRecommended);
    ReleasePool (pWays);
    return EFI_OUT_OF_RESOURCES;
  }

  if (pInfo2 != NULL) {
    for (Index = 0; Index < Count; Index++) {
      Format          = InterleaveFormat (pInfo2, Index);
      pChannel[Index] = Format & 0xFF;
      piMC[Index]     = (Format >> 8) & 0xFF;
      if (pRecommended != NULL) {
        pRecommended[Index] = (Format >> 31) & 0x1;
      }

      if (pWays != NULL) {
        pWays[Index] = (Format >> 16) & 0x1FF;
      }
    }

    if (pInterleaveAlignmentSize != NULL) {
      *pInterleaveAlignmentSize = pInfo2->InterleaveAlignmentSize;
    }
  } else {
    pChannel[0] = pInfo3->InterleaveSize & 0xFF;
    piMC[0]     = (pInfo3->InterleaveSize >> 8) & 0xFF;
    if (pInterleaveAlignmentSize != NULL) {
      *pInterleaveAlignmentSize = pInfo3->InterleaveAlignmentSize;
    }
  }

  *ppChannelInterleaveSize = pChannel;
  *ppiMCInterleaveSize     = piMC;
  if (ppRecommended != NULL) {
    *ppRecommended = pRecommended;
  }

  if (ppChannelWays != NULL) {
    *ppChannelWays = pWays;
  }

  *pLength = Count;
  return EFI_SUCCESS;
}

//
// Socket SKU limits
//

#define SKU_FIELD_MAPPED_LIMIT  0
#define SKU_FIELD_TOTAL_MAPPED  1
#define SKU_FIELD_CACHING       2

/// A field of a socket or die SKU table (both layouts keep the figures at the same offsets).
static UINT64
SkuField (
  IN const SOCKET_SKU_INFO_TABLE  *pSku,
  IN UINT32                       Field
  )
{
  switch (Field) {
    case SKU_FIELD_MAPPED_LIMIT: return pSku->MappedMemorySizeLimit;
    case SKU_FIELD_TOTAL_MAPPED: return pSku->TotalMemorySizeMappedToSpa;
    default:                     return pSku->CachingMemorySize;
  }
}

/**
  One field of the first SKU entry of a socket, or the sum over every entry.

  @param[in]  SocketId     The socket, or SOCKET_ID_ALL when AllowAll.
  @param[in]  Field        SKU_FIELD_ value.
  @param[in]  AllowAll     SOCKET_ID_ALL sums the entries.
  @param[in]  MissingIsZero  A socket of PCAT 0x11-0x32 that no entry
                           describes gives 0 and EFI_SUCCESS.
  @param[out] pValue       Receives the value.
**/
static EFI_STATUS
RetrieveSocketSkuField (
  IN  UINT32   SocketId,
  IN  UINT32   Field,
  IN  BOOLEAN  AllowAll,
  IN  BOOLEAN  MissingIsZero,
  OUT UINT64   *pValue
  )
{
  const PARSED_PCAT            *pPcat;
  const SOCKET_SKU_INFO_TABLE  *pSku;
  const DIE_SKU_INFO_TABLE     *pDie;
  UINT32                       Index;
  UINT32                       LogicalSocketId;
  UINT64                       Sum;
  UINT8                        Revision;
  EFI_STATUS                   ReturnCode;

  pPcat = gPlatformTables.pParsedPcat;
  if (pPcat == NULL || pPcat->SocketSkuInfoNum == 0) {
    NVDIMM_DBG ("Incorrect PCAT tables");
    return EFI_NOT_FOUND;
  }

  Revision = ParsedPcatRevision (pPcat);
  if (!IS_PCAT_REVISION_2 (Revision) && !IS_PCAT_REVISION_3 (Revision)) {
    NVDIMM_DBG ("Unknown PCAT table revision");
    return EFI_NOT_FOUND;
  }

  Sum = 0;
  for (Index = 0; Index < pPcat->SocketSkuInfoNum; Index++) {
    // Both layouts share the socket id and the figures; the die id is reserved in the first.
    pSku = IS_PCAT_REVISION_2 (Revision) ? pPcat->pPcatVersion.Pcat2Tables.ppSocketSkuInfoTable[Index]
                                         : reinterpret_cast<const SOCKET_SKU_INFO_TABLE *>(
                                             pPcat->pPcatVersion.Pcat3Tables.ppDieSkuInfoTable[Index]);
    if (AllowAll && SocketId == SOCKET_ID_ALL) {
      Sum += SkuField (pSku, Field);
      continue;
    }

    if (IS_PCAT_REVISION_2 (Revision)) {
      if (pSku->SocketId != SocketId) {
        continue;
      }
    } else {
      pDie       = pPcat->pPcatVersion.Pcat3Tables.ppDieSkuInfoTable[Index];
      ReturnCode = GetLogicalSocketIdFromPmtt (pDie->SocketId, pDie->DieId, &LogicalSocketId);
      if (EFI_ERROR (ReturnCode)) {
        NVDIMM_DBG ("Unable to retrieve logical socket ID");
        return ReturnCode;
      }

      if (LogicalSocketId != SocketId) {
        continue;
      }
    }

    *pValue = SkuField (pSku, Field);
    return EFI_SUCCESS;
  }

  if (AllowAll && SocketId == SOCKET_ID_ALL) {
    *pValue = Sum;
    return EFI_SUCCESS;
  }

  if (MissingIsZero && IS_PCAT_REVISION_3 (Revision)) {
    *pValue = 0;
    return EFI_SUCCESS;
  }

  return EFI_NOT_FOUND;
}

EFI_STATUS
RetrievePcatSocketSkuMappedMemoryLimit (
  IN  UINT32  SocketId,
  OUT UINT64  *pMappedMemoryLimit
  )
{
  if (pMappedMemoryLimit == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  return RetrieveSocketSkuField (SocketId, SKU_FIELD_MAPPED_LIMIT, FALSE, FALSE, pMappedMemoryLimit);
}

EFI_STATUS
RetrievePcatSocketSkuTotalMappedMemory (
  IN  UINT32  SocketId,
  OUT UINT64  *pTotalMappedMemory
  )
{
  if (pTotalMappedMemory == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *pTotalMappedMemory = 0;
  return RetrieveSocketSkuField (SocketId, SKU_FIELD_TOTAL_MAPPED, TRUE, TRUE, pTotalMappedMemory);
}

EFI_STATUS
RetrievePcatSocketSkuCachedMemory (
  IN  UINT32  SocketId,
  OUT UINT64  *pCachedMemory
  )
{
  if (pCachedMemory == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *pCachedMemory = 0;
  return RetrieveSocketSkuField (SocketId, SKU_FIELD_CACHING, TRUE, TRUE, pCachedMemory);
}

EFI_STATUS
RetrievePlatformTopologyFromPmtt (
  OUT UINT32  *piMCsNumPerDie,
  OUT UINT32  *pChannelsNumPeriMC
  )
{
  if (piMCsNumPerDie == NULL) {
    NVDIMM_ERR_NULL_ARG ("piMCsNumPerDie");
    return EFI_INVALID_PARAMETER;
  }

  if (pChannelsNumPeriMC == NULL) {
    NVDIMM_ERR_NULL_ARG ("pChannelsNumPeriMC");
    return EFI_INVALID_PARAMETER;
  }

  if (gPlatformTables.pParsedPmtt != NULL) {
    *piMCsNumPerDie     = gPlatformTables.pParsedPmtt->iMCsNumPerDie;
    *pChannelsNumPeriMC = gPlatformTables.pParsedPmtt->ChannelsNumPeriMC;
    return EFI_SUCCESS;
  }

  NVDIMM_DBG ("On Haskin platform w/ either valid or missing PMTT, using Haskin topology");
  *piMCsNumPerDie     = DEFAULT_IMCS_PER_DIE;
  *pChannelsNumPeriMC = DEFAULT_CHANNELS_PER_IMC;
  return EFI_SUCCESS;
}
