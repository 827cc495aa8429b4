/** @file
  show -dimm: the modules with their identity, capacity, health, security
  and firmware state, as a short table or, with -all or -display, one block
  of attributes per module.
**/

#ifndef CLI_COMMANDS_SHOW_DIMMS_COMMAND_H_
#define CLI_COMMANDS_SHOW_DIMMS_COMMAND_H_

#include <Base.h>
#include <Protocol/NvmDimmConfig.h>
#include <cli/Command.h>
#include <common/Printer.h>

/// Names -display accepts, in the order of the attribute catalogue's list.
#define SHOW_DIMMS_DISPLAY_NAME_COUNT     101
/// Names shown only for manageable modules ("N/A" for the others).
#define SHOW_DIMMS_MANAGEABLE_NAME_COUNT  59

extern const CHAR16 *const  gShowDimmsDisplayNames[SHOW_DIMMS_DISPLAY_NAME_COUNT];
extern const CHAR16 *const  gShowDimmsManageableOnlyNames[SHOW_DIMMS_MANAGEABLE_NAME_COUNT];

/**
  Run function of show -dimm. Messages, the module data sets and the final
  pass go through the command's printer context.

  @retval EFI_SUCCESS            Shown.
  @retval EFI_INVALID_PARAMETER  pCmd is NULL, a bad option or target value,
                                 or a -display field that some module lacks.
  @retval EFI_NOT_FOUND          The driver or the preferences could not be
                                 reached, or no module fits -socket.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
  @retval others                 The failing step's status.
**/
EFI_STATUS
ShowDimms (
  IN COMMAND  *pCmd
  );

/**
  Whether the functional modules mix SKUs: among those with a supported
  interface, one whose capabilities differ from the first record's
  (memory-mode, App Direct or encryption bits) makes "mixed SKU"; one with a
  SKU violation makes "SKU violation".

  @param[in]  pPrinterCtx             Takes the messages; may be NULL.
  @param[in]  pNvmDimmConfigProtocol  The configuration protocol.
  @param[out] pIsMixedSku             Receives "mixed SKU".
  @param[out] pIsSkuViolation         Receives "SKU violation".

  @retval EFI_SUCCESS            Both outputs are set.
  @retval EFI_INVALID_PARAMETER  A NULL protocol or output.
  @retval EFI_OUT_OF_RESOURCES   The records could not be allocated.
  @retval EFI_ABORTED            The records could not be read.
  @retval others                 The module count could not be read.
**/
EFI_STATUS
IsDimmsMixedSkuCfg (
  IN  PRINTER_CONTEXT          *pPrinterCtx OPTIONAL,
  IN  NVMDIMM_CONFIG_PROTOCOL  *pNvmDimmConfigProtocol,
  OUT BOOLEAN                  *pIsMixedSku,
  OUT BOOLEAN                  *pIsSkuViolation
  );

/// Registers the show -dimm template.
EFI_STATUS
RegisterShowDimmsCommand (
  VOID
  );

#endif // CLI_COMMANDS_SHOW_DIMMS_COMMAND_H_
