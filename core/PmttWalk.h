/** @file
  Stepping over the memory-controller nodes of a revision-1 PMTT.

  A revision-1 controller carries a list of proximity domains of its own
  length, so its fixed part is 32 bytes plus 4 per domain; the 36 bytes of
  PMTT1_IMC hold for one domain only. Every walk of a revision-1 table
  (the raw printer, the memory-mode check, the DDR sums, the topology)
  steps over a controller with this one helper. Header-only, so that the
  raw printer of common/ can reach it as it reaches the layouts.
**/

#ifndef CORE_PMTT_WALK_H_
#define CORE_PMTT_WALK_H_

#include <Base.h>
#include <core/PmttTables.h>

#include <cstddef>

/// A revision-1 controller's fields before its proximity-domain list.
#define PMTT1_IMC_FIXED_SIZE    ((UINT32)offsetof (PMTT1_IMC, ProximityDomainArray))
/// One entry of the proximity-domain list.
#define PMTT1_IMC_DOMAIN_SIZE   ((UINT32)sizeof (UINT32))

static_assert (offsetof (PMTT1_IMC, ProximityDomainArray) == 32, "revision 1 controller before its domains");

/**
  The bytes of the revision-1 memory-controller node at Offset that precede
  its modules: 32 plus 4 per proximity domain, bounded by the node's Length
  and by End. Reads nothing at or past End.

  @param[in] pTable  The raw table.
  @param[in] Offset  Where the controller node starts.
  @param[in] End     The end of the bytes that may be read (table or parent bound).

  @retval 0       The node's fixed part or its Length does not fit: the walk must end.
  @retval others  The size to step over to reach the node's first module.
**/
inline UINT32
GetPmtt1ImcNodeSize (
  IN const UINT8  *pTable,
  IN UINT64       Offset,
  IN UINT64       End
  )
{
  const PMTT1_IMC  *pImc;
  UINT64           Size;
  UINT16           Length;

  if (pTable == NULL || Offset >= End || End - Offset < PMTT1_IMC_FIXED_SIZE) {
    return 0;
  }

  pImc   = reinterpret_cast<const PMTT1_IMC *>(pTable + Offset);
  Length = pImc->Header.Length;
  if (Length < PMTT1_IMC_FIXED_SIZE) {
    return 0;
  }

  // A count that claims more domains than the node holds is cut to the node.
  Size = (UINT64)PMTT1_IMC_FIXED_SIZE + (UINT64)pImc->NoOfProximityDomains * PMTT1_IMC_DOMAIN_SIZE;
  if (Size > Length) {
    Size = Length;
  }

  if (Size > End - Offset) {
    Size = End - Offset;
  }

  return (UINT32)Size;
}

#endif // CORE_PMTT_WALK_H_
