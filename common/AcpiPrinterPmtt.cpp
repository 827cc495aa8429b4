/** @file
  The raw PMTT printer: every topology node of a revision 1 or 2 table as one
  sub-table, in table order.
**/

#include "AcpiPrinterInternal.h"

#include <Library/MemoryAllocationLib.h>
#include <common/Convert.h>
#include <core/PmttWalk.h>
#include <shim/DebugLog.h>

// Vendor-specific nodes share one type number, so PrintPmttVendorNode compares their UUID with
// these three to tell a die, a channel and a slot apart.
static const EFI_GUID  mDieUuid     = PMTT_TYPE_DIE_UUID;
static const EFI_GUID  mChannelUuid = PMTT_TYPE_CHANNEL_UUID;
static const EFI_GUID  mSlotUuid    = PMTT_TYPE_SLOT_UUID;

VOID
PrintPmttCommonHeader (
  IN const PMTT_NODE_HEADER  *pNode,
  IN PRINTER_CONTEXT         *pPrinterCtx,
  IN UINT8                   Revision
  )
{
  if (pNode == NULL || pPrinterCtx == NULL) {
    NVDIMM_DBG ("NULL Pointer provided");
    return;
  }

  // The revision decides how much may be read behind pNode: revision 2 nodes have a longer header,
  // with the device count after the common part. It is therefore checked before any field is
  // printed.
  if (Revision != PMTT_TABLE_REVISION_1 && Revision != PMTT_TABLE_REVISION_2) {
    NVDIMM_DBG ("Unknown PMTT Revision: %02x\n", Revision);
    return;
  }

  ACPI_SUB_KEY (u"Type", u"%hhu", pNode->Type);
  ACPI_SUB_KEY (u"Reserved1", u"%hhu", pNode->Reserved1);
  ACPI_SUB_KEY (u"Length", u"%hu", pNode->Length);
  ACPI_SUB_KEY (u"Flags", u"%hu", pNode->Flags);
  ACPI_SUB_KEY (u"Reserved2", u"%hu", pNode->Reserved2);
  if (Revision == PMTT_TABLE_REVISION_2) {
    // The caller has checked that the revision 2 header is there.
    ACPI_SUB_KEY (u"NumOfMemoryDevices", u"%u", reinterpret_cast<const PMTT_COMMON_HEADER *>(pNode)->NoOfMemoryDevices);
  }
}

/**
  The fixed part of a node of a known type, which the walk steps over; 0 for
  a type the revision does not have.
**/
static UINT32
PmttNodeAdvance (
  IN UINT8  Type,
  IN UINT8  Revision
  )
{
  // Vendor-specific nodes exist in revision 2 only. In a revision 1 table that type gives 0 like
  // an unknown one, and PrintPmttNodes then steps over the node by its Length without printing it.
  if (Revision == PMTT_TABLE_REVISION_1) {
    switch (Type) {
      case PMTT_TYPE_SOCKET: return sizeof (PMTT1_SOCKET);
      case PMTT_TYPE_IMC:    return sizeof (PMTT1_IMC);
      case PMTT_TYPE_MODULE: return sizeof (PMTT1_MODULE);
      default:               return 0;
    }
  }

  switch (Type) {
    case PMTT_TYPE_SOCKET:          return sizeof (PMTT_SOCKET);
    case PMTT_TYPE_IMC:             return sizeof (PMTT_IMC);
    case PMTT_TYPE_MODULE:          return sizeof (PMTT_MODULE);
    case PMTT_TYPE_VENDOR_SPECIFIC: return sizeof (PMTT_VENDOR_ID_NODE);
    default:                        return 0;
  }
}

static VOID
PrintPmttRev1Node (
  IN const UINT8      *pNode,
  IN UINT32           NodeSize,
  IN PRINTER_CONTEXT  *pPrinterCtx
  )
{
  const PMTT_NODE_HEADER  *pHeader;

  // The caller has made sure that NodeSize bytes lie within the table, so the casts below need no
  // further checks.
  pHeader = reinterpret_cast<const PMTT_NODE_HEADER *>(pNode);
  AcpiBeginSubTable ();
  switch (pHeader->Type) {
    case PMTT_TYPE_SOCKET: {
      const PMTT1_SOCKET  *pSocket = reinterpret_cast<const PMTT1_SOCKET *>(pNode);
      ACPI_SUB_TEXT (u"TableType", u"Socket");
      PrintPmttCommonHeader (pHeader, pPrinterCtx, PMTT_TABLE_REVISION_1);
      ACPI_SUB_KEY (u"SocketId", u"%hu", pSocket->SocketId);
      ACPI_SUB_KEY (u"Reserved3", u"%hu", pSocket->Reserved3);
      break;
    }
    case PMTT_TYPE_IMC: {
      const PMTT1_IMC  *pImc = reinterpret_cast<const PMTT1_IMC *>(pNode);
      ACPI_SUB_TEXT (u"TableType", u"iMC");
      PrintPmttCommonHeader (pHeader, pPrinterCtx, PMTT_TABLE_REVISION_1);
      ACPI_SUB_KEY (u"ReadLatency", u"%u", pImc->ReadLatency);
      ACPI_SUB_KEY (u"WriteLatency", u"%u", pImc->WriteLatency);
      ACPI_SUB_KEY (u"ReadBW", u"%u", pImc->ReadBW);
      ACPI_SUB_KEY (u"WriteBW", u"%u", pImc->WriteBW);
      ACPI_SUB_KEY (u"OptimalAccessUnit", u"%hu", pImc->OptimalAccessUnit);
      ACPI_SUB_KEY (u"OptimalAccessAlignment", u"%hu", pImc->OptimalAccessAlignment);
      ACPI_SUB_KEY (u"Reserved3", u"%hu", pImc->Reserved3);
      // The count is printed as stored, but of the domain list itself only the first entry is
      // shown below, and only if the node is large enough to hold one.
      ACPI_SUB_KEY (u"NoOfProximityDomains", u"%hu", pImc->NoOfProximityDomains);
      // A controller without domains has no first domain to show.
      if (NodeSize >= PMTT1_IMC_FIXED_SIZE + PMTT1_IMC_DOMAIN_SIZE) {
        ACPI_SUB_KEY (u"ProximityDomainArray", u"%u", pImc->ProximityDomainArray);
      }
      break;
    }
    // PrintPmttNodes passes on only types with a known size, which leaves the module as the one
    // remaining type in revision 1.
    default: {
      const PMTT1_MODULE  *pModule = reinterpret_cast<const PMTT1_MODULE *>(pNode);
      ACPI_SUB_TEXT (u"TableType", u"MODULE");
      PrintPmttCommonHeader (pHeader, pPrinterCtx, PMTT_TABLE_REVISION_1);
      ACPI_SUB_KEY (u"PhysicalComponentId", u"%hu", pModule->PhysicalComponentId);
      ACPI_SUB_KEY (u"Reserved3", u"%hu", pModule->Reserved3);
      ACPI_SUB_KEY (u"SizeOfDimm", u"%u", pModule->SizeOfDimm);
      ACPI_SUB_KEY (u"SmbiosHandle", u"0x%08x", pModule->SmbiosHandle);
      break;
    }
  }
}

static VOID
PrintPmttVendorNode (
  IN const PMTT_VENDOR_ID_NODE  *pVendor,
  IN PRINTER_CONTEXT            *pPrinterCtx
  )
{
  EFI_GUID      Uuid;
  const CHAR16  *pKind;
  const CHAR16  *pIdKey;
  CHAR16        *pUuidText;

  // The UUID is copied out of the node so that it can be compared and formatted as an EFI_GUID
  // whatever the alignment of the node.
  CopyBytes (&Uuid, pVendor->Vendor.TypeUuid, sizeof (Uuid));
  pKind  = NULL;
  pIdKey = NULL;
  if (GuidEquals (&Uuid, &mDieUuid)) {
    pKind  = u"Die";
    pIdKey = u"DieId";
  } else if (GuidEquals (&Uuid, &mChannelUuid)) {
    pKind  = u"Channel";
    pIdKey = u"ChannelId";
  } else if (GuidEquals (&Uuid, &mSlotUuid)) {
    pKind  = u"Slot";
    pIdKey = u"SlotId";
  }

  // With an unknown UUID there is neither a table type nor an id key, as the meaning of the id
  // depends on the kind. The header, the UUID and the reserved field are still printed.
  if (pKind != NULL) {
    ACPI_SUB_TEXT (u"TableType", pKind);
    ACPI_SUB_KEY (pIdKey, u"%hu", pVendor->Id);
  }

  PrintPmttCommonHeader (&pVendor->Vendor.Header.Header, pPrinterCtx, PMTT_TABLE_REVISION_2);
  pUuidText = GuidToString (&Uuid);
  ACPI_SUB_KEY (u"TypeUUID", u"%ls", pUuidText != NULL ? pUuidText : u"");
  ACPI_SUB_KEY (u"Reserved3", u"%hu", pVendor->Reserved3);
  ReleasePool (pUuidText);
}

static VOID
PrintPmttRev2Node (
  IN const UINT8      *pNode,
  IN PRINTER_CONTEXT  *pPrinterCtx
  )
{
  const PMTT_COMMON_HEADER  *pHeader;

  pHeader = reinterpret_cast<const PMTT_COMMON_HEADER *>(pNode);
  AcpiBeginSubTable ();
  switch (pHeader->Header.Type) {
    case PMTT_TYPE_SOCKET: {
      const PMTT_SOCKET  *pSocket = reinterpret_cast<const PMTT_SOCKET *>(pNode);
      ACPI_SUB_TEXT (u"TableType", u"Socket");
      PrintPmttCommonHeader (&pHeader->Header, pPrinterCtx, PMTT_TABLE_REVISION_2);
      ACPI_SUB_KEY (u"SocketId", u"%hu", pSocket->SocketId);
      ACPI_SUB_KEY (u"Reserved3", u"%hu", pSocket->Reserved3);
      break;
    }
    case PMTT_TYPE_IMC: {
      const PMTT_IMC  *pImc = reinterpret_cast<const PMTT_IMC *>(pNode);
      ACPI_SUB_TEXT (u"TableType", u"iMC");
      PrintPmttCommonHeader (&pHeader->Header, pPrinterCtx, PMTT_TABLE_REVISION_2);
      ACPI_SUB_KEY (u"MemControllerId", u"%hu", pImc->MemControllerId);
      ACPI_SUB_KEY (u"Reserved3", u"%hu", pImc->Reserved3);
      break;
    }
    case PMTT_TYPE_MODULE: {
      const PMTT_MODULE  *pModule = reinterpret_cast<const PMTT_MODULE *>(pNode);
      ACPI_SUB_TEXT (u"TableType", u"MODULE");
      PrintPmttCommonHeader (&pHeader->Header, pPrinterCtx, PMTT_TABLE_REVISION_2);
      ACPI_SUB_KEY (u"SmbiosHandle", u"0x%08x", pModule->SmbiosHandle);
      break;
    }
    // Only four types have a size in revision 2, and three are handled above, so this is the
    // vendor-specific node.
    default:
      PrintPmttVendorNode (reinterpret_cast<const PMTT_VENDOR_ID_NODE *>(pNode), pPrinterCtx);
      break;
  }
}

/**
  Walks the nodes of a table of End bytes. A node of a known type is printed
  and stepped over by its fixed part (for a revision-1 memory controller,
  with its list of proximity domains); a node of another type is stepped over
  by its own Length. The walk ends at a node whose head or fixed part runs
  past the table, and at an unknown node whose Length cannot move it on.
**/
static VOID
PrintPmttNodes (
  IN const UINT8      *pTable,
  IN UINT32           End,
  IN UINT8            Revision,
  IN PRINTER_CONTEXT  *pPrinterCtx
  )
{
  const PMTT_NODE_HEADER  *pNode;
  UINT64                  Offset;
  UINT32                  HeaderSize;
  UINT32                  Advance;

  HeaderSize = Revision == PMTT_TABLE_REVISION_1 ? sizeof (PMTT_NODE_HEADER) : sizeof (PMTT_COMMON_HEADER);
  // Offset has 64 bits, so adding a 32-bit Advance cannot wrap it back into the table. The step
  // also runs after the continue below, which is why Advance must be set and non-zero on each path
  // that stays in the loop.
  for (Offset = ACPI_TABLE_HEAD_SIZE; Offset < End; Offset += Advance) {
    // Offset is below End here, so the subtraction cannot underflow. The whole header must be
    // present before Type, Length or the revision 2 device count is read.
    if (End - Offset < HeaderSize) {
      NVDIMM_DBG ("PMTT node at offset %d runs past the end of the table.", Offset);
      return;
    }

    pNode = reinterpret_cast<const PMTT_NODE_HEADER *>(pTable + Offset);
    if (Revision == PMTT_TABLE_REVISION_2) {
      NVDIMM_DBG ("Common table length: %d, mem devices: %d, Type: %d\n", (UINT32)pNode->Length,
                  (UINT32)reinterpret_cast<const PMTT_COMMON_HEADER *>(pNode)->NoOfMemoryDevices, (UINT32)pNode->Type);
    }

    Advance = PmttNodeAdvance (pNode->Type, Revision);
    // This test has to come before the one for unknown types: it replaces the fixed size with the
    // real one, and a 0 here means a node that does not fit, not an unknown type.
    if (Revision == PMTT_TABLE_REVISION_1 && pNode->Type == PMTT_TYPE_IMC) {
      // Its domain list sets its size.
      Advance = GetPmtt1ImcNodeSize (pTable, Offset, End);
      if (Advance == 0) {
        NVDIMM_DBG ("PMTT node at offset %d runs past the end of the table.", Offset);
        return;
      }
    } else if (Advance == 0) {
      // A Length below the header size cannot be a whole node. With a Length of 0 the walk would
      // stay at the same offset for ever.
      if (pNode->Length < HeaderSize) {
        NVDIMM_DBG ("Unknown PMTT node of length %d ends the table.", (UINT32)pNode->Length);
        return;
      }

      // An unknown node is skipped without being printed: at offset 100 with a Length of 24, the
      // walk goes on at 124. A Length that leads past the table simply ends the loop.
      Advance = pNode->Length;
      continue;
    }

    // The header check above covers only the start of the node. The printers read the fixed part
    // too, so all of it must lie before End.
    if (End - Offset < Advance) {
      NVDIMM_DBG ("PMTT node at offset %d runs past the end of the table.", Offset);
      return;
    }

    if (Revision == PMTT_TABLE_REVISION_1) {
      PrintPmttRev1Node (pTable + Offset, Advance, pPrinterCtx);
    } else {
      PrintPmttRev2Node (pTable + Offset, pPrinterCtx);
    }
  }
}

/// The nodes of a revision 1 table of End bytes.
static VOID
PrintPmttRev1 (
  IN const UINT8      *pTable,
  IN UINT32           End,
  IN PRINTER_CONTEXT  *pPrinterCtx
  )
{
  if (End <= ACPI_TABLE_HEAD_SIZE) {
    return;
  }

  PrintPmttNodes (pTable, End, PMTT_TABLE_REVISION_1, pPrinterCtx);
}

/// The number of memory devices and the nodes of a revision 2 table of End bytes.
static VOID
PrintPmttRev2 (
  IN const UINT8      *pTable,
  IN UINT32           End,
  IN PRINTER_CONTEXT  *pPrinterCtx
  )
{
  // A table of exactly the head size still has its device count, so this check lets it through,
  // while the next one returns because no node follows.
  if (End >= ACPI_TABLE_HEAD_SIZE) {
    ACPI_TABLE_KEY (u"NumOfMemoryDevices", u"%u", reinterpret_cast<const ACPI_TABLE_HEAD *>(pTable)->Word);
  }

  if (End <= ACPI_TABLE_HEAD_SIZE) {
    return;
  }

  PrintPmttNodes (pTable, End, PMTT_TABLE_REVISION_2, pPrinterCtx);
}

VOID
PrintPmtt (
  IN const VOID       *pPmtt,
  IN UINT32           PmttSize,
  IN PRINTER_CONTEXT  *pPrinterCtx
  )
{
  const ACPI_TABLE_HEADER  *pHeader;
  UINT32                   End;

  if (pPmtt == NULL || pPrinterCtx == NULL) {
    NVDIMM_DBG ("NULL Pointer provided");
    return;
  }

  // The header has to be complete before its Revision and Length can be read.
  if (PmttSize < sizeof (ACPI_TABLE_HEADER)) {
    NVDIMM_DBG ("The PMTT table is shorter than its header.");
    return;
  }

  pHeader = static_cast<const ACPI_TABLE_HEADER *>(pPmtt);
  // An unknown revision is turned away before AcpiBeginTable, so it leaves no opened table behind
  // and prints nothing.
  if (pHeader->Revision != PMTT_TABLE_REVISION_1 && pHeader->Revision != PMTT_TABLE_REVISION_2) {
    NVDIMM_DBG ("Unknown PMTT Revision: 0x%x\n", pHeader->Revision);
    return;
  }

  // Nothing past the bytes given, whatever the header claims.
  End = pHeader->Length < PmttSize ? pHeader->Length : PmttSize;

  AcpiBeginTable ();
  ACPI_TABLE_TEXT (u"Target", u"Platform Memory Topology Table");
  PrintAcpiHeader (pHeader, pPrinterCtx);
  // End is the smaller of the two sizes: a header that claims 200 bytes in a buffer of 150 gives
  // 150. Both walkers rely on it as their only bound, and both return here so that the table is
  // closed.
  if (pHeader->Revision == PMTT_TABLE_REVISION_1) {
    PrintPmttRev1 (static_cast<const UINT8 *>(pPmtt), End, pPrinterCtx);
  } else {
    PrintPmttRev2 (static_cast<const UINT8 *>(pPmtt), End, pPrinterCtx);
  }

  AcpiEndTable ();
}
