/** @file
  Private to the command builders: the fresh record every command starts
  from, the version bytes of the records that carry them, and the
  firmware-interface version gates. The tail the builders share is
  SendFwCmd (core/FwCmdTransport.h).
**/

#ifndef CORE_FW_CMD_BUILDER_H_
#define CORE_FW_CMD_BUILDER_H_

#include <Base.h>
#include <core/Dimm.h>
#include <core/FwCmdTransport.h>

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

/**
  The two FIS version bytes (major, minor) that start a record of
  FW_CMD_FIS_VERSION_RECORD_SIZE bytes; the 128 answer bytes follow them.
**/
VOID
SetFisVersionBytes (
  IN  const DIMM  *pDimm,
  OUT UINT8       *pRecord
  );

/// TRUE when the module speaks firmware interface Major.Minor or later.
BOOLEAN
IsFisAtLeast (
  IN const DIMM  *pDimm,
  IN UINT8       Major,
  IN UINT8       Minor
  );

#endif // CORE_FW_CMD_BUILDER_H_
