/** @file
  Checks of the goal operations that the module core calls back while it
  maps a request.
**/

#ifndef DRIVER_GOAL_CHECKS_H_
#define DRIVER_GOAL_CHECKS_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <core/Dimm.h>

/**
  Marks each given usable module that has no DDR module on its memory
  controller (the PMTT's socket, die and controller ids) with
  NVM_ERR_DIMM_NOT_PAIRED_WITH_DDR. Nothing is marked when the platform
  caches across tiles, or without a parsed PMTT.

  @param[in]     ppDimms         The modules.
  @param[in]     DimmsCount      Their number, 1 to MAX_DIMMS.
  @param[in,out] pCommandStatus  Receives the marks.

  @retval EFI_SUCCESS            Done (also when a PMTT entry names no module;
                                 the walk stops there).
  @retval EFI_INVALID_PARAMETER  A NULL argument or a count out of range.
  @retval others                 The cross-tile query failed.
**/
EFI_STATUS
SetObjStatusForPMemNotPairedWithDdr (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsCount,
  IN OUT COMMAND_STATUS  *pCommandStatus
  );

#endif // DRIVER_GOAL_CHECKS_H_
