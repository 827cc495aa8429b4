// libFuzzer target of the command line: a line tokenised, its help words
// rewritten and the tokens parsed against every registered command, as the
// program does before it runs a command. Each input byte is one character
// of the line, which ends at the first NUL.

#include <Library/MemoryAllocationLib.h>
#include <cli/Command.h>
#include <cli/CommandParser.h>
#include <cli/NvmDimmCli.h>
#include <shim/BootServices.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *pData, size_t Size)
{
  static bool  Ready = false;

  if (!Ready) {
    // As library initialisation leaves them: no configuration protocol.
    InstallShimBootServices ();
    gNvmApiNotAdmin = 0;
    if (RegisterCommands () != EFI_SUCCESS) {
      __builtin_trap ();
    }
    Ready = true;
  }

  std::u16string  Line;
  for (size_t Index = 0; Index < Size && pData[Index] != 0; Index++) {
    Line.push_back (static_cast<char16_t>(pData[Index]));
  }

  COMMAND_INPUT  Input{};
  COMMAND        Cmd{};
  TokenizeCommandLine (Line.c_str (), &Input);
  if (Input.ppTokens != nullptr) {
    NormalizeHelpArguments (Input.ppTokens, &Input);
    if (Parse (&Input, &Cmd) == EFI_SUCCESS && Cmd.Run != nullptr) {
      UINT16  Units;
      GetUnitsOption (&Cmd, &Units);
    }
  }
  FreeCommandValues (&Cmd);
  FreeCommandInput (&Input);
  gHelpRequested     = FALSE;
  gFullHelpRequested = FALSE;
  return 0;
}
