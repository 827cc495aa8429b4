/** @file
  A hex dump into the debug log, and a console print in pieces for texts
  longer than one output call should carry.
**/

#ifndef COMMON_OUTPUT_UTILITY_H_
#define COMMON_OUTPUT_UTILITY_H_

#include <Base.h>

/// Most characters PrintChunked hands to one print.
#define PRINT_CHUNK_LENGTH  320

/**
  Writes a hex dump of a buffer into the debug log, each piece as a
  debug-level message of its own: "Hexdump starting at: 0x<address>", then
  rows of 16 bytes such as
  "000: 3031323334353637 3839414243444546 01234567 89ABCDEF" (offset in
  decimal, bytes as two hex digits in two groups of eight, then the bytes
  that are digits or letters as themselves and all others as "."). A last
  partial row has no character column and no line end.

  @param[in] pBuffer  The bytes; NULL writes "pBuffer is NULL".
  @param[in] Length   Number of bytes.
**/
VOID
HexDebugPrint (
  IN const VOID  *pBuffer,
  IN UINT32      Length
  );

/**
  Prints a text on the current output in pieces of at most
  PRINT_CHUNK_LENGTH characters. The text is printed as it stands, never as
  a format. A NULL or empty text prints nothing.
**/
VOID
PrintChunked (
  IN const CHAR16  *pText OPTIONAL
  );

#endif // COMMON_OUTPUT_UTILITY_H_
