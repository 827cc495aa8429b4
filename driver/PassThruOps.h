/** @file
  Four small operations of the configuration protocol: a caller's own
  firmware command sent to one module, the boot status register of one
  module, the address-range-scrub state of all modules folded into one
  value, and the stub of slot 8.
**/

#ifndef DRIVER_PASS_THRU_OPS_H_
#define DRIVER_PASS_THRU_OPS_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <core/FwCmdRecord.h>
#include <driver/NvmDimmConfig.h>

/**
  Slot 49. Sends a firmware command that the caller built to the manageable
  module whose DimmID the record names, over the transport PassThru chooses.
  Payload sizes beyond the record's areas (128 small input bytes, 128 small
  output bytes, 1 MiB each large payload) are refused before anything is
  sent or copied.

  @param[in,out] pPassThruCmd  The command; receives the output payloads and,
                               on failure, the module's status bytes.
  @param[in]     Timeout       In 100-nanosecond units; handed to PassThru.

  @retval EFI_SUCCESS            The module carried the command out.
  @retval EFI_INVALID_PARAMETER  pPassThruCmd is NULL, or a payload size does
                                 not fit the record; nothing was sent.
  @retval EFI_NOT_FOUND          No module of that DimmID, or it is not
                                 manageable; nothing was sent.
  @retval others                 As PassThru; the record's status bytes hold
                                 the module's answer.
**/
EFI_STATUS
EFIAPI
PassThruCommand (
  IN OUT FW_CMD  *pPassThruCmd,
  IN     UINT64  Timeout
  );

/**
  Slot 39. A manageable module's boot status register, read through slot 48
  of pThis. The fourth argument is not read.

  @param[in]  pThis           The protocol instance.
  @param[in]  DimmID          The module.
  @param[out] pBsr            Receives the register.
  @param[in]  pUnused         Not read.
  @param[out] pCommandStatus  General status 0, 5 or 240, or the rejection
                              of the module id.

  @retval EFI_SUCCESS            *pBsr holds the register (general status 0).
  @retval EFI_INVALID_PARAMETER  pThis, pBsr or pCommandStatus is NULL
                                 (general status 5 when pCommandStatus is
                                 given), or the module id was rejected.
  @retval EFI_ABORTED            The register could not be read (general
                                 status 240).
  @retval others                 The module id could not be resolved.
**/
EFI_STATUS
EFIAPI
RetrieveDimmRegisters (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  OUT UINT64                   *pBsr,
  IN  VOID                     *pUnused OPTIONAL,
  OUT COMMAND_STATUS           *pCommandStatus
  );

/**
  Slot 41. The address-range-scrub state of every manageable module with
  persistent capacity, in module-list order, folded into one value: 2 (in
  progress) as soon as one module scrubs; else 0 (unknown) when any state
  was unknown or could not be read, else 5, 4 (aborted) or 3 (completed)
  when one module had it, else 1 (not started). A state above 7 ends the
  walk with the value 1.

  @param[in]  pThis       The protocol instance.
  @param[out] pARSStatus  Receives the combined state.

  @retval EFI_SUCCESS            The last module read answered, or no module
                                 was read.
  @retval EFI_INVALID_PARAMETER  pThis or pARSStatus is NULL.
  @retval others                 The last module read did not answer
                                 (*pARSStatus still holds the combined state).
**/
EFI_STATUS
EFIAPI
GetARSStatus (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT8                    *pARSStatus
  );

/**
  Slot 8. Takes any arguments and reads none of them.

  @retval EFI_INVALID_PARAMETER  Always.
**/
EFI_STATUS
EFIAPI
InvalidParameterStub (
  ...
  );

#endif // DRIVER_PASS_THRU_OPS_H_
