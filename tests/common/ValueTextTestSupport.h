// Helpers of the value-text and sensor tests: CHAR16 texts as std::string.

#ifndef TESTS_COMMON_VALUE_TEXT_TEST_SUPPORT_H_
#define TESTS_COMMON_VALUE_TEXT_TEST_SUPPORT_H_

#include <Base.h>
#include <Library/MemoryAllocationLib.h>

#include <string>

namespace valuetext {

// A NULL text reads "<null>" so that it differs from an empty one.
inline std::string
Narrow (const CHAR16 *pText)
{
  std::string  Result;

  if (pText == nullptr) {
    return "<null>";
  }
  for (; *pText != u'\0'; pText++) {
    Result += *pText < 0x80 ? (char)*pText : '?';
  }
  return Result;
}

// Narrows a pool text and releases it.
inline std::string
Take (CHAR16 *pText)
{
  std::string  Result = Narrow (pText);

  ReleasePool (pText);
  return Result;
}

// A pool copy of a text, as the driver hands texts over.
inline CHAR16 *
PoolText (const std::u16string &Text)
{
  return static_cast<CHAR16 *>(AllocateCopyOfPool ((Text.size () + 1) * sizeof (CHAR16), Text.c_str ()));
}

}  // namespace valuetext

#endif  // TESTS_COMMON_VALUE_TEXT_TEST_SUPPORT_H_
