// Writes the seed inputs of the session-image fuzz target: an empty session
// and a recorded one with two command-line tags, a command record of each
// payload kind and every table record.
//
//   pbr_fuzz_seeds <directory>

#include <Library/MemoryAllocationLib.h>
#include <common/Pbr.h>
#include <common/PbrInternal.h>
#include <common/PbrRecords.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

namespace {

// Replaces the session in the process-wide context with an empty one that is ready to record. The
// image therefore depends only on what is recorded after this call.
void
StartSession ()
{
  // This must come before pMainHeader is assigned: the second call finds the header and records of
  // the session just written, and overwriting the pointer first would lose them.
  PbrCtxFreeSession (&gPbrContext);
  gPbrContext.pMainHeader            = static_cast<PBR_MAIN_HEADER *>(AllocateZeroPool (sizeof (PBR_MAIN_HEADER)));
  gPbrContext.pMainHeader->Signature = PBR_MAIN_HEADER_SIG;
  gPbrContext.Mode                   = PBR_MODE_RECORD;
}

// Composes the context's session into one buffer and writes that buffer unchanged. False means
// that composing failed or that the stream could not be opened or written.
bool
Write (const std::filesystem::path &Path)
{
  VOID    *pImage = nullptr;
  UINT32  Size    = 0;

  if (PbrComposeSession (&gPbrContext, &pImage, &Size) != EFI_SUCCESS) {
    return false;
  }
  std::ofstream  Out (Path, std::ios::binary);
  Out.write (static_cast<const char *>(pImage), Size);
  ReleasePool (pImage);
  return static_cast<bool>(Out);
}

// Records a made-up successful command. The small output counts up 0, 1, 2 and so on, while
// LargeOut sets only a size, so the large output stays zero.
void
RecordCommand (UINT8 Opcode, UINT8 SubOpcode, UINT32 SmallOut, UINT32 LargeOut)
{
  static FW_CMD  Cmd;

  // Cmd is static, so without this reset the sizes and output bytes of the previous command would
  // carry over.
  Cmd                        = FW_CMD{};
  Cmd.DimmID                 = 0x1001;
  Cmd.Opcode                 = Opcode;
  Cmd.SubOpcode              = SubOpcode;
  Cmd.InputPayloadSize       = 4;
  Cmd.OutputPayloadSize      = SmallOut;
  Cmd.OutputLargePayloadSize = LargeOut;
  for (UINT32 Index = 0; Index < SmallOut; Index++) {
    Cmd.OutputPayload[Index] = static_cast<UINT8>(Index);
  }
  PbrSetPassThruRecord (&gPbrContext, &Cmd, EFI_SUCCESS);
}

}  // namespace

int
main (int argc, char **argv)
{
  if (argc != 2) {
    std::fprintf (stderr, "usage: pbr_fuzz_seeds <directory>\n");
    return 2;
  }

  const std::filesystem::path  Directory = argv[1];
  std::filesystem::create_directories (Directory);

  StartSession ();
  bool  Written = Write (Directory / "empty");

  StartSession ();
  const UINT8  Table[] = { 'T', 'A', 'B', 'L', 40, 0, 0, 0, 1, 0 };
  for (UINT32 Type : { PBR_TABLE_SMBIOS, PBR_TABLE_NFIT, PBR_TABLE_PCAT, PBR_TABLE_PMTT }) {
    PbrSetTableRecord (&gPbrContext, Type, Table, sizeof (Table));
  }
  PbrSetTag (PBR_COMMAND_TAG_ID, u"show -dimm", u"first", nullptr);
  RecordCommand (0x06, 0x00, 128, 0);
  RecordCommand (0x08, 0x01, 16, 0);
  PbrSetTag (PBR_COMMAND_TAG_ID, u"show -sensor", u"", nullptr);
  RecordCommand (0x0A, 0x00, 8, 64);
  // Write stands first in the condition, so this seed is still written when the empty one failed.
  Written = Write (Directory / "recorded") && Written;

  PbrCtxFreeSession (&gPbrContext);
  gPbrContext.Mode = PBR_MODE_NORMAL;
  return Written ? 0 : 1;
}
