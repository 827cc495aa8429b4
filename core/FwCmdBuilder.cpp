/** @file
  The fresh record every command starts from, and the version gates.
**/

#include <core/FwCmdBuilder.h>

#include <common/ModuleChecks.h>

#include <shim/Pool.h>

FW_CMD *
NewFwCmd (
  IN DIMM   *pDimm,
  IN UINT8  Opcode,
  IN UINT8  SubOpcode
  )
{
  FW_CMD  *pFwCmd;

  pFwCmd = (FW_CMD *)AllocateZeroPool (sizeof (FW_CMD));
  if (pFwCmd == NULL) {
    return NULL;
  }
  pFwCmd->DimmID    = pDimm->DimmID;
  pFwCmd->Opcode    = Opcode;
  pFwCmd->SubOpcode = SubOpcode;
  return pFwCmd;
}

BOOLEAN
IsFisAtLeast (
  IN const DIMM  *pDimm,
  IN UINT8       Major,
  IN UINT8       Minor
  )
{
  return IsFisVersionAtLeast (pDimm->FwVer.FwApiMajor, pDimm->FwVer.FwApiMinor, Major, Minor);
}
