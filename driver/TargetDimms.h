/** @file
  Turning the module and socket ids a configuration operation was given
  into the module records it works on, with every rejection recorded in the
  caller's command status.
**/

#ifndef DRIVER_TARGET_DIMMS_H_
#define DRIVER_TARGET_DIMMS_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <core/Dimm.h>
#include <driver/NvmDimmDriver.h>

/// Socket ids one call can name.
#define MAX_SOCKETS  16

/// The highest socket id a call can name.
#define MAX_SOCKET_ID  16

//
// Requirement bits: each set bit adds one condition on a module, and every
// condition must hold. The bits of a pair exclude each other.
//
#define REQUIRE_KOLVMS_SELECT_ALL               0x000
#define REQUIRE_KOLVMS_MANAGEABLE               0x001
#define REQUIRE_KOLVMS_UNMANAGEABLE             0x002
#define REQUIRE_KOLVMS_FUNCTIONAL               0x004
#define REQUIRE_KOLVMS_NON_FUNCTIONAL           0x008
#define REQUIRE_KOLVMS_POPULATION_VIOLATION     0x010
#define REQUIRE_KOLVMS_NO_POPULATION_VIOLATION  0x020
#define REQUIRE_KOLVMS_CONFIG_STATUS_NOT_12     0x040
#define REQUIRE_KOLVMS_MEDIA_READY              0x080
#define REQUIRE_KOLVMS_MEDIA_NOT_READY          0x100

/**
  Whether a module meets every condition of a requirement bit set. Bits
  outside REQUIRE_KOLVMS_ are ignored; 0 accepts every module.

  @retval TRUE   It does.
  @retval FALSE  It does not, or pDimm is NULL.
**/
BOOLEAN
IsDimmMeetingRequirements (
  IN DIMM    *pDimm,
  IN UINT32  RequireKolvmsBitfield
  );

/**
  Resolves the targets of an operation. Every module id must name a module
  of the driver's list, once, that meets the requirements; every socket id
  must be at most 16, name a socket with modules, once. With both lists the
  named modules must be exactly the qualifying modules of the named
  sockets. Without lists every qualifying module is taken, in list order.
  The records stay the module list's.

  @param[in]  pDimmIds               Module ids (DimmID); NULL when DimmIdsCount is 0.
  @param[in]  DimmIdsCount           At most MAX_DIMMS.
  @param[in]  pSocketIds             Socket ids; NULL when SocketIdsCount is 0.
  @param[in]  SocketIdsCount         At most MAX_SOCKETS.
  @param[in]  RequireKolvmsBitfield  REQUIRE_KOLVMS_ bits.
  @param[out] pDimms                 Room for MAX_DIMMS records.
  @param[out] pDimmsNum              Receives the number taken.
  @param[out] pCommandStatus         Receives the rejections.

  @retval EFI_SUCCESS            At least one module was taken.
  @retval EFI_INVALID_PARAMETER  A NULL output, too many ids (nothing is
                                 recorded then), a NULL list with a count,
                                 an id rejected, or lists that disagree.
  @retval EFI_LOAD_ERROR         The module list is broken.
  @retval EFI_BUFFER_TOO_SMALL   More than MAX_DIMMS modules would be taken.
  @retval EFI_NOT_FOUND          No module qualifies.
**/
EFI_STATUS
VerifyTargetDimms (
  IN  const UINT16    *pDimmIds OPTIONAL,
  IN  UINT32          DimmIdsCount,
  IN  const UINT16    *pSocketIds OPTIONAL,
  IN  UINT32          SocketIdsCount,
  IN  UINT32          RequireKolvmsBitfield,
  OUT DIMM            *pDimms[MAX_DIMMS],
  OUT UINT32          *pDimmsNum,
  OUT COMMAND_STATUS  *pCommandStatus
  );

#endif // DRIVER_TARGET_DIMMS_H_
