/** @file
  Helpers shared by the commands: whether a file exists, the output form and
  view ("-o", "-a", "-d"), checks of option combinations, the names of the
  display preferences, the App Direct interleave-setting texts, the progress
  line of long operations and the passphrase file; the texts many commands
  share and the queuing of a command's messages. The exit code of a status,
  the paths the user gives and the module-identifier preference come with the
  common headers included here.
**/

#ifndef CLI_COMMAND_HELPERS_H_
#define CLI_COMMAND_HELPERS_H_

#include <Base.h>
#include <cli/Command.h>
#include <common/CommandStatus.h>
#include <common/DisplayPreferences.h>
#include <common/FileUtility.h>
#include <common/Printer.h>
#include <shim/DebugLog.h>

// Texts that many commands share, each with the status it goes with. None
// holds a "%", so each may also stand as a format.

/// No command record (EFI_INVALID_PARAMETER).
#define CLI_ERR_NO_INPUT              u"Syntax Error: No input."
/// The configuration or PBR protocol could not be opened (EFI_NOT_FOUND).
#define CLI_ERR_DRIVER_COMMUNICATION  u"Error: Communication with the device driver failed."
/// EFI_OUT_OF_RESOURCES.
#define CLI_ERR_OUT_OF_MEMORY         u"Error: There is not enough memory to complete the requested operation."
/// With the status of the operation that failed.
#define CLI_ERR_INTERNAL_ERROR        u"Error: Internal function error."
/// The display preferences could not be read (EFI_NOT_FOUND).
#define CLI_ERR_DISPLAY_PREFERENCES   DISPLAY_PREFERENCES_READ_ERROR
/// Logged at the always-written level when a helper gets a NULL argument.
#define CLI_ERR_NULL_INPUT            u"NULL input parameter."

/// ParseDisplaySizePreference of a name that is none of "AUTO" .. "TiB".
#define DISPLAY_SIZE_PREFERENCE_UNKNOWN    9
/// ParseDimmIdentifierPreference of a name that is neither "HANDLE" nor "UID".
#define DIMM_IDENTIFIER_PREFERENCE_UNKNOWN  2

/// Styles of PrintAppDirectSettings that name the settings (the same text);
/// any other style gives only the separators.
#define APP_DIRECT_SETTINGS_STYLE_TEXT      1
#define APP_DIRECT_SETTINGS_STYLE_TEXT_ALT  2

/// What CheckAllAndDisplayOptions found; the command allocates it.
typedef struct {
  /// "-d" or "-display" was given.
  BOOLEAN  DisplayOptionSet;
  /// "-a" or "-all" was given.
  BOOLEAN  AllOptionSet;
  /// A pool copy of the "-display" value, else of the "-d" value; NULL when
  /// neither was given. The command releases it.
  CHAR16   *pDisplayValues;
} CMD_DISPLAY_OPTIONS;

/**
  Queues a message in a printer context, marking the context buffered first
  so that the message is printed with the command's output at its end;
  without a context it is printed at once. A failure to queue is only logged.

  @param[in] pPrinterCtx  The context, or NULL.
  @param[in] Status       Status of the message; an error becomes LastError.
  @param[in] pFormat      CHAR16 format. A text that may hold "%" goes as the
                          argument of u"%ls", never as the format.
  @param[in] Args         Its arguments.
**/
template <typename... A>
inline VOID
QueueMessage (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN EFI_STATUS       Status,
  IN const CHAR16     *pFormat,
  IN const A &...     Args
  )
{
  EFI_STATUS  Result;

  if (pPrinterCtx != NULL) {
    pPrinterCtx->FormatTypeFlags |= PRINTER_BUFFERED;
  }

  FORMAT_ARGS_FROM_PACK (List, Args);
  Result = PrinterSetMsgV (pPrinterCtx, Status, pFormat, VA_LIST{ List, sizeof...(A) });
  if (EFI_ERROR (Result)) {
    NVDIMM_CRIT ("Failed to buffer a message! (0x%x)", Result);
  }
}

/// QueueMessage in the printer context of a command; pCmd may be NULL (no
/// context: printed at once).
template <typename... A>
inline VOID
QueueMessage (
  IN COMMAND       *pCmd OPTIONAL,
  IN EFI_STATUS    Status,
  IN const CHAR16  *pFormat,
  IN const A &...  Args
  )
{
  QueueMessage ((pCmd != NULL) ? pCmd->pPrintCtx : (PRINTER_CONTEXT *)NULL, Status, pFormat, Args...);
}

/**
  The final pass of a command's printer context (PrinterProcessSetBuffer); a
  failure is only written to the error log ("Failed to process printer
  objects! (0x%x)").
**/
VOID
ProcessCommandPrinter (
  IN PRINTER_CONTEXT  *pPrinterCtx
  );

/**
  Queues the modules' outcomes of a command status (PrinterSetCommandStatus)
  to be printed with the command's end, in every output form: the context is
  marked buffered first, else an XML form would drop them. A failure is only
  logged ("Failed to buffer a command status object! (0x%x)").
**/
VOID
QueueCommandStatus (
  IN COMMAND         *pCmd,
  IN EFI_STATUS      Status,
  IN const CHAR16    *pStatusText,
  IN const CHAR16    *pPreposition,
  IN COMMAND_STATUS  *pCommandStatus
  );

/**
  Sets a key of a data set to a copy of a text; a failure is only written
  to the error log ("Failed to Set Key (%ls) Val (%ls) ReturnCode (0x%x)"),
  as the show commands want for a key whose value could be made.
**/
VOID
SetKeyTextOrLog (
  IN DATA_SET      *pDataSet,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pValue
  );

/**
  Applies the "-o"/"-output" value of a command to a printer context: text
  and the list view when none is given; each comma-separated item in turn
  otherwise ("text", "nvmxml", "esx", "esxtable").

  @retval EFI_SUCCESS            Applied.
  @retval EFI_INVALID_PARAMETER  pPrinterCtx or pCmd is NULL, or an item is
                                 unknown (its message and the command's help
                                 printed at once; the other items are still
                                 applied).
  @retval EFI_OUT_OF_RESOURCES   The value could not be read or split.
**/
EFI_STATUS
SetOutputFormatFromOption (
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN COMMAND          *pCmd
  );

/**
  Appends the output option that passes a command's XML output form on to a
  command line it builds: "-o esxtable ", "-o esx " or "-o nvmxml ". Text
  output appends nothing; *ppOutputOptions is then a new empty text when it
  was NULL.

  @param[in]     pCmd             The running command; without a printer
                                  context its output counts as text.
  @param[in,out] ppOutputOptions  Pool text to append to, or NULL for none;
                                  released and replaced by the longer text.

  @retval EFI_SUCCESS            *ppOutputOptions holds the text.
  @retval EFI_INVALID_PARAMETER  pCmd or ppOutputOptions is NULL.
  @retval EFI_OUT_OF_RESOURCES   The text could not be made; *ppOutputOptions is NULL.
**/
EFI_STATUS
BuildOutputOptionString (
  IN     COMMAND  *pCmd,
  IN OUT CHAR16   **ppOutputOptions
  );

/**
  Reads "-a"/"-all" and "-d"/"-display", checks each comma-separated "-d"
  name against the allowed ones (case-insensitive) and, for a printer
  controlled command with a context, selects the list view for "-a" or "-d"
  and the table view otherwise (also after a bad "-d" name). The syntax
  messages are queued in the command's printer context.

  @param[in]  pCmd                       The parsed command.
  @param[in]  ppAllowedDisplayValues     The names "-d" accepts; may be NULL
                                         when the count is 0 (nothing accepted).
  @param[in]  AllowedDisplayValuesCount  Number of names.
  @param[out] pDispOptions               Receives what was given; the caller
                                         releases pDisplayValues, also on failure.

  @retval EFI_SUCCESS            Checked.
  @retval EFI_INVALID_PARAMETER  A NULL argument; "-a" with "-d" (the view is
                                 not changed); a "-d" name that is not allowed.
  @retval EFI_OUT_OF_RESOURCES   The "-d" value could not be split.
**/
EFI_STATUS
CheckAllAndDisplayOptions (
  IN  COMMAND              *pCmd,
  IN  const CHAR16 *const  *ppAllowedDisplayValues OPTIONAL,
  IN  UINT32               AllowedDisplayValuesCount,
  OUT CMD_DISPLAY_OPTIONS  *pDispOptions
  );

/**
  Checks that every item of a comma-separated list is one of the allowed
  names (case-insensitive). Items are not trimmed; an empty list or an empty
  item is not allowed.

  @retval EFI_SUCCESS            Every item is allowed.
  @retval EFI_INVALID_PARAMETER  An item is not, or a NULL argument.
  @retval EFI_OUT_OF_RESOURCES   The list could not be split.
**/
EFI_STATUS
CheckDisplayListValues (
  IN const CHAR16         *pDisplayList,
  IN const CHAR16 *const  *ppAllowedDisplayValues OPTIONAL,
  IN UINT32               AllowedDisplayValuesCount
  );

/**
  Checks how "-master", "-default" and a passphrase property go together.
  Accepted: -master without a passphrase; -default with a passphrase but
  without -master; none of the three. Any other combination queues its
  syntax message in the command's printer context.

  @retval EFI_SUCCESS            The combination is accepted.
  @retval EFI_INVALID_PARAMETER  It is not, or pCmd is NULL ("Syntax Error: No
                                 input." printed).
**/
EFI_STATUS
CheckMasterAndDefaultOptions (
  IN COMMAND  *pCmd,
  IN BOOLEAN  MasterOptionSpecified,
  IN BOOLEAN  DefaultOptionSpecified,
  IN BOOLEAN  PassphraseSpecified
  );

/**
  Tells whether a file exists, by opening it read-only.

  @retval EFI_SUCCESS            *pExists holds the answer.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or an empty path.
  @retval others                 The open failed other than by absence.
**/
EFI_STATUS
FileExists (
  IN  const CHAR16  *pFilePath,
  OUT BOOLEAN       *pExists
  );

/// The code of a display size preference name, 0 "AUTO" to 8 "TiB"
/// (case-insensitive); DISPLAY_SIZE_PREFERENCE_UNKNOWN for any other.
UINT8
ParseDisplaySizePreference (
  IN const CHAR16  *pName OPTIONAL
  );

/// The name of a display size preference code; NULL above 8.
const CHAR16 *
DisplaySizePreferenceName (
  IN UINT8  Code
  );

/// 0 for "HANDLE", 1 for "UID" (case-insensitive);
/// DIMM_IDENTIFIER_PREFERENCE_UNKNOWN for any other.
UINT8
ParseDimmIdentifierPreference (
  IN const CHAR16  *pName OPTIONAL
  );

/// The name of a module identifier preference code; NULL above 1.
const CHAR16 *
DimmIdentifierPreferenceName (
  IN UINT8  Code
  );

/**
  The App Direct interleave settings as one text: per way, "x1 (ByOne)" or
  "x%d - %ls iMC x %ls Channel (%ls_%ls)", joined by ", ". Size codes other
  than 1, 2, 4, 64 and 128 are named "Unknown".

  @param[in] pFormatList             The format words. Without a capability
                                     word: ways bits 16 to 24, channel size
                                     code bits 0 to 7, iMC size code bits 8 to
                                     15, bit 31 recommended. With one: the
                                     number of ways is the count of set bits
                                     0 to 15, bit 16 recommended, and an entry
                                     with the previous entry's number of ways
                                     or none is left out.
  @param[in] FormatCount             Number of words.
  @param[in] pInterleaveCapability   Sizes of every entry (channel code low
                                     byte, iMC code high byte), or NULL.
  @param[in] RecommendedOnly         TRUE to leave out the entries not
                                     marked recommended.
  @param[in] Style                   APP_DIRECT_SETTINGS_STYLE_TEXT or _ALT;
                                     any other gives only the separators.

  @retval NULL    pFormatList is NULL (an error is logged), the count is 0,
                  nothing was added, or out of memory.
  @retval others  New pool text; the caller releases it.
**/
CHAR16 *
PrintAppDirectSettings (
  IN const UINT32  *pFormatList OPTIONAL,
  IN UINT16        FormatCount,
  IN const UINT16  *pInterleaveCapability OPTIONAL,
  IN BOOLEAN       RecommendedOnly,
  IN UINT8         Style
  );

/**
  The App Direct modes of a mask: "AppDirect" (bit 0) and
  "AppDirectNotInterleaved" (bit 1), joined by ", ".

  @retval NULL    Neither bit is set, or out of memory.
  @retval others  New pool text; the caller releases it.
**/
CHAR16 *
AppDirectModesString (
  IN UINT8  Mask
  );

/**
  Timer notification of a long operation: prints the progress of the first
  object of the command status that is in progress, rewriting the line in
  place ("\rOperation on PMem module 0x%04x Progress: %d%%"); a line end
  first when the module differs from the one printed before.

  @param[in] Event     The timer event; not used.
  @param[in] pContext  The COMMAND_STATUS of the operation, or NULL.
**/
VOID
EFIAPI
PrintOperationProgress (
  IN EFI_EVENT  Event,
  IN VOID       *pContext OPTIONAL
  );

/// Forgets the module PrintOperationProgress printed last (a new operation).
VOID
ResetOperationProgress (
  VOID
  );

/**
  Reads the passphrases of a passphrase file of at most 1 MiB: UTF-16 with a
  byte-order mark (either byte order) or 8-bit text (each byte one
  character; a UTF-8 byte-order mark is skipped). Lines end with "\n" or
  "\r\n"; blank lines and lines whose first non-blank character is "#" are
  skipped; every other line is "Passphrase=<text>" or "NewPassphrase=<text>"
  (names case-insensitive, blanks around the name ignored, the text taken as
  it stands), each at most once.

  Nothing read is ever logged or printed; every buffer that held file text is
  wiped before it is released. The messages go into the command's printer
  context (printed at once without one): "Error: Wrong file path." (missing
  or unreadable file), "Error: The file is empty.\n", "Error: Wrong data in
  the file." (larger than 1 MiB, a NUL character, a UTF-16 file of odd
  length), "Error: The file contains empty or bad formatted passphrases."
  (another line, a repeated or empty passphrase, or a requested one missing).

  @param[in]  pCmd             The running command, or NULL.
  @param[in]  pFilePath        The file's path.
  @param[out] ppPassphrase     Receives the "Passphrase" text, or NULL when
                               the caller does not want it.
  @param[out] ppNewPassphrase  Receives the "NewPassphrase" text, or NULL
                               when the caller does not want it.
  Each requested passphrase must be in the file. The texts are new pool
  texts owned by the caller, who wipes them (WipeUnicodeString) before
  releasing them; both are NULL on failure.

  @retval EFI_SUCCESS            Every requested passphrase was read.
  @retval EFI_INVALID_PARAMETER  pFilePath is NULL, neither passphrase is
                                 requested, or the file is missing, empty or
                                 damaged (message given).
  @retval EFI_OUT_OF_RESOURCES   Out of memory (message given).
**/
EFI_STATUS
ParseSourcePassFile (
  IN  COMMAND       *pCmd OPTIONAL,
  IN  const CHAR16  *pFilePath,
  OUT CHAR16        **ppPassphrase OPTIONAL,
  OUT CHAR16        **ppNewPassphrase OPTIONAL
  );

#endif // CLI_COMMAND_HELPERS_H_
