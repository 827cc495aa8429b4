/*
 * Holds the shared tools of the output writers: a growing text, XML and CDATA escaping, and the
 * sink that text passes through on its way to the console. The escaping functions build their
 * result in a PRINTER_TEXT and hand it over with PrinterTextTake, so an allocation failure at any
 * append surfaces once, as a NULL at the end. PrinterSinkWrite picks the escaping from the sink
 * and prints the result, while a NULL sink prints the text as it is. The text views go through the
 * same sink, so one view writer serves both plain text and text embedded in XML.
 */
#include <common/PrinterOutput.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/Utility.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>

#define PRINTER_TEXT_FIRST_CAPACITY  64

// Makes room for Extra more characters and the terminator, which is why the comparison with
// Capacity is strict. Capacity doubles from 64: an empty text takes 63 characters in its first
// block, while 100 characters make it 128.
static BOOLEAN
PrinterTextReserve (
  IN OUT PRINTER_TEXT  *pText,
  IN     UINTN         Extra
  )
{
  UINTN   Capacity;
  CHAR16  *pNew;

  if (pText->Failed) {
    return FALSE;
  }

  if (pText->pText != NULL && pText->Length + Extra < pText->Capacity) {
    return TRUE;
  }

  Capacity = (pText->Capacity != 0) ? pText->Capacity : PRINTER_TEXT_FIRST_CAPACITY;
  while (Capacity <= pText->Length + Extra) {
    // Doubling a larger capacity would overflow the byte count passed to ReallocPool below.
    if (Capacity > MAX_UINTN / 2 / sizeof (CHAR16)) {
      pText->Failed = TRUE;
      return FALSE;
    }

    Capacity *= 2;
  }

  pNew = static_cast<CHAR16 *>(ReallocPool (pText->Capacity * sizeof (CHAR16), Capacity * sizeof (CHAR16), pText->pText));
  if (pNew == NULL) {
    // The old block stays in pText, where PrinterTextTake or PrinterTextFree releases it. Failed
    // makes later appends do nothing, so callers need not check each one.
    pText->Failed = TRUE;
    return FALSE;
  }

  pText->pText    = pNew;
  pText->Capacity = Capacity;
  return TRUE;
}

VOID
PrinterTextAppendN (
  IN OUT PRINTER_TEXT  *pText,
  IN     const CHAR16  *pChars,
  IN     UINTN         Length
  )
{
  if (!PrinterTextReserve (pText, Length)) {
    return;
  }

  CopyBytes (pText->pText + pText->Length, pChars, Length * sizeof (CHAR16));
  pText->Length               += Length;
  pText->pText[pText->Length]  = u'\0';
}

VOID
PrinterTextAppend (
  IN OUT PRINTER_TEXT  *pText,
  IN     const CHAR16  *pChars OPTIONAL
  )
{
  if (pChars != NULL) {
    PrinterTextAppendN (pText, pChars, StrLength (pChars));
  }
}

VOID
PrinterTextAppendRepeat (
  IN OUT PRINTER_TEXT  *pText,
  IN     CHAR16        Char,
  IN     UINTN         Count
  )
{
  UINTN  Index;

  if (!PrinterTextReserve (pText, Count)) {
    return;
  }

  for (Index = 0; Index < Count; Index++) {
    pText->pText[pText->Length++] = Char;
  }

  pText->pText[pText->Length] = u'\0';
}

VOID
PrinterTextAppendFitted (
  IN OUT PRINTER_TEXT  *pText,
  IN     const CHAR16  *pChars,
  IN     UINTN         Width
  )
{
  UINTN  Length;

  // The length is capped at Width, so the padding count below cannot go under zero. With Width 5,
  // "ab" gets three blanks and "abcdefg" becomes "abcde".
  Length = StrnLenS (pChars, Width);
  PrinterTextAppendN (pText, pChars, Length);
  PrinterTextAppendRepeat (pText, u' ', Width - Length);
}

CHAR16 *
PrinterTextTake (
  IN OUT PRINTER_TEXT  *pText
  )
{
  CHAR16  *pResult;

  if (!pText->Failed) {
    // An empty text is still a text.
    PrinterTextReserve (pText, 0);
  }

  if (pText->Failed) {
    PrinterTextFree (pText);
    return NULL;
  }

  // A text that was never appended to has a block but no terminator yet.
  pText->pText[pText->Length] = u'\0';
  pResult                     = pText->pText;
  // The block now belongs to the caller, who releases it; the cleared pText can be used for a new
  // text.
  ZeroBytes (pText, sizeof (*pText));
  return pResult;
}

VOID
PrinterTextFree (
  IN OUT PRINTER_TEXT  *pText
  )
{
  ReleasePool (pText->pText);
  ZeroBytes (pText, sizeof (*pText));
}

// TRUE for the characters an XML 1.0 document cannot hold, even escaped.
// A surrogate counts as valid only as the first half of a pair.
static BOOLEAN
IsXmlForbidden (
  IN const CHAR16  *pChar
  )
{
  CHAR16  Char;

  Char = pChar[0];
  if (Char < 0x20) {
    return Char != u'\t' && Char != u'\n' && Char != u'\r';
  }

  if (Char >= 0xD800 && Char <= 0xDBFF) {
    // Looking one character ahead stays inside the text, because at worst it reads the terminator,
    // which is no low surrogate.
    return !(pChar[1] >= 0xDC00 && pChar[1] <= 0xDFFF);
  }

  // Callers step over the second half of a valid pair, so a low surrogate seen here has no
  // partner.
  if (Char >= 0xDC00 && Char <= 0xDFFF) {
    return TRUE;
  }

  return Char == 0xFFFE || Char == 0xFFFF;
}

// Escapes in one pass, so text that is already escaped gets escaped again: "a<b" becomes "a&lt;b",
// and a second call would give "a&amp;lt;b". NULL gives an empty text, not NULL.
CHAR16 *
XmlEscapeText (
  IN const CHAR16  *pText,
  IN BOOLEAN       ForAttribute
  )
{
  PRINTER_TEXT  Text = {};
  const CHAR16  *pChar;

  for (pChar = pText; pChar != NULL && *pChar != u'\0'; pChar++) {
    // This test must come first: the next branch copies two characters and relies on a high
    // surrogate being followed by its low half.
    if (IsXmlForbidden (pChar)) {
      PrinterTextAppend (&Text, u"?");
    } else if (*pChar >= 0xD800 && *pChar <= 0xDBFF) {
      PrinterTextAppendN (&Text, pChar, 2);
      pChar++;
    } else if (*pChar == u'&') {
      PrinterTextAppend (&Text, u"&amp;");
    } else if (*pChar == u'<') {
      PrinterTextAppend (&Text, u"&lt;");
    } else if (*pChar == u'>') {
      PrinterTextAppend (&Text, u"&gt;");
    } else if (*pChar == u'"' && ForAttribute) {
      PrinterTextAppend (&Text, u"&quot;");
    } else {
      PrinterTextAppendN (&Text, pChar, 1);
    }
  }

  return PrinterTextTake (&Text);
}

static BOOLEAN
IsAsciiLetter (
  IN CHAR16  Char
  )
{
  return (Char >= u'a' && Char <= u'z') || (Char >= u'A' && Char <= u'Z');
}

// "1st Key" becomes "_1st_Key", and a NULL or empty name becomes "_". Different names can end up
// equal, as "a b" and "a_b" do.
CHAR16 *
XmlNameFromText (
  IN const CHAR16  *pName
  )
{
  PRINTER_TEXT  Text = {};
  const CHAR16  *pChar;
  CHAR16        Char;

  if (pName == NULL || !(IsAsciiLetter (pName[0]) || pName[0] == u'_')) {
    PrinterTextAppend (&Text, u"_");
  }

  for (pChar = pName; pChar != NULL && *pChar != u'\0'; pChar++) {
    Char = *pChar;
    if (!(IsAsciiLetter (Char) || IsDecimalDigit (Char) || Char == u'_' || Char == u'-' || Char == u'.')) {
      Char = u'_';
    }

    PrinterTextAppendN (&Text, &Char, 1);
  }

  return PrinterTextTake (&Text);
}

// CDATA content: a "]]>" would end the section, so the section is closed
// after "]]" and a new one opened for the ">". The brackets of the previous
// write count, since a line may end where another begins.
static CHAR16 *
CdataEscapeText (
  IN OUT PRINTER_SINK  *pSink,
  IN     const CHAR16  *pText
  )
{
  PRINTER_TEXT  Text = {};
  const CHAR16  *pChar;

  for (pChar = pText; *pChar != u'\0'; pChar++) {
    if (IsXmlForbidden (pChar)) {
      PrinterTextAppend (&Text, u"?");
      pSink->TrailingBrackets = 0;
      continue;
    }

    // After "]]" the ">" is replaced by the end of this section, the start of a new one and the
    // ">" itself. This also works across writes: "a]]" followed by ">b" comes out as
    // "a]]]]><![CDATA[>b".
    if (*pChar == u'>' && pSink->TrailingBrackets >= 2) {
      PrinterTextAppend (&Text, u"]]><![CDATA[>");
    } else if (*pChar >= 0xD800 && *pChar <= 0xDBFF) {
      PrinterTextAppendN (&Text, pChar, 2);
      pChar++;
    } else {
      PrinterTextAppendN (&Text, pChar, 1);
    }

    if (*pChar == u']') {
      // Counting stops at 2, since "]]]>" holds the same end mark as "]]>".
      pSink->TrailingBrackets = (pSink->TrailingBrackets < 2) ? pSink->TrailingBrackets + 1 : 2;
    } else {
      pSink->TrailingBrackets = 0;
    }
  }

  return PrinterTextTake (&Text);
}

VOID
PrinterSinkWrite (
  IN OUT PRINTER_SINK  *pSink OPTIONAL,
  IN     const CHAR16  *pText OPTIONAL
  )
{
  CHAR16  *pEscaped;

  if (pText == NULL || *pText == u'\0') {
    return;
  }

  if (pSink == NULL || pSink->Escape == PRINTER_ESCAPE_NONE) {
    // The text is passed as an argument, so a "%" in it is printed and not read as a format.
    PrintToOutput (u"%ls", pText);
    return;
  }

  if (pSink->Escape == PRINTER_ESCAPE_CDATA) {
    pEscaped = CdataEscapeText (pSink, pText);
  } else {
    pEscaped = XmlEscapeText (pText, FALSE);
  }

  // Unescaped text would break the document, so it is left out.
  if (pEscaped == NULL) {
    NVDIMM_CRIT ("AllocateZeroPool returned NULL");
    return;
  }

  PrintToOutput (u"%ls", pEscaped);
  ReleasePool (pEscaped);
}

VOID
PrinterSinkPrintV (
  IN OUT PRINTER_SINK  *pSink OPTIONAL,
  IN     const CHAR16  *pFormat,
  IN     VA_LIST       Args
  )
{
  CHAR16  *pText;

  // Formatting comes before escaping, so special characters from the arguments are escaped along
  // with those of the format.
  pText = CatSPrintNewV (pFormat, Args);
  if (pText == NULL) {
    NVDIMM_CRIT ("CatSPrint returned NULL");
    return;
  }

  PrinterSinkWrite (pSink, pText);
  ReleasePool (pText);
}

VOID
PrintMsgLineToSink (
  IN OUT PRINTER_SINK  *pSink OPTIONAL,
  IN     const CHAR16  *pText OPTIONAL
  )
{
  UINTN  Length;

  if (pText == NULL) {
    return;
  }

  PrinterSinkWrite (pSink, pText);
  // The line end is judged on the unescaped text: "done" gets one, "done\n" does not, and an empty
  // text prints nothing at all.
  Length = StrLength (pText);
  if (Length != 0 && pText[Length - 1] != u'\n') {
    PrinterSinkWrite (pSink, u"\n");
  }
}

VOID
PrintMsgLine (
  IN const CHAR16  *pText OPTIONAL
  )
{
  PrintMsgLineToSink (NULL, pText);
}

VOID
PrintAsTextToSink (
  IN     DATA_SET      *pRoot OPTIONAL,
  IN     UINT64        FormatTypeFlags,
  IN OUT PRINTER_SINK  *pSink OPTIONAL
  )
{
  const PRINTER_VIEW_ATTRIBS  *pView;

  if (pRoot == NULL) {
    return;
  }

  // The cast requires the root's user data to be a PRINTER_VIEW_ATTRIBS or NULL.
  pView = static_cast<const PRINTER_VIEW_ATTRIBS *>(GetDataSetUserData (pRoot));
  // The list wins when both view flags are set. It can do without attributes, whereas a table has
  // no columns without them and is refused.
  if ((FormatTypeFlags & PRINTER_VIEW_LIST) != 0) {
    PrintDataSetAsTextList (pRoot, (pView != NULL) ? pView->pListAttribs : NULL, pSink);
  } else if ((FormatTypeFlags & PRINTER_VIEW_TABLE) != 0) {
    if (pView == NULL || pView->pTableAttribs == NULL) {
      NVDIMM_CRIT ("CMDs must specify a PRINTER_TABLE_ATTRIB when displaying text tables");
      return;
    }

    PrintDataSetAsTextTable (pRoot, pView->pTableAttribs, pSink);
  }
}

VOID
PrintAsText (
  IN DATA_SET         *pRoot OPTIONAL,
  IN PRINTER_CONTEXT  *pPrinterCtx OPTIONAL
  )
{
  if (pPrinterCtx != NULL) {
    PrintAsTextToSink (pRoot, pPrinterCtx->FormatTypeFlags, NULL);
  }
}

// "/DimmList/Dimm" gives 2; NULL or an empty path gives 0.
UINTN
PrinterPathDepth (
  IN const CHAR16  *pPath
  )
{
  UINTN  Depth;

  Depth = 0;
  for ( ; pPath != NULL && *pPath != u'\0'; pPath++) {
    if (*pPath == u'/') {
      Depth++;
    }
  }

  return Depth;
}

CHAR16 *
PrinterXmlTag (
  IN const CHAR16  *pKey OPTIONAL
  )
{
  CHAR16  *pTag;

  // The blanks are stripped from a copy, so the key in the tree stays as it was. A NULL key gives
  // an empty tag, which keeps NULL free to mean that memory ran out.
  pTag = static_cast<CHAR16 *>(AllocateCopyOfPool (StrSize ((pKey != NULL) ? pKey : u""), (pKey != NULL) ? pKey : u""));
  if (pTag != NULL) {
    StripWhiteSpaceW (pTag);
  }

  return pTag;
}

const CHAR16 *
PrinterXmlValue (
  IN OUT KEY_VALUE  *pPair
  )
{
  if (pPair->ValueStr == NULL) {
    return u"";
  }

  // This changes the pair itself, so later readers of it see the trimmed text. The returned
  // pointer belongs to the pair and must not be released by the caller.
  TrimWhiteSpace (pPair->ValueStr);
  return pPair->ValueStr;
}
