/** @file
  A module's security state: reading the state word over the mailbox, the
  set-security commands that change it, and the classifiers the goal,
  namespace and region code use. Passphrases are only carried, never kept.
**/

#ifndef CORE_SECURITY_STATE_H_
#define CORE_SECURITY_STATE_H_

#include <Base.h>

typedef struct _DIMM DIMM;

//
// Bits of the security state word (the first four bytes of 0x02:0x00).
//
#define SECURITY_MASK_ENABLED               0x00000002u
#define SECURITY_MASK_LOCKED                0x00000004u
#define SECURITY_MASK_FROZEN                0x00000008u
#define SECURITY_MASK_COUNTEXPIRED          0x00000010u
#define SECURITY_MASK_NOT_SUPPORTED         0x00000020u
#define SECURITY_MASK_MASTER_ENABLED        0x00000100u
#define SECURITY_MASK_MASTER_COUNTEXPIRED   0x00000200u

//
// Security state codes (one per module).
//
#define SECURITY_STATE_UNKNOWN               0
#define SECURITY_STATE_DISABLED              1
#define SECURITY_STATE_LOCKED                2
#define SECURITY_STATE_UNLOCKED              3
#define SECURITY_STATE_FROZEN                4
#define SECURITY_STATE_COUNT_EXPIRED         5
#define SECURITY_STATE_MASTER_COUNT_EXPIRED  6
#define SECURITY_STATE_NOT_SUPPORTED         7

/**
  Reads the module's security state word (Get Security Info, 0x02:0x00).

  @param[in]  pDimm           The module.
  @param[in]  Timeout         Handed to PassThru.
  @param[out] pSecurityState  Receives the state word.

  @retval EFI_SUCCESS            *pSecurityState holds the word.
  @retval EFI_INVALID_PARAMETER  pDimm or pSecurityState is NULL.
  @retval EFI_OUT_OF_RESOURCES   No pool for the command.
  @retval others                 The FIS status mapped, else PassThru's error.
**/
EFI_STATUS
GetDimmSecurityState (
  IN  DIMM    *pDimm,
  IN  UINT64  Timeout,
  OUT UINT32  *pSecurityState
  );

/**
  Sends one set-security command (opcode 0x03) with its payload.

  @param[in] pDimm        The module.
  @param[in] Opcode       Must be 0x03.
  @param[in] SubOpcode    The security operation.
  @param[in] PayloadSize  Bytes of pPayload, at most 128.
  @param[in] pPayload     The payload, or NULL.
  @param[in] Timeout      Handed to PassThru.

  @retval EFI_SUCCESS            The module carried it out.
  @retval EFI_INVALID_PARAMETER  pDimm is NULL, another opcode, or the
                                 payload is above 128 bytes (nothing sent).
  @retval EFI_OUT_OF_RESOURCES   No pool for the command.
  @retval others                 The FIS status mapped, else PassThru's error.
**/
EFI_STATUS
SetDimmSecurityState (
  IN DIMM        *pDimm,
  IN UINT8       Opcode,
  IN UINT8       SubOpcode,
  IN UINT16      PayloadSize,
  IN const VOID  *pPayload OPTIONAL,
  IN UINT64      Timeout
  );

/// The state code of a state word (SECURITY_STATE_); nothing for a NULL out pointer.
VOID
ConvertSecurityBitmask (
  IN  UINT32  SecurityStateBitmask,
  OUT UINT8   *pSecurityState
  );

/// FALSE only when enabled and locked are set and not-supported is clear.
BOOLEAN
IsSecurityStateUnlocked (
  IN UINT32  SecurityState
  );

/// FALSE only when enabled and locked are both set.
BOOLEAN
IsConfigurableSecurityState (
  IN UINT32  SecurityState
  );

#endif // CORE_SECURITY_STATE_H_
