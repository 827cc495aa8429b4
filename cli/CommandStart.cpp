#include <cli/CommandStart.h>

#include <Library/MemoryAllocationLib.h>
#include <common/ProtocolUtility.h>
#include <driver/NvmDimmConfig.h>

EFI_STATUS
AllocateDisplayOptions (
  IN  COMMAND              *pCmd,
  IN  const CHAR16 *const  *ppAllowedDisplayValues,
  IN  UINT32               AllowedDisplayValuesCount,
  OUT CMD_DISPLAY_OPTIONS  **ppDispOptions
  )
{
  if (pCmd == NULL || ppDispOptions == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *ppDispOptions = (CMD_DISPLAY_OPTIONS *)AllocateZeroPool (sizeof (CMD_DISPLAY_OPTIONS));
  if (*ppDispOptions == NULL) {
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, u"%ls", CLI_ERR_OUT_OF_MEMORY);
    return EFI_OUT_OF_RESOURCES;
  }

  return CheckAllAndDisplayOptions (pCmd, ppAllowedDisplayValues, AllowedDisplayValuesCount, *ppDispOptions);
}

VOID
FreeDisplayOptions (
  IN CMD_DISPLAY_OPTIONS  *pDispOptions OPTIONAL
  )
{
  if (pDispOptions != NULL) {
    ReleasePool (pDispOptions->pDisplayValues);
    ReleasePool (pDispOptions);
  }
}

EFI_STATUS
OpenConfigProtocolForCommand (
  IN  COMMAND                  *pCmd,
  OUT NVMDIMM_CONFIG_PROTOCOL  **ppNvmDimmConfigProtocol
  )
{
  EFI_STATUS  Status;

  *ppNvmDimmConfigProtocol = NULL;
  Status = OpenNvmDimmProtocol (gNvmDimmConfigProtocolGuid, (VOID **)ppNvmDimmConfigProtocol, NULL);
  if (EFI_ERROR (Status)) {
    *ppNvmDimmConfigProtocol = NULL;
    QueueMessage (pCmd, EFI_NOT_FOUND, u"%ls", CLI_ERR_DRIVER_COMMUNICATION);
    return EFI_NOT_FOUND;
  }

  return EFI_SUCCESS;
}

EFI_STATUS
StartDisplayCommand (
  IN  COMMAND                  *pCmd,
  IN  const CHAR16 *const      *ppAllowedDisplayValues,
  IN  UINT32                   AllowedDisplayValuesCount,
  OUT CMD_DISPLAY_OPTIONS      **ppDispOptions,
  OUT NVMDIMM_CONFIG_PROTOCOL  **ppNvmDimmConfigProtocol
  )
{
  EFI_STATUS  Status;

  Status = AllocateDisplayOptions (pCmd, ppAllowedDisplayValues, AllowedDisplayValuesCount, ppDispOptions);
  if (EFI_ERROR (Status)) {
    return Status;
  }

  return OpenConfigProtocolForCommand (pCmd, ppNvmDimmConfigProtocol);
}
