#include <common/DimmInfoStatus.h>

VOID
SetObjStatusForDimmInfo (
  IN OUT COMMAND_STATUS   *pCommandStatus OPTIONAL,
  IN     const DIMM_INFO  *pDimmInfo OPTIONAL,
  IN     NVM_STATUS       Status,
  IN     BOOLEAN          EraseFirst
  )
{
  if (pCommandStatus == NULL || pDimmInfo == NULL) {
    return;
  }
  SetObjStatusForDimmIdentity (pCommandStatus, pDimmInfo->DimmHandle, pDimmInfo->VendorId,
                               pDimmInfo->ManufacturingInfoValid, pDimmInfo->ManufacturingLocation,
                               pDimmInfo->ManufacturingDate, pDimmInfo->SerialNumber, Status, EraseFirst);
}
