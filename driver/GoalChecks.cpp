/** @file
  Goal-operation checks called back by the module core.
**/

#include <driver/GoalChecks.h>

#include <core/DimmList.h>
#include <core/PlatformCapabilities.h>
#include <core/PlatformTables.h>
#include <driver/NvmDimmDriver.h>
#include <shim/DebugLog.h>

// All three ids must agree: a DDR module at socket 0, die 0, controller 1 does not pair with a
// module at socket 1, die 0, controller 1.
static BOOLEAN
HasDdrOnController (
  IN const PARSED_PMTT       *pPmtt,
  IN const PMTT_MODULE_INFO  *pPm
  )
{
  for (UINT32 Index = 0; Index < pPmtt->DDRModulesNum; Index++) {
    const PMTT_MODULE_INFO  *pDdr = pPmtt->ppDDRModules[Index];
    if (pDdr->SocketId == pPm->SocketId && pDdr->DieId == pPm->DieId && pDdr->ImcId == pPm->ImcId) {
      return TRUE;
    }
  }
  return FALSE;
}

EFI_STATUS
SetObjStatusForPMemNotPairedWithDdr (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsCount,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  const PARSED_PMTT  *pPmtt;
  BOOLEAN            NonPorCrossTile = FALSE;
  EFI_STATUS         ReturnCode;

  if (ppDimms == NULL || pCommandStatus == NULL || DimmsCount == 0 || DimmsCount > MAX_DIMMS) {
    NVDIMM_DBG ("Invalid parameter passed.");
    return EFI_INVALID_PARAMETER;
  }
  ReturnCode = CheckIsNonPorCrossTileSupportedConfig (&NonPorCrossTile);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  if (NonPorCrossTile) {
    return EFI_SUCCESS;
  }
  pPmtt = gPlatformTables.pParsedPmtt;
  if (pPmtt == NULL) {
    NVDIMM_DBG ("Pmtt head not found.");
    return EFI_SUCCESS;
  }
  // The walk goes over the platform table and not over ppDimms, since the socket, die and
  // controller ids come from the table entries. A given module without an entry is therefore not
  // marked.
  for (UINT32 Index = 0; Index < pPmtt->KOLVModulesNum; Index++) {
    const PMTT_MODULE_INFO  *pPm   = pPmtt->ppKOLVModules[Index];
    const UINT16            Pid    = pPm->SmbiosHandle;   // a packed field, read by value
    DIMM                    *pDimm = GetDimmByPid (Pid, GetDimmList ());
    BOOLEAN                 Given  = FALSE;

    if (pDimm == NULL) {
      NVDIMM_DBG ("Failed to retrieve the KOLVM pid %x", Pid);
      // Marks set for earlier entries stay in pCommandStatus, and the entries after this one are
      // not looked at.
      return EFI_SUCCESS;
    }
    for (UINT32 Target = 0; Target < DimmsCount && !Given; Target++) {
      // Given modules are matched by address, so ppDimms must hold the pointers of the module list
      // itself.
      Given = (ppDimms[Target] == pDimm);
    }
    // Entries outside the request and modules that are not usable are passed over before the DDR
    // search, so they get no mark.
    if (!Given || !IsDimmManageable (pDimm) || pDimm->NonFunctional || IsDimmConfigStatus12Or15 (pDimm)) {
      continue;
    }
    if (!HasDdrOnController (pPmtt, pPm)) {
      SetDimmObjStatus (pCommandStatus, pDimm, NVM_ERR_DIMM_NOT_PAIRED_WITH_DDR);
    }
  }
  return EFI_SUCCESS;
}
