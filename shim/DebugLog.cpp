#include <shim/DebugLog.h>
#include <shim/DebugLogInternal.h>

#include <Library/BaseLib.h>
#include <shim/Console.h>
#include <shim/Preferences.h>
#include <shim/ShellParameters.h>

// Size of a formatted message and of the joined line, terminator included.
#define LOG_MESSAGE_SIZE  1024

#define LOG_SOURCE  "NVM_DBG_LOGGER"

// Zero at load and never reset: once configured, the settings hold for the
// life of the process, also across library re-initialisation.
static BOOLEAN  mConfigured;
static UINT8    mOutput;
static UINT8    mLevel;

// Set while a message is being formatted or written, so that a message the
// writing itself logs (or one the preference lookup logs) is dropped instead
// of recursing.
static BOOLEAN  mInLogger;

// Tries to read both settings; the logger stays unconfigured, keeping what it
// did read, until both are there.
static VOID
ConfigureLogger (
  VOID
  )
{
  UINT8  Value;

  Value = 0;
  if (GetPreferenceInt (u"DBG_LOG_LEVEL", NULL, &Value, sizeof (Value)) != EFI_SUCCESS) {
    return;
  }

  mLevel = Value;

  Value = 0;
  if (GetPreferenceInt (u"DBG_LOG_STDOUT_ENABLED", NULL, &Value, sizeof (Value)) != EFI_SUCCESS) {
    return;
  }

  mOutput     = Value;
  mConfigured = TRUE;
  if (IsVerboseRequested ()) {
    mOutput = 1;
    mLevel  = 4;
  }
}

VOID
DebugLogSetState (
  IN BOOLEAN  Configured,
  IN UINT8    Output,
  IN UINT8    Level
  )
{
  mConfigured = Configured;
  mOutput     = Output;
  mLevel      = Level;
}

VOID
DebugLogGetState (
  OUT BOOLEAN  *Configured OPTIONAL,
  OUT UINT8    *Output OPTIONAL,
  OUT UINT8    *Level OPTIONAL
  )
{
  if (Configured != NULL) {
    *Configured = mConfigured;
  }

  if (Output != NULL) {
    *Output = mOutput;
  }

  if (Level != NULL) {
    *Level = mLevel;
  }
}

static BOOLEAN
LevelLetsThrough (
  IN UINT32  Mask
  )
{
  if (mLevel == 0 || mOutput == 0) {
    return FALSE;
  }

  switch (mLevel) {
    case 1:
      return Mask == LOG_LEVEL_ERROR;
    case 2:
      return Mask == LOG_LEVEL_ERROR || Mask == LOG_LEVEL_WARN;
    case 3:
      return Mask == LOG_LEVEL_ERROR || Mask == LOG_LEVEL_WARN || Mask == LOG_LEVEL_DEBUG;
    case 4:
      return TRUE;
    default:
      return FALSE;
  }
}

VOID
DebugLogPrintV (
  IN UINT32       Mask,
  IN const CHAR8  *Format,
  IN VA_LIST      Args
  )
{
  CHAR8  Message[LOG_MESSAGE_SIZE];

  if (mInLogger || Format == NULL) {
    return;
  }

  mInLogger = TRUE;

  if (!mConfigured) {
    ConfigureLogger ();
  }

  if (Mask == LOG_LEVEL_ALWAYS || LevelLetsThrough (Mask)) {
    Message[0] = '\0';
    // A message longer than the buffer is written as far as it fits.
    (VOID)AsciiVSFormat (Message, sizeof (Message), Format, Args);
    write_system_event_to_stdout (LOG_SOURCE, Message);
  }

  mInLogger = FALSE;
}

const CHAR8 *
FileFromPath (
  IN const CHAR8  *Path
  )
{
  const CHAR8  *Base;

  if (Path == NULL) {
    return "";
  }

  Base = Path;
  for ( ; *Path != '\0'; Path++) {
    if (*Path == '\\' || *Path == '/') {
      Base = Path + 1;
    }
  }

  return Base;
}

INT32
SetDebugLoggingState (
  IN BOOLEAN  Enable
  )
{
  if (!mConfigured) {
    return -1;
  }

  if (Enable) {
    if (mOutput == 0) {
      mOutput = 1;
    }

    if (mLevel == 0) {
      mLevel = 2;
    }
  } else if (mOutput == 1) {
    mOutput = 0;
  }

  return 0;
}

BOOLEAN
IsDebugLoggingEnabled (
  VOID
  )
{
  return (BOOLEAN)(mConfigured && mLevel != 0 && mOutput == 1);
}

// Appends Text to Line (Size bytes) as far as it fits, keeping room for
// Reserve more bytes and the terminator. Returns the new length.
static UINTN
AppendBounded (
  IN OUT CHAR8        *Line,
  IN     UINTN        Length,
  IN     UINTN        Size,
  IN     UINTN        Reserve,
  IN     const CHAR8  *Text
  )
{
  while (Text != NULL && *Text != '\0' && Length + Reserve + 1 < Size) {
    Line[Length++] = *Text++;
  }

  Line[Length] = '\0';
  return Length;
}

VOID
write_system_event_to_stdout (
  IN const CHAR8  *Source,
  IN const CHAR8  *Message
  )
{
  CHAR8       Line[LOG_MESSAGE_SIZE];
  CHAR16      WideLine[LOG_MESSAGE_SIZE];
  UINTN       Length;
  EFI_STATUS  Status;

  // The line always ends in its newline: an overlong message is cut before it.
  Length = 0;
  Line[0] = '\0';
  Length = AppendBounded (Line, Length, sizeof (Line), 1, Source);
  Length = AppendBounded (Line, Length, sizeof (Line), 1, " ");
  Length = AppendBounded (Line, Length, sizeof (Line), 1, Message);
  Length = AppendBounded (Line, Length, sizeof (Line), 0, "\n");

  Status = AsciiStrToUnicodeStrS (Line, WideLine, ARRAY_SIZE (WideLine));
  if (EFI_ERROR (Status)) {
    PrintToOutput (u"Failed to convert Ascii string to Unicode string. Return code = %d.\n", Status);
    NVDIMM_ERR_FAILURE ("ConvertAsciiStrToUnicode(ascii_event_message, w_event_message, sizeof(ascii_event_message))", Status);
    return;
  }

  PrintToOutput (u"%ls", WideLine);
}
