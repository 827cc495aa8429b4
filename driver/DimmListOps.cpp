/** @file
  Module inventory operations of the configuration protocol.

  A module whose NonFunctional mark is set is reported by the
  "uninitialized" operations, every other one by the functional ones.
**/

#include <driver/DimmListOps.h>

#include <Library/MemoryAllocationLib.h>
#include <common/Sensors.h>
#include <common/Utility.h>
#include <driver/DimmInfo.h>
#include <driver/NvmDimmDriver.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>

/// The driver's module list; NULL when there is no driver data.
static LIST_ENTRY *
DriverDimmList (
  VOID
  )
{
  // The list head sits inside the driver data, so callers borrow this pointer and must not free
  // it. gNvmDimmData is tested first because taking a member's address through NULL would not
  // reliably give NULL.
  return (gNvmDimmData == NULL) ? NULL : &gNvmDimmData->PMEMDev.Dimms;
}

/// Counts the records whose NonFunctional mark is (or is not) set.
static UINT32
CountDimms (
  IN BOOLEAN  NonFunctional
  )
{
  LIST_ENTRY  *pDimmList;
  LIST_ENTRY  *pNode;
  UINT32      Count;

  Count     = 0;
  pDimmList = DriverDimmList ();
  if (pDimmList == NULL) {
    return 0;
  }
  // The list is circular and its head holds no module, so the walk starts behind the head and
  // stops on returning to it. The NULL test also ends the walk when a head or node was zeroed but
  // never linked.
  for (pNode = pDimmList->ForwardLink; pNode != NULL && pNode != pDimmList; pNode = pNode->ForwardLink) {
    // The mark is reduced to 0 or 1 before the comparison, so any nonzero mark matches TRUE.
    if ((DIMM_FROM_NODE (pNode)->NonFunctional != 0) == NonFunctional) {
      Count++;
    }
  }
  return Count;
}

// Without driver data the count is 0 and the call still succeeds, so a caller cannot tell that
// case from an empty inventory.
EFI_STATUS
EFIAPI
GetDimmCount (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT32                   *pDimmCount
  )
{
  if (pThis == NULL || pDimmCount == NULL) {
    NVDIMM_DBG ("Input parameter is NULL");
    return EFI_INVALID_PARAMETER;
  }
  *pDimmCount = CountDimms (FALSE);
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
GetUninitializedDimmCount (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT32                   *pDimmCount
  )
{
  if (pThis == NULL || pDimmCount == NULL) {
    NVDIMM_DBG ("Input parameter is NULL");
    return EFI_INVALID_PARAMETER;
  }
  *pDimmCount = CountDimms (TRUE);
  return EFI_SUCCESS;
}

// Fills pDimms in list order with functional modules, skipping the others without leaving gaps.
// With six modules listed, two of them non-functional, a DimmCount of 4 fits exactly, 5 or 6
// succeeds with zeroed records at the end, 3 fills three records and then fails, and 7 is refused
// before the array is touched.
EFI_STATUS
EFIAPI
GetDimms (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT32                   DimmCount,
  IN  UINT16                   DimmInfoCategories,
  OUT DIMM_INFO                *pDimms
  )
{
  LIST_ENTRY  *pDimmList;
  LIST_ENTRY  *pNode;
  DIMM        *pDimm;
  UINT32      ListCount;
  UINT32      Index;

  if (pThis == NULL || pDimms == NULL) {
    NVDIMM_DBG ("pDimms is NULL");
    return EFI_INVALID_PARAMETER;
  }

  ListCount = 0;
  pDimmList = DriverDimmList ();
  // A list that cannot be measured counts as empty, so any nonzero DimmCount is then refused
  // below.
  if (pDimmList != NULL && EFI_ERROR (GetListSize (pDimmList, &ListCount))) {
    ListCount = 0;
  }
  // ListCount covers non-functional modules too, so this is only an upper bound. It also limits
  // the size of the clearing that follows.
  if (ListCount < DimmCount) {
    NVDIMM_DBG ("DimmCount is more than DIMM list count");
    return EFI_INVALID_PARAMETER;
  }

  // GetDimmInfo expects a zeroed record, and unused records at the end must read as empty.
  ZeroBytes (pDimms, sizeof (*pDimms) * DimmCount);
  // Only a DimmCount of 0 gets here without a list, since ListCount is then 0.
  if (pDimmList == NULL) {
    return EFI_SUCCESS;
  }

  Index = 0;
  for (pNode = pDimmList->ForwardLink; pNode != NULL && pNode != pDimmList; pNode = pNode->ForwardLink) {
    pDimm = DIMM_FROM_NODE (pNode);
    if (pDimm->NonFunctional) {
      continue;
    }
    // The test comes after the skip, so non-functional modules behind the last filled record do
    // not cause an error. On failure the records already filled stay in the array.
    if (Index >= DimmCount) {
      NVDIMM_DBG ("Array is too small to hold entire DIMM list");
      return EFI_INVALID_PARAMETER;
    }
    // A record whose UID could not be made stays partly filled; the list goes on.
    GetDimmInfo (pDimm, DimmInfoCategories, &pDimms[Index]);
    Index++;
  }
  return EFI_SUCCESS;
}

/// The record of a non-functional module, from its module record alone.
static VOID
InitializeNfitDimmInfoFieldsFromDimm (
  IN  DIMM       *pDimm,
  OUT DIMM_INFO  *pDimmInfo
  )
{
  EFI_STATUS  ReturnCode;
  UINT32      Index;

  pDimmInfo->Configured             = pDimm->Configured;
  pDimmInfo->DimmID                 = pDimm->DimmID;
  pDimmInfo->DimmHandle             = pDimm->DeviceHandle;
  pDimmInfo->SocketId               = pDimm->SocketId;
  pDimmInfo->ImcId                  = pDimm->ImcId;
  pDimmInfo->NodeControllerId       = pDimm->NodeControllerId;
  pDimmInfo->ChannelId              = pDimm->ChannelId;
  pDimmInfo->ChannelPos             = pDimm->ChannelPos;
  pDimmInfo->VendorId               = pDimm->VendorId;
  pDimmInfo->DeviceId               = pDimm->DeviceId;
  pDimmInfo->RevisionId             = pDimm->RevisionId;
  pDimmInfo->SubsystemVendorId      = pDimm->SubsystemVendorId;
  pDimmInfo->SubsystemDeviceId      = pDimm->SubsystemDeviceId;
  pDimmInfo->SubsystemRevisionId    = pDimm->SubsystemRevisionId;
  pDimmInfo->ManufacturingInfoValid = pDimm->ManufacturingInfoValid;
  pDimmInfo->ManufacturingLocation  = pDimm->ManufacturingLocation;
  pDimmInfo->ManufacturingDate      = pDimm->ManufacturingDate;
  pDimmInfo->SerialNumber           = pDimm->SerialNumber;
  pDimmInfo->Capacity               = pDimm->RawCapacity;
  pDimmInfo->ManufacturerId         = pDimm->Manufacturer;
  pDimmInfo->SlotLocation[0]        = pDimm->SlotLocation.SocketId;
  pDimmInfo->SlotLocation[1]        = pDimm->SlotLocation.MemControllerId;
  pDimmInfo->SlotLocation[2]        = pDimm->SlotLocation.ChannelPos;

  ReturnCode = GetDimmUid (pDimm, pDimmInfo->DimmUid, MAX_DIMM_UID_LENGTH);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Ignoring failure with %s. RC: %d", "GetDimmUid(pDimm, pDimmInfo->DimmUid, MAX_DIMM_UID_LENGTH)",
                 ReturnCode);
  }
  // The text decides, not the status: an empty UID sets the error bit even if the call reported
  // success. This relies on the caller having zeroed the record.
  if (pDimmInfo->DimmUid[0] == u'\0') {
    pDimmInfo->ErrorMask |= DIMM_INFO_ERROR_UID;
  }

  // DimmID must already be set, as it selects the SMBIOS structure. The status is dropped, so a
  // missing table leaves those fields at zero and the record is still delivered.
  FillSmbiosInfo (pDimmInfo);
  // Must follow FillSmbiosInfo, which writes MemoryType itself and would overwrite this value.
  pDimmInfo->MemoryType = MEMORYTYPE_KOLVM;

  // The record's part number need not be terminated.
  for (Index = 0; Index + 1 < ARRAY_SIZE (pDimmInfo->PartNumber) && Index < ARRAY_SIZE (pDimm->PartNumber) &&
       pDimm->PartNumber[Index] != '\0'; Index++)
  {
    // Going through UINT8 prevents sign extension where char is signed: byte 0xE9 becomes 0x00E9,
    // not 0xFFE9.
    pDimmInfo->PartNumber[Index] = (CHAR16)(UINT8)pDimm->PartNumber[Index];
  }
  // The loop stops at least one element short of the destination's end, so the terminator always
  // fits; a destination of 8 elements would take at most 7 characters.
  pDimmInfo->PartNumber[Index] = u'\0';

  pDimmInfo->FwVer       = pDimm->FwVer;
  pDimmInfo->HealthState = HEALTH_NON_FUNCTIONAL;
}

EFI_STATUS
EFIAPI
GetUninitializedDimms (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT32                   DimmCount,
  OUT DIMM_INFO                *pDimms
  )
{
  LIST_ENTRY  *pDimmList;
  LIST_ENTRY  *pNode;
  DIMM        *pDimm;
  UINT32      Index;

  if (pThis == NULL || pDimms == NULL) {
    NVDIMM_DBG ("Parameter is NULL");
    return EFI_INVALID_PARAMETER;
  }
  // The limit here is MAX_DIMMS, not the list length, so asking for more records than there are
  // non-functional modules succeeds and leaves the rest zeroed.
  if (DimmCount > MAX_DIMMS) {
    NVDIMM_DBG ("DimmCount is larger than MAX_DIMMS");
    return EFI_INVALID_PARAMETER;
  }

  ZeroBytes (pDimms, sizeof (*pDimms) * DimmCount);
  pDimmList = DriverDimmList ();
  if (pDimmList == NULL) {
    return EFI_SUCCESS;
  }

  Index = 0;
  for (pNode = pDimmList->ForwardLink; pNode != NULL && pNode != pDimmList; pNode = pNode->ForwardLink) {
    pDimm = DIMM_FROM_NODE (pNode);
    if (!pDimm->NonFunctional) {
      continue;
    }
    if (Index >= DimmCount) {
      NVDIMM_DBG ("Array is too small to hold entire DIMM list");
      return EFI_INVALID_PARAMETER;
    }
    InitializeNfitDimmInfoFieldsFromDimm (pDimm, &pDimms[Index]);
    Index++;
  }
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
GetDimm (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  IN  UINT16                   DimmInfoCategories,
  OUT DIMM_INFO                *pDimmInfo
  )
{
  DIMM        *pDimm;
  EFI_STATUS  ReturnCode;

  if (pThis == NULL || pDimmInfo == NULL) {
    NVDIMM_DBG ("One or more parameters are NULL");
    return EFI_INVALID_PARAMETER;
  }

  // Cleared before the lookup, so an unknown DimmID leaves the caller with a zeroed record, not
  // stale data.
  ZeroBytes (pDimmInfo, sizeof (*pDimmInfo));
  pDimm = GetDimmByPid (DimmID, DriverDimmList ());
  if (pDimm == NULL) {
    NVDIMM_DBG ("Failed to retrieve the KOLVM pid %x", DimmID);
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = GetDimmInfo (pDimm, DimmInfoCategories, pDimmInfo);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to convert Dimm to Discovery");
  }
  // Unlike GetDimms, this passes the conversion status on. An error does not mean an empty record,
  // because GetDimmInfo keeps what it filled before failing.
  return ReturnCode;
}

EFI_STATUS
EFIAPI
GetDriverApiVersion (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis OPTIONAL,
  OUT CHAR16                   *pVersion
  )
{
  (VOID)pThis;
  if (pVersion == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  // No buffer size is passed in, so the caller must provide room for
  // NVMDIMM_DRIVER_API_VERSION_LENGTH.
  GetDriverVersionString (pVersion, NVMDIMM_DRIVER_API_VERSION_LENGTH);
  return EFI_SUCCESS;
}
