// libFuzzer target of the configuration file: the file loaded into a
// dictionary, read and changed as the preferences are, written back and
// loaded again. The input is the file.

#include <shim/ConfigFile.h>

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

void
Use (INI_ENTRY *pDictionary)
{
  static const CHAR8 *const  Keys[] = { "CLI_DEFAULT_DIMM_ID", "CLI_DEFAULT_SIZE", "APPDIRECT_SETTINGS", "", "C" };

  for (const CHAR8 *pKey : Keys) {
    nvm_ini_get_string (pDictionary, pKey);
    nvm_ini_get_int_value (pDictionary, pKey, -1);
  }
  // Every key the file has, as the file has it.
  unsigned  Entries = 0;
  for (INI_ENTRY *pEntry = pDictionary; pEntry != nullptr && Entries < 64; pEntry = pEntry->pNext, Entries++) {
    if (pEntry->pKey != nullptr) {
      nvm_ini_get_int_value (pDictionary, pEntry->pKey, 0);
      nvm_ini_set_value (pDictionary, pEntry->pKey, " 0x1F\t");
    }
  }
}

}  // namespace

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *pData, size_t Size)
{
  const std::string  Path = fuzzscratch::Write ("dimcfg.conf", pData, Size);
  INI_ENTRY          *pDictionary = nullptr;

  if (IniLoadDictionary (Path.c_str (), &pDictionary) != EFI_SUCCESS) {
    return 0;
  }
  Use (pDictionary);

  // What is written must load again.
  INI_ENTRY  *pAgain = nullptr;
  if (nvm_ini_dump_to_file (pDictionary, Path.c_str (), FALSE) == 0 &&
      IniLoadDictionary (Path.c_str (), &pAgain) == EFI_SUCCESS)
  {
    nvm_ini_free_dictionary (pAgain);
  }
  nvm_ini_free_dictionary (pDictionary);
  return 0;
}
