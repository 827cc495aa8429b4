#include <shim/ShellParameters.h>

#include <Library/MemoryAllocationLib.h>

static EFI_SHELL_PARAMETERS_PROTOCOL  mShellParameters;

EFI_SHELL_PARAMETERS_PROTOCOL  *gShellParameters = &mShellParameters;

// Only ever set: they hold for the rest of the process.
UINT8  gCliFastMode;
UINT8  gCliEsxOutput;
UINT8  gCliVerbose;

// One argument as the adapter sees it: the caller's text, of which only the
// first Length bytes count once the "-o" value has been cut.
typedef struct {
  const CHAR8  *Text;
  UINTN        Length;
} ARGUMENT_VIEW;

static CHAR8
LowerAscii (
  IN CHAR8  Char
  )
{
  return (Char >= 'A' && Char <= 'Z') ? (CHAR8)(Char - 'A' + 'a') : Char;
}

// Case-insensitive comparison of the whole of Text[0..Length) with Word.
static BOOLEAN
IsWord (
  IN const CHAR8  *Text,
  IN UINTN        Length,
  IN const CHAR8  *Word
  )
{
  UINTN  Index;

  for (Index = 0; Index < Length; Index++) {
    if (Word[Index] == '\0' || LowerAscii (Text[Index]) != LowerAscii (Word[Index])) {
      return FALSE;
    }
  }

  return (BOOLEAN)(Word[Length] == '\0');
}

static UINTN
AsciiLength (
  IN const CHAR8  *Text
  )
{
  UINTN  Length;

  for (Length = 0; Text[Length] != '\0'; Length++) {
  }

  return Length;
}

// Walks the comma-separated items of an "-o" value (empty items skipped),
// notes an esx item, and returns how much of the value the vector keeps: the
// text up to the comma that ends the first item, or all of it.
static UINTN
ScanOutputValue (
  IN  const CHAR8  *Value,
  IN  UINTN        Length,
  OUT BOOLEAN      *Esx
  )
{
  UINTN  Start;
  UINTN  End;
  UINTN  Kept;

  Kept = Length;
  Start = 0;
  while (Start < Length) {
    if (Value[Start] == ',') {
      Start++;
      continue;
    }

    for (End = Start; End < Length && Value[End] != ','; End++) {
    }

    if (IsWord (Value + Start, End - Start, "esx") || IsWord (Value + Start, End - Start, "esxtable")) {
      *Esx = TRUE;
    }

    if (Kept == Length && End < Length) {
      Kept = End;
    }

    Start = End;
  }

  return Kept;
}

static VOID
ReleaseVector (
  IN CHAR16  **Vector
  )
{
  UINTN  Index;

  if (Vector == NULL) {
    return;
  }

  for (Index = 0; Index < SHELL_MAX_ARGUMENTS; Index++) {
    ReleasePool (Vector[Index]);
  }

  ReleasePool (Vector);
}

// A new CHAR16 string with every byte of Text[0..Length) widened.
static CHAR16 *
WidenArgument (
  IN const CHAR8  *Text,
  IN UINTN        Length
  )
{
  CHAR16  *Wide;
  UINTN   Index;

  Wide = (CHAR16 *)AllocateZeroPool ((Length + 1) * sizeof (CHAR16));
  if (Wide == NULL) {
    return NULL;
  }

  for (Index = 0; Index < Length; Index++) {
    Wide[Index] = (CHAR16)(UINT8)Text[Index];
  }

  return Wide;
}

EFI_STATUS
PrepareCliArguments (
  IN INT32               Argc,
  IN const CHAR8 *const  *Argv
  )
{
  ARGUMENT_VIEW  Views[SHELL_MAX_ARGUMENTS];
  CHAR16         **Vector;
  UINTN          Count;
  UINTN          Kept;
  UINTN          Index;
  BOOLEAN        Fast;
  BOOLEAN        Esx;
  BOOLEAN        Verbose;

  if (Argc < 1 || Argc > SHELL_MAX_ARGUMENTS || Argv == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  Count = (UINTN)Argc;
  for (Index = 0; Index < Count; Index++) {
    if (Argv[Index] == NULL) {
      return EFI_INVALID_PARAMETER;
    }

    Views[Index].Text   = Argv[Index];
    Views[Index].Length = AsciiLength (Argv[Index]);
  }

  Vector = (CHAR16 **)AllocateZeroPool (SHELL_MAX_ARGUMENTS * sizeof (CHAR16 *));
  if (Vector == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  Fast    = FALSE;
  Esx     = FALSE;
  Verbose = FALSE;
  Kept    = 1;
  for (Index = 1; Index < Count; Index++) {
    const ARGUMENT_VIEW  *Arg = &Views[Index];

    if (IsWord (Arg->Text, Arg->Length, "-o") || IsWord (Arg->Text, Arg->Length, "-output")) {
      if (Index + 1 < Count) {
        Views[Index + 1].Length = ScanOutputValue (Views[Index + 1].Text, Views[Index + 1].Length, &Esx);
      }
    } else if (IsWord (Arg->Text, Arg->Length, "-fast")) {
      Fast = TRUE;
      continue;
    }

    if (IsWord (Arg->Text, Arg->Length, "-verbose") || IsWord (Arg->Text, Arg->Length, "-v")) {
      Verbose = TRUE;
    }

    Vector[Kept] = WidenArgument (Arg->Text, Arg->Length);
    if (Vector[Kept] == NULL) {
      ReleaseVector (Vector);
      return EFI_OUT_OF_RESOURCES;
    }

    Kept++;
  }

  // A vector left from an earlier run that was never freed.
  ReleaseVector (gShellParameters->Argv);

  gShellParameters->Argv   = Vector;
  gShellParameters->Argc   = Kept;
  gShellParameters->StdIn  = stdin;
  gShellParameters->StdOut = stdout;
  gShellParameters->StdErr = stderr;
  if (Fast) {
    gCliFastMode = 1;
  }

  if (Esx) {
    gCliEsxOutput = 1;
  }

  if (Verbose) {
    gCliVerbose = 1;
  }

  return EFI_SUCCESS;
}

EFI_STATUS
FreeCliArguments (
  VOID
  )
{
  ReleaseVector (gShellParameters->Argv);
  gShellParameters->Argv = NULL;
  gShellParameters->Argc = 0;
  return EFI_SUCCESS;
}

BOOLEAN
IsEsxOutputRequested (
  VOID
  )
{
  return (BOOLEAN)(gCliEsxOutput != 0);
}

BOOLEAN
IsVerboseRequested (
  VOID
  )
{
  return (BOOLEAN)(gCliVerbose != 0);
}

BOOLEAN
IsFastModeRequested (
  VOID
  )
{
  return (BOOLEAN)(gCliFastMode != 0);
}

FILE *
GetCurrentOutputStream (
  VOID
  )
{
  return gShellParameters->StdOut != NULL ? gShellParameters->StdOut : stdout;
}

FILE *
GetCurrentInputStream (
  VOID
  )
{
  return gShellParameters->StdIn != NULL ? gShellParameters->StdIn : stdin;
}
