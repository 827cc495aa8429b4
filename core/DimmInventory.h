/** @file
  The module inventory: one DIMM record per NFIT physical id, built at
  binding start from the NFIT, the PMTT and the module's own answers; the
  boot-status bits of a record, the interface probe, the SKU comparison,
  the overwrite state and the release of the list.
**/

#ifndef CORE_DIMM_INVENTORY_H_
#define CORE_DIMM_INVENTORY_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <core/Dimm.h>
#include <core/ParsedAcpiTables.h>

//
// Overwrite states (GetOverwriteDimmStatus).
//
#define OVERWRITE_DIMM_STATUS_UNKNOWN      0
#define OVERWRITE_DIMM_STATUS_NOT_STARTED  1
#define OVERWRITE_DIMM_STATUS_IN_PROGRESS  2
#define OVERWRITE_DIMM_STATUS_COMPLETED    3
#define OVERWRITE_DIMM_STATUS_ABORTED      4
#define OVERWRITE_DIMM_STATUS_ERROR        5

/**
  Builds the module list: for each region-mapping structure in NFIT order
  whose physical id has no record yet, a new record is linked at the tail
  and initialised. A module that fails to initialise stays in the list,
  marked NonFunctional.

  @param[in,out] pDimms     The (initialised) list head.
  @param[in]     pNfit      The parsed NFIT.
  @param[in]     pPmtt      The parsed PMTT, or NULL.

  @retval EFI_SUCCESS            Every structure was handled.
  @retval EFI_INVALID_PARAMETER  pDimms, pNfit or its mapping array is
                                 missing.
  @retval EFI_OUT_OF_RESOURCES   A record could not be allocated; the list
                                 keeps the records made before.
**/
EFI_STATUS
InitializeDimmInventory (
  IN OUT LIST_ENTRY   *pDimms,
  IN     PARSED_NFIT  *pNfit,
  IN     PARSED_PMTT  *pPmtt OPTIONAL
  );

/**
  Fills a new record from the NFIT and the PMTT and asks the module for its
  identity, partitions, configuration-partition sizes and security state.

  @param[in,out] pNewDimm  The zeroed record (already in the list).
  @param[in]     pNfit     The parsed NFIT.
  @param[in]     pPmtt     The parsed PMTT, or NULL.
  @param[in]     Pid       The module's NFIT physical id.

  @retval EFI_SUCCESS            Initialised.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or no mapping of Pid.
  @retval EFI_NOT_FOUND          A PMTT is parsed, the handle names the PMTT
                                 as its identity, and the PMTT does not hold
                                 the module; nothing was sent to it.
  @retval EFI_DEVICE_ERROR       A structure that an index names is missing,
                                 or the module is not manageable.
  @retval EFI_BUFFER_TOO_SMALL   More than two distinct control regions.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
  @retval others                 The interface probe, Identify or a read of
                                 the partitions failed.
**/
EFI_STATUS
InitializeDimm (
  IN OUT DIMM         *pNewDimm,
  IN     PARSED_NFIT  *pNfit,
  IN     PARSED_PMTT  *pPmtt OPTIONAL,
  IN     UINT16       Pid
  );

/**
  Compares the SKU modes of two modules.

  @retval NVM_SUCCESS                                 Equal, or either is unmanageable.
  @retval NVM_ERR_INCONSISTENT_MODE_CAPABILITIES      Bit 0 or bit 2 differs.
  @retval NVM_ERR_INCONSISTENT_SECURITY_CAPABILITIES  Bit 17 differs.
  @retval NVM_ERR_INVALID_PARAMETER                   A record is NULL.
**/
NVM_STATUS
IsDimmSkuModeMismatch (
  IN DIMM  *pFirstDimm,
  IN DIMM  *pSecondDimm
  );

/**
  Whether a module answers Identify over one interface. The transport
  attributes are forced to that interface with the small payload for the
  one command and put back afterwards.

  @param[in]  pDimm      The module.
  @param[in]  Interface  FisTransportSmbus or FisTransportDdrt.
  @param[out] pIsReady   TRUE when the module answered.

  @retval EFI_SUCCESS            *pIsReady holds the answer.
  @retval EFI_INVALID_PARAMETER  A NULL argument or another interface.
  @retval EFI_OUT_OF_RESOURCES   No buffer for the command (the attributes are
                                 put back).
  @retval others                 The configuration protocol could not be
                                 opened or its attributes read or set.
**/
EFI_STATUS
GetDimmInterfaceStatus (
  IN  DIMM     *pDimm,
  IN  UINT32   Interface,
  OUT BOOLEAN  *pIsReady
  );

/**
  Probes DDRT, then (when it did not answer) SMBus, and sets the interface
  bits: DDRT up clears 0x20, 0x100 and 0x200; DDRT down leaves exactly
  0x20, with 0x100 added when SMBus is down too.

  @retval EFI_SUCCESS            *pBitmask holds the bits.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval others                 A probe failed.
**/
EFI_STATUS
PopulateDimmBootStatusBitmaskInterfaceBits (
  IN     DIMM    *pDimm,
  IN OUT UINT16  *pBitmask
  );

/**
  Applies a boot status register to the bits: keeps 0xFF30 and adds media
  not ready (0x2), media error (0x4), media disabled (0x8), mailbox not
  ready (0x40) and reboot required (0x80) as the register says.

  @retval EFI_SUCCESS            *pBitmask holds the bits.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or a register of 0 or all
                                 ones; *pBitmask is unchanged.
**/
EFI_STATUS
PopulateDimmBootStatusBitmaskBsrBits (
  IN     DIMM      *pDimm,
  IN     DIMM_BSR  *pBsr,
  IN OUT UINT16    *pBitmask
  );

/**
  Unlinks and frees every record of a list with the buffers it owns (the
  cached configuration partitions included).

  @retval EFI_SUCCESS            The list is empty.
  @retval EFI_INVALID_PARAMETER  pDimms is NULL.
**/
EFI_STATUS
RemoveAllDimmsFromList (
  IN OUT LIST_ENTRY  *pDimms
  );

/**
  The state of the module's overwrite operation (OVERWRITE_DIMM_STATUS_).

  @retval EFI_SUCCESS            *pOverwriteStatus holds the state (also when
                                 no long operation ever ran).
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval others                 The long-operation read failed;
                                 *pOverwriteStatus is OVERWRITE_DIMM_STATUS_UNKNOWN.
**/
EFI_STATUS
GetOverwriteDimmStatus (
  IN  DIMM   *pDimm,
  OUT UINT8  *pOverwriteStatus
  );

/**
  Takes the firmware interface version (Identify word at 0x44) and the
  firmware API version (word at 0x4F) from 128 Identify bytes.
**/
VOID
DecodeFisVersion (
  IN OUT DIMM         *pDimm,
  IN     const UINT8  *pIdentify
  );

#endif // CORE_DIMM_INVENTORY_H_
