/** @file
  Private to the command builders: the fresh record every command starts
  from, and the firmware-interface version gates.
**/

#ifndef CORE_FW_CMD_BUILDER_H_
#define CORE_FW_CMD_BUILDER_H_

#include <Base.h>
#include <core/Dimm.h>
#include <core/FwCmd.h>

/**
  A zeroed command record from pool addressed to pDimm with the opcode and
  sub-opcode set; every size is 0. NULL when there is no pool.
**/
FW_CMD *
NewFwCmd (
  IN DIMM   *pDimm,
  IN UINT8  Opcode,
  IN UINT8  SubOpcode
  );

/// TRUE when the module speaks firmware interface Major.Minor or later.
BOOLEAN
IsFisAtLeast (
  IN const DIMM  *pDimm,
  IN UINT8       Major,
  IN UINT8       Minor
  );

#endif // CORE_FW_CMD_BUILDER_H_
