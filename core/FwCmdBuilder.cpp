/** @file
  The fresh record every command starts from, the version bytes and the
  version gates.
**/

#include <core/FwCmdBuilder.h>

#include <common/ModuleChecks.h>

#include <Library/MemoryAllocationLib.h>

FW_CMD *
NewFwCmd (
  IN DIMM   *pDimm,
  IN UINT8  Opcode,
  IN UINT8  SubOpcode
  )
{
  FW_CMD  *pFwCmd;

  pFwCmd = AllocateFwCmd ();
  if (pFwCmd == NULL) {
    return NULL;
  }
  pFwCmd->DimmID    = pDimm->DimmID;
  pFwCmd->Opcode    = Opcode;
  pFwCmd->SubOpcode = SubOpcode;
  return pFwCmd;
}

VOID
SetFisVersionBytes (
  IN  const DIMM  *pDimm,
  OUT UINT8       *pRecord
  )
{
  pRecord[0] = pDimm->FwVer.FwApiMajor;
  pRecord[1] = pDimm->FwVer.FwApiMinor;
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
