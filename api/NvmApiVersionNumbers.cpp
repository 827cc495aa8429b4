#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <Library/BaseLib.h>

/// Characters of the copy of the version text, terminator included.
#define VERSION_TEXT_LENGTH  32

INT32
get_version_numbers (
  OUT INT32  *pMajor   OPTIONAL,
  OUT INT32  *pMinor   OPTIONAL,
  OUT INT32  *pHotfix  OPTIONAL,
  OUT INT32  *pBuild   OPTIONAL
  )
{
  CHAR8   Text[VERSION_TEXT_LENGTH];
  CHAR8   *pPosition;
  INT32   *pNumbers[4];
  UINT64  Value;
  UINTN   Index;

  pNumbers[0] = pMajor;
  pNumbers[1] = pMinor;
  pNumbers[2] = pHotfix;
  pNumbers[3] = pBuild;
  AsciiStrnCpyS (Text, sizeof (Text), NVM_API_VERSION_TEXT, sizeof (Text) - 1);

  // Each number ends at a dot; a number the text lacks reads 0.
  pPosition = Text;
  Value     = 0;
  for (Index = 0; Index < ARRAY_SIZE (pNumbers); Index++) {
    Value = 0;
    if (*pPosition != '\0') {
      AsciiStrDecimalToUint64S (pPosition, &pPosition, &Value);
      while (*pPosition != '\0' && *pPosition != '.') {
        pPosition++;
      }

      if (*pPosition == '.') {
        pPosition++;
      }
    }

    if (pNumbers[Index] != NULL) {
      *pNumbers[Index] = (INT32)Value;
    }
  }

  return (INT32)Value;
}
