// libFuzzer target of goal files as the command line loads them: the input
// is the file of "load -f -source <file> -goal" on the simulated default
// platform, which is made anew before every input.

#include "FuzzCli.h"
#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *pData, size_t Size)
{
  static bool  Ready = false;

  if (!Ready) {
    fuzzcli::Setup ();
    Ready = true;
  }

  const std::string  Path = fuzzscratch::Write ("goal.txt", pData, Size);
  fuzzcli::Run ({ "load", "-f", "-source", Path, "-goal" });
  // A goal that was created stays with the platform otherwise.
  fuzzcli::ResetPlatform ();
  return 0;
}
