// Writes the seed input of the SMBIOS fuzz target: the structure table of
// the simulated default platform.
//
//   smbios_fuzz_seeds <directory>

#include <sim/Platform.h>
#include <sim/Tables.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

int
main (int argc, char **argv)
{
  if (argc != 2) {
    std::fprintf (stderr, "usage: smbios_fuzz_seeds <directory>\n");
    return 2;
  }

  const std::filesystem::path  Directory = argv[1];
  std::filesystem::create_directories (Directory);

  // The query's form carries an 8-byte head before the structures.
  const std::vector<uint8_t>  Smbios = sim::BuildSmbios (sim::DefaultPlatform ());
  std::ofstream               Out (Directory / "default", std::ios::binary);
  Out.write (reinterpret_cast<const char *>(Smbios.data ()) + 8, static_cast<std::streamsize>(Smbios.size () - 8));
  return Out ? 0 : 1;
}
