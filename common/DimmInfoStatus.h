/** @file
  Object statuses of a module named by its module information record.
**/

#ifndef COMMON_DIMM_INFO_STATUS_H_
#define COMMON_DIMM_INFO_STATUS_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <common/NvmRecords.h>

/**
  Records a code for the module a DIMM_INFO describes: object type module,
  its DimmHandle as object id, the UID formed from its identity fields as id
  text. With EraseFirst the module's earlier codes are cleared first.
  Nothing happens when either pointer is NULL.
**/
VOID
SetObjStatusForDimmInfo (
  IN OUT COMMAND_STATUS   *pCommandStatus OPTIONAL,
  IN     const DIMM_INFO  *pDimmInfo OPTIONAL,
  IN     NVM_STATUS       Status,
  IN     BOOLEAN          EraseFirst
  );

#endif // COMMON_DIMM_INFO_STATUS_H_
