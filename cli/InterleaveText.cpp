#include <cli/CommandHelpers.h>

#include <common/ModuleChecks.h>
#include <common/Utility.h>
#include <shim/DebugLog.h>
#include <Library/MemoryAllocationLib.h>

// Fields of a format word read without a capability word.
#define FORMAT_CHANNEL_SIZE(Word)  ((UINT8)((Word) & 0xFF))
#define FORMAT_IMC_SIZE(Word)      ((UINT8)(((Word) >> 8) & 0xFF))
#define FORMAT_WAYS(Word)          ((UINT16)(((Word) >> 16) & 0x1FF))
#define FORMAT_RECOMMENDED         0x80000000u
// With a capability word the low 16 bits hold one bit per way and bit 16 the mark.
#define CAPABILITY_WAYS_MASK       0xFFFFu
#define CAPABILITY_RECOMMENDED     0x10000u

/// Number of ways of each bit of the ways field.
static const UINT32  mWaysOfBit[] = { 1, 2, 3, 4, 6, 8, 12, 16, 24 };

typedef struct {
  UINT8         Code;
  const CHAR16  *pName;
} SIZE_NAME;

/// Interleave sizes by their exact code; the iMC and channel sizes share the names.
static const SIZE_NAME  mSizeNames[] = {
  { 1, u"64B" }, { 2, u"128B" }, { 4, u"256B" }, { 64, u"4KB" }, { 128, u"1GB" }
};

static const CHAR16 *
InterleaveSizeName (
  IN UINT8  Code
  )
{
  UINTN  Index;

  for (Index = 0; Index < ARRAY_SIZE (mSizeNames); Index++) {
    if (mSizeNames[Index].Code == Code) {
      return mSizeNames[Index].pName;
    }
  }

  return u"Unknown";
}

/**
  Appends one setting per set bit of the ways field.

  @retval FALSE  Out of memory; *ppText is released and NULL.
**/
static BOOLEAN
AppendWaySettings (
  IN OUT CHAR16   **ppText,
  IN OUT BOOLEAN  *pAnyAdded,
  IN     UINT16   Ways,
  IN     UINT8    ImcSizeCode,
  IN     UINT8    ChannelSizeCode,
  IN     UINT8    Style
  )
{
  const CHAR16  *pImc;
  const CHAR16  *pChannel;
  UINT32        Bit;

  pImc     = InterleaveSizeName (ImcSizeCode);
  pChannel = InterleaveSizeName (ChannelSizeCode);
  for (Bit = 0; Bit < ARRAY_SIZE (mWaysOfBit); Bit++) {
    if ((Ways & (1u << Bit)) == 0) {
      continue;
    }

    if (*pAnyAdded) {
      *ppText = CatSPrintReplace (*ppText, u", ");
      if (*ppText == NULL) {
        return FALSE;
      }
    }

    *pAnyAdded = TRUE;
    if (Style != APP_DIRECT_SETTINGS_STYLE_TEXT && Style != APP_DIRECT_SETTINGS_STYLE_TEXT_ALT) {
      continue;
    }

    if (Bit == 0) {
      *ppText = CatSPrintReplace (*ppText, u"x1 (ByOne)");
    } else {
      *ppText = CatSPrintReplace (*ppText, u"x%d - %ls iMC x %ls Channel (%ls_%ls)", mWaysOfBit[Bit], pImc, pChannel,
                                  pImc, pChannel);
    }

    if (*ppText == NULL) {
      return FALSE;
    }
  }

  return TRUE;
}

CHAR16 *
PrintAppDirectSettings (
  IN const UINT32  *pFormatList OPTIONAL,
  IN UINT16        FormatCount,
  IN const UINT16  *pInterleaveCapability OPTIONAL,
  IN BOOLEAN       RecommendedOnly,
  IN UINT8         Style
  )
{
  CHAR16   *pText;
  BOOLEAN  AnyAdded;
  UINT32   Word;
  UINT16   Ways;
  UINT8    ImcSizeCode;
  UINT8    ChannelSizeCode;
  BOOLEAN  Recommended;
  UINT8    NumOfWays;
  UINT8    PreviousNumOfWays;
  UINT16   Index;

  if (pFormatList == NULL) {
    NVDIMM_CRIT ("%ls", CLI_ERR_NULL_INPUT);
    return NULL;
  }

  pText             = NULL;
  AnyAdded          = FALSE;
  PreviousNumOfWays = 0;
  for (Index = 0; Index < FormatCount; Index++) {
    Word = pFormatList[Index];
    if (pInterleaveCapability == NULL) {
      Ways            = FORMAT_WAYS (Word);
      ImcSizeCode     = FORMAT_IMC_SIZE (Word);
      ChannelSizeCode = FORMAT_CHANNEL_SIZE (Word);
      Recommended     = (BOOLEAN)((Word & FORMAT_RECOMMENDED) != 0);
    } else {
      NumOfWays = 0;
      CountNumOfBitsSet (Word & CAPABILITY_WAYS_MASK, &NumOfWays);
      // A run of entries with the same number of ways is one setting.
      if (NumOfWays == 0 || NumOfWays == PreviousNumOfWays) {
        PreviousNumOfWays = NumOfWays;
        continue;
      }

      PreviousNumOfWays = NumOfWays;
      Ways              = 0;
      GetBitFieldForNumOfChannelWays (NumOfWays, &Ways);
      ChannelSizeCode = (UINT8)(*pInterleaveCapability & 0xFF);
      ImcSizeCode     = (UINT8)(*pInterleaveCapability >> 8);
      Recommended     = (BOOLEAN)((Word & CAPABILITY_RECOMMENDED) != 0);
    }

    if (RecommendedOnly && !Recommended) {
      continue;
    }

    if (!AppendWaySettings (&pText, &AnyAdded, Ways, ImcSizeCode, ChannelSizeCode, Style)) {
      return NULL;
    }
  }

  return pText;
}

CHAR16 *
AppDirectModesString (
  IN UINT8  Mask
  )
{
  if ((Mask & 0x3) == 0x3) {
    return CatSPrintNew (u"AppDirect, AppDirectNotInterleaved");
  }

  if ((Mask & 0x1) != 0) {
    return CatSPrintNew (u"AppDirect");
  }

  if ((Mask & 0x2) != 0) {
    return CatSPrintNew (u"AppDirectNotInterleaved");
  }

  return NULL;
}
