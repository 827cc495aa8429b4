#include <cli/commands/LoadSessionCommand.h>

#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <cli/commands/PbrSessionAccess.h>
#include <common/PbrRecords.h>

#define SOURCE_OPTION  u"-source"

static COMMAND  mLoadSessionCommand = {
  .Verb    = u"load",
  .Options = {
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    OPTION_SLOT (u"", SOURCE_OPTION, u"path", u"Source of the Session to load", ValueRequired),
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    SESSION_TARGET_SLOT,
  },
  .Properties = {},
  .Help       = u"Load a recorded (PBR) session into memory for playback.",
  .Run        = LoadSession,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (TRUE),
};

EFI_STATUS
RegisterLoadSessionCommand (
  VOID
  )
{
  return RegisterCommand (&mLoadSessionCommand);
}

EFI_STATUS
LoadSession (
  IN COMMAND  *pCmd
  )
{
  PBR_PROTOCOL              *pPbr;
  CHAR16                    *pSource;
  CHAR16                    Path[RESOLVED_FILE_PATH_SIZE];
  EFI_DEVICE_PATH_PROTOCOL  *pDevicePath;
  VOID                      *pImage;
  UINT64                    ImageSize;
  EFI_STATUS                Status;

  if (pCmd == NULL) {
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pSource     = NULL;
  pImage      = NULL;
  ImageSize   = 0;
  pDevicePath = NULL;

  Status = BeginSessionCommand (pCmd, FALSE, &pPbr);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  if (CommandHasOption (pCmd, SOURCE_OPTION)) {
    pSource = GetOptionValue (pCmd, SOURCE_OPTION);
    if (pSource == NULL) {
      NVDIMM_ERR ("Could not get -source value. Out of memory");
      QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, CLI_ERR_OUT_OF_MEMORY);
      Status = EFI_OUT_OF_RESOURCES;
      goto Finish;
    }
  }

  Status = ResolveFilePath (pSource, Path, &pDevicePath);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"Failed to get file path 0x%x", Status);
    goto Finish;
  }

  // The service takes an image of at most 4 GiB; a larger file is refused whole.
  Status = FileRead (Path, NULL, MAX_UINT32, TRUE, &ImageSize, &pImage);
  if (!EFI_ERROR (Status) && (pImage == NULL || ImageSize == 0)) {
    Status = EFI_LOAD_ERROR;
  }

  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"Failed to read pbr file.");
    goto Finish;
  }

  Status = pPbr->PbrSetSession (pImage, (UINT32)ImageSize);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"Failed to set session buffer.");
    goto Finish;
  }

  PbrWriteIdSetting (0);
  QueueMessage (pCmd, EFI_SUCCESS, u"Successfully loaded %d bytes to session buffer.", ImageSize);

Finish:
  FlushShowPrinter (pCmd->pPrintCtx);
  ReleasePool (pImage);
  ReleasePool (pSource);
  return Status;
}
