/** @file
  The command access policy (which firmware commands a module restricts to
  which interfaces) and the command effect log (which side effects each
  firmware command has) of one module, and their records.
**/

#ifndef DRIVER_COMMAND_POLICY_OPS_H_
#define DRIVER_COMMAND_POLICY_OPS_H_

#include <Base.h>
#include <driver/NvmDimmConfig.h>

//
// Restrictions of COMMAND_ACCESS_POLICY_ENTRY: 0 to 7 as the module reports
// them, and the two that the operation adds.
//
#define COMMAND_ACCESS_POLICY_RESTRICTION_NONE         0
#define COMMAND_ACCESS_POLICY_RESTRICTION_UNSUPPORTED  254   ///< the module cannot tell for this command
#define COMMAND_ACCESS_POLICY_RESTRICTION_FAILED       255   ///< the query failed

/// Commands whose policy is asked, by the module's interface version.
#define COMMAND_ACCESS_POLICY_COUNT_BEFORE_FIS_2_1  10
#define COMMAND_ACCESS_POLICY_COUNT_FIS_2_1         11
#define COMMAND_ACCESS_POLICY_COUNT_FIS_2_3         12

#pragma pack(push, 1)

/// One command's access policy; also a record of the exported API.
typedef struct _COMMAND_ACCESS_POLICY_ENTRY {
  UINT8  Opcode;
  UINT8  SubOpcode;
  UINT8  Restriction;   ///< 0 to 7 from the module, or COMMAND_ACCESS_POLICY_RESTRICTION_
} COMMAND_ACCESS_POLICY_ENTRY;

/**
  One command-effect-log entry as the module reports it; also a record of
  the exported API. Bits 0-7 opcode, 8-15 sub-opcode, 32-40 the effect
  flags.
**/
typedef union _COMMAND_EFFECT_LOG_ENTRY {
  UINT64  AsUint64;
} COMMAND_EFFECT_LOG_ENTRY;

#pragma pack(pop)

static_assert (sizeof (COMMAND_ACCESS_POLICY_ENTRY) == 3, "opcode, sub-opcode, restriction");
static_assert (sizeof (COMMAND_EFFECT_LOG_ENTRY) == 8, "one 64-bit entry");

#define COMMAND_EFFECT_LOG_ENTRY_OPCODE(Entry)     ((UINT8)((Entry).AsUint64 & 0xFF))
#define COMMAND_EFFECT_LOG_ENTRY_SUBOPCODE(Entry)  ((UINT8)(((Entry).AsUint64 >> 8) & 0xFF))
/// The nine effect flags NE, SSC, DCC, IDCC, QIO, IDDC, TM, DM, IDPC from bit 0 on.
#define COMMAND_EFFECT_LOG_ENTRY_EFFECTS(Entry)    ((UINT16)(((Entry).AsUint64 >> 32) & 0x1FF))

/**
  Slot 53. The access policy of a manageable module's commands: 10 commands
  below interface 2.1, 11 for 2.1 and 2.2, 12 from 2.3 on.

  @param[in]     pThis     The protocol.
  @param[in]     DimmID    The module.
  @param[in,out] pCount    Without pEntries receives the module's count;
                           with them it must hold that count.
  @param[out]    pEntries  NULL, or room for *pCount entries. An entry whose
                           query fails is filled all the same, with
                           restriction 254 (unsupported) or 255.

  @retval EFI_SUCCESS            The count, or the entries.
  @retval EFI_INVALID_PARAMETER  pThis or pCount is NULL, the module is
                                 unknown or unmanageable, or *pCount is not
                                 the module's count (nothing is sent).
**/
EFI_STATUS
EFIAPI
GetCommandAccessPolicy (
  IN     NVMDIMM_CONFIG_PROTOCOL      *pThis,
  IN     UINT16                       DimmID,
  IN OUT UINT32                       *pCount,
  OUT    COMMAND_ACCESS_POLICY_ENTRY  *pEntries OPTIONAL
  );

/**
  Slot 54. A manageable module's command effect log.

  @param[out] ppEntries  Receives a new pool array of *pCount 8-byte entries
                         the caller releases; NULL on failure.
  @param[out] pCount     Receives the count; 0 on failure.

  @retval EFI_SUCCESS            Read.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or the module is unknown
                                 or unmanageable (nothing is sent).
  @retval EFI_DEVICE_ERROR       The module claims more entries than can be
                                 read.
  @retval others                 The read failed.
**/
EFI_STATUS
EFIAPI
GetCommandEffectLog (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  OUT UINT64                   **ppEntries,
  OUT UINT32                   *pCount
  );

#endif // DRIVER_COMMAND_POLICY_OPS_H_
