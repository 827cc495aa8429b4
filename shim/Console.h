/** @file
  Console output and prompts. Text leaves byte-transparently: a CHAR16 below
  0x100 is written as that one byte, so UTF-8 widened byte by byte comes back
  out unchanged; a larger one is written as UTF-8. Every print is flushed.

  Prompts read from the shell parameters' StdIn.
**/

#ifndef SHIM_CONSOLE_H_
#define SHIM_CONSOLE_H_

#include <Base.h>
#include <shim/Format.h>

/// Capacity of the hidden-line buffer, terminator included.
#define PROMPT_LINE_MAX  1024

/// Size in characters that GetDriverVersionString's callers pass.
#define DRIVER_VERSION_TEXT_SIZE  20

/**
  Formats onto the current output stream and flushes it.

  @retval EFI_SUCCESS  Always.
**/
EFI_STATUS
PrintToOutputV (
  IN const CHAR16  *Format,
  IN VA_LIST       Args
  );

/**
  Formats onto the process's standard output and flushes it.

  @retval EFI_SUCCESS  Always.
**/
EFI_STATUS
PrintToStdoutV (
  IN const CHAR16  *Format,
  IN VA_LIST       Args
  );

template <typename... A>
inline EFI_STATUS
PrintToOutput (
  IN const CHAR16  *Format,
  IN const A &...  Args
  )
{
  FORMAT_ARGS_FROM_PACK (List, Args);
  return PrintToOutputV (Format, VA_LIST{ List, sizeof...(A) });
}

template <typename... A>
inline EFI_STATUS
PrintToStdout (
  IN const CHAR16  *Format,
  IN const A &...  Args
  )
{
  FORMAT_ARGS_FROM_PACK (List, Args);
  return PrintToStdoutV (Format, VA_LIST{ List, sizeof...(A) });
}

/**
  Asks "Do you want to continue? [y/n] " and reads one answer of at most
  10 bytes.

  @param[out] Answer  TRUE for "y", FALSE for "n".

  @retval EFI_SUCCESS            "y" or "n" alone on the line.
  @retval EFI_INVALID_PARAMETER  Answer is NULL, any other answer, end of input
                                 or a read error; Answer is unchanged.
**/
EFI_STATUS
PromptYesNo (
  OUT BOOLEAN  *Answer
  );

/**
  Shows Prompt and reads a line without echo up to a carriage return or a
  newline; a newline is printed at the end in every case. The terminal is
  restored on every path.

  @param[in]  Prompt    The prompt text.
  @param[in]  Reserved1 Ignored.
  @param[in]  Reserved2 Ignored.
  @param[out] Line      Receives a new pool string the caller releases.

  @retval EFI_SUCCESS            *Line holds the text before the end key.
  @retval EFI_INVALID_PARAMETER  Prompt or Line is NULL, or the input ended or
                                 failed before the end key.
  @retval EFI_BUFFER_TOO_SMALL   PROMPT_LINE_MAX - 1 characters came without an
                                 end; the rest of the line was read and dropped.
  @retval EFI_OUT_OF_RESOURCES   The string could not be allocated.
  Apart from EFI_SUCCESS, *Line is NULL.
**/
EFI_STATUS
PromptHiddenLine (
  IN  const CHAR16  *Prompt,
  IN  VOID          *Reserved1 OPTIONAL,
  IN  VOID          *Reserved2 OPTIONAL,
  OUT CHAR16        **Line
  );

/**
  The version text of the installed operating-system driver, "0.0.0.0" when
  it cannot be read.

  @param[out] Buffer  Receives the text.
  @param[in]  Size    Size of Buffer in characters.
**/
VOID
GetDriverVersionString (
  OUT CHAR16  *Buffer,
  IN  UINTN   Size
  );

#endif // SHIM_CONSOLE_H_
