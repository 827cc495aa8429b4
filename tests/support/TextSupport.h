// Text helpers of every test suite: CHAR16 texts as std::string for
// comparisons and failure messages, std::string as CHAR16 text, and pool
// texts taken over from the code under test.

#ifndef TESTS_SUPPORT_TEXT_SUPPORT_H_
#define TESTS_SUPPORT_TEXT_SUPPORT_H_

#include <Base.h>
#include <Library/MemoryAllocationLib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

namespace testsupport {

// A text the system wrote with its CR LF line ends made LF (Windows writes
// files and the console in text mode), to compare with a text typed in LF.
inline std::string
InLineFeeds (
  const std::string  &Text
  )
{
  std::string  Result;

  for (size_t Index = 0; Index < Text.size (); Index++) {
    if (!((Text[Index] == '\r') && (Index + 1 < Text.size ()) && (Text[Index + 1] == '\n'))) {
      Result.push_back (Text[Index]);
    }
  }

  return Result;
}

// At most Capacity characters of a text, each below 0x100 as one byte (the
// way the console writes them), any other as "\uXXXX" so that nothing is
// lost silently. NULL reads "<null>", so that it differs from an empty text.
inline std::string
Narrow (
  const CHAR16  *pText,
  size_t        Capacity
  )
{
  std::string  Result;

  if (pText == nullptr) {
    return "<null>";
  }

  for (size_t Index = 0; Index < Capacity && pText[Index] != u'\0'; Index++) {
    if (pText[Index] < 0x100) {
      Result.push_back (static_cast<char>(pText[Index]));
    } else {
      char  Escape[8];
      std::snprintf (Escape, sizeof (Escape), "\\u%04x", static_cast<unsigned>(pText[Index]));
      Result += Escape;
    }
  }

  return Result;
}

// A text up to its end. A template so that an array argument takes the
// overload below instead.
template <typename Pointer>
  requires std::is_convertible_v<Pointer, const CHAR16 *>
std::string
Narrow (
  Pointer  pText
  )
{
  return Narrow (static_cast<const CHAR16 *>(pText), SIZE_MAX);
}

// A fixed-size field is read no further than its end, whether or not it
// holds a terminator.
template <size_t N>
std::string
Narrow (
  const CHAR16  (&Text)[N]
  )
{
  return Narrow (&Text[0], N);
}

// Byte for byte, each byte one character: the inverse of Narrow.
inline std::u16string
Widen (
  const std::string  &Text
  )
{
  std::u16string  Result;

  for (unsigned char Byte : Text) {
    Result.push_back (static_cast<CHAR16>(Byte));
  }

  return Result;
}

// Narrows a pool text and releases it.
inline std::string
Take (
  CHAR16  *pText
  )
{
  std::string  Result = Narrow (static_cast<const CHAR16 *>(pText), SIZE_MAX);

  ReleasePool (pText);
  return Result;
}

// A pool copy of a text, as the code under test hands texts over.
inline CHAR16 *
PoolText (
  const std::u16string  &Text
  )
{
  return static_cast<CHAR16 *>(AllocateCopyOfPool ((Text.size () + 1) * sizeof (CHAR16), Text.c_str ()));
}

}  // namespace testsupport

#endif  // TESTS_SUPPORT_TEXT_SUPPORT_H_
