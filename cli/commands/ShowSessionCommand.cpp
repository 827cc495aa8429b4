/*
 * Lists the tags of the playback or record session as a two-column table. ShowSession opens the
 * session with BeginSessionCommand, reads the stored tag index and the tag count, then turns each
 * tag it can read into a "/Session/Tag[n]" data set. Failures after the pCmd check also go through
 * Finish, so the messages they queue are flushed too. The attribute tables name the same paths and
 * keys that the loop writes, so the two must change together.
 */
#include <cli/commands/ShowSessionCommand.h>

#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/ShowOutput.h>
#include <cli/TemplateSlots.h>
#include <cli/commands/PbrSessionAccess.h>
#include <common/FieldPlaceholder.h>
#include <common/PbrRecords.h>

#define SESSION_ROOT  u"/Session"
#define TAG_ID_KEY    u"TagID"
#define ARGS_KEY      u"Args"

static COMMAND  mShowSessionCommand = {
  .Verb    = u"show",
  .Options = {
    DDRT_OPTION_SLOT,
    SMBUS_OPTION_SLOT,
    OUTPUT_OPTION_SLOT,
  },
  .Targets = {
    SESSION_TARGET_SLOT,
  },
  .Properties = {},
  .Help       = u"Show information about the current playback or record (PBR) session.",
  .Run        = ShowSession,
  PRINTER_CONTROLLED_TEMPLATE_FLAGS (TRUE),
};

static const PRINTER_LIST_ATTRIB  mSessionListAttributes = {
  {
    { u"Tag", u"---" TAG_ID_KEY u"=$(" TAG_ID_KEY u")---", u"   %ls=%ls", TAG_ID_KEY },
  }
};

static const PRINTER_TABLE_ATTRIB  mSessionTableAttributes = {
  {
    { TAG_ID_KEY, 30, SESSION_ROOT u"/Tag." TAG_ID_KEY },
    { ARGS_KEY,   30, SESSION_ROOT u"/Tag." ARGS_KEY },
  }
};

static const PRINTER_VIEW_ATTRIBS  mSessionViewAttributes = { &mSessionListAttributes, &mSessionTableAttributes };

EFI_STATUS
RegisterShowSessionCommand (
  VOID
  )
{
  return RegisterCommand (&mShowSessionCommand);
}

EFI_STATUS
ShowSession (
  IN COMMAND  *pCmd
  )
{
  PBR_PROTOCOL         *pPbr;
  DISPLAY_PREFERENCES  Preferences;
  DATA_SET             *pDataSet;
  CHAR16               *pName;
  CHAR16               *pDescription;
  EFI_STATUS           Status;
  UINT32               NextTag;
  UINT32               Count;
  UINT32               Index;
  UINT32               TagId;

  // Returns directly instead of going to Finish, because Finish reads pCmd->pPrintCtx.
  if (pCmd == NULL) {
    PrinterSetMsg (NULL, EFI_INVALID_PARAMETER, CLI_ERR_NO_INPUT);
    return EFI_INVALID_PARAMETER;
  }

  Status = BeginSessionCommand (pCmd, FALSE, &pPbr);
  if (EFI_ERROR (Status)) {
    goto Finish;
  }

  if (EFI_ERROR (ReadRunTimePreferences (&Preferences, DISPLAY_CLI_INFO))) {
    QueueMessage (pCmd, EFI_NOT_FOUND, CLI_ERR_DISPLAY_PREFERENCES);
    Status = EFI_NOT_FOUND;
    goto Finish;
  }

  PbrReadIdSetting (&NextTag, 0);
  Count  = 0;
  Status = pPbr->PbrGetTagCount (&Count);
  if (EFI_ERROR (Status)) {
    QueueMessage (pCmd, Status, u"Failed to get the session tag count.");
    goto Finish;
  }

  for (Index = 0; Index < Count; Index++) {
    // Both pointers are cleared each round. They are released at the end of the round, so a read
    // that fails without setting them would otherwise release the previous tag's texts again.
    pName        = NULL;
    pDescription = NULL;
    Status       = pPbr->PbrGetTag (Index, &TagId, &pName, &pDescription, NULL, NULL);
    if (!EFI_ERROR (Status)) {
      pDataSet = LookupShowDataSetAt (pCmd->pPrintCtx, SESSION_ROOT u"/Tag[%d]", Index);
      // The number is the tag's position in hexadecimal: position 10 gives "0xa", or "0xa*" when
      // the stored tag index is also 10.
      SetShowKeyFormat (pDataSet, TAG_ID_KEY, u"0x%x%ls", Index, (Index == NextTag) ? u"*" : u"");
      SetShowKey (pDataSet, ARGS_KEY, (pName != NULL) ? pName : gPlaceholderText);
    }

    ReleasePool (pName);
    ReleasePool (pDescription);
  }

  if (pCmd->pPrintCtx != NULL) {
    PrinterSetViewAttribs (pCmd->pPrintCtx, SESSION_ROOT, &mSessionViewAttributes);
    // Setting the table flag and clearing the list flag selects the table whatever view the flags
    // held before.
    pCmd->pPrintCtx->FormatTypeFlags |= PRINTER_VIEW_TABLE;
    pCmd->pPrintCtx->FormatTypeFlags &= ~PRINTER_VIEW_LIST;
  }

Finish:
  FlushShowPrinter (pCmd->pPrintCtx);
  return Status;
}
