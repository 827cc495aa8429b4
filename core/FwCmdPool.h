/** @file
  Command records without the cost of clearing 2 MiB for every command.

  A command uses a few hundred bytes of its record and, at most, the
  leading bytes of the two large areas that its sizes name. One released
  record is kept and only those bytes are cleared again, so every record
  handed out is still zero throughout.
**/

#ifndef CORE_FW_CMD_POOL_H_
#define CORE_FW_CMD_POOL_H_

#include <Base.h>
#include <core/FwCmdRecord.h>

/// A record zeroed throughout; NULL when there is no pool. Release it with
/// FreeFwCmd (ReleasePool is safe too, it only forgoes the reuse).
FW_CMD *
AllocateFwCmd (
  VOID
  );

/// Releases a record from any allocator; keeps the one AllocateFwCmd lent.
VOID
FreeFwCmd (
  IN FW_CMD  *pFwCmd OPTIONAL
  );

/// Notes the large sizes a lent record is sent with, so that the bytes
/// written under sizes changed before its release are cleared too.
VOID
NoteFwCmdLargeSizes (
  IN const FW_CMD  *pFwCmd
  );

/// Releases the kept record (driver unload).
VOID
ReleaseFwCmdPool (
  VOID
  );

#endif // CORE_FW_CMD_POOL_H_
