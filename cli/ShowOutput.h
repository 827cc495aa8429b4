/** @file
  What the show commands share in writing their results: data sets found
  by formatted paths, keys that are written only when their text could be
  made, capacity keys in the display unit, the display unit itself and the
  final flush. Printer failures are logged at the always-written level and
  the command goes on.
**/

#ifndef CLI_SHOW_OUTPUT_H_
#define CLI_SHOW_OUTPUT_H_

#include <Base.h>
#include <Protocol/NvmDimmConfig.h>
#include <cli/Command.h>
#include <cli/CommandHelpers.h>
#include <common/DataSet.h>
#include <common/DisplayPreferences.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Printer.h>

/// A "-socket" value that is no list of numbers.
#define SHOW_ERR_SOCKET_TARGET  u"Syntax Error: Incorrect value for target -socket."
/// A capacity whose text could not be made.
#define SHOW_ERR_CAPACITY_TEXT  u"Error: Failed creating the capacity string."

/**
  The node of a path, created on demand (LookupDataSet).

  @param[in] pPrinterCtx  The command's context; NULL gives NULL.
  @param[in] pPath        The path, taken as it stands.

  @retval NULL    The context is NULL or the lookup failed ("Failed to
                  process printer objects! (0x%x)" logged).
  @retval others  The node.
**/
DATA_SET *
LookupShowDataSet (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN const CHAR16     *pPath
  );

/// LookupShowDataSet of a formatted path ("/SocketList/Socket[%d]").
template <typename... A>
inline DATA_SET *
LookupShowDataSetAt (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN const CHAR16     *pPathFormat,
  IN const A &...     Args
  )
{
  CHAR16    *pPath;
  DATA_SET  *pDataSet;

  pPath = CatSPrintNew (pPathFormat, Args...);
  if (pPath == NULL) {
    return NULL;
  }

  pDataSet = LookupShowDataSet (pPrinterCtx, pPath);
  ReleasePool (pPath);
  return pDataSet;
}

/**
  The socket ids a "-socket" value names: none when the target is not given
  or has no value.

  @param[in]  pCmd            The command; takes the message.
  @param[out] ppSocketIds     Receives the ids (NULL when none); the caller releases them.
  @param[out] pSocketIdCount  Receives their number.

  @retval EFI_SUCCESS  Read.
  @retval others       The value is no list of numbers ("Syntax Error:
                       Incorrect value for target -socket." queued).
**/
EFI_STATUS
GetSocketTargetIds (
  IN  COMMAND  *pCmd,
  OUT UINT16   **ppSocketIds,
  OUT UINT32   *pSocketIdCount
  );

/**
  Writes a key with a text. A text that could not be made (NULL) leaves the
  key out: the show commands that use this never run in placeholder mode.
  A NULL node does nothing; a failure to set the key is logged.
**/
VOID
SetShowKey (
  IN DATA_SET      *pDataSet OPTIONAL,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pText OPTIONAL
  );

/// SetShowKey of a formatted text.
template <typename... A>
inline VOID
SetShowKeyFormat (
  IN DATA_SET      *pDataSet OPTIONAL,
  IN const CHAR16  *pKey,
  IN const CHAR16  *pFormat,
  IN const A &...  Args
  )
{
  CHAR16  *pText;

  pText = CatSPrintNew (pFormat, Args...);
  SetShowKey (pDataSet, pKey, pText);
  ReleasePool (pText);
}

/**
  Writes a key with the capacity text of a byte count in a display unit,
  the unit's name appended (MakeCapacityString); CAPACITY_UNKNOWN gives
  "Unknown". A text that cannot be made leaves the key out.

  @return The status of making the text.
**/
EFI_STATUS
SetShowCapacityKey (
  IN DATA_SET      *pDataSet OPTIONAL,
  IN const CHAR16  *pKey,
  IN UINT64        Capacity,
  IN UINT16        Units
  );

/**
  The display unit of a command: "-units"/"-u" when given, else the
  CLI_DEFAULT_SIZE preference.

  @param[in]  pCmd          The command; takes the messages.
  @param[out] pUnits        Receives the unit.
  @param[out] pPreferences  Receives the display preferences read; optional.

  @retval EFI_SUCCESS    *pUnits holds it.
  @retval EFI_NOT_FOUND  The preferences could not be read; "Unable to
                         retrieve user display preferences." queued.
  @retval others         GetUnitsOption's failure (its message queued).
**/
EFI_STATUS
GetDisplayUnits (
  IN  COMMAND              *pCmd,
  OUT UINT16               *pUnits,
  OUT DISPLAY_PREFERENCES  *pPreferences OPTIONAL = NULL
  );

/// AllocateDisplayOptions (cli/CommandStart.h), under the name the show commands use.
EFI_STATUS
ReadShowDisplayOptions (
  IN  COMMAND                 *pCmd,
  IN  const CHAR16 *const     *ppAllowed OPTIONAL,
  IN  UINT32                  Count,
  OUT CMD_DISPLAY_OPTIONS     **ppDisplayOptions
  );

/// FreeDisplayOptions, under the name the show commands use; NULL does nothing.
VOID
FreeShowDisplayOptions (
  IN CMD_DISPLAY_OPTIONS  *pDisplayOptions OPTIONAL
  );

/// TRUE when a key is shown: every key without "-d", else the keys it lists (any case).
BOOLEAN
IsShowKeyDisplayed (
  IN const CMD_DISPLAY_OPTIONS  *pDisplayOptions,
  IN const CHAR16               *pKey
  );

/// OpenConfigProtocolForCommand (cli/CommandStart.h), under the name the show commands use.
EFI_STATUS
OpenShowConfigProtocol (
  IN  COMMAND                  *pCmd,
  OUT NVMDIMM_CONFIG_PROTOCOL  **ppProtocol
  );

/// The final pass of a command's context; a failure is logged only. NULL does nothing.
VOID
FlushShowPrinter (
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL
  );

#endif // CLI_SHOW_OUTPUT_H_
