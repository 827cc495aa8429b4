/** @file
  The firmware debug-log decoder: the dictionary of message formats, the
  walk over a binary log of 32-bit little-endian words, and the ASCII
  helpers both use.

  A dictionary is ASCII text: a first line "key=2" (the dictionary version),
  then one line per message "hash,argument count,level,file,format" (the
  format keeps any further commas). A log is read in blocks of 256 bytes; a
  block that starts with the version's mark word holds records that name a
  dictionary entry by hash (version 2 records), any other block holds
  records that describe themselves in a header word (version 1 records).

  Dictionaries and logs come from outside: every count and length in them
  is checked against the bytes there are. Results and errors are reported
  as messages of the caller's printer context.
**/

#ifndef COMMON_NLOG_DECODER_H_
#define COMMON_NLOG_DECODER_H_

#include <Base.h>
#include <common/Printer.h>

/// The dictionary version this decoder reads.
#define NLOG_DICT_VERSION_2  2

/// Low 24 bits of the word that marks a version 2 block; the top 8 bits
/// hold the dictionary version.
#define NLOG_V2_BLOCK_MARK   0x00B605A5u
#define NLOG_BLOCK_SIZE      256

/// Largest dictionary file read.
#define NLOG_DICT_MAX_SIZE   SIZE_1MB

/// Widest field a conversion of a format pads its number to; a format that
/// asks for more gets this width.
#define NLOG_MAX_FIELD_WIDTH  32

/// One message of the dictionary, in file order.
typedef struct _NLOG_DICT_ENTRY {
  UINT32                   Hash;
  UINT64                   ArgCount;
  /// Pool texts; NULL for an empty field.
  CHAR8                    *pLevel;
  CHAR8                    *pFile;
  CHAR8                    *pFormat;
  struct _NLOG_DICT_ENTRY  *pNext;
  struct _NLOG_DICT_ENTRY  *pPrev;
} NLOG_DICT_ENTRY;

/**
  Loads a dictionary file (at most NLOG_DICT_MAX_SIZE bytes). A line that
  cannot be read ends the list; the entries before it are kept.

  @param[in]  pPrinterCtx      The command's printer context, or NULL.
  @param[in]  pDictPath        The dictionary file.
  @param[out] pDictVersion     Receives the version the file names.
  @param[out] pDictEntryCount  Receives the number of entries.

  @retval NULL    No entry could be loaded; the reason was reported.
  @retval others  The first entry; release the list with free_nlog_dict.
**/
NLOG_DICT_ENTRY *
load_nlog_dict (
  IN  PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN  const CHAR16     *pDictPath,
  OUT UINT32           *pDictVersion,
  OUT UINT64           *pDictEntryCount
  );

/**
  Builds the entries of a version 2 dictionary from its lines after the
  version line. An empty (NULL) line ends the list; so does a line of fewer
  than five fields, with a message.

  @param[in]  pPrinterCtx      The command's printer context, or NULL.
  @param[in]  ppLines          The lines.
  @param[in]  LineCount        Number of lines.
  @param[out] pDictEntryCount  Receives the number of entries.

  @retval NULL    No entry.
  @retval others  The first entry of the list built.
**/
NLOG_DICT_ENTRY *
load_nlog_dict_v2 (
  IN  PRINTER_CONTEXT  *pPrinterCtx OPTIONAL,
  IN  CHAR8            **ppLines,
  IN  UINT64           LineCount,
  OUT UINT64           *pDictEntryCount
  );

/// Releases a dictionary list with its texts; NULL is ignored.
VOID
free_nlog_dict (
  IN NLOG_DICT_ENTRY  *pDictHead OPTIONAL
  );

/**
  Decodes a binary log into a text file: a header, then one line per record
  with its time, source file, level and expanded message. A log that ends
  inside a record writes no file. Results and errors are reported as
  printer messages only.

  @param[in] pPrinterCtx       The command's printer context, or NULL.
  @param[in] pDecodedFilePath  The text file to write.
  @param[in] pLog              The log.
  @param[in] LogSize           Its size in bytes; a partial word at the end is not read.
  @param[in] DictVersion       The dictionary's version.
  @param[in] pDictHead         The dictionary, or NULL for none.
**/
VOID
decode_nlog_binary (
  IN PRINTER_CONTEXT        *pPrinterCtx OPTIONAL,
  IN const CHAR16           *pDecodedFilePath,
  IN const VOID             *pLog,
  IN UINT64                 LogSize,
  IN UINT32                 DictVersion,
  IN const NLOG_DICT_ENTRY  *pDictHead OPTIONAL
  );

//
// ASCII helpers. Results are new pool texts the caller releases; a failed
// allocation prints "Unable to allocate memory for new string" and gives NULL.
//

/// Copies Count bytes from pSource to pDestination; returns pDestination.
CHAR8 *
str_copy_n (
  OUT CHAR8        *pDestination,
  IN  UINT64       Count,
  IN  const CHAR8  *pSource
  );

/**
  The decimal value of a text by the rule value x 10 + (character - '0'),
  with no check of the characters, wrapping at 64 bits; 0 for NULL.
**/
UINT64
str_to_uint (
  IN const CHAR8  *pText OPTIONAL
  );

/// The little-endian u32 at pBytes; 0 for NULL.
UINT32
read_u32 (
  IN const UINT8  *pBytes OPTIONAL
  );

/**
  Expands a format with its arguments. At each "%", the characters up to
  the next "X", "x", "d" or "u" make one conversion of the next argument
  (capital or small hexadecimal, or unsigned decimal); when they are 1 to 9
  digits they are its width (at most NLOG_MAX_FIELD_WIDTH), and the number
  is written in that many digits, padded with "0" or cut to its last ones.
  A conversion for which no argument is left, and a "%" with no conversion
  letter after it, are copied as they stand.

  @retval NULL    pFormat is NULL or memory ran out.
  @retval others  The expansion; a copy of the format when ArgCount is 0.
**/
CHAR8 *
format_nlog_args (
  IN const CHAR8   *pFormat,
  IN const UINT32  *pArgs OPTIONAL,
  IN UINT64        ArgCount
  );

/**
  The text right-aligned in Width characters by Fill characters in front; a
  copy when it is not shorter. NULL reads as empty. With Release the input
  is released in every case.
**/
CHAR8 *
str_pad_left (
  IN CHAR8    *pText OPTIONAL,
  IN UINT64   Width,
  IN CHAR8    Fill,
  IN BOOLEAN  Release
  );

/**
  The texts one after another (NULL entries count as empty) and the length
  of the result. With Release the texts and the array are released in every
  case.
**/
CHAR8 *
str_join (
  IN  CHAR8    **ppTexts,
  IN  UINT64   Count,
  IN  BOOLEAN  Release,
  OUT UINT64   *pLength OPTIONAL
  );

/// A copy of the text; NULL for NULL.
CHAR8 *
str_dup (
  IN const CHAR8  *pText OPTIONAL
  );

/// The text's length; 0 for NULL.
UINT64
str_length (
  IN const CHAR8  *pText OPTIONAL
  );

/**
  Splits a text at a delimiter into at most MaxFields fields (0: no limit),
  the last field keeping the rest of the text. Empty fields are NULL
  entries; an empty text is one empty field.

  @param[in]  pText       The text.
  @param[in]  Delimiter   The delimiter.
  @param[in]  MaxFields   Most fields; 0 for no limit.
  @param[out] pCount      Receives the number of fields, empty ones included;
                          0 on failure.

  @retval NULL    pText or pCount is NULL, or memory ran out.
  @retval others  New array of *pCount entries; release each and the array.
**/
CHAR8 **
str_split_n (
  IN  const CHAR8  *pText,
  IN  CHAR8        Delimiter,
  IN  UINT64       MaxFields,
  OUT UINT64       *pCount
  );

/**
  A value's digits, decimal or hexadecimal (capital or small letters). 0
  gives "0" whatever the width; any other value is written in exactly Width
  digits when Width is not 0: cut to its last Width digits, or padded with
  "0" in front.
**/
CHAR8 *
uint_to_str (
  IN UINT32   Value,
  IN BOOLEAN  Hexadecimal,
  IN UINT64   Width,
  IN BOOLEAN  Capitals
  );

#endif // COMMON_NLOG_DECODER_H_
