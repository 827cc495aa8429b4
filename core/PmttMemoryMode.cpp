/** @file
  The memory-mode decision on a raw PMTT: a walk of the nodes of revision 1,
  the parsed modules of revision 2.
**/

#include <core/PmttMemoryMode.h>

#include <core/PlatformCapabilities.h>
#include <core/PlatformTables.h>
#include <core/PmttWalk.h>
#include <shim/DebugLog.h>

/**
  The Length of the node at Offset when it lies, with at least Minimum bytes,
  before End; FALSE for a node of length 0 or one that runs past End.
**/
static BOOLEAN
GetPmttNodeLength (
  IN  const UINT8  *pTable,
  IN  UINT64       Offset,
  IN  UINT64       End,
  IN  UINT32       Minimum,
  OUT UINT32       *pLength
  )
{
  UINT16  Length;

  // Callers keep Offset below End, so the unsigned difference cannot wrap. The header has to fit
  // before its Length is read.
  if (End - Offset < sizeof (PMTT_NODE_HEADER)) {
    return FALSE;
  }

  Length = reinterpret_cast<const PMTT_NODE_HEADER *>(pTable + Offset)->Length;
  // A zero Length would keep the callers' loops on the same node forever. Comparing with the bytes
  // left avoids adding to Offset: with 20 bytes left, a Length of 24 is refused.
  if (Length == 0 || Length < Minimum || Length > End - Offset) {
    return FALSE;
  }

  *pLength = Length;
  return TRUE;
}

/**
  Scans the modules of a revision 1 memory controller.

  @retval TRUE   The controller has persistent memory, or no DDR.
  @retval FALSE  It has DDR only, or a node is corrupt (*pCorrupt set).
**/
static BOOLEAN
IsControllerPairedRev1 (
  IN  const UINT8  *pTable,
  IN  UINT64       Start,
  IN  UINT64       End,
  OUT BOOLEAN      *pCorrupt
  )
{
  const PMTT1_MODULE  *pModule;
  UINT64              Offset;
  UINT32              Length;
  BOOLEAN             HasDdr;

  HasDdr = FALSE;
  for (Offset = Start; Offset < End; Offset += Length) {
    if (!GetPmttNodeLength (pTable, Offset, End, sizeof (PMTT_NODE_HEADER), &Length)) {
      *pCorrupt = TRUE;
      return FALSE;
    }

    pModule = reinterpret_cast<const PMTT1_MODULE *>(pTable + Offset);
    if (pModule->Header.Type != PMTT_TYPE_MODULE || pModule->Header.Flags == 0) {
      continue;
    }

    // The common header was enough until here; SizeOfDimm lies beyond it, so the node must hold
    // the whole module structure.
    if (Length < sizeof (PMTT1_MODULE)) {
      *pCorrupt = TRUE;
      return FALSE;
    }

    if (pModule->SizeOfDimm == 0) {
      continue;
    }

    // One persistent module settles the controller, whatever DDR came before it; the nodes behind
    // it are not read.
    if ((pModule->Header.Flags & PMTT_FLAG_NON_VOLATILE) != 0) {
      return TRUE;
    }

    HasDdr = TRUE;
  }

  // With no counted module, or an empty range, HasDdr is still FALSE and the controller passes.
  return !HasDdr;
}

/// The raw walk of a revision 1 PMTT of Length bytes.
static BOOLEAN
IsMemoryModeAllowedRev1 (
  IN const UINT8  *pTable,
  IN UINT32       TableLength
  )
{
  const PMTT_NODE_HEADER  *pNode;
  UINT64                  Offset;
  UINT64                  Child;
  UINT32                  Length;
  UINT32                  ChildLength;
  UINT32                  ImcSize;
  BOOLEAN                 Scanned;
  BOOLEAN                 Corrupt;

  Scanned = FALSE;
  Corrupt = FALSE;
  for (Offset = ACPI_TABLE_HEAD_SIZE; Offset < TableLength; Offset += Length) {
    if (!GetPmttNodeLength (pTable, Offset, TableLength, sizeof (PMTT_NODE_HEADER), &Length)) {
      NVDIMM_DBG ("Corrupt PMTT node, memory mode not allowed.");
      return FALSE;
    }

    pNode = reinterpret_cast<const PMTT_NODE_HEADER *>(pTable + Offset);
    // The first node that is not a socket ends the walk, and the controllers scanned so far
    // decide.
    if (pNode->Type != PMTT_TYPE_SOCKET) {
      break;
    }

    if (pNode->Flags == 0) {
      continue;
    }

    if (Length < sizeof (PMTT1_SOCKET)) {
      NVDIMM_DBG ("Corrupt PMTT node, memory mode not allowed.");
      return FALSE;
    }

    for (Child = Offset + sizeof (PMTT1_SOCKET); Child < Offset + Length; Child += ChildLength) {
      // The limit is the socket's end, not the table's, so a child cannot reach into the next
      // socket.
      if (!GetPmttNodeLength (pTable, Child, Offset + Length, sizeof (PMTT_NODE_HEADER), &ChildLength)) {
        NVDIMM_DBG ("Corrupt PMTT node, memory mode not allowed.");
        return FALSE;
      }

      pNode = reinterpret_cast<const PMTT_NODE_HEADER *>(pTable + Child);
      if (pNode->Type != PMTT_TYPE_IMC || pNode->Flags == 0) {
        continue;
      }

      // The modules follow the controller's own list of proximity domains.
      ImcSize = GetPmtt1ImcNodeSize (pTable, Child, Child + ChildLength);
      if (ImcSize == 0) {
        NVDIMM_DBG ("Corrupt PMTT node, memory mode not allowed.");
        return FALSE;
      }

      Scanned = TRUE;
      if (!IsControllerPairedRev1 (pTable, Child + ImcSize, Child + ChildLength, &Corrupt)) {
        if (Corrupt) {
          NVDIMM_DBG ("Corrupt PMTT node, memory mode not allowed.");
        }
        return FALSE;
      }
    }
  }

  // Every scanned controller passed. A table in which no controller was scanned gives FALSE.
  return Scanned;
}

/// The decision from the parsed revision 2 PMTT of gPlatformTables.
static BOOLEAN
IsMemoryModeAllowedRev2 (
  VOID
  )
{
  const PARSED_PMTT       *pPmtt;
  const PMTT_MODULE_INFO  *pDdr;
  const PMTT_MODULE_INFO  *pPm;
  BOOLEAN                 CrossTile;
  BOOLEAN                 NonPorCrossTile;
  BOOLEAN                 Paired;
  UINT32                  DdrIndex;
  UINT32                  PmIndex;

  pPmtt = gPlatformTables.pParsedPmtt;
  if (pPmtt == NULL || pPmtt->iMCsNum == 0) {
    NVDIMM_DBG ("Incorrect PMTT table");
    return FALSE;
  }

  if (EFI_ERROR (CheckIsCrossTileCachingSupported (&CrossTile))) {
    NVDIMM_DBG ("Unable to determine if cross-tile caching supported.");
    return FALSE;
  }

  if (EFI_ERROR (CheckIsNonPorCrossTileSupportedConfig (&NonPorCrossTile))) {
    NVDIMM_DBG ("CheckIsNonPorCrossTileSupportedConfig failed.");
    return FALSE;
  }

  // This must precede the pairing loop: the one DDR and the one persistent module are on different
  // controllers, so the loop would find no pair and refuse.
  if (NonPorCrossTile) {
    return TRUE;
  }

  // Without this check the loop would not run, and the final return would give TRUE when caching
  // cannot cross tiles.
  if (pPmtt->DDRModulesNum == 0) {
    return FALSE;
  }

  for (DdrIndex = 0; DdrIndex < pPmtt->DDRModulesNum; DdrIndex++) {
    pDdr   = pPmtt->ppDDRModules[DdrIndex];
    Paired = FALSE;
    for (PmIndex = 0; PmIndex < pPmtt->KOLVModulesNum && !Paired; PmIndex++) {
      pPm    = pPmtt->ppKOLVModules[PmIndex];
      Paired = pPm->SocketId == pDdr->SocketId && pPm->DieId == pDdr->DieId && pPm->ImcId == pDdr->ImcId;
    }

    // Across tiles one paired DDR module is enough to allow; otherwise one unpaired module is
    // enough to refuse. With DDR on controllers 0 and 1 of a die and persistent memory only on 0,
    // the first case returns TRUE, the second FALSE.
    if (CrossTile && Paired) {
      return TRUE;
    }

    if (!CrossTile && !Paired) {
      return FALSE;
    }
  }

  // At this point cross-tile means that no DDR module found a partner, and otherwise that every
  // one did.
  return !CrossTile;
}

// Checks the raw table's size, length and checksum before its revision selects the walk. Revision
// 2 takes just the revision from these bytes and the modules from gPlatformTables, so the PCAT and
// PMTT must be parsed into that record first.
BOOLEAN
CheckIsMemoryModeAllowed (
  IN const VOID  *pPmtt OPTIONAL,
  IN UINT32      PmttSize
  )
{
  const UINT8  *pBytes;
  UINT32       Length;
  UINT32       Index;
  UINT8        Sum;

  if (pPmtt == NULL) {
    return FALSE;
  }

  pBytes = static_cast<const UINT8 *>(pPmtt);
  if (PmttSize < ACPI_TABLE_HEAD_SIZE) {
    NVDIMM_DBG ("The PMTT table is shorter than its header says.");
    return FALSE;
  }

  Length = static_cast<const ACPI_TABLE_HEADER *>(pPmtt)->Length;
  if (Length < ACPI_TABLE_HEAD_SIZE || Length > PmttSize) {
    NVDIMM_DBG ("The PMTT table is shorter than its header says.");
    return FALSE;
  }

  Sum = 0;
  // The sum is kept modulo 256: bytes that add up to 0x200 leave 0 and pass, 0x201 leaves 1 and
  // fails.
  for (Index = 0; Index < Length; Index++) {
    Sum = (UINT8)(Sum + pBytes[Index]);
  }

  if (Sum != 0) {
    NVDIMM_WARN ("The checksum of PMTT table is invalid.");
    return FALSE;
  }

  switch (static_cast<const ACPI_TABLE_HEADER *>(pPmtt)->Revision) {
    case PMTT_TABLE_REVISION_1:
      return IsMemoryModeAllowedRev1 (pBytes, Length);
    case PMTT_TABLE_REVISION_2:
      return IsMemoryModeAllowedRev2 ();
    default:
      return FALSE;
  }
}
