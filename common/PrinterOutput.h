/** @file
  Inside the printer: the output sink that every writer prints through, a
  growing text for the writers that compose lines, the XML escaping and the
  writers of one result tree. Not for commands.
**/

#ifndef COMMON_PRINTER_OUTPUT_H_
#define COMMON_PRINTER_OUTPUT_H_

#include <Base.h>
#include <common/DataSet.h>
#include <common/Printer.h>

/// How a sink escapes what passes through it.
#define PRINTER_ESCAPE_NONE      0
/// Element text of an XML document.
#define PRINTER_ESCAPE_XML_TEXT  1
/// The content of a CDATA section.
#define PRINTER_ESCAPE_CDATA     2

typedef struct {
  UINT32  Escape;
  /// "]" characters that ended the last CDATA write (at most 2 count).
  UINT32  TrailingBrackets;
} PRINTER_SINK;

/// A text that grows as it is built; Failed once an allocation failed.
typedef struct {
  CHAR16   *pText;
  UINTN    Length;
  UINTN    Capacity;
  BOOLEAN  Failed;
} PRINTER_TEXT;

/// Appends Length characters of pChars; nothing once Failed.
VOID
PrinterTextAppendN (
  IN OUT PRINTER_TEXT  *pText,
  IN     const CHAR16  *pChars,
  IN     UINTN         Length
  );

/// Appends a terminated text; NULL appends nothing.
VOID
PrinterTextAppend (
  IN OUT PRINTER_TEXT  *pText,
  IN     const CHAR16  *pChars OPTIONAL
  );

/// Appends Count copies of one character.
VOID
PrinterTextAppendRepeat (
  IN OUT PRINTER_TEXT  *pText,
  IN     CHAR16        Char,
  IN     UINTN         Count
  );

/**
  Appends a text cut or padded with blanks to Width characters.
**/
VOID
PrinterTextAppendFitted (
  IN OUT PRINTER_TEXT  *pText,
  IN     const CHAR16  *pChars,
  IN     UINTN         Width
  );

/**
  Hands over the built text (never NULL unless Failed) and resets pText.
  A failed text is released and NULL returned.
**/
CHAR16 *
PrinterTextTake (
  IN OUT PRINTER_TEXT  *pText
  );

/// Releases the built text and resets pText.
VOID
PrinterTextFree (
  IN OUT PRINTER_TEXT  *pText
  );

/**
  New text with the XML specials of pText written as references: "&", "<"
  and ">" always, '"' too when ForAttribute is TRUE. Characters that XML
  cannot carry become "?".

  @retval NULL    Memory ran out.
  @retval others  New pool text.
**/
CHAR16 *
XmlEscapeText (
  IN const CHAR16  *pText,
  IN BOOLEAN       ForAttribute
  );

/**
  New text that is a valid XML name made from pName: every character other
  than ASCII letters, digits, "_", "-" and "." becomes "_", and a name that
  does not start with a letter or "_" gets a leading "_".

  @retval NULL    Memory ran out.
  @retval others  New pool text.
**/
CHAR16 *
XmlNameFromText (
  IN const CHAR16  *pName
  );

/// Writes a finished text through the sink; NULL sink or text: as it is.
VOID
PrinterSinkWrite (
  IN OUT PRINTER_SINK  *pSink OPTIONAL,
  IN     const CHAR16  *pText OPTIONAL
  );

/// Formats a text and writes it through the sink.
VOID
PrinterSinkPrintV (
  IN OUT PRINTER_SINK  *pSink OPTIONAL,
  IN     const CHAR16  *pFormat,
  IN     VA_LIST       Args
  );

template <typename... A>
inline VOID
PrinterSinkPrint (
  IN OUT PRINTER_SINK  *pSink OPTIONAL,
  IN     const CHAR16  *pFormat,
  IN     const A &...  Args
  )
{
  FORMAT_ARGS_FROM_PACK (List, Args);
  PrinterSinkPrintV (pSink, pFormat, VA_LIST{ List, sizeof...(A) });
}

/// PrintMsgLine through a sink.
VOID
PrintMsgLineToSink (
  IN OUT PRINTER_SINK  *pSink OPTIONAL,
  IN     const CHAR16  *pText OPTIONAL
  );

/// PrintAsText with the given view flags, through a sink.
VOID
PrintAsTextToSink (
  IN     DATA_SET      *pRoot OPTIONAL,
  IN     UINT64        FormatTypeFlags,
  IN OUT PRINTER_SINK  *pSink OPTIONAL
  );

/// Number of "/" in a path.
UINTN
PrinterPathDepth (
  IN const CHAR16  *pPath
  );

/**
  The tag of a key in the XML forms: the key without its characters up to
  U+0020.

  @retval NULL    Memory ran out.
  @retval others  New pool text.
**/
CHAR16 *
PrinterXmlTag (
  IN const CHAR16  *pKey OPTIONAL
  );

/**
  The value of a pair in the XML forms: its display text trimmed of
  surrounding white space, in place.
**/
const CHAR16 *
PrinterXmlValue (
  IN OUT KEY_VALUE  *pPair
  );

/// Text list view of a tree.
VOID
PrintDataSetAsTextList (
  IN     DATA_SET                   *pRoot,
  IN     const PRINTER_LIST_ATTRIB  *pListAttribs OPTIONAL,
  IN OUT PRINTER_SINK               *pSink OPTIONAL
  );

/// Text table view of a tree: header, rule and one line per row node.
VOID
PrintDataSetAsTextTable (
  IN     DATA_SET                    *pRoot,
  IN     const PRINTER_TABLE_ATTRIB  *pTableAttribs,
  IN OUT PRINTER_SINK                *pSink OPTIONAL
  );

/// A flattened tree as nvmxml nodes.
VOID
PrintDataSetAsXmlNodes (
  IN DATA_SET  *pFlatRoot
  );

/// A flattened tree as esx key/value structures.
VOID
PrintDataSetAsEsxKeyValues (
  IN DATA_SET  *pFlatRoot
  );

/// A flattened tree as esxtable structures.
VOID
PrintDataSetAsEsxTable (
  IN DATA_SET  *pFlatRoot
  );

#endif // COMMON_PRINTER_OUTPUT_H_
