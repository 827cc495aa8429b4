#include <cli/commands/PbrSessionAccess.h>

#include <cli/CommandHelpers.h>
#include <common/ProtocolUtility.h>
#include <os/Os.h>
#include <shim/Console.h>

static EFI_STATUS
OpenSessionPbrProtocol (
  IN  COMMAND       *pCmd,
  OUT PBR_PROTOCOL  **ppPbr
  )
{
  if (EFI_ERROR (OpenNvmDimmProtocol (gPbrProtocolGuid, (VOID **)ppPbr, NULL))) {
    QueueMessage (pCmd, EFI_NOT_FOUND, CLI_ERR_DRIVER_COMMUNICATION);
    return EFI_NOT_FOUND;
  }

  return EFI_SUCCESS;
}

static EFI_STATUS
CheckSessionAdministrator (
  IN COMMAND  *pCmd
  )
{
  if (OsCheckAdmin () != OS_NVM_SUCCESS) {
    QueueMessage (pCmd, EFI_UNSUPPORTED, SESSION_ERR_NOT_ADMIN);
    return EFI_UNSUPPORTED;
  }

  return EFI_SUCCESS;
}

EFI_STATUS
BeginSessionCommand (
  IN  COMMAND       *pCmd,
  IN  BOOLEAN       ServiceFirst,
  OUT PBR_PROTOCOL  **ppPbr
  )
{
  EFI_STATUS  Status;

  if (ServiceFirst) {
    Status = OpenSessionPbrProtocol (pCmd, ppPbr);
    return EFI_ERROR (Status) ? Status : CheckSessionAdministrator (pCmd);
  }

  Status = CheckSessionAdministrator (pCmd);
  return EFI_ERROR (Status) ? Status : OpenSessionPbrProtocol (pCmd, ppPbr);
}

EFI_STATUS
ConfirmSessionChange (
  IN  COMMAND       *pCmd,
  IN  const CHAR16  *pWarning,
  OUT BOOLEAN       *pConfirmed
  )
{
  EFI_STATUS  Status;

  *pConfirmed = FALSE;
  PrinterSetMsg (pCmd->pPrintCtx, EFI_SUCCESS, u"%ls", pWarning);
  Status = PromptYesNo (pConfirmed);
  if (EFI_ERROR (Status)) {
    *pConfirmed = FALSE;
    PrinterSetMsg (pCmd->pPrintCtx, Status, SESSION_ERR_INVALID_INPUT);
    NVDIMM_DBG ("Failed on PromptedInput");
  }

  return Status;
}
