// Writes the seed inputs of the platform-table fuzz target: the simulated
// platform's NFIT, PCAT, PMTT and SMBIOS tables in every PCAT revision and
// both PMTT revisions, each behind the target's selector and flags bytes.
//
//   acpi_fuzz_seeds <directory>

#include "AcpiFuzz.h"

#include <sim/Platform.h>
#include <sim/Tables.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Builds a platform with one DDR module and one persistent memory module on every channel. Two
// sockets with two controllers of three channels, for example, would give twelve of each.
sim::Platform
MakePlatform (uint8_t PcatRevision, uint8_t PmttRevision)
{
  sim::Platform  P;

  P.Topo.PcatRevision    = PcatRevision;
  P.Topo.PmttRevision    = PmttRevision;
  P.Topo.PcatExtraTables = true;
  for (uint16_t S = 0; S < P.Topo.Sockets; ++S) {
    for (uint16_t C = 0; C < P.Topo.ControllersPerDie; ++C) {
      for (uint16_t Ch = 0; Ch < P.Topo.ChannelsPerController; ++Ch) {
        sim::DdrModule Ddr = sim::DefaultDdr ();
        Ddr.Where = { S, 0, C, Ch, 0 };
        P.Ddr.push_back (Ddr);
        sim::PmemModule M = sim::DefaultModule ();
        M.Where = { S, 0, C, Ch, 1 };
        P.Modules.push_back (M);
      }
    }
  }

  // Called last, once the revisions and both module lists are filled in.
  sim::FinishPlatform (P);
  return P;
}

// Writes the layout the fuzz target takes apart: selector, flags, table. Flags of 0 make Fix
// change nothing, so the builder's own length and checksum reach the parser.
void
Write (const std::filesystem::path &Path, uint8_t Target, const std::vector<uint8_t> &Table)
{
  std::ofstream  Out (Path, std::ios::binary);
  const uint8_t  Head[2] = { Target, 0 };

  Out.write (reinterpret_cast<const char *>(Head), 2);
  Out.write (reinterpret_cast<const char *>(Table.data ()), static_cast<std::streamsize>(Table.size ()));
}

}  // namespace

int
main (int argc, char **argv)
{
  if (argc != 2) {
    std::fprintf (stderr, "usage: acpi_fuzz_seeds <directory>\n");
    return 2;
  }

  const std::filesystem::path  Directory = argv[1];
  // An existing directory is not an error, so the seeds can be written again over old ones.
  std::filesystem::create_directories (Directory);
  // The names carry the revision in decimal: 0x11 becomes pcat-17 and 0x32 becomes pcat-50.
  for (uint8_t Pcat : { 1, 2, 0x11, 0x12, 0x13, 0x31, 0x32 }) {
    const sim::Platform  P   = MakePlatform (Pcat, 2);
    const std::string    Tag = std::to_string (Pcat);
    Write (Directory / ("pcat-" + Tag), acpifuzz::kPcat, sim::BuildPcat (P));
  }

  // The PCAT revision stays at 0x12 here, so the two seeds differ only in the PMTT revision asked
  // for.
  for (uint8_t Pmtt : { 1, 2 }) {
    const sim::Platform  P   = MakePlatform (0x12, Pmtt);
    const std::string    Tag = std::to_string (Pmtt);
    Write (Directory / ("pmtt-" + Tag), acpifuzz::kPmtt, sim::BuildPmtt (P));
  }

  const sim::Platform         P      = MakePlatform (0x12, 2);
  const std::vector<uint8_t>  Smbios = sim::BuildSmbios (P);
  Write (Directory / "nfit", acpifuzz::kNfit, sim::BuildNfit (P));
  // The target's walk takes the first table byte as the start of a structure, so the 8 bytes that
  // BuildSmbios puts in front are dropped.
  Write (Directory / "smbios", acpifuzz::kSmbios, std::vector<uint8_t>(Smbios.begin () + 8, Smbios.end ()));
  return 0;
}
