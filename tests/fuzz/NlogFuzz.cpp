// libFuzzer target of the firmware debug log: a dictionary file loaded, then
// a binary log decoded with it into a text file. The input is a 16-bit
// little-endian dictionary length, the dictionary, then the log in a buffer
// of exactly its size.

#include <Library/MemoryAllocationLib.h>
#include <common/NlogDecoder.h>
#include <common/Printer.h>
#include <shim/BootServices.h>
#include <shim/FileSystem.h>

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *pData, size_t Size)
{
  static bool  Ready = false;

  if (!Ready) {
    InstallShimBootServices ();
    InstallShimFileSystem ();
    Ready = true;
  }
  if (Size < 2) {
    return 0;
  }

  size_t  DictSize = static_cast<size_t>(pData[0] | (pData[1] << 8));
  if (DictSize > Size - 2) {
    DictSize = Size - 2;
  }
  const std::u16string  DictPath = fuzzscratch::Wide (fuzzscratch::Write ("dict.txt", pData + 2, DictSize));
  const std::u16string  OutPath  = fuzzscratch::Wide ((fuzzscratch::Directory () / "decoded.txt").string ());
  const size_t          LogSize  = Size - 2 - DictSize;

  // Exactly the bytes of the log, nothing beyond.
  UINT8  *pLog = static_cast<UINT8 *>(AllocateRawPool (LogSize));
  if (pLog == nullptr) {
    return 0;
  }
  if (LogSize > 0) {
    std::memcpy (pLog, pData + 2 + DictSize, LogSize);
  }

  PRINTER_CONTEXT  *pCtx = nullptr;
  PrinterCreateCtx (&pCtx);

  UINT32           Version = 0;
  UINT64           Count   = 0;
  NLOG_DICT_ENTRY  *pDict  = load_nlog_dict (pCtx, DictPath.c_str (), &Version, &Count);
  decode_nlog_binary (pCtx, OutPath.c_str (), pLog, LogSize, Version, pDict);
  // Without a dictionary every block is read as version 1 records.
  decode_nlog_binary (pCtx, OutPath.c_str (), pLog, LogSize, NLOG_DICT_VERSION_2, nullptr);

  free_nlog_dict (pDict);
  PrinterDestroyCtx (pCtx);
  ReleasePool (pLog);
  return 0;
}
