#include <shim/Console.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <os/Os.h>
#include <shim/ShellParameters.h>

#include <stdio.h>

// Most texts fit here; longer ones are formatted into a growing pool buffer.
#define PRINT_STACK_CHARS  1024
#define PRINT_MAX_CHARS    (1024 * 1024)

#define YES_NO_READ_MAX  10

#define DRIVER_VERSION_ASCII_SIZE  100

// Writes Text byte-transparently: below 0x100 one byte, else UTF-8.
static VOID
WriteText (
  IN FILE          *Stream,
  IN const CHAR16  *Text
  )
{
  UINT8   Bytes[256];
  UINTN   Used;
  UINT32  Code;

  Used = 0;
  for ( ; *Text != u'\0'; Text++) {
    Code = *Text;
    if (Code >= 0xD800 && Code <= 0xDBFF && Text[1] >= 0xDC00 && Text[1] <= 0xDFFF) {
      Code = 0x10000 + ((Code - 0xD800) << 10) + (UINT32)(Text[1] - 0xDC00);
      Text++;
    }

    if (Used + 4 > sizeof (Bytes)) {
      fwrite (Bytes, 1, Used, Stream);
      Used = 0;
    }

    if (Code < 0x100) {
      Bytes[Used++] = (UINT8)Code;
    } else if (Code < 0x800) {
      Bytes[Used++] = (UINT8)(0xC0 | (Code >> 6));
      Bytes[Used++] = (UINT8)(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
      Bytes[Used++] = (UINT8)(0xE0 | (Code >> 12));
      Bytes[Used++] = (UINT8)(0x80 | ((Code >> 6) & 0x3F));
      Bytes[Used++] = (UINT8)(0x80 | (Code & 0x3F));
    } else {
      Bytes[Used++] = (UINT8)(0xF0 | (Code >> 18));
      Bytes[Used++] = (UINT8)(0x80 | ((Code >> 12) & 0x3F));
      Bytes[Used++] = (UINT8)(0x80 | ((Code >> 6) & 0x3F));
      Bytes[Used++] = (UINT8)(0x80 | (Code & 0x3F));
    }
  }

  if (Used != 0) {
    fwrite (Bytes, 1, Used, Stream);
  }
}

static VOID
PrintToStream (
  IN FILE          *Stream,
  IN const CHAR16  *Format,
  IN VA_LIST       Args
  )
{
  CHAR16  Local[PRINT_STACK_CHARS];
  CHAR16  *Text;
  UINTN   Chars;

  if (Format == NULL) {
    return;
  }

  Text  = Local;
  Chars = PRINT_STACK_CHARS;
  while (UnicodeVSFormat (Text, Chars * sizeof (CHAR16), Format, Args) < 0 && Chars < PRINT_MAX_CHARS) {
    CHAR16  *Larger = (CHAR16 *)AllocateRawPool (Chars * 4 * sizeof (CHAR16));

    if (Larger == NULL) {
      break;  // what fitted is written
    }

    if (Text != Local) {
      ReleasePool (Text);
    }

    Text   = Larger;
    Chars *= 4;
  }

  WriteText (Stream, Text);
  fflush (Stream);
  if (Text != Local) {
    ReleasePool (Text);
  }
}

EFI_STATUS
PrintToOutputV (
  IN const CHAR16  *Format,
  IN VA_LIST       Args
  )
{
  PrintToStream (GetCurrentOutputStream (), Format, Args);
  return EFI_SUCCESS;
}

EFI_STATUS
PrintToStdoutV (
  IN const CHAR16  *Format,
  IN VA_LIST       Args
  )
{
  PrintToStream (stdout, Format, Args);
  return EFI_SUCCESS;
}

EFI_STATUS
PromptYesNo (
  OUT BOOLEAN  *Answer
  )
{
  FILE   *In;
  CHAR8  Reply[YES_NO_READ_MAX];
  UINTN  Length;
  INT32  Char;

  if (Answer == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  PrintToStdout (u"Do you want to continue? [y/n] ");

  // One line as a terminal read gives it: up to its newline, at most 10
  // bytes; the rest stays for the next read.
  In     = GetCurrentInputStream ();
  Length = 0;
  while (Length < YES_NO_READ_MAX) {
    Char = getc (In);
    if (Char == EOF) {
      break;
    }

    Reply[Length++] = (CHAR8)Char;
    if (Char == '\n') {
      break;
    }
  }

  if (Length == 0 || ferror (In)) {
    return EFI_INVALID_PARAMETER;
  }

  if (Length == 1 || Reply[1] == '\n') {
    if (Reply[0] == 'y') {
      *Answer = TRUE;
      return EFI_SUCCESS;
    }

    if (Reply[0] == 'n') {
      *Answer = FALSE;
      return EFI_SUCCESS;
    }
  }

  return EFI_INVALID_PARAMETER;
}

// Zeroes a buffer in a way the compiler cannot drop as a dead store.
static VOID
WipeBytes (
  IN OUT VOID  *Buffer,
  IN     UINTN Length
  )
{
  volatile UINT8  *Bytes = (volatile UINT8 *)Buffer;

  while (Length-- != 0) {
    *Bytes++ = 0;
  }
}

// Reads keys into Buffer up to the end key. EFI_BUFFER_TOO_SMALL once the
// buffer is full without an end (the rest of the line is dropped);
// EFI_INVALID_PARAMETER when the input ends or fails first.
static EFI_STATUS
ReadHiddenKeys (
  IN  FILE   *In,
  OUT CHAR8  *Buffer,
  OUT UINTN  *Length
  )
{
  INT32  Key;

  *Length = 0;
  for (;;) {
    Key = OsReadHiddenKey (In);
    if (Key == EOF) {
      return EFI_INVALID_PARAMETER;
    }

    if (Key == '\r' || Key == '\n') {
      return EFI_SUCCESS;
    }

    Buffer[(*Length)++] = (CHAR8)Key;
    if (*Length == PROMPT_LINE_MAX - 1) {
      break;
    }
  }

  // Dropping the rest ends at the end key, or where the input ends.
  do {
    Key = OsReadHiddenKey (In);
  } while (Key != EOF && Key != '\r' && Key != '\n');

  return EFI_BUFFER_TOO_SMALL;
}

EFI_STATUS
PromptHiddenLine (
  IN  const CHAR16  *Prompt,
  IN  VOID          *Reserved1 OPTIONAL,
  IN  VOID          *Reserved2 OPTIONAL,
  OUT CHAR16        **Line
  )
{
  CHAR8            Buffer[PROMPT_LINE_MAX];
  UINTN            Length;
  CHAR16           *Copy;
  FILE             *In;
  OS_HIDDEN_INPUT  Hidden;
  EFI_STATUS       Status;

  (VOID)Reserved1;
  (VOID)Reserved2;

  if (Line != NULL) {
    *Line = NULL;
  }

  if (Prompt == NULL || Line == NULL) {
    PrintToOutput (u"\n");
    return EFI_INVALID_PARAMETER;
  }

  PrintToOutput (u"%ls", Prompt);

  In = GetCurrentInputStream ();
  OsHideInput (In, &Hidden);
  Status = ReadHiddenKeys (In, Buffer, &Length);
  OsRestoreInput (&Hidden);

  if (Status == EFI_SUCCESS) {
    Buffer[Length] = '\0';
    Copy = (CHAR16 *)AllocateZeroPool ((Length + 1) * sizeof (CHAR16));
    if (Copy == NULL) {
      Status = EFI_OUT_OF_RESOURCES;
    } else {
      Status = AsciiStrToUnicodeStrS (Buffer, Copy, Length + 1);
      if (EFI_ERROR (Status)) {
        PrintToOutput (u"Failed to convert Ascii string to Unicode string. Return code = %d.\n", Status);
        WipeBytes (Copy, (Length + 1) * sizeof (CHAR16));
        ReleasePool (Copy);
      } else {
        *Line = Copy;
      }
    }
  }

  WipeBytes (Buffer, sizeof (Buffer));
  PrintToOutput (u"\n");
  return Status;
}

VOID
GetDriverVersionString (
  OUT CHAR16  *Buffer,
  IN  UINTN   Size
  )
{
  CHAR8       Version[DRIVER_VERSION_ASCII_SIZE];
  EFI_STATUS  Status;

  if (Buffer == NULL || Size == 0) {
    return;
  }

  ZeroBytes (Version, sizeof (Version));
  if (OsGetDriverVersion (Version, (INT32)sizeof (Version)) != 0) {
    CopyBytes (Version, "0.0.0.0", sizeof ("0.0.0.0"));
  }

  Status = AsciiStrToUnicodeStrS (Version, Buffer, Size);
  if (EFI_ERROR (Status)) {
    // The caller prints the buffer in any case: never leave it unterminated.
    Buffer[0] = u'\0';
    PrintToOutput (u"Failed to convert Ascii string to Unicode string. Return code = %d.\n", Status);
  }
}
