// Small helpers of the driver tests: the shared text helper, and the
// simulated SMBIOS table taken apart and put together again.

#ifndef TESTS_DRIVER_DRIVER_TEST_TEXT_H_
#define TESTS_DRIVER_DRIVER_TEST_TEXT_H_

#include <Base.h>
#include <sim/Platform.h>
#include <sim/Sim.h>

#include "support/TextSupport.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace drivertest {

// The shared text helper, under the name these tests use.
using testsupport::Narrow;

// One SMBIOS structure: formatted area (head included) and its string set.
struct SmbiosStructure {
  std::vector<uint8_t>     Formatted;
  std::vector<std::string> Strings;

  uint8_t  Type () const { return Formatted.at (0); }
  uint16_t Handle () const { return static_cast<uint16_t> (Formatted.at (2) | (Formatted.at (3) << 8)); }
};

// The firmware-table form of the SMBIOS table (as the simulator publishes
// it): calling method, major, minor, DMI revision, UINT32 length, structures.
struct SmbiosBlob {
  uint8_t                      Major = 3;
  uint8_t                      Minor = 2;
  std::vector<SmbiosStructure> Structures;

  static SmbiosBlob Parse (const std::vector<uint8_t> &Bytes) {
    SmbiosBlob Blob;
    if (Bytes.size () < 8) {
      throw std::runtime_error ("short SMBIOS data");
    }
    Blob.Major = Bytes[1];
    Blob.Minor = Bytes[2];
    uint32_t Length = 0;
    std::memcpy (&Length, Bytes.data () + 4, 4);
    size_t Pos = 8;
    const size_t End = 8 + Length;
    while (Pos + 4 <= End) {
      SmbiosStructure S;
      const uint8_t   FormattedLength = Bytes.at (Pos + 1);
      S.Formatted.assign (Bytes.begin () + Pos, Bytes.begin () + Pos + FormattedLength);
      Pos += FormattedLength;
      if (Bytes.at (Pos) == 0 && Bytes.at (Pos + 1) == 0) {
        Pos += 2;
      } else {
        while (Bytes.at (Pos) != 0) {
          std::string Text;
          while (Bytes.at (Pos) != 0) {
            Text.push_back (static_cast<char> (Bytes[Pos++]));
          }
          S.Strings.push_back (Text);
          ++Pos;
        }
        ++Pos;
      }
      Blob.Structures.push_back (S);
    }
    return Blob;
  }

  std::vector<uint8_t> Bytes () const {
    std::vector<uint8_t> Table;
    for (const SmbiosStructure &S : Structures) {
      Table.insert (Table.end (), S.Formatted.begin (), S.Formatted.end ());
      for (const std::string &Text : S.Strings) {
        Table.insert (Table.end (), Text.begin (), Text.end ());
        Table.push_back (0);
      }
      if (S.Strings.empty ()) {
        Table.push_back (0);
      }
      Table.push_back (0);
    }
    // The 8-byte head of the firmware-table query, then the structures.
    const uint32_t       Length = static_cast<uint32_t> (Table.size ());
    std::vector<uint8_t> Out (8 + Table.size ());
    Out[1] = Major;
    Out[2] = Minor;
    std::memcpy (&Out[4], &Length, sizeof (Length));
    std::copy (Table.begin (), Table.end (), Out.begin () + 8);
    return Out;
  }

  // The memory device of a handle; throws when there is none.
  SmbiosStructure &MemoryDevice (uint16_t Handle) {
    for (SmbiosStructure &S : Structures) {
      if (S.Type () == 17 && S.Handle () == Handle) {
        return S;
      }
    }
    throw std::runtime_error ("no memory device");
  }

  // Adds a structure just before the end-of-table structure.
  void InsertBeforeEnd (const SmbiosStructure &S) {
    auto Where = Structures.end ();
    for (auto It = Structures.begin (); It != Structures.end (); ++It) {
      if (It->Type () == 127) {
        Where = It;
        break;
      }
    }
    Structures.insert (Where, S);
  }

  // The table as the simulated platform publishes it now.
  static SmbiosBlob Published () { return Parse (sim::PublishedTable (sim::TableKind::Smbios)); }

  // Makes the simulated platform publish this table.
  void Install () const {
    sim::Platform &P = sim::CurrentPlatform ();
    P.Tables[static_cast<int> (sim::TableKind::Smbios)] = { sim::TableSource::FromBytes, Bytes () };
    sim::PlatformChanged ();
  }
};

}  // namespace drivertest

#endif  // TESTS_DRIVER_DRIVER_TEST_TEXT_H_
