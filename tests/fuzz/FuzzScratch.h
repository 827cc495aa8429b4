// Scratch files of the fuzz targets whose parsers read a file: a directory
// of the process's own, removed when the process exits, and the input
// written there as a file.

#ifndef TESTS_FUZZ_FUZZ_SCRATCH_H_
#define TESTS_FUZZ_FUZZ_SCRATCH_H_

#include "support/TestEnvironment.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzzscratch {

inline const std::filesystem::path &
Directory ()
{
  static const testsupport::TemporaryDirectory  Scratch ("dimcfg-fuzz-");

  return Scratch.Root ();
}

// The file Name of the directory, holding the bytes.
inline std::string
Write (const char *pName, const uint8_t *pData, size_t Size)
{
  const std::filesystem::path  Path = Directory () / pName;
  std::ofstream                Out (Path, std::ios::binary | std::ios::trunc);

  Out.write (reinterpret_cast<const char *>(pData), static_cast<std::streamsize>(Size));
  return Path.string ();
}

// An ASCII path as the CHAR16 text the file functions take.
inline std::u16string
Wide (const std::string &Text)
{
  return std::u16string (Text.begin (), Text.end ());
}

}  // namespace fuzzscratch

#endif  // TESTS_FUZZ_FUZZ_SCRATCH_H_
