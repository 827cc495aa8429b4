/*
 * Checks conversions around UTF-16 text: reading unsigned numbers, judging whether a text is a
 * number, and writing sizes, unit names, GUIDs and ids. Most tests are tables run row by row, with
 * the input streamed into the failure message. Number outputs are primed with 0x5A5A, so a stored
 * zero can be told from an output left alone. Size and unit functions append to the caller's pool
 * string, so a test starts from a null pointer or a pool copy, and Take is the last use of the
 * result.
 */
#include <common/Convert.h>

#include <Library/MemoryAllocationLib.h>

#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::Narrow;
using testsupport::Take;

constexpr UINT64  kKiB = 1ull << 10;
constexpr UINT64  kMiB = 1ull << 20;
constexpr UINT64  kGiB = 1ull << 30;
constexpr UINT64  kTiB = 1ull << 40;

//
// Reading numbers.
//

TEST (GetU64FromString, TheCommandLineGrammar)
{
  // The text's own prefix fixes the base. Zeros may stand before the x, so "000x10" is 16, but
  // there is no second try in hex: "1F" is refused. A blank ends the number and hides what follows
  // ("12 junk" is 12), while a stray character right behind a digit refuses the whole text
  // ("12a").
  const struct {
    const CHAR16  *Text;
    BOOLEAN       Accepted;
    UINT64        Value;
  } kCases[] = {
    { u"0x1F",                    TRUE,  31                   },
    { u"0X1f",                    TRUE,  31                   },
    { u"007",                     TRUE,  7                    },
    { u"12 junk",                 TRUE,  12                   },
    { u"0x",                      TRUE,  0                    },
    { u"0",                       TRUE,  0                    },
    { u"000x10",                  TRUE,  16                   },
    { u"18446744073709551615",    TRUE,  MAX_UINT64           },
    { u"0xFFFFFFFFFFFFFFFF",      TRUE,  MAX_UINT64           },
    { u"0x0000000000000000001",   TRUE,  1                    },
    { u"-1",                      FALSE, 0                    },
    { u"1F",                      FALSE, 0                    },
    { u"x1F",                     FALSE, 0                    },
    { u"12a",                     FALSE, 0                    },
    { u"0x1G",                    FALSE, 0                    },
    { u"1.5",                     FALSE, 0                    },
    { u"",                        FALSE, 0                    },
    { u"18446744073709551616",    FALSE, 0                    },
    { u"123456789012345678901",   FALSE, 0                    },  // 21 digits
    { u"0x10000000000000000",     FALSE, 0                    },
  };

  for (const auto &Case : kCases) {
    UINT64  Value = 0x5A5A;

    EXPECT_EQ (GetU64FromString (Case.Text, &Value), Case.Accepted) << Narrow (Case.Text);
    // A refused text must leave the output alone. "18446744073709551616" is one more than
    // MAX_UINT64 and would wrap to 0, which this check tells apart from the untouched 0x5A5A.
    EXPECT_EQ (Value, Case.Accepted ? Case.Value : 0x5A5A) << Narrow (Case.Text);
  }

  UINT64  Value;
  EXPECT_FALSE (GetU64FromString (nullptr, &Value));
  EXPECT_FALSE (GetU64FromString (u"1", nullptr));
}

// This parser reads as far as the hex digits go and accepts having none: "zz" succeeds with 0.
// Three outcomes must stay apart: success stores the number, overflow stores 0, and a refusal
// stores nothing. "10000000000000000" has 17 digits and is 2^64, the first value that no longer
// fits.
TEST (ParseHexUint64, DigitsPrefixAndOverflow)
{
  const struct {
    const CHAR16  *Text;
    // Decides what a blank right after the prefix means. In "0x 2" it is skipped when TRUE, which
    // gives 2, but ends the number when FALSE, which gives 0. Behind the digits of "1F 2" it ends
    // the number in both modes.
    BOOLEAN       StopAtBlank;
    EFI_STATUS    Status;
    UINT64        Value;
  } kCases[] = {
    { u"1F",                  FALSE, EFI_SUCCESS,           0x1F                  },
    { u"0x1f",                FALSE, EFI_SUCCESS,           0x1F                  },
    { u" \t00X1aB",           FALSE, EFI_SUCCESS,           0x1AB                 },
    { u"0x",                  FALSE, EFI_SUCCESS,           0                     },
    { u"zz",                  FALSE, EFI_SUCCESS,           0                     },
    { u"1F 2",                FALSE, EFI_SUCCESS,           0x1F                  },
    { u"1F 2",                TRUE,  EFI_SUCCESS,           0x1F                  },
    { u"0x 2",                TRUE,  EFI_SUCCESS,           2                     },
    { u"0x 2",                FALSE, EFI_SUCCESS,           0                     },
    { u"ffffffffffffffff",    FALSE, EFI_SUCCESS,           MAX_UINT64            },
    { u"10000000000000000",   FALSE, EFI_DEVICE_ERROR,      0                     },
    // An "x" that follows no zero is no number: refused, nothing stored.
    { u"x1F",                 FALSE, EFI_INVALID_PARAMETER, 0x5A5A                },
    { u"  X1F",               TRUE,  EFI_INVALID_PARAMETER, 0x5A5A                },
    { u"",                    FALSE, EFI_INVALID_PARAMETER, 0x5A5A                },
  };

  for (const auto &Case : kCases) {
    UINT64  Value = 0x5A5A;

    EXPECT_EQ (ParseHexUint64 (Case.Text, &Value, Case.StopAtBlank), Case.Status) << Narrow (Case.Text);
    EXPECT_EQ (Value, Case.Value) << Narrow (Case.Text);
  }

  UINT64  Value;
  EXPECT_EQ (ParseHexUint64 (nullptr, &Value, FALSE), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ParseHexUint64 (u"1", nullptr, FALSE), EFI_INVALID_PARAMETER);
}

// The decimal twin of the hex parser, with the same three outcomes. Gathering digits one by one,
// the two overflow rows fail at different steps: 1844674407370955161 times ten still fits and
// adding the last 6 does not, whereas 9999999999999999999 times ten is too large already.
TEST (ParseDecimalUint64, DigitsAndOverflow)
{
  const struct {
    const CHAR16  *Text;
    BOOLEAN       StopAtBlank;
    EFI_STATUS    Status;
    UINT64        Value;
  } kCases[] = {
    { u"42",                    FALSE, EFI_SUCCESS,           42                   },
    { u" \t0042x",              FALSE, EFI_SUCCESS,           42                   },
    { u"00 7",                  TRUE,  EFI_SUCCESS,           7                    },
    { u"00 7",                  FALSE, EFI_SUCCESS,           0                    },
    { u"abc",                   FALSE, EFI_SUCCESS,           0                    },
    { u"18446744073709551615",  FALSE, EFI_SUCCESS,           MAX_UINT64           },
    { u"18446744073709551616",  FALSE, EFI_DEVICE_ERROR,      0                    },
    { u"99999999999999999999",  TRUE,  EFI_DEVICE_ERROR,      0                    },
    { u"",                      FALSE, EFI_INVALID_PARAMETER, 0x5A5A               },
  };

  for (const auto &Case : kCases) {
    UINT64  Value = 0x5A5A;

    EXPECT_EQ (ParseDecimalUint64 (Case.Text, &Value, Case.StopAtBlank), Case.Status) << Narrow (Case.Text);
    EXPECT_EQ (Value, Case.Value) << Narrow (Case.Text);
  }

  UINT64  Value;
  EXPECT_EQ (ParseDecimalUint64 (nullptr, &Value, FALSE), EFI_INVALID_PARAMETER);
  EXPECT_EQ (ParseDecimalUint64 (u"1", nullptr, FALSE), EFI_INVALID_PARAMETER);
}

// Picks the base and checks the whole text. A text that is not decimal gets a second reading as
// hex, so "1A" is 0x1A, where GetU64FromString refuses the like of "1F". Trailing characters that
// ParseDecimalUint64 passes over, as in "0042x", are an error here: "1G" stores nothing.
TEST (ParseUint64FromString, DecimalHexAndTheHexRetry)
{
  const struct {
    const CHAR16  *Text;
    // Reads the digits as hex without a prefix: "10" is 16 with it and 10 without. A 0x prefix
    // selects hex even when this is FALSE.
    BOOLEAN       ForceHex;
    // Limits the strict check to the text before the blank behind the number: "  12 34" is 12 when
    // TRUE, and "12 34" is refused when FALSE. Leading blanks are skipped first.
    BOOLEAN       StopAtBlank;
    EFI_STATUS    Status;
    UINT64        Value;
  } kCases[] = {
    { u"10",          FALSE, FALSE, EFI_SUCCESS,           10      },
    { u"10",          TRUE,  FALSE, EFI_SUCCESS,           16      },
    { u"0x10",        FALSE, FALSE, EFI_SUCCESS,           16      },
    { u"1A",          FALSE, FALSE, EFI_SUCCESS,           0x1A    },
    { u"  12 34",     FALSE, TRUE,  EFI_SUCCESS,           12      },
    { u"  0x12 34",   FALSE, TRUE,  EFI_SUCCESS,           0x12    },
    { u"12 34",       FALSE, FALSE, EFI_INVALID_PARAMETER, 0x5A5A  },
    { u"1G",          FALSE, FALSE, EFI_INVALID_PARAMETER, 0x5A5A  },
    { u"0x1G",        TRUE,  FALSE, EFI_INVALID_PARAMETER, 0x5A5A  },
    { u"   ",         FALSE, TRUE,  EFI_INVALID_PARAMETER, 0x5A5A  },
    { u"",            FALSE, FALSE, EFI_INVALID_PARAMETER, 0x5A5A  },
    { u"x10",         FALSE, FALSE, EFI_INVALID_PARAMETER, 0x5A5A  },
    // A sign passes the digit check but is no unsigned number.
    { u"-5",          FALSE, FALSE, EFI_INVALID_PARAMETER, 0x5A5A  },
    { u" -0x5",       FALSE, TRUE,  EFI_INVALID_PARAMETER, 0x5A5A  },
    { u"99999999999999999999", FALSE, FALSE, EFI_DEVICE_ERROR, 0  },
  };

  for (const auto &Case : kCases) {
    UINT64  Value = 0x5A5A;

    EXPECT_EQ (ParseUint64FromString (Case.Text, &Value, Case.ForceHex, Case.StopAtBlank), Case.Status)
      << Narrow (Case.Text);
    EXPECT_EQ (Value, Case.Value) << Narrow (Case.Text);
  }
  EXPECT_EQ (ParseUint64FromString (nullptr, nullptr, FALSE, FALSE), EFI_INVALID_PARAMETER);
}

// These checks look at the form of a text and convert nothing, so a pass does not promise a
// readable value: "-123" passes, yet ParseUint64FromString refuses a sign, and "0x" passes with no
// digit behind it.
TEST (NumberTexts, DecimalOrHexAndHexChecks)
{
  const struct {
    const CHAR16  *Text;
    // When TRUE, what follows the blank does not count: "12 ab" is judged as "12".
    BOOLEAN       StopAtBlank;
    // A 0x prefix makes hex digits acceptable even without AllowHex: "0x1f" passes and "1f" does
    // not.
    BOOLEAN       Decimal;     // IsDecimalOrHexString without AllowHex
    BOOLEAN       AnyBase;     // with AllowHex
    BOOLEAN       Hex;         // IsHexString
  } kCases[] = {
    { u"123",      FALSE, TRUE,  TRUE,  FALSE },
    { u"-123",     FALSE, TRUE,  TRUE,  FALSE },
    { u"1f",       FALSE, FALSE, TRUE,  FALSE },
    { u"0x1f",     FALSE, TRUE,  TRUE,  TRUE  },
    { u"-0X1F",    FALSE, TRUE,  TRUE,  TRUE  },
    { u"0x",       FALSE, TRUE,  TRUE,  TRUE  },
    { u"x1f",      FALSE, FALSE, FALSE, FALSE },
    { u"0x1g",     FALSE, FALSE, FALSE, FALSE },
    { u"12 ab",    FALSE, FALSE, FALSE, FALSE },
    { u"12 ab",    TRUE,  TRUE,  TRUE,  FALSE },
    { u"0x12 zz",  TRUE,  TRUE,  TRUE,  TRUE  },
    { u"",         FALSE, TRUE,  TRUE,  FALSE },
  };

  for (const auto &Case : kCases) {
    EXPECT_EQ (IsDecimalOrHexString (Case.Text, FALSE, Case.StopAtBlank), Case.Decimal) << Narrow (Case.Text);
    EXPECT_EQ (IsDecimalOrHexString (Case.Text, TRUE, Case.StopAtBlank), Case.AnyBase) << Narrow (Case.Text);
    EXPECT_EQ (IsHexString (Case.Text, Case.StopAtBlank), Case.Hex) << Narrow (Case.Text);
  }
  EXPECT_FALSE (IsDecimalOrHexString (nullptr, TRUE, FALSE));
  EXPECT_FALSE (IsHexString (nullptr, FALSE));
}

TEST (IsAsciiAlphaNumeric, RangeEdges)
{
  // An int counter, because an 8-bit one would wrap before 256 and the loop would not end. The
  // full range covers the neighbours of the three ranges, such as '/' and ':' around the digits,
  // and the bytes from 0x80 up, which are negative where CHAR8 is signed.
  for (int Byte = 0; Byte < 256; Byte++) {
    const bool  Expected = (Byte >= '0' && Byte <= '9') || (Byte >= 'A' && Byte <= 'Z') || (Byte >= 'a' && Byte <= 'z');

    EXPECT_EQ (IsAsciiAlphaNumeric ((CHAR8)Byte), Expected) << Byte;
  }
}

//
// Sizes in every unit.
//

struct SizeCase {
  UINT64      Bytes;
  UINT16      Units;
  UINT32      Digits;
  const char  *Expected;
};

// The fraction is rounded half up at the last digit asked for, and the carry has to reach the
// whole part. 1999999 bytes are 1.999999 MB; at three digits the fraction rounds to a full unit,
// so the text is "2.000". With no digits the point goes too: 1500000 gives "2".
TEST (GetFormattedSizeString, EveryUnitWithRounding)
{
  const SizeCase  kCases[] = {
    // Bytes carry no fraction, whatever the digits.
    { 0,                         DISPLAY_SIZE_UNIT_B,   3, "0"                    },
    { 1023,                      DISPLAY_SIZE_UNIT_B,   3, "1023"                 },
    { MAX_UINT64,                DISPLAY_SIZE_UNIT_B,   30, "18446744073709551615" },
    // Decimal units.
    { 1234567,                   DISPLAY_SIZE_UNIT_MB,  3, "1.235"                },
    { 1000500,                   DISPLAY_SIZE_UNIT_MB,  3, "1.001"                },  // half rounds up
    { 1000499,                   DISPLAY_SIZE_UNIT_MB,  3, "1.000"                },
    { 1999999,                   DISPLAY_SIZE_UNIT_MB,  3, "2.000"                },  // carries
    { 999999,                    DISPLAY_SIZE_UNIT_MB,  3, "1.000"                },
    { 0,                         DISPLAY_SIZE_UNIT_MB,  3, "0.000"                },
    { 1500000,                   DISPLAY_SIZE_UNIT_MB,  0, "2"                    },
    { 1499999,                   DISPLAY_SIZE_UNIT_MB,  0, "1"                    },
    { 1000001,                   DISPLAY_SIZE_UNIT_MB,  6, "1.000001"             },
    { 1000001,                   DISPLAY_SIZE_UNIT_MB,  12, "1.000001000000"      },
    { 1500000000,                DISPLAY_SIZE_UNIT_GB,  3, "1.500"                },
    { 999999999,                 DISPLAY_SIZE_UNIT_GB,  1, "1.0"                  },
    { 1234567890123,             DISPLAY_SIZE_UNIT_GB,  2, "1234.57"              },
    { 1500000000000,             DISPLAY_SIZE_UNIT_TB,  3, "1.500"                },
    { 1000000000001,             DISPLAY_SIZE_UNIT_TB,  6, "1.000000"             },
    { MAX_UINT64,                DISPLAY_SIZE_UNIT_TB,  3, "18446744.074"         },
    { 5000000000000,             DISPLAY_SIZE_UNIT_TB,  6, "5.000000"             },
    // Binary units.
    { 0x3FF80000,                DISPLAY_SIZE_UNIT_MIB, 3, "1023.500"             },
    { 0x3FFFFFFF,                DISPLAY_SIZE_UNIT_MIB, 3, "1024.000"             },
    { kMiB,                      DISPLAY_SIZE_UNIT_MIB, 3, "1.000"                },
    { 512 * kKiB,                DISPLAY_SIZE_UNIT_MIB, 1, "0.5"                  },
    { 3 * kMiB / 2,              DISPLAY_SIZE_UNIT_MIB, 0, "2"                    },
    { kMiB + 1,                  DISPLAY_SIZE_UNIT_MIB, 12, "1.000000953674"      },
    { 3 * kGiB / 4,              DISPLAY_SIZE_UNIT_GIB, 3, "0.750"                },
    { 1536 * kMiB,               DISPLAY_SIZE_UNIT_GIB, 3, "1.500"                },
    { 1649267441664,             DISPLAY_SIZE_UNIT_TIB, 3, "1.500"                },
    { kTiB - 1,                  DISPLAY_SIZE_UNIT_TIB, 6, "1.000000"             },
    { MAX_UINT64,                DISPLAY_SIZE_UNIT_TIB, 3, "16777216.000"         },
    { MAX_UINT64,                DISPLAY_SIZE_UNIT_GIB, 9, "17179869183.999999999" },
  };

  for (const SizeCase &Case : kCases) {
    CHAR16  *pText = nullptr;

    EXPECT_EQ (GetFormattedSizeString (Case.Bytes, Case.Units, Case.Digits, &pText), EFI_SUCCESS)
      << Case.Bytes << " in " << Case.Units;
    EXPECT_EQ (Take (pText), Case.Expected) << Case.Bytes << " in " << Case.Units << " with " << Case.Digits;
  }
}

// The unit's power of ten and its digit limit add up to 18: 6 + 12 for MB, 9 + 9 for GB, 12 + 6
// for TB. A binary unit shares the limit of its decimal neighbour. A change to the scaling
// arithmetic has to keep this table in step.
TEST (GetFormattedSizeString, RefusesPrecisionsThatOverflowAndBadArguments)
{
  // The largest digits per unit still fit; one more does not.
  const struct {
    UINT16  Units;
    UINT32  LargestDigits;
  } kLimits[] = {
    { DISPLAY_SIZE_UNIT_MB,  12 },
    { DISPLAY_SIZE_UNIT_MIB, 12 },
    { DISPLAY_SIZE_UNIT_GB,  9  },
    { DISPLAY_SIZE_UNIT_GIB, 9  },
    { DISPLAY_SIZE_UNIT_TB,  6  },
    { DISPLAY_SIZE_UNIT_TIB, 6  },
  };

  for (const auto &Limit : kLimits) {
    CHAR16  *pText = nullptr;

    EXPECT_EQ (GetFormattedSizeString (MAX_UINT64, Limit.Units, Limit.LargestDigits, &pText), EFI_SUCCESS) << Limit.Units;
    ReleasePool (pText);
    // Back to null, so that the check inside the loop proves a refused call stored no text.
    pText = nullptr;
    // The later counts strain the power of ten itself: 10^19 still fits in a UINT64 and 10^20 does
    // not, and adding one to MAX_UINT32 gives 0. The u suffixes keep the list to one type, which
    // the braced range needs.
    for (UINT32 Digits : { Limit.LargestDigits + 1, 19u, 20u, 4096u, MAX_UINT32 }) {
      EXPECT_EQ (GetFormattedSizeString (1, Limit.Units, Digits, &pText), EFI_INVALID_PARAMETER)
        << Limit.Units << " with " << Digits;
      EXPECT_EQ (pText, nullptr);
    }
  }

  CHAR16  *pText = nullptr;
  // Unit codes below and above the seven that UnitsToStr can name.
  for (UINT16 Units : { (UINT16)0, (UINT16)1, (UINT16)9, (UINT16)0xFFFF }) {
    EXPECT_EQ (GetFormattedSizeString (1, Units, 3, &pText), EFI_INVALID_PARAMETER) << Units;
  }
  EXPECT_EQ (GetFormattedSizeString (1, DISPLAY_SIZE_UNIT_B, 3, nullptr), EFI_INVALID_PARAMETER);
}

TEST (GetFormattedSizeString, AppendsAndKeepsTheTextOnFailure)
{
  // The start text must come from the pool, because appending may replace and release the buffer;
  // a literal could not stand in. sizeof counts the terminator: seven CHAR16, 14 bytes.
  CHAR16  *pText = (CHAR16 *)AllocateCopyOfPool (sizeof (u"Size: "), u"Size: ");

  ASSERT_EQ (GetFormattedSizeString (1500000, DISPLAY_SIZE_UNIT_MB, 3, &pText), EFI_SUCCESS);
  EXPECT_EQ (Narrow (pText), "Size: 1.500");
  CHAR16  *pBefore = pText;
  EXPECT_EQ (GetFormattedSizeString (1, DISPLAY_SIZE_UNIT_TB, 7, &pText), EFI_INVALID_PARAMETER);
  // Pointer and content are both compared: after a failure the caller still owns the old buffer
  // and goes on using it.
  EXPECT_EQ (pText, pBefore);
  EXPECT_EQ (Take (pText), "Size: 1.500");
}

struct CapacityCase {
  UINT64      Bytes;
  UINT16      Units;
  // Adds a blank and the unit's name. The unknown capacity reads the same either way.
  BOOLEAN     AppendUnits;
  const char  *Expected;
};

// The automatic units pick the largest unit that the size reaches before rounding. kGiB - 1 falls
// short of a GiB, so it is shown in MiB, and rounding then makes it "1024.000 MiB". There is no
// step between bytes and the mega units: kMiB - 1 is "1048575 B".
TEST (MakeCapacityString, ChosenAndFixedUnits)
{
  // CAPACITY_UNKNOWN is a marker near the top of the range: the value one below it is formatted as
  // 16777216.000 TiB. MAX_UINT64 is formatted as a size as well, so the marker has to be a
  // different number.
  const CapacityCase  kCases[] = {
    // The examples.
    { 1649267441664,        DISPLAY_SIZE_UNIT_AUTO,    TRUE,  "1.500 TiB"        },
    { 1500000,              DISPLAY_SIZE_UNIT_AUTO_10, TRUE,  "1.500 MB"         },
    { 1023,                 DISPLAY_SIZE_UNIT_AUTO,    TRUE,  "1023 B"           },
    // The best binary unit at its boundaries.
    { 0,                    DISPLAY_SIZE_UNIT_AUTO,    TRUE,  "0 B"              },
    { kMiB - 1,             DISPLAY_SIZE_UNIT_AUTO,    TRUE,  "1048575 B"        },
    { kMiB,                 DISPLAY_SIZE_UNIT_AUTO,    TRUE,  "1.000 MiB"        },
    { kGiB - 1,             DISPLAY_SIZE_UNIT_AUTO,    TRUE,  "1024.000 MiB"     },
    { kGiB,                 DISPLAY_SIZE_UNIT_AUTO,    TRUE,  "1.000 GiB"        },
    { kTiB - 1,             DISPLAY_SIZE_UNIT_AUTO,    TRUE,  "1024.000 GiB"     },
    { kTiB,                 DISPLAY_SIZE_UNIT_AUTO,    TRUE,  "1.000 TiB"        },
    { MAX_UINT64,           DISPLAY_SIZE_UNIT_AUTO,    TRUE,  "16777216.000 TiB" },
    // The best decimal unit at its boundaries.
    { 999999,               DISPLAY_SIZE_UNIT_AUTO_10, TRUE,  "999999 B"         },
    { 1000000,              DISPLAY_SIZE_UNIT_AUTO_10, TRUE,  "1.000 MB"         },
    { 999999999,            DISPLAY_SIZE_UNIT_AUTO_10, TRUE,  "1000.000 MB"      },
    { 1000000000,           DISPLAY_SIZE_UNIT_AUTO_10, TRUE,  "1.000 GB"         },
    { 999999999999,         DISPLAY_SIZE_UNIT_AUTO_10, TRUE,  "1000.000 GB"      },
    { 1000000000000,        DISPLAY_SIZE_UNIT_AUTO_10, TRUE,  "1.000 TB"         },
    // Each fixed unit, whatever the size.
    { 3 * kGiB,             DISPLAY_SIZE_UNIT_B,       TRUE,  "3221225472 B"     },
    { 3 * kGiB,             DISPLAY_SIZE_UNIT_MB,      TRUE,  "3221.225 MB"      },
    { 3 * kGiB,             DISPLAY_SIZE_UNIT_MIB,     TRUE,  "3072.000 MiB"     },
    { 3 * kGiB,             DISPLAY_SIZE_UNIT_GB,      TRUE,  "3.221 GB"         },
    { 3 * kGiB,             DISPLAY_SIZE_UNIT_GIB,     TRUE,  "3.000 GiB"        },
    { 3 * kGiB,             DISPLAY_SIZE_UNIT_TB,      TRUE,  "0.003 TB"         },
    { 3 * kGiB,             DISPLAY_SIZE_UNIT_TIB,     TRUE,  "0.003 TiB"        },
    { 512,                  DISPLAY_SIZE_UNIT_TIB,     TRUE,  "0.000 TiB"        },
    // Without the unit's name.
    { 1234567,              DISPLAY_SIZE_UNIT_MB,      FALSE, "1.235"            },
    { kTiB,                 DISPLAY_SIZE_UNIT_AUTO,    FALSE, "1.000"            },
    { 1023,                 DISPLAY_SIZE_UNIT_AUTO_10, FALSE, "1023"             },
    // The unknown capacity in any unit.
    { CAPACITY_UNKNOWN,     DISPLAY_SIZE_UNIT_AUTO,    TRUE,  "Unknown"          },
    { CAPACITY_UNKNOWN,     DISPLAY_SIZE_UNIT_GIB,     FALSE, "Unknown"          },
    { CAPACITY_UNKNOWN - 1, DISPLAY_SIZE_UNIT_TIB,     TRUE,  "16777216.000 TiB" },
  };

  for (const CapacityCase &Case : kCases) {
    CHAR16  *pText = nullptr;

    EXPECT_EQ (MakeCapacityString (nullptr, Case.Bytes, Case.Units, Case.AppendUnits, &pText), EFI_SUCCESS)
      << Case.Bytes << " in " << Case.Units;
    EXPECT_EQ (Take (pText), Case.Expected) << Case.Bytes << " in " << Case.Units;
  }
}

TEST (MakeCapacityString, AppendsToTheCallersTextAndKeepsItOnFailure)
{
  CHAR16  *pText = (CHAR16 *)AllocateCopyOfPool (sizeof (u"A="), u"A=");

  ASSERT_EQ (MakeCapacityString (nullptr, kGiB, DISPLAY_SIZE_UNIT_AUTO, TRUE, &pText), EFI_SUCCESS);
  EXPECT_EQ (Narrow (pText), "A=1.000 GiB");
  // The unknown capacity is appended like any other, not put in its place.
  ASSERT_EQ (MakeCapacityString (nullptr, CAPACITY_UNKNOWN, DISPLAY_SIZE_UNIT_AUTO, TRUE, &pText), EFI_SUCCESS);
  EXPECT_EQ (Narrow (pText), "A=1.000 GiBUnknown");

  CHAR16  *pBefore = pText;
  // 9 is no unit code. The refusal must leave neither a number nor a blank behind the caller's
  // text.
  EXPECT_EQ (MakeCapacityString (nullptr, kGiB, 9, TRUE, &pText), EFI_INVALID_PARAMETER);
  EXPECT_EQ (pText, pBefore);
  EXPECT_EQ (Take (pText), "A=1.000 GiBUnknown");
  EXPECT_EQ (MakeCapacityString (nullptr, kGiB, DISPLAY_SIZE_UNIT_AUTO, TRUE, nullptr), EFI_INVALID_PARAMETER);
}

TEST (UnitsToStr, EveryUnitName)
{
  // In the order of the unit codes from B to TIB, which have to be consecutive because the code
  // less DISPLAY_SIZE_UNIT_B is the index. A new unit between them needs its name at the same
  // place here.
  const char *const  kNames[] = { "B", "MB", "MiB", "GB", "GiB", "TB", "TiB" };

  for (UINT16 Units = DISPLAY_SIZE_UNIT_B; Units <= DISPLAY_SIZE_UNIT_TIB; Units++) {
    CHAR16  *pText = nullptr;

    ASSERT_EQ (UnitsToStr (nullptr, Units, &pText), EFI_SUCCESS);
    EXPECT_EQ (Take (pText), kNames[Units - DISPLAY_SIZE_UNIT_B]);
  }
  for (UINT16 Units : { (UINT16)0, (UINT16)1, (UINT16)9 }) {
    CHAR16  *pText = nullptr;

    EXPECT_EQ (UnitsToStr (nullptr, Units, &pText), EFI_INVALID_PARAMETER);
    EXPECT_EQ (pText, nullptr);
  }
  EXPECT_EQ (UnitsToStr (nullptr, DISPLAY_SIZE_UNIT_B, nullptr), EFI_INVALID_PARAMETER);
}

//
// Texts of ids.
//

TEST (GuidToString, LowerCaseFieldsInStoredOrder)
{
  // The first three fields are printed as numbers, highest digit first, and the last eight bytes
  // in array order, two of them as a group of their own. A plain memory dump would begin with
  // 05cfa7d5 on a little-endian machine.
  const EFI_GUID  Guid = { 0xD5A7CF05, 0x8EC1, 0x48CB, { 0x95, 0x94, 0x20, 0x52, 0xF9, 0xBD, 0x11, 0x56 } };
  const EFI_GUID  Zero = {};

  EXPECT_EQ (Take (GuidToString (&Guid)), "d5a7cf05-8ec1-48cb-9594-2052f9bd1156");
  EXPECT_EQ (Take (GuidToString (&Zero)), "00000000-0000-0000-0000-000000000000");
  EXPECT_EQ (GuidToString (nullptr), nullptr);
}

// An id text wins over the number unless it is null or PreferNumber is set. Numbers up to 0xFFFF
// take four hex digits and larger ones eight, so 0x12345 becomes "0x00012345".
TEST (GetPreferredValueAsString, TextOrNumberWithinTheBuffer)
{
  const struct {
    UINT32        Value;
    const CHAR16  *IdText;
    BOOLEAN       PreferNumber;
    // Counts CHAR16 with the terminator: with 4, "ABCDEF" is cut to "ABC". Cutting is reported as
    // success.
    UINT32        Length;
    const char    *Expected;
  } kCases[] = {
    { 0x1001,     nullptr,        FALSE, 30, "0x1001"          },
    { 0x12345,    nullptr,        FALSE, 30, "0x00012345"      },
    { 0xFFFF,     nullptr,        FALSE, 30, "0xffff"          },
    { 0x10000,    nullptr,        FALSE, 30, "0x00010000"      },
    { 1,          nullptr,        FALSE, 30, "0x0001"          },
    { 0x1001,     u"8089-a2-1748", FALSE, 30, "8089-a2-1748"   },
    { 0x1001,     u"8089-a2-1748", TRUE,  30, "0x1001"         },
    { 0x1001,     u"",            FALSE, 30, ""                },
    { 0x1001,     u"ABCDEF",      FALSE, 4,  "ABC"             },
    { 0x1001,     u"ABCDEF",      FALSE, 1,  ""                },
    { 0x12345,    nullptr,        FALSE, 5,  "0x00"            },
  };

  for (const auto &Case : kCases) {
    // Longer than the largest Length of 30, so that Buffer[Case.Length] is still inside the array.
    CHAR16  Buffer[32];

    FillBytes (Buffer, sizeof (Buffer), 0x55);
    // Ends the test on failure, because the filled buffer holds no terminator and Narrow would run
    // past its end.
    ASSERT_EQ (GetPreferredValueAsString (Case.Value, Case.IdText, Case.PreferNumber, Buffer, Case.Length), EFI_SUCCESS);
    EXPECT_EQ (Narrow (Buffer), Case.Expected) << Case.Value << " in " << Case.Length;
    // Nothing is written behind the given length.
    EXPECT_EQ (Buffer[Case.Length], (CHAR16)0x5555) << Case.Length;
  }

  CHAR16  Buffer[4] = { u'Z', 0 };
  EXPECT_EQ (GetPreferredValueAsString (1, nullptr, TRUE, nullptr, 30), EFI_INVALID_PARAMETER);
  // With no room even for a terminator nothing may be written, which the 'Z' left in place shows.
  EXPECT_EQ (GetPreferredValueAsString (1, nullptr, TRUE, Buffer, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ (Buffer[0], u'Z');
}

// Bytes are widened one by one with no decoding. 0xC3 0xA9 is one letter in UTF-8, yet it comes
// out as two characters, 0x00C3 and 0x00A9. The widening must not extend a sign, which would turn
// 0xC3 into 0xFFC3.
TEST (SafeAsciiToUnicodeStr, WidensEachByte)
{
  const CHAR8  Bytes[] = { 'P', 'M', (CHAR8)0xC3, (CHAR8)0xA9, 'X', 'Y' };
  CHAR16       Out[8];

  FillBytes (Out, sizeof (Out), 0x55);
  // Only the given length is read: "XY" stays out.
  ASSERT_EQ (SafeAsciiToUnicodeStr (Bytes, 4, Out), EFI_SUCCESS);
  EXPECT_EQ (Out[0], u'P');
  EXPECT_EQ (Out[2], (CHAR16)0xC3);
  EXPECT_EQ (Out[3], (CHAR16)0xA9);
  // The terminator goes behind the four converted bytes, so the output needs one CHAR16 more than
  // the length.
  EXPECT_EQ (Out[4], u'\0');
  EXPECT_EQ (Out[5], (CHAR16)0x5555);

  ASSERT_EQ (SafeAsciiToUnicodeStr (Bytes, 0, Out), EFI_SUCCESS);
  EXPECT_EQ (Out[0], u'\0');
  EXPECT_EQ (SafeAsciiToUnicodeStr (nullptr, 1, Out), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SafeAsciiToUnicodeStr (Bytes, 1, nullptr), EFI_INVALID_PARAMETER);
}

// Rounds up to a multiple of 64: 520 is eight times 64 plus 8 and becomes 576, while 4160 is a
// multiple already and is kept. A size of 1 is the exception and stays 1, where plain rounding
// would make it 64.
TEST (GetPaddedBlockSize, RoundsToSixtyFour)
{
  const struct {
    UINT64  Size;
    UINT64  Padded;
  } kCases[] = {
    { 1, 1 }, { 0, 0 }, { 2, 64 }, { 63, 64 }, { 64, 64 }, { 65, 128 },
    { 512, 512 }, { 520, 576 }, { 4096, 4096 }, { 4160, 4160 },
  };

  for (const auto &Case : kCases) {
    EXPECT_EQ (GetPaddedBlockSize (Case.Size), Case.Padded) << Case.Size;
  }
}

} // namespace
