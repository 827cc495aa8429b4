/** @file
  Number and capacity conversions: reading the numbers users type, printing
  byte counts in decimal and binary units, and GUIDs and object ids as text.
**/

#ifndef COMMON_CONVERT_H_
#define COMMON_CONVERT_H_

#include <Base.h>

//
// Units selector of capacity texts (the CLI_DEFAULT_SIZE preference).
//
#define DISPLAY_SIZE_UNIT_AUTO     0   ///< the best binary unit
#define DISPLAY_SIZE_UNIT_AUTO_10  1   ///< the best decimal unit
#define DISPLAY_SIZE_UNIT_B        2
#define DISPLAY_SIZE_UNIT_MB       3   ///< 10^6 bytes
#define DISPLAY_SIZE_UNIT_MIB      4   ///< 2^20 bytes
#define DISPLAY_SIZE_UNIT_GB       5   ///< 10^9 bytes
#define DISPLAY_SIZE_UNIT_GIB      6   ///< 2^30 bytes
#define DISPLAY_SIZE_UNIT_TB       7   ///< 10^12 bytes
#define DISPLAY_SIZE_UNIT_TIB      8   ///< 2^40 bytes

/// The capacity that could not be determined (-2 as UINT64).
#define CAPACITY_UNKNOWN  0xFFFFFFFFFFFFFFFEull

/// Fraction digits of MakeCapacityString.
#define CAPACITY_FRACTION_DIGITS  3

/**
  Reads the number a user typed: decimal, or hexadecimal after "0x" or "0X"
  (leading zeros allowed before either). The text ends at its end or its
  first blank; whatever follows the blank is ignored.

  @param[in]  pString    The text.
  @param[out] pOutValue  Receives the value.

  @retval TRUE   *pOutValue holds the value.
  @retval FALSE  A NULL argument, a leading "-", a character that is not a
                 digit of the base, an empty text or an overflow;
                 *pOutValue is unchanged.
**/
BOOLEAN
GetU64FromString (
  IN  const CHAR16  *pString,
  OUT UINT64        *pOutValue
  );

/**
  Reads a decimal or hexadecimal number. A text that is not decimal (and
  ForceHex is clear) is tried as hexadecimal, so "1A" reads as 0x1A.
  Hexadecimal is read with ParseHexUint64, decimal with ParseDecimalUint64.

  @param[in]  pString      The text; leading blanks are skipped.
  @param[out] pValue       Receives the value (0 after an overflow).
  @param[in]  ForceHex     TRUE to read hexadecimal digits without a prefix.
  @param[in]  StopAtBlank  TRUE to end the number at a blank.

  @retval EFI_SUCCESS            *pValue holds the value.
  @retval EFI_INVALID_PARAMETER  A NULL argument, an empty text, a leading
                                 "-", or a text that is neither; *pValue is
                                 unchanged.
  @retval EFI_DEVICE_ERROR       The value exceeds 64 bits; *pValue is 0.
**/
EFI_STATUS
ParseUint64FromString (
  IN  const CHAR16  *pString,
  OUT UINT64        *pValue,
  IN  BOOLEAN       ForceHex,
  IN  BOOLEAN       StopAtBlank
  );

/**
  Reads decimal digits after leading blanks, tabs and zeros (and, with
  StopAtBlank, blanks after the zeros) up to the first other character, or
  the first blank with StopAtBlank. No digit reads as 0.

  @retval EFI_SUCCESS            *pValue holds the value.
  @retval EFI_INVALID_PARAMETER  A NULL argument or an empty text; *pValue
                                 is unchanged.
  @retval EFI_DEVICE_ERROR       The value exceeds 64 bits; *pValue is 0.
**/
EFI_STATUS
ParseDecimalUint64 (
  IN  const CHAR16  *pString,
  OUT UINT64        *pValue,
  IN  BOOLEAN       StopAtBlank
  );

/**
  Reads hexadecimal digits of either case after leading blanks, tabs and
  zeros and an optional "x" or "X" right after a zero (and, with
  StopAtBlank, blanks after that) up to the first other character, or the
  first blank with StopAtBlank. No digit reads as 0, so "0x" is 0.

  @retval EFI_SUCCESS            *pValue holds the value.
  @retval EFI_INVALID_PARAMETER  A NULL argument, an empty text, or an "x"
                                 that follows no zero ("x1F"); *pValue is
                                 unchanged.
  @retval EFI_DEVICE_ERROR       The value exceeds 64 bits; *pValue is 0.
**/
EFI_STATUS
ParseHexUint64 (
  IN  const CHAR16  *pString,
  OUT UINT64        *pValue,
  IN  BOOLEAN       StopAtBlank
  );

/**
  TRUE when the text, after one optional "-" and its leading zeros, is all
  digits up to its end (or its first blank with StopAtBlank): hexadecimal
  digits after an "x" or "X" that follows a zero, or when AllowHex is set;
  else decimal digits. FALSE for NULL or an "x" that follows no zero.
**/
BOOLEAN
IsDecimalOrHexString (
  IN const CHAR16  *pString OPTIONAL,
  IN BOOLEAN       AllowHex,
  IN BOOLEAN       StopAtBlank
  );

/**
  As IsDecimalOrHexString with the "0x" or "0X" prefix required; "0x" with
  no digit is TRUE.
**/
BOOLEAN
IsHexString (
  IN const CHAR16  *pString OPTIONAL,
  IN BOOLEAN       StopAtBlank
  );

/// TRUE for '0'-'9', 'A'-'Z' and 'a'-'z'.
BOOLEAN
IsAsciiAlphaNumeric (
  IN CHAR8  Character
  );

/**
  Appends a byte count in one unit with rounded fraction digits: "1.235" for
  1,234,567 bytes in MB with 3 digits. A fraction that rounds up to 1 carries
  into the whole number. Bytes have no fraction.

  @param[in]     Size            The byte count.
  @param[in]     Units           DISPLAY_SIZE_UNIT_B to DISPLAY_SIZE_UNIT_TIB.
  @param[in]     FractionDigits  Digits after the point; 0 prints none.
  @param[in,out] ppString        Pool text to append to (NULL starts one).

  @retval EFI_SUCCESS            *ppString holds the longer text (the old
                                 one is released).
  @retval EFI_INVALID_PARAMETER  ppString is NULL, another selector, or so
                                 many fraction digits that the unit's
                                 fraction no longer fits 64 bits (6 for the
                                 TB and TiB units, 12 for MB).
  @retval EFI_OUT_OF_RESOURCES   The text could not be made.
  On failure *ppString is unchanged.
**/
EFI_STATUS
GetFormattedSizeString (
  IN     UINT64  Size,
  IN     UINT16  Units,
  IN     UINT32  FractionDigits,
  IN OUT CHAR16  **ppString
  );

/**
  Appends a capacity in the chosen unit with 3 fraction digits and,
  optionally, a blank and the unit's name: "1.500 TiB". The best binary unit
  is TiB from 2^40 bytes, GiB from 2^30, MiB from 2^20, else B; the best
  decimal unit TB from 10^12, GB from 10^9, MB from 10^6, else B.
  CAPACITY_UNKNOWN appends "Unknown".

  @param[in]     Handle       String-package handle; not used.
  @param[in]     Capacity     The byte count, or CAPACITY_UNKNOWN.
  @param[in]     Units        A units selector, 0 to 8.
  @param[in]     AppendUnits  TRUE to append the unit's name.
  @param[in,out] ppString     Pool text to append to (NULL starts one).

  @retval EFI_SUCCESS            *ppString holds the longer text.
  @retval EFI_INVALID_PARAMETER  ppString is NULL or Units is above 8.
  @retval EFI_OUT_OF_RESOURCES   The text could not be made.
  On failure *ppString is unchanged.
**/
EFI_STATUS
MakeCapacityString (
  IN     EFI_HANDLE  Handle,
  IN     UINT64      Capacity,
  IN     UINT16      Units,
  IN     BOOLEAN     AppendUnits,
  IN OUT CHAR16      **ppString
  );

/**
  The name of a unit: "B", "MB", "MiB", "GB", "GiB", "TB" or "TiB".

  @param[in]  Handle      String-package handle; not used.
  @param[in]  Units       DISPLAY_SIZE_UNIT_B to DISPLAY_SIZE_UNIT_TIB.
  @param[out] ppUnitsStr  Receives a new pool text.

  @retval EFI_SUCCESS            *ppUnitsStr holds the name.
  @retval EFI_INVALID_PARAMETER  ppUnitsStr is NULL or another selector.
  @retval EFI_OUT_OF_RESOURCES   The text could not be made.
**/
EFI_STATUS
UnitsToStr (
  IN  EFI_HANDLE  Handle,
  IN  UINT16      Units,
  OUT CHAR16      **ppUnitsStr
  );

/**
  A GUID as lower-case "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" of its fields
  in stored order, without braces.

  @retval NULL    pGuid is NULL, or out of memory.
  @retval others  New pool text; the caller releases it.
**/
CHAR16 *
GuidToString (
  IN const EFI_GUID  *pGuid OPTIONAL
  );

/**
  Names an object: its id text when it has one and numbers are not
  preferred, else "0x%04x" of the id ("0x%08x" above 0xFFFF).

  @param[in]  Value         Numeric id.
  @param[in]  pIdText       Id text, or NULL.
  @param[in]  PreferNumber  TRUE to name the object by number.
  @param[out] pBuffer       Buffer of BufferLength characters.
  @param[in]  BufferLength  Capacity of pBuffer; the text is cut to
                            BufferLength - 1 characters.

  @retval EFI_SUCCESS            pBuffer holds the name.
  @retval EFI_INVALID_PARAMETER  pBuffer is NULL or BufferLength is 0;
                                 nothing is written.
**/
EFI_STATUS
GetPreferredValueAsString (
  IN  UINT32        Value,
  IN  const CHAR16  *pIdText OPTIONAL,
  IN  BOOLEAN       PreferNumber,
  OUT CHAR16        *pBuffer,
  IN  UINT32        BufferLength
  );

/**
  Widens Length bytes of ASCII (not necessarily terminated) into a
  terminated CHAR16 text; each byte becomes one character.

  @param[in]  pInput   The bytes.
  @param[in]  Length   Number of bytes.
  @param[out] pOutput  Buffer of at least Length + 1 characters.

  @retval EFI_SUCCESS            pOutput holds the text.
  @retval EFI_INVALID_PARAMETER  pInput or pOutput is NULL.
**/
EFI_STATUS
SafeAsciiToUnicodeStr (
  IN  const CHAR8  *pInput,
  IN  UINT32       Length,
  OUT CHAR16       *pOutput
  );

/// 1 for a block size of 1, else the size rounded up to a multiple of 64.
UINT64
GetPaddedBlockSize (
  IN UINT64  BlockSize
  );

#endif // COMMON_CONVERT_H_
