/** @file
  Module and DDR capacities of the platform.
**/

#include <core/MemoryCapacities.h>

#include <Library/MemoryAllocationLib.h>
#include <common/PbrRecords.h>
#include <core/AcpiHeader.h>
#include <core/Dimm.h>
#include <core/DimmList.h>
#include <core/MemoryMap.h>
#include <core/PcdLayout.h>
#include <core/PlatformCapabilities.h>
#include <core/PlatformTables.h>
#include <core/PmttWalk.h>
#include <core/Smbios.h>
#include <os/Os.h>
#include <shim/DebugLog.h>
#include <shim/PbrMode.h>

//
// Revision-1 PMTT: the table's fixed part and the fixed steps of its nodes
// (a memory controller's step follows its domain count).
//
#define PMTT1_FIRST_NODE_OFFSET   40
#define PMTT1_SOCKET_STEP         12
#define PMTT1_MODULE_STEP         20
#define PMTT1_NODE_SOCKET         0
#define PMTT1_NODE_IMC            1
#define PMTT1_NODE_MODULE         2
#define PMTT1_FLAG_PERSISTENT     0x4
#define PMTT1_NO_SMBIOS_HANDLE    0xFFFFFFFFu

//
// SKU bits of the Identify word that the split reads.
//
#define SKU_INFO_MEMORY_MODE  BIT0
#define SKU_INFO_APP_DIRECT   BIT2

//
// Memory-device structure fields.
//
#define SMBIOS_MEMORY_DEVICE_SIZE_OFFSET           0x0C
#define SMBIOS_MEMORY_DEVICE_EXTENDED_SIZE_OFFSET  0x1C

// SOCKET_ID_ALL in Wanted matches every socket, so the callers' loops need no separate path for a
// whole-platform query.
static BOOLEAN
IsSocketSelected (
  IN UINT16  Wanted,
  IN UINT16  SocketId
  )
{
  return Wanted == SOCKET_ID_ALL || Wanted == SocketId;
}

// Saturating sum, with CAPACITY_UNKNOWN as a sticky marker: once one term is unknown, every later
// sum built on it is unknown too. This lets callers accumulate in a loop and look at the result
// once.
UINT64
CapacityAdd (
  IN UINT64  A,
  IN UINT64  B
  )
{
  // Both operands are ruled out as unknown before the limit is worked out from B. A sum that would
  // reach the marker or pass it is reported as unknown: with A = CAPACITY_UNKNOWN - 1, B = 0 still
  // returns A, while B = 1 gives CAPACITY_UNKNOWN.
  if (A == CAPACITY_UNKNOWN || B == CAPACITY_UNKNOWN || A > CAPACITY_UNKNOWN - 1 - B) {
    return CAPACITY_UNKNOWN;
  }
  return A + B;
}

// Difference that stops at zero: 5 - 8 gives 0, not a huge wrapped value. An unknown operand on
// either side makes the result unknown, so missing data is never turned into a plausible number.
UINT64
CapacitySub (
  IN UINT64  A,
  IN UINT64  B
  )
{
  if (A == CAPACITY_UNKNOWN || B == CAPACITY_UNKNOWN) {
    return CAPACITY_UNKNOWN;
  }
  return (A > B) ? A - B : 0;
}

/// The reserved capacity of a module from the facts of its record.
static EFI_STATUS
GetDimmReservedCapacity (
  IN  const DIMM  *pDimm,
  OUT UINT64      *pReserved
  )
{
  MEMMAP_DIMM_LAYOUT  Layout;

  // The layout is zeroed first so that a field not copied below reaches GetReservedCapacity as
  // zero, not as stack content.
  ZeroBytes (&Layout, sizeof (Layout));
  Layout.RawCapacity              = pDimm->RawCapacity;
  Layout.VolatileCapacity         = pDimm->VolatileCapacity;
  Layout.PmCapacity               = pDimm->PmCapacity;
  Layout.Configured               = pDimm->Configured;
  Layout.PersistentMemSizeIntoSpa = pDimm->PersistentMemSizeIntoSpa;
  return GetReservedCapacity (&Layout, pReserved);
}

// Splits the raw capacity of one module into volatile, App Direct, unconfigured, reserved and
// inaccessible parts. The checks run from the coarsest state to the finest, and each early success
// assigns the whole raw size to a single part. The outputs are zeroed after validation, so on a
// later error they hold the raw size and zeros or partial figures; callers must go by the status.
EFI_STATUS
GetKolvmCapacities (
  IN  UINT16  DimmPid,
  OUT UINT64  *pRawCapacity,
  OUT UINT64  *pVolatileCapacity,
  OUT UINT64  *pAppDirectCapacity,
  OUT UINT64  *pUnconfiguredCapacity,
  OUT UINT64  *pReservedCapacity,
  OUT UINT64  *pInaccessibleCapacity
  )
{
  DIMM        *pDimm;
  UINT32      MemoryMode = 0;
  BOOLEAN     InMemoryMode;
  UINT64      Raw;
  UINT64      UsedVolatile;
  UINT64      Reserved = 0;
  EFI_STATUS  ReturnCode;

  pDimm = GetDimmByPid (DimmPid, GetDimmList ());
  // An ID that is absent from the module list is answered the same way as a null output pointer,
  // and in both cases no output is written.
  if (pDimm == NULL || pRawCapacity == NULL || pVolatileCapacity == NULL || pAppDirectCapacity == NULL ||
      pUnconfiguredCapacity == NULL || pReservedCapacity == NULL || pInaccessibleCapacity == NULL)
  {
    return EFI_INVALID_PARAMETER;
  }

  Raw                    = pDimm->RawCapacity;
  *pRawCapacity          = Raw;
  *pVolatileCapacity     = 0;
  *pAppDirectCapacity    = 0;
  *pUnconfiguredCapacity = 0;
  *pReservedCapacity     = 0;
  *pInaccessibleCapacity = 0;

  // Tested before the partition data is requested, so a module that is not manageable or has a
  // media boot status bit set needs no further reads. Its whole capacity is inaccessible.
  if (!IsDimmManageable (pDimm) || (pDimm->BootStatusBitmask & DIMM_BOOT_STATUS_MEDIA_BITS) != 0) {
    *pInaccessibleCapacity = Raw;
    return EFI_SUCCESS;
  }

  ReturnCode = GetDimmMappedMemSize (pDimm);
  // A device error is only logged and the split goes on with what the record holds; any other
  // failure ends the call.
  if (ReturnCode == EFI_DEVICE_ERROR) {
    NVDIMM_WARN ("Failed to retrieve PCD data on DIMM: 04x%x", pDimm->DeviceHandle);
  } else if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }

  if (pDimm->ConfigStatus == 0) {
    return EFI_LOAD_ERROR;
  }

  ReturnCode = CurrentMemoryMode (&MemoryMode);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Unable to determine current memory mode");
    return ReturnCode;
  }

  if (pDimm->NonFunctional || pDimm->ConfigStatus == DIMM_CONFIG_STATUS_UNSUPPORTED) {
    *pInaccessibleCapacity = Raw;
    return EFI_SUCCESS;
  }

  InMemoryMode = (MemoryMode == VOLATILE_MODE_2LM || MemoryMode == VOLATILE_MODE_1LM_2LM);
  // A module without a configuration counts as unconfigured only outside the two memory modes. In
  // 2LM or mixed mode it goes on to the split below, where its volatile part may still be in use.
  if (!InMemoryMode && !pDimm->Configured) {
    *pUnconfiguredCapacity = Raw;
    return EFI_SUCCESS;
  }

  // Only a memory-mode module in memory mode serves volatile memory; an
  // unused volatile partition counts as inaccessible. Closed forms keep a
  // record whose parts exceed its raw capacity from wrapping.
  UsedVolatile = 0;
  if ((pDimm->SkuInformation & SKU_INFO_MEMORY_MODE) != 0 && InMemoryMode) {
    UsedVolatile       = pDimm->VolatileMemSizeIntoSpa;
    *pVolatileCapacity = UsedVolatile;
  }
  // Without the App Direct SKU bit, whatever is not serving as volatile memory is out of reach. A
  // 128 GiB module with 96 GiB mapped as volatile reports 32 GiB inaccessible.
  if ((pDimm->SkuInformation & SKU_INFO_APP_DIRECT) == 0) {
    *pInaccessibleCapacity = CapacitySub (Raw, UsedVolatile);
    return EFI_SUCCESS;
  }

  *pInaccessibleCapacity = CapacitySub (Raw, CapacityAdd (pDimm->PmCapacity, UsedVolatile));
  *pAppDirectCapacity    = pDimm->PersistentMemSizeIntoSpa;
  // The inaccessible figure written just before is provisional, counting what lies outside the
  // persistent partition and the used volatile part. It is replaced once the reserved size is
  // known: raw 128 GiB, volatile 32, mapped persistent 90 and reserved 2 leave 128 - 124 = 4 GiB
  // inaccessible.
  ReturnCode = GetDimmReservedCapacity (pDimm, &Reserved);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Unable to retrieve KOLVM reserved capacity.");
    return ReturnCode;
  }
  *pReservedCapacity     = Reserved;
  *pInaccessibleCapacity = CapacitySub (Raw, CapacityAdd (CapacityAdd (UsedVolatile, pDimm->PersistentMemSizeIntoSpa),
                                                          Reserved));
  return EFI_SUCCESS;
}

// Sums the six figures over a module list. The result is all or nothing: the first module that
// fails sets all six totals to CAPACITY_UNKNOWN and its status is returned, so a partial sum never
// reaches the caller. An empty list succeeds with zeros.
EFI_STATUS
GetTotalKolvmCapacities (
  IN  LIST_ENTRY  *pDimms,
  OUT UINT64      *pRawCapacity,
  OUT UINT64      *pVolatileCapacity,
  OUT UINT64      *pAppDirectCapacity,
  OUT UINT64      *pUnconfiguredCapacity,
  OUT UINT64      *pReservedCapacity,
  OUT UINT64      *pInaccessibleCapacity
  )
{
  UINT64      *pTotals[6];
  UINT64      Parts[6];
  LIST_ENTRY  *pNode;
  EFI_STATUS  ReturnCode;

  if (pDimms == NULL || pRawCapacity == NULL || pVolatileCapacity == NULL || pAppDirectCapacity == NULL ||
      pUnconfiguredCapacity == NULL || pReservedCapacity == NULL || pInaccessibleCapacity == NULL)
  {
    return EFI_INVALID_PARAMETER;
  }

  // The order here must match the argument order of the GetKolvmCapacities call below, because the
  // totals and the parts are paired by index alone.
  pTotals[0] = pRawCapacity;
  pTotals[1] = pVolatileCapacity;
  pTotals[2] = pAppDirectCapacity;
  pTotals[3] = pUnconfiguredCapacity;
  pTotals[4] = pReservedCapacity;
  pTotals[5] = pInaccessibleCapacity;
  for (UINT32 Index = 0; Index < ARRAY_SIZE (pTotals); Index++) {
    *pTotals[Index] = 0;
  }

  // The list is circular, so the walk ends on returning to the head; a null link also ends it,
  // which covers a head that was zeroed but never initialised.
  for (pNode = pDimms->ForwardLink; pNode != NULL && pNode != pDimms; pNode = pNode->ForwardLink) {
    DIMM  *pDimm = DIMM_FROM_NODE (pNode);

    // The module is looked up again by its ID in the global list, so an entry of pDimms that is
    // not found there fails the whole total.
    ReturnCode = GetKolvmCapacities (pDimm->DimmID, &Parts[0], &Parts[1], &Parts[2], &Parts[3], &Parts[4], &Parts[5]);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("Failed to retrieve capacities for DIMM: 0x%04x", pDimm->DeviceHandle);
      for (UINT32 Index = 0; Index < ARRAY_SIZE (pTotals); Index++) {
        *pTotals[Index] = CAPACITY_UNKNOWN;
      }
      return ReturnCode;
    }
    for (UINT32 Index = 0; Index < ARRAY_SIZE (pTotals); Index++) {
      *pTotals[Index] = CapacityAdd (*pTotals[Index], Parts[Index]);
    }
  }
  return EFI_SUCCESS;
}

/// The size of the SMBIOS memory device of a handle.
static EFI_STATUS
GetSmbiosDeviceSize (
  IN  UINT16  Handle,
  OUT UINT64  *pCapacity
  )
{
  SMBIOS_STRUCTURE_POINTER  Device;
  SMBIOS_STRUCTURE_POINTER  First;
  SMBIOS_STRUCTURE_POINTER  Bound;
  SMBIOS_VERSION            Version;
  const UINT8               *pEnd = NULL;
  UINT16                    Size;
  UINT32                    ExtendedSize = 0;
  EFI_STATUS                ReturnCode;

  // Called for the version alone, which GetSmbiosCapacity needs to interpret the size fields; the
  // two structure pointers are not used further.
  ReturnCode = GetFirstAndBoundSmBiosStructPointer (&First, &Bound, &Version);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = FindSmbiosMemoryDevice (Handle, &Device, &pEnd);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  // The structure's own length decides which fields exist. The size word ends at byte 14, so a
  // shorter structure has no size to report.
  if (Device.Hdr->Length < SMBIOS_MEMORY_DEVICE_SIZE_OFFSET + sizeof (UINT16)) {
    return EFI_NOT_FOUND;
  }
  CopyBytes (&Size, Device.Raw + SMBIOS_MEMORY_DEVICE_SIZE_OFFSET, sizeof (Size));
  // The extended size ends at byte 32. A shorter structure leaves ExtendedSize at its initial 0.
  if (Device.Hdr->Length >= SMBIOS_MEMORY_DEVICE_EXTENDED_SIZE_OFFSET + sizeof (UINT32)) {
    CopyBytes (&ExtendedSize, Device.Raw + SMBIOS_MEMORY_DEVICE_EXTENDED_SIZE_OFFSET, sizeof (ExtendedSize));
  }
  *pCapacity = 0;
  return GetSmbiosCapacity (Size, ExtendedSize, (UINT16)(Version.Major | (Version.Minor << 8)), pCapacity);
}

/// The raw PMTT: the session's copy in playback, else the platform's.
static EFI_STATUS
GetRawPmtt (
  OUT VOID    **ppPmtt,
  OUT UINT32  *pSize
  )
{
  *ppPmtt = NULL;
  *pSize  = 0;
  // In playback the platform is not consulted even when the session has no table; that case ends
  // as EFI_NOT_FOUND. On success the caller has to free the table with ReleasePool.
  if (ShimPbrMode () == SHIM_PBR_MODE_PLAYBACK) {
    if (EFI_ERROR (PbrGetTableRecord (&gPbrContext, PBR_TABLE_PMTT, ppPmtt, pSize))) {
      *ppPmtt = NULL;
    }
  } else if (EFI_ERROR (OsGetAcpiPmtt (ppPmtt, pSize))) {
    *ppPmtt = NULL;
  }
  return (*ppPmtt == NULL) ? EFI_NOT_FOUND : EFI_SUCCESS;
}

/// Volatile module nodes of a revision-1 PMTT, over every socket; reads stay inside Size.
static UINT64
SumPmtt1VolatileModules (
  IN const UINT8  *pTable,
  IN UINT32       Size
  )
{
  UINT32  Length;
  UINT64  Sum = 0;

  CopyBytes (&Length, pTable + 4, sizeof (Length));
  // The length stated in the table header is trimmed to the buffer size, so a table that claims
  // more than was delivered cannot lead the walk past the end.
  if (Length > Size) {
    Length = Size;
  }
  // No increment here: each branch advances Offset by a non-zero step or leaves the loop. The
  // condition also keeps Length - Offset, used in the checks below, from wrapping.
  for (UINT32 Offset = PMTT1_FIRST_NODE_OFFSET; Offset < Length;) {
    UINT8   Type;
    UINT16  NodeLength;

    if (Length - Offset < sizeof (PMTT_NODE_HEADER)) {
      break;
    }
    Type = pTable[Offset];
    CopyBytes (&NodeLength, pTable + Offset + 2, sizeof (NodeLength));
    // Socket and controller nodes are passed by the size of their own fields, not by NodeLength,
    // so the walk enters the nodes nested in them and reaches the modules.
    if (Type == PMTT1_NODE_SOCKET) {
      Offset += PMTT1_SOCKET_STEP;
    } else if (Type == PMTT1_NODE_IMC) {
      UINT32  ImcSize = GetPmtt1ImcNodeSize (pTable, Offset, Length);
      // A size of zero gives no way forward; without this exit the loop would stay on the same
      // node forever.
      if (ImcSize == 0) {
        break;
      }
      Offset += ImcSize;
    } else if (Type == PMTT1_NODE_MODULE) {
      UINT32  SizeMiB;
      UINT32  Handle;
      // The last field read below ends at byte 20 of the node, so a full module step must remain
      // in the table.
      if (Length - Offset < PMTT1_MODULE_STEP) {
        break;
      }
      CopyBytes (&SizeMiB, pTable + Offset + 12, sizeof (SizeMiB));
      CopyBytes (&Handle, pTable + Offset + 16, sizeof (Handle));
      // Counts a module that has an SMBIOS handle, is not flagged persistent and has a size. The
      // size is widened before the multiplication because 4096 MiB is already 2^32 bytes; 16384
      // MiB adds 17179869184.
      if (Handle != PMTT1_NO_SMBIOS_HANDLE && (pTable[Offset + 4] & PMTT1_FLAG_PERSISTENT) == 0 && SizeMiB != 0) {
        Sum = CapacityAdd (Sum, (UINT64)SizeMiB * SIZE_1MB);
      }
      Offset += PMTT1_MODULE_STEP;
    } else {
      // Other nodes are stepped over by their own length; a length too short ends the walk.
      if (NodeLength < sizeof (PMTT_NODE_HEADER)) {
        break;
      }
      Offset += NodeLength;
    }
  }
  return Sum;
}

// Sums the DDR capacity by a route that depends on the table revision. Revision 1 is read straight
// from the raw bytes, while for revision 2 the raw table only supplies the revision and the
// modules come from the parsed table, with sizes from SMBIOS. Every path after the table is
// obtained releases it.
EFI_STATUS
GetDDRPhysicalSize (
  IN  UINT16  SocketId,
  OUT UINT64  *pDDRRawCapacity
  )
{
  VOID        *pTable = NULL;
  UINT32      Size    = 0;
  UINT64      Sum     = 0;
  EFI_STATUS  ReturnCode = EFI_SUCCESS;

  if (pDDRRawCapacity == NULL) {
    NVDIMM_DBG ("Null pointer passed.");
    return EFI_INVALID_PARAMETER;
  }
  // Written on every exit: unknown until the sum is had.
  *pDDRRawCapacity = CAPACITY_UNKNOWN;
  if (EFI_ERROR (GetRawPmtt (&pTable, &Size))) {
    NVDIMM_DBG ("Failed to retrieve PMTT table.");
    NVDIMM_ERR_FAILURE ("GetRawPmtt(&pTable, &Size)", EFI_NOT_FOUND);
    return EFI_NOT_FOUND;
  }
  // Guarantees that the header fields read later, the length at byte 4 and the revision at byte 8,
  // lie inside the buffer.
  if (Size < PMTT1_FIRST_NODE_OFFSET) {
    ReleasePool (pTable);
    return EFI_NOT_FOUND;
  }

  switch (((const UINT8 *)pTable)[8]) {
    case 1:
      Sum = SumPmtt1VolatileModules ((const UINT8 *)pTable, Size);
      break;
    case 2: {
      const PARSED_PMTT  *pPmtt = gPlatformTables.pParsedPmtt;
      if (pPmtt == NULL) {
        NVDIMM_DBG ("Pmtt head not found.");
        ReturnCode = EFI_NOT_FOUND;
        break;
      }
      for (UINT32 Index = 0; Index < pPmtt->DDRModulesNum; Index++) {
        UINT64  Capacity = 0;
        if (!IsSocketSelected (SocketId, pPmtt->ppDDRModules[Index]->SocketId)) {
          continue;
        }
        ReturnCode = GetSmbiosDeviceSize (pPmtt->ppDDRModules[Index]->SmbiosHandle, &Capacity);
        // This break leaves only the loop. The error stays in ReturnCode, so the partial sum is
        // dropped after the switch and the output remains unknown.
        if (EFI_ERROR (ReturnCode)) {
          NVDIMM_DBG ("Smbios information could not be retrieved.");
          break;
        }
        Sum = CapacityAdd (Sum, Capacity);
      }
      break;
    }
    // A revision other than 1 or 2 yields a capacity of 0 with success, not an error.
    default:
      Sum = 0;
      break;
  }
  ReleasePool (pTable);
  if (!EFI_ERROR (ReturnCode)) {
    *pDDRRawCapacity = Sum;
  }
  return ReturnCode;
}

/// Whether a usable persistent module sits on the controller of a DDR module.
static EFI_STATUS
FindPairedPersistentModule (
  IN  const PMTT_MODULE_INFO  *pDdr,
  OUT BOOLEAN                 *pFound
  )
{
  const PARSED_PMTT  *pPmtt = gPlatformTables.pParsedPmtt;

  *pFound = FALSE;
  for (UINT32 Index = 0; Index < pPmtt->KOLVModulesNum; Index++) {
    const PMTT_MODULE_INFO  *pPm = pPmtt->ppKOLVModules[Index];
    const UINT16            Pid  = pPm->SmbiosHandle;   // a packed field, read by value
    DIMM                    *pDimm;

    if (pPm->SocketId != pDdr->SocketId || pPm->DieId != pDdr->DieId || pPm->ImcId != pDdr->ImcId) {
      continue;
    }
    pDimm = GetDimmByPid (Pid, GetDimmList ());
    if (pDimm == NULL) {
      NVDIMM_DBG ("Failed to retrieve the KOLVM pid %x", Pid);
      return EFI_NOT_FOUND;
    }
    if (IsDimmManageable (pDimm) && !pDimm->NonFunctional && !IsDimmConfigStatus12Or15 (pDimm)) {
      *pFound = TRUE;
      return EFI_SUCCESS;
    }
  }
  return EFI_SUCCESS;
}

// Counts DDR channels, not modules, that can act as cache. With cross-tile caching each selected
// channel counts; otherwise its controller must also hold a usable persistent module. The output
// is left untouched on an error return.
EFI_STATUS
GetChannelCountWithUsableDDRCache (
  IN  UINT16  SocketId,
  OUT UINT32  *pChannelCount
  )
{
  const PARSED_PMTT       *pPmtt;
  const PMTT_MODULE_INFO  *pPrevious = NULL;
  BOOLEAN                 CrossTile  = FALSE;
  UINT32                  Count      = 0;
  EFI_STATUS              ReturnCode;

  if (pChannelCount == NULL) {
    NVDIMM_DBG ("Null pointer passed.");
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = CheckIsCrossTileCachingSupported (&CrossTile);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Unable to determine if cross-tile caching supported.");
    return ReturnCode;
  }
  pPmtt = gPlatformTables.pParsedPmtt;
  if (pPmtt == NULL) {
    NVDIMM_DBG ("Pmtt head not found.");
    return EFI_NOT_FOUND;
  }
  for (UINT32 Index = 0; Index < pPmtt->DDRModulesNum; Index++) {
    const PMTT_MODULE_INFO  *pDdr = pPmtt->ppDDRModules[Index];
    BOOLEAN                 Paired;

    if (!IsSocketSelected (SocketId, pDdr->SocketId)) {
      continue;
    }
    // Only the previous selected entry is compared, so the modules of a channel must be adjacent
    // in the table to count once. Entries on channels 0, 0, 1 of one controller give two channels.
    if (pPrevious != NULL && pPrevious->SocketId == pDdr->SocketId && pPrevious->DieId == pDdr->DieId &&
        pPrevious->ImcId == pDdr->ImcId && pPrevious->ChannelId == pDdr->ChannelId)
    {
      continue;
    }
    // Remembered before the pairing test, so the second module of an unpaired channel is skipped
    // as well and not looked up again.
    pPrevious = pDdr;
    if (CrossTile) {
      Count++;
      continue;
    }
    if (FindPairedPersistentModule (pDdr, &Paired) == EFI_NOT_FOUND) {
      // A persistent entry without a record ends the count: none can be trusted.
      *pChannelCount = 0;
      return EFI_SUCCESS;
    }
    if (Paired) {
      Count++;
    }
  }
  *pChannelCount = Count;
  return EFI_SUCCESS;
}

// Adds up DDR that cannot serve as cache in 2LM. Unlike the channel count, it works per module,
// and a missing parsed table is a success with size 0.
EFI_STATUS
GetUnusableDDRCacheSizeFor2LM (
  IN  UINT16  SocketId,
  OUT UINT64  *pUnusableSize
  )
{
  const PARSED_PMTT  *pPmtt;
  BOOLEAN            CrossTile       = FALSE;
  BOOLEAN            NonPorCrossTile = FALSE;
  UINT64             Total           = 0;
  UINT64             Unusable        = 0;
  UINT32             PairedCount     = 0;
  EFI_STATUS         ReturnCode;

  if (pUnusableSize == NULL) {
    NVDIMM_DBG ("Null pointer passed.");
    return EFI_INVALID_PARAMETER;
  }
  *pUnusableSize = 0;
  ReturnCode = CheckIsCrossTileCachingSupported (&CrossTile);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Unable to determine if cross-tile caching supported.");
    return ReturnCode;
  }
  ReturnCode = CheckIsNonPorCrossTileSupportedConfig (&NonPorCrossTile);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("CheckIsNonPorCrossTileSupportedConfig failed.");
    return ReturnCode;
  }
  pPmtt = gPlatformTables.pParsedPmtt;
  if (pPmtt == NULL) {
    NVDIMM_DBG ("Pmtt head not found.");
    return EFI_SUCCESS;
  }
  for (UINT32 Index = 0; Index < pPmtt->DDRModulesNum; Index++) {
    const PMTT_MODULE_INFO  *pDdr    = pPmtt->ppDDRModules[Index];
    UINT64                  Capacity = 0;
    BOOLEAN                 Paired;

    if (!IsSocketSelected (SocketId, pDdr->SocketId)) {
      continue;
    }
    ReturnCode = GetSmbiosDeviceSize (pDdr->SmbiosHandle, &Capacity);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_WARN ("Error in retrieving Information from SMBIOS tables");
      return ReturnCode;
    }
    Total = CapacityAdd (Total, Capacity);
    // A persistent entry without a record ends the calculation with success, and the output keeps
    // the 0 set at the start; the sums gathered so far are discarded.
    if (FindPairedPersistentModule (pDdr, &Paired) == EFI_NOT_FOUND) {
      return EFI_SUCCESS;
    }
    if (Paired) {
      PairedCount++;
    } else if (!CrossTile) {
      Unusable = CapacityAdd (Unusable, Capacity);
    }
  }
  // With no pair at all, the whole DDR capacity is unusable, even where cross-tile caching left
  // Unusable at 0, unless the configuration is reported as a supported non-POR one. Without
  // cross-tile caching, two 16 GiB modules give 16 GiB if one is paired and 32 GiB if neither is.
  if (PairedCount == 0 && !NonPorCrossTile) {
    Unusable = Total;
  }
  *pUnusableSize = Unusable;
  return EFI_SUCCESS;
}

EFI_STATUS
GetDDRCapacities (
  IN  UINT16  SocketId,
  OUT UINT64  *pDDRRawCapacity,
  OUT UINT64  *pDDRCacheCapacity OPTIONAL,
  OUT UINT64  *pDDRVolatileCapacity OPTIONAL,
  OUT UINT64  *pDDRInaccessibleCapacity OPTIONAL
  )
{
  EFI_STATUS  ReturnCode;
  EFI_STATUS  Kept;
  UINT32      MemoryMode = 0;
  UINT64      Value      = 0;
  UINT64      Mapped     = 0;
  UINT64      Module[6];

  // The inaccessible part is computed from the cache and volatile outputs, which are dereferenced
  // at the end, so asking for it requires both of them.
  if (pDDRRawCapacity == NULL ||
      (pDDRInaccessibleCapacity != NULL && (pDDRCacheCapacity == NULL || pDDRVolatileCapacity == NULL)))
  {
    NVDIMM_DBG ("Invalid parameter");
    return EFI_INVALID_PARAMETER;
  }

  // Whatever exit is taken, every output given says what is known.
  *pDDRRawCapacity = CAPACITY_UNKNOWN;
  if (pDDRCacheCapacity != NULL) {
    *pDDRCacheCapacity = CAPACITY_UNKNOWN;
  }
  if (pDDRVolatileCapacity != NULL) {
    *pDDRVolatileCapacity = CAPACITY_UNKNOWN;
  }
  if (pDDRInaccessibleCapacity != NULL) {
    *pDDRInaccessibleCapacity = CAPACITY_UNKNOWN;
  }

  ReturnCode = CurrentMemoryMode (&MemoryMode);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Unable to determine current memory mode");
    return ReturnCode;
  }

  // A failure here does not stop the call: the other outputs are still worked out and this status
  // is returned at the end. The raw output then stays unknown, which makes the inaccessible figure
  // unknown too.
  Kept = GetDDRPhysicalSize (SocketId, &Value);
  if (EFI_ERROR (Kept)) {
    NVDIMM_ERR ("Ignoring but preserving failure with %s. RC: %d", "GetDDRPhysicalSize(SocketId, pDDRRawCapacity)",
                Kept);
  } else {
    *pDDRRawCapacity = Value;
  }

  if (pDDRCacheCapacity != NULL) {
    ReturnCode = RetrievePcatSocketSkuCachedMemory (SOCKET_ID_ALL, &Value);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_ERR_FAILURE ("RetrievePcatSocketSkuCachedMemory(SOCKET_ID_ALL, pDDRCacheCapacity)", ReturnCode);
      return ReturnCode;
    }
    *pDDRCacheCapacity = Value;
  }

  if (pDDRVolatileCapacity != NULL) {
    ReturnCode = RetrievePcatSocketSkuTotalMappedMemory (SOCKET_ID_ALL, &Mapped);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_ERR_FAILURE ("RetrievePcatSocketSkuTotalMappedMemory(SOCKET_ID_ALL, &TotalMappedMemory)", ReturnCode);
      return ReturnCode;
    }
    ReturnCode = GetTotalKolvmCapacities (GetDimmList (), &Module[0], &Module[1], &Module[2], &Module[3], &Module[4],
                                          &Module[5]);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_ERR_FAILURE ("GetTotalKolvmCapacities(pDimms, ...)", ReturnCode);
      return ReturnCode;
    }
    // Module[1] is the modules' volatile capacity, Module[2] their App Direct capacity.
    Value = CapacityAdd (Module[2], Module[1]);
    // The DDR volatile share is what remains of the mapped memory after the modules' part. Modules
    // that exceed the mapped total are an error except in 2LM, where the share is 0. An unknown
    // module total takes the other branch, and CapacitySub carries it through as unknown.
    if (Value != CAPACITY_UNKNOWN && Mapped < Value) {
      NVDIMM_DBG ("Total mapped KOLVM Persistent & Volatile capacity cannot be larger than total mapped memory.");
      if (MemoryMode != VOLATILE_MODE_2LM) {
        return EFI_DEVICE_ERROR;
      }
      NVDIMM_DBG ("But, in Memory Mode DDR volatile capacity is always 0 (it is used as cache)");
      *pDDRVolatileCapacity = 0;
    } else {
      *pDDRVolatileCapacity = CapacitySub (Mapped, Value);
    }
  }

  // With raw 64 GiB, volatile 0 and cache 48 GiB, 16 GiB are inaccessible. An unknown term makes
  // the result unknown.
  if (pDDRInaccessibleCapacity != NULL) {
    *pDDRInaccessibleCapacity = CapacitySub (CapacitySub (*pDDRRawCapacity, *pDDRVolatileCapacity), *pDDRCacheCapacity);
  }

  // Success here still depends on the physical size lookup, whose failure was held back until the
  // remaining outputs were filled.
  return Kept;
}

// Picks the calculation by the mode passed in, not by the platform's current mode, so a caller can
// ask about a mode that is not active. The output is written only on success.
EFI_STATUS
GetTotalUsableDDRCacheSize (
  IN  UINT16  SocketId,
  IN  UINT32  MemoryMode,
  OUT UINT64  *pDDRCacheSize
  )
{
  EFI_STATUS  ReturnCode;
  UINT64      Physical  = 0;
  UINT64      Unusable  = 0;
  UINT64      PerChannel = 0;
  UINT32      Channels  = 0;

  if (pDDRCacheSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  switch (MemoryMode) {
    case VOLATILE_MODE_1LM:
      *pDDRCacheSize = 0;
      return EFI_SUCCESS;
    case VOLATILE_MODE_2LM:
      ReturnCode = GetDDRPhysicalSize (SocketId, &Physical);
      if (!EFI_ERROR (ReturnCode)) {
        ReturnCode = GetUnusableDDRCacheSizeFor2LM (SocketId, &Unusable);
      }
      if (EFI_ERROR (ReturnCode)) {
        NVDIMM_DBG ("Could not retrieve memory capacity.");
        return ReturnCode;
      }
      // The unusable part is a share of the same modules; never below 0.
      *pDDRCacheSize = CapacitySub (Physical, Unusable);
      return EFI_SUCCESS;
    // In mixed mode the cache is a fixed amount per channel: 8 GiB per channel over 6 usable
    // channels gives 48 GiB.
    case VOLATILE_MODE_1LM_2LM:
      ReturnCode = RetrievePcatDDRCacheSize (&PerChannel);
      if (EFI_ERROR (ReturnCode)) {
        NVDIMM_DBG ("Could not retrieve DDR cache size.");
        return ReturnCode;
      }
      ReturnCode = GetChannelCountWithUsableDDRCache (SocketId, &Channels);
      if (EFI_ERROR (ReturnCode)) {
        NVDIMM_DBG ("GetChannelCountWithUsableDDRCache failed.");
        return ReturnCode;
      }
      *pDDRCacheSize = PerChannel * Channels;
      return EFI_SUCCESS;
    default:
      NVDIMM_DBG ("Unsupported mode discovered.");
      return EFI_UNSUPPORTED;
  }
}
