/** @file
  Performance data and PMON registers.
**/

#include <driver/PerformanceOps.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <core/FwCmdTransport.h>
#include <core/MailboxCommands.h>
#include <driver/NvmDimmDriver.h>
#include <shim/DebugLog.h>

/// The performance pages of memory info.
#define MEMORY_INFO_PAGE_CURRENT  0
#define MEMORY_INFO_PAGE_TOTALS   1

/// The driver's module list; NULL when there is no driver data.
static LIST_ENTRY *
DriverDimmList (
  VOID
  )
{
  return (gNvmDimmData == NULL) ? NULL : &gNvmDimmData->PMEMDev.Dimms;
}

/**
  Reads one memory-info page (a full small answer) and keeps its first
  PERFORMANCE_PAGE_SIZE bytes.
**/
static EFI_STATUS
ReadPerformancePage (
  IN  DIMM   *pDimm,
  IN  UINT8  PageNum,
  OUT VOID   *pPage
  )
{
  VOID        *pPayload;
  EFI_STATUS  ReturnCode;

  pPayload   = NULL;
  ReturnCode = FwCmdGetMemoryInfoPage (pDimm, PageNum, FW_CMD_SMALL_PAYLOAD_SIZE, &pPayload);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Could not read the memory info page %d. Return code: %d", PageNum, ReturnCode);
    return ReturnCode;
  }
  if (pPayload == NULL) {
    return EFI_DEVICE_ERROR;
  }
  CopyMem_S (pPage, PERFORMANCE_PAGE_SIZE, pPayload, PERFORMANCE_PAGE_SIZE);
  ReleasePool (pPayload);
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
GetDimmsPerformanceData (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT32                   *pDimmCount,
  OUT DIMM_PERFORMANCE_DATA    **ppDimmsPerformanceData
  )
{
  LIST_ENTRY             *pDimmList;
  LIST_ENTRY             *pNode;
  DIMM                   *pDimm;
  DIMM_PERFORMANCE_DATA  *pRecords;
  UINT32                 Index;
  EFI_STATUS             ReturnCode;

  if (pThis == NULL || pDimmCount == NULL || ppDimmsPerformanceData == NULL) {
    NVDIMM_DBG ("One or more parameters are NULL");
    return EFI_INVALID_PARAMETER;
  }

  pDimmList = DriverDimmList ();
  if (EFI_ERROR (GetListSize (pDimmList, pDimmCount))) {
    NVDIMM_DBG ("Failed to get DIMM count");
    return EFI_DEVICE_ERROR;
  }

  pRecords = (DIMM_PERFORMANCE_DATA *)AllocateZeroPool (sizeof (*pRecords) * (UINTN)*pDimmCount);
  if (pRecords == NULL) {
    NVDIMM_DBG ("Could not allocate the performance records");
    return EFI_OUT_OF_RESOURCES;
  }

  Index = 0;
  for (pNode = pDimmList->ForwardLink; pNode != NULL && pNode != pDimmList && Index < *pDimmCount;
       pNode = pNode->ForwardLink, Index++)
  {
    pDimm = DIMM_FROM_NODE (pNode);
    if (!IsDimmManageable (pDimm)) {
      NVDIMM_WARN ("Dimm 0x%x is not manageable; its performance data stay empty", pDimm->DeviceHandle);
      continue;
    }

    pRecords[Index].DimmID = pDimm->DimmID;
    ReturnCode = ReadPerformancePage (pDimm, MEMORY_INFO_PAGE_CURRENT, &pRecords[Index].MemoryInfoPage0);
    if (!EFI_ERROR (ReturnCode)) {
      ReturnCode = ReadPerformancePage (pDimm, MEMORY_INFO_PAGE_TOTALS, &pRecords[Index].MemoryInfoPage1);
    }
    if (EFI_ERROR (ReturnCode)) {
      // All or nothing: one module's failure discards every record.
      ReleasePool (pRecords);
      *ppDimmsPerformanceData = NULL;
      return EFI_DEVICE_ERROR;
    }
  }

  *ppDimmsPerformanceData = pRecords;
  return EFI_SUCCESS;
}

EFI_STATUS
EFIAPI
GetPMONRegisters (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  IN  UINT8                    PmonSelector,
  OUT UINT8                    *pPmonRegisters
  )
{
  DIMM        *pDimm;
  EFI_STATUS  ReturnCode;

  if (pThis == NULL || pPmonRegisters == NULL) {
    NVDIMM_DBG ("One or more parameters are NULL");
    return EFI_INVALID_PARAMETER;
  }
  ZeroBytes (pPmonRegisters, PMON_REGISTERS_SIZE);

  pDimm = GetDimmByPid (DimmID, DriverDimmList ());
  if (pDimm == NULL) {
    NVDIMM_DBG ("Failed to retrieve the KOLVM pid %x", DimmID);
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = FwCmdGetPMONRegisters (pDimm, PmonSelector, pPmonRegisters);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to get the PMON registers of Dimm 0x%x (RC = %d)", pDimm->DeviceHandle, ReturnCode);
  }
  return ReturnCode;
}

EFI_STATUS
EFIAPI
SetPMONRegisters (
  IN NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN UINT16                   DimmID,
  IN UINT8                    PmonSetting
  )
{
  DIMM        *pDimm;
  EFI_STATUS  ReturnCode;

  if (pThis == NULL) {
    NVDIMM_DBG ("pThis is NULL");
    return EFI_INVALID_PARAMETER;
  }

  pDimm = GetDimmByPid (DimmID, DriverDimmList ());
  if (pDimm == NULL) {
    NVDIMM_DBG ("Failed to retrieve the KOLVM pid %x", DimmID);
    return EFI_INVALID_PARAMETER;
  }

  ReturnCode = FwCmdSetPMONRegisters (pDimm, PmonSetting);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("Failed to set the PMON registers of Dimm 0x%x (RC = %d)", pDimm->DeviceHandle, ReturnCode);
  }
  return ReturnCode;
}
