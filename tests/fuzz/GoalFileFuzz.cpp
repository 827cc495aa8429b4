// libFuzzer target of goal files: every line after the header read as a
// module's line, as loading a goal does. Each line is copied into a buffer
// of exactly its length, without a terminator, so any read past it is a
// heap overflow.

#include <Library/MemoryAllocationLib.h>
#include <driver/GoalFile.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *pData, size_t Size)
{
  const uint8_t  *pEnd  = pData + Size;
  const uint8_t  *pLine = static_cast<const uint8_t *>(std::memchr (pData, '\n', Size));

  pLine = (pLine == nullptr) ? pEnd : pLine + 1;
  while (pLine < pEnd) {
    const uint8_t  *pStop = static_cast<const uint8_t *>(std::memchr (pLine, '\n', static_cast<size_t>(pEnd - pLine)));
    if (pStop == nullptr) {
      pStop = pEnd;
    }

    const size_t  Length = static_cast<size_t>(pStop - pLine);
    CHAR8         *pCopy = static_cast<CHAR8 *>(AllocateRawPool (Length));
    if (pCopy == nullptr) {
      return 0;
    }
    if (Length > 0) {
      std::memcpy (pCopy, pLine, Length);
    }
    DIMM_CONFIG  Config;
    GetLoadDimmConfigData (pCopy, Length, &Config);
    ReleasePool (pCopy);

    pLine = pStop + 1;
  }
  return 0;
}
