/*
 * Writes the image of the current recording session to the file named by "-destination". The run
 * function gets the recording service, asks it for the image, stamps the version texts into the
 * image's main header and writes the result out. Stamping is done in memory, so it has to come
 * between fetching the image and writing it.
 */
#include <cli/commands/DumpSessionCommand.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/Help.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <cli/commands/PbrSessionAccess.h>
#include <os/Os.h>

#define DESTINATION_OPTION  u"-destination"

static COMMAND  mDumpSessionCommand = {
  .Verb    = u"dump",
  .Options = {
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    OPTION_SLOT (u"", DESTINATION_OPTION, u"file", u"Destination to dump the recorded session", ValueRequired),
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    SESSION_TARGET_SLOT,
  },
  .Properties = {},
  .Help       = u"Dump the current recording (PBR) session buffer to a file.",
  .Run        = DumpSession,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (FALSE),
};

EFI_STATUS
RegisterDumpSessionCommand (
  VOID
  )
{
  return RegisterCommand (&mDumpSessionCommand);
}

/// Writes the versions of this software and of the operating system into the image's main header.
static VOID
StampMainHeader (
  IN OUT PBR_MAIN_HEADER  *pHeader
  )
{
  // The fields are emptied first, so that a text shorter than the one before it is followed by
  // zeros and not by the rest of the old text.
  ZeroBytes (pHeader->SwVersion, sizeof (pHeader->SwVersion));
  ZeroBytes (pHeader->OsVersion, sizeof (pHeader->OsVersion));
  ZeroBytes (pHeader->OsName, sizeof (pHeader->OsName));
  UnicodeStrToAsciiStrS (NVMDIMM_VERSION_STRING, pHeader->SwVersion, sizeof (pHeader->SwVersion));
  OsGetOsVersion (pHeader->OsVersion, sizeof (pHeader->OsVersion));
  OsGetOsName (pHeader->OsName, (INT32)sizeof (pHeader->OsName));
  // Each text keeps a terminator, whatever the system gave.
  pHeader->OsVersion[sizeof (pHeader->OsVersion) - 1] = '\0';
  pHeader->OsName[sizeof (pHeader->OsName) - 1]       = '\0';
}

EFI_STATUS
DumpSession (
  IN COMMAND  *pCmd
  )
{
  PBR_PROTOCOL  *pPbr;
  CHAR16        *pDestination;
  VOID          *pImage;
  UINT32        ImageSize;
  EFI_STATUS    Status;

  if (pCmd == NULL) {
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  pDestination = NULL;
  pImage       = NULL;
  ImageSize    = 0;

  // Provides the service used below. If it fails, the command ends with its status before the
  // destination is read.
  Status = BeginSessionCommand (pCmd, TRUE, &pPbr);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  pDestination = GetOptionValue (pCmd, DESTINATION_OPTION);
  if (pDestination == NULL) {
    NVDIMM_ERR ("Could not get -destination value. Out of memory");
    QueueMessage (pCmd, EFI_OUT_OF_RESOURCES, CLI_ERR_OUT_OF_MEMORY);
    Status = EFI_OUT_OF_RESOURCES;
    goto Finish;
  }

  Status = pPbr->PbrGetSession (&pImage, &ImageSize);
  // An image smaller than the main header is treated as no session. Without this check the
  // stamping below would write past the end of the buffer.
  if (!EFI_ERROR (Status) && (pImage == NULL || ImageSize < sizeof (PBR_MAIN_HEADER))) {
    Status = EFI_NOT_FOUND;
  }

  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"Failed to get the current session buffer.");
    goto Finish;
  }

  // Changes only the header fields inside the image, so ImageSize stays valid for the write.
  StampMainHeader ((PBR_MAIN_HEADER *)pImage);
  Status = DumpToFile (pDestination, ImageSize, pImage, TRUE);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"Failed to dump contents of session buffer to a file.");
    goto Finish;
  }

  // The number is the size of the whole image, including the main header.
  QueueMessage (pCmd, EFI_SUCCESS, u"Successfully dumped %d bytes to file.", ImageSize);

// The image is released here too, so it belongs to this function once PbrGetSession has handed it
// over.
Finish:
  FlushShowPrinter (pCmd->pPrintCtx);
  ReleasePool (pImage);
  ReleasePool (pDestination);
  return Status;
}
