// Driver preferences in the configuration file, and the boot-status, DDRT
// training and FIPS-mode queries.

#include "DriverFixture.h"

#include <common/CommandStatus.h>
#include <core/InterleaveSets.h>
#include <driver/DriverPreferences.h>
#include <shim/ConfigFile.h>
#include <shim/Preferences.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

using drivertest::DriverFixture;

// Reads and changes the interleave preferences of the configuration file, and queries the boot
// status, DDRT training and FIPS mode of single modules. A preference test loads its text with
// UseConfiguration, calls the protocol and then reads the file on disk again, so that a stored or
// refused change is judged by the file. The module queries need no file: they edit a copy of the
// default platform, install it and start the binding. Return code and command status are checked
// separately, since a refusal may appear in the status alone.
NVMDIMM_CONFIG_PROTOCOL *const This = &gNvmDimmConfigProtocol;

using drivertest::NewStatus;
using drivertest::StatusPtr;

// The platform's one App Direct interleave size pair (PCAT 0x12): 4 KiB.
constexpr UINT8 k4K = 0x40;

// Adds a private configuration file to the driver fixture. The configuration is global to the
// process, so it is closed both before another text is loaded and at the end of each test.
class DriverPreferencesTest : public DriverFixture {
protected:
  void TearDown () override {
    // The configuration is closed before its directory goes, and the base class, which unloads the
    // driver, comes last.
    ConfFileClose ();
    mFiles.reset ();
    DriverFixture::TearDown ();
  }

  // Loads a configuration file of this text in place of whatever the
  // process has loaded so far.
  void UseConfiguration (const std::string &Text) {
    // Drops what is loaded already, so that the new text is what ConfFileInit reads.
    ConfFileClose ();
    mFiles = std::make_unique<testsupport::TemporaryDirectory> ("dimcfg-prefs-test-");
    mPath  = mFiles->Path ("dimcfg.ini");
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream (mPath) << Text;
    // Strictly less, because the copy below takes one byte more than the path's length for the
    // closing zero.
    ASSERT_LT (mPath.size (), sizeof (gIniFileName));
    std::memcpy (gIniFileName, mPath.c_str (), mPath.size () + 1);
    ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  }

  // Returns the file byte for byte, white space included, so comparing two results reveals any
  // rewrite and not just changed values.
  std::string FileText () const {
    std::ifstream In (mPath);
    return std::string (std::istreambuf_iterator<char> (In), std::istreambuf_iterator<char> ());
  }

  // A key's value as the file on disk holds it ("" when missing).
  std::string FileValue (const char *pKey) const {
    // A dictionary of its own, read from the path, keeps the process's loaded configuration out of
    // the answer.
    INI_ENTRY *pDictionary = nullptr;
    EXPECT_EQ (IniLoadDictionary (mPath.c_str (), &pDictionary), EFI_SUCCESS);
    const CHAR8 *pValue = nvm_ini_get_string (pDictionary, pKey);
    // Copied while the dictionary still exists; it is freed before the return.
    std::string  Value  = pValue == nullptr ? "" : pValue;
    nvm_ini_free_dictionary (pDictionary);
    return Value;
  }

  // The trailing 0 is the loaded mark. The memory controller's size comes first here, whereas the
  // configuration texts mostly name the channel first.
  static EFI_STATUS Set (UINT8 Imc, UINT8 Channel, COMMAND_STATUS *pStatus) {
    DRIVER_PREFERENCES Preferences = { Imc, Channel, 0 };
    return gNvmDimmConfigProtocol.SetDriverPreferences (This, &Preferences, pStatus);
  }

  std::unique_ptr<testsupport::TemporaryDirectory> mFiles;
  std::string                                      mPath;
};

// RECOMMENDED is not a number and is read as 0, which leaves the size to the platform.
const char *const kBothKeys =
  "CHANNEL_INTERLEAVE_SIZE = RECOMMENDED\n"
  "IMC_INTERLEAVE_SIZE = RECOMMENDED\n";

TEST_F (DriverPreferencesTest, ReaderTakesAKeyWithoutANumberAsZeroAndWantsBothOrNeither) {
  // 64 and 0x40 are the same number, so decimal and hexadecimal both work. In the third case 4
  // beside RECOMMENDED gives the pair 4 and 0, one size set and one not, which is an error
  // although both values are still returned. In the last the missing channel key counts as 0 and
  // matches the other 0.
  struct Case {
    const char *Text;
    EFI_STATUS Expected;
    UINT8      Imc;
    UINT8      Channel;
  } Cases[] = {
    { kBothKeys, EFI_SUCCESS, 0, 0 },
    { "CHANNEL_INTERLEAVE_SIZE = 64\nIMC_INTERLEAVE_SIZE = 0x40\n", EFI_SUCCESS, k4K, k4K },
    { "CHANNEL_INTERLEAVE_SIZE = RECOMMENDED\nIMC_INTERLEAVE_SIZE = 4\n", EFI_INVALID_PARAMETER, 4, 0 },
    { "IMC_INTERLEAVE_SIZE = 0\n", EFI_SUCCESS, 0, 0 },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Text);
    UseConfiguration (C.Text);
    // The 9s appear in no expected result, so each field has to be written by the call, the loaded
    // mark included when it fails.
    DRIVER_PREFERENCES Preferences = { 9, 9, 9 };
    EXPECT_EQ (ReadRunTimeDriverPreferences (&Preferences), C.Expected);
    EXPECT_EQ (Preferences.ImcInterleaving, C.Imc);
    EXPECT_EQ (Preferences.ChannelInterleaving, C.Channel);
    EXPECT_EQ (Preferences.PreferencesLoaded, EFI_ERROR (C.Expected) ? 0 : 1);

    StatusPtr Status = NewStatus ();
    // The protocol call gives the same result as the reader and adds the general status; it works
    // here without a started binding.
    EXPECT_EQ (gNvmDimmConfigProtocol.GetDriverPreferences (This, &Preferences, Status.get ()), C.Expected);
    EXPECT_EQ (Status->GeneralStatus, EFI_ERROR (C.Expected) ? NVM_ERR_COMMAND_FAILED : NVM_SUCCESS);
    ConfFileClose ();
  }
  EXPECT_EQ (ReadRunTimeDriverPreferences (nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (DriverPreferencesTest, SetAndGetRoundTripThroughTheFile) {
  UseConfiguration (kBothKeys);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  StatusPtr Status = NewStatus ();
  ASSERT_EQ (Set (k4K, k4K, Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
  // 0x40 is written to the file in decimal.
  EXPECT_EQ (FileValue ("IMC_INTERLEAVE_SIZE"), "64");
  EXPECT_EQ (FileValue ("CHANNEL_INTERLEAVE_SIZE"), "64");

  DRIVER_PREFERENCES Read{};
  ASSERT_EQ (gNvmDimmConfigProtocol.GetDriverPreferences (This, &Read, Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (Read.ImcInterleaving, k4K);
  EXPECT_EQ (Read.ChannelInterleaving, k4K);
  EXPECT_EQ (Read.PreferencesLoaded, 1);

  // Back to the platform's recommendation.
  ASSERT_EQ (Set (0, 0, Status.get ()), EFI_SUCCESS);
  // The recommendation is stored as the number 0; the word RECOMMENDED does not come back.
  EXPECT_EQ (FileValue ("IMC_INTERLEAVE_SIZE"), "0");
  EXPECT_EQ (FileValue ("CHANNEL_INTERLEAVE_SIZE"), "0");
}

TEST_F (DriverPreferencesTest, PairsTheSystemCannotTakeAreRefusedAndNothingIsStored) {
  UseConfiguration (kBothKeys);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::string Before = FileText ();
  struct Case {
    UINT8 Imc;
    UINT8 Channel;
    UINT8 Loaded;
  } Cases[] = {
    { k4K, 0, 0 },      // one size left to the platform
    { 0, k4K, 0 },
    { 0x01, 0x01, 0 },  // 64B is not among the platform's sizes
    { k4K, 0x80, 0 },
    { k4K, k4K, 2 },    // the loaded mark is 0 or 1
  };
  for (const Case &C : Cases) {
    // Labels a case by its pair in decimal: 0x40 and 0x80 give 64 * 1000 + 128 = 64128.
    SCOPED_TRACE (static_cast<int> (C.Imc) * 1000 + C.Channel);
    StatusPtr          Status      = NewStatus ();
    DRIVER_PREFERENCES Preferences = { C.Imc, C.Channel, C.Loaded };
    EXPECT_EQ (gNvmDimmConfigProtocol.SetDriverPreferences (This, &Preferences, Status.get ()), EFI_INVALID_PARAMETER);
    EXPECT_EQ (Status->GeneralStatus, NVM_ERR_INVALID_PARAMETER);
  }
  // One comparison after the loop covers every refused pair, as a write by any of them would have
  // changed the text.
  EXPECT_EQ (FileText (), Before);

  // NULL arguments; a missing command status is refused too.
  DRIVER_PREFERENCES Preferences = { k4K, k4K, 0 };
  StatusPtr          Status      = NewStatus ();
  EXPECT_EQ (gNvmDimmConfigProtocol.SetDriverPreferences (This, &Preferences, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.SetDriverPreferences (nullptr, &Preferences, Status.get ()), EFI_INVALID_PARAMETER);
  // The status is filled in even when the This pointer is the argument at fault.
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.SetDriverPreferences (This, nullptr, Status.get ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDriverPreferences (This, &Preferences, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDriverPreferences (This, nullptr, Status.get ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (FileText (), Before);
}

TEST_F (DriverPreferencesTest, BothSizesAreStoredOrNeither) {
  // A file that lacks the memory-controller key: the channel size must not
  // be stored alone, in the file or in memory.
  UseConfiguration ("CHANNEL_INTERLEAVE_SIZE = RECOMMENDED\n");
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::string Before = FileText ();
  StatusPtr         Status = NewStatus ();
  // Any error code will do; the fixed part is the general status checked next.
  EXPECT_TRUE (EFI_ERROR (Set (k4K, k4K, Status.get ())));
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_COMMAND_FAILED);
  EXPECT_EQ (FileText (), Before);
  CHAR16 Value[32] = {};
  // Asks the loaded configuration, because the unchanged file would not show a channel size that
  // was changed in memory alone.
  ASSERT_EQ (GetPreferenceString (u"CHANNEL_INTERLEAVE_SIZE", nullptr, Value, 32), EFI_SUCCESS);
  EXPECT_EQ (std::u16string (Value), u"RECOMMENDED");
}

TEST_F (DriverPreferencesTest, ConfiguredAppDirectWithOtherSizesRefusesTheChangeInAFreshRun) {
  // This table offers 256 B channel interleave beside the recommended 4 KiB;
  // the first boot made 4 KiB sets. No region read comes before the set.
  UseDescription ("pcat = 2\n");
  UseConfiguration (kBothKeys);
  ASSERT_EQ (Start (), EFI_SUCCESS);
  const std::string Before = FileText ();

  StatusPtr Status = NewStatus ();
  // The refusal comes with EFI_SUCCESS: a caller who looks only at the return code would believe
  // the sizes were stored. In units of 64 B, 0x04 is 256 B and 0x40 is 4 KiB, so the channel size
  // differs from that of the existing sets.
  EXPECT_EQ (Set (k4K, 0x04, Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (Status->GeneralStatus, NVM_ERR_APPDIRECT_IN_SYSTEM);
  EXPECT_EQ (FileText (), Before);

  // Sizes that the sets use are no conflict.
  Status = NewStatus ();
  EXPECT_EQ (Set (k4K, k4K, Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (Status->GeneralStatus, NVM_SUCCESS);
  EXPECT_EQ (FileValue ("IMC_INTERLEAVE_SIZE"), "64");
  EXPECT_EQ (FileValue ("CHANNEL_INTERLEAVE_SIZE"), "64");
}

// --- Boot status, DDRT training, FIPS mode -------------------------------------

TEST_F (DriverPreferencesTest, BootStatusBitsComeFromTheInterfacesAndTheRegister) {
  // Case i is played by module i, so one start serves the whole table. The third case names four
  // conditions and expects four bits, 0x80 + 0x40 + 0x08 + 0x04 = 0xCC.
  struct Case {
    const char *Name;
    UINT64     Bsr;
    bool       DdrtDown;
    EFI_STATUS Expected;
    UINT16     Bits;
  } Cases[] = {
    { "healthy", 0x00000004181500F0ull, false, EFI_SUCCESS, 0x0000 },
    { "media not ready", 0x0000000000100000ull, false, EFI_SUCCESS, 0x0002 },
    { "media error, disabled, mailbox not ready, reboot", 0x0000000021020000ull, false, EFI_SUCCESS, 0x00CC },
    // A register of 0 does not answer: the interface bits stay.
    { "no register", 0, false, EFI_NO_RESPONSE, 0x0001 },
    { "DDRT down", 0x00000004181500F0ull, true, EFI_SUCCESS, 0x0020 },
  };
  sim::Platform P = sim::DefaultPlatform ();
  for (size_t Index = 0; Index < std::size (Cases); ++Index) {
    P.Modules[Index].Bsr      = Cases[Index].Bsr;
    P.Modules[Index].DdrtDown = Cases[Index].DdrtDown;
  }
  // Not manageable: its register is read all the same.
  P.Modules[6].SubsystemVendorId = 0x1234;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  for (size_t Index = 0; Index < std::size (Cases); ++Index) {
    SCOPED_TRACE (Cases[Index].Name);
    // Patterns that no case expects, so a result left unwritten is noticed.
    UINT64 Bsr  = 0xDEAD;
    UINT16 Bits = 0xDEAD;
    EXPECT_EQ (gNvmDimmConfigProtocol.GetBSRAndBootStatusBitMask (This, P.Modules[Index].PhysicalId, &Bsr, &Bits),
               Cases[Index].Expected);
    EXPECT_EQ (Bits, Cases[Index].Bits);
    // After an error the register value is left open; the bit mask is compared in either case.
    if (!EFI_ERROR (Cases[Index].Expected)) {
      EXPECT_EQ (Bsr, Cases[Index].Bsr);
    }
  }

  UINT64 Bsr = 0;
  // Each output may be left out: here the mask, and in the next call both.
  EXPECT_EQ (gNvmDimmConfigProtocol.GetBSRAndBootStatusBitMask (This, P.Modules[6].PhysicalId, &Bsr, nullptr),
             EFI_SUCCESS);
  EXPECT_EQ (Bsr, P.Modules[6].Bsr);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetBSRAndBootStatusBitMask (This, P.Modules[7].PhysicalId, nullptr, nullptr),
             EFI_SUCCESS);

  // An unknown module: the presets stay.
  UINT16 Bits = 0;
  Bsr         = 5;
  EXPECT_EQ (gNvmDimmConfigProtocol.GetBSRAndBootStatusBitMask (This, 0x7777, &Bsr, &Bits), EFI_INVALID_PARAMETER);
  // The outputs are preset before the module is looked up, so the 5 becomes 0 and the mask 0x0201
  // even though the call is refused.
  EXPECT_EQ (Bsr, 0u);
  EXPECT_EQ (Bits, 0x0201);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetBSRAndBootStatusBitMask (nullptr, P.Modules[0].PhysicalId, &Bsr, &Bits),
             EFI_INVALID_PARAMETER);
}

TEST_F (DriverPreferencesTest, DdrtTrainingStatusOfManageableModulesOnly) {
  sim::Platform P = sim::DefaultPlatform ();
  P.Modules[0].DdrtTrainingStatus = 3;
  P.Modules[1].SubsystemVendorId  = 0x1234;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  UINT8 Training = 0;
  // The This pointer may be null here, while the boot status query refuses that.
  ASSERT_EQ (gNvmDimmConfigProtocol.GetDdrtIoInitInfo (nullptr, P.Modules[0].PhysicalId, &Training), EFI_SUCCESS);
  EXPECT_EQ (Training, 3);

  // Cleared after the successful query, so the empty check at the end shows that the three refused
  // calls sent no request to a module.
  sim::ClearTraffic ();
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDdrtIoInitInfo (This, P.Modules[1].PhysicalId, &Training),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDdrtIoInitInfo (This, 0x7777, &Training), EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetDdrtIoInitInfo (This, P.Modules[0].PhysicalId, nullptr),
             EFI_INVALID_PARAMETER);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

TEST_F (DriverPreferencesTest, FipsModeOfManageableModulesOnly) {
  sim::Platform P = sim::DefaultPlatform ();
  // Interface version 3.5 is set on module 0 alone; module 2 keeps the default and serves as the
  // older one below.
  P.Modules[0].FisMajor = 3;
  P.Modules[0].FisMinor = 5;
  P.Modules[0].FipsMode = 2;
  P.Modules[1].SubsystemVendorId = 0x1234;
  sim::ReplacePlatform (P);
  ASSERT_EQ (Start (), EFI_SUCCESS);

  PT_OUTPUT_PAYLOAD_FIPS_MODE Fips{};
  StatusPtr                   Status = NewStatus ();
  ASSERT_EQ (gNvmDimmConfigProtocol.GetFIPSMode (nullptr, P.Modules[0].PhysicalId, &Fips, Status.get ()), EFI_SUCCESS);
  EXPECT_EQ (Fips.FipsMode, 2);
  // The mode comes from the module itself: its traffic must contain the request with opcode 0x02
  // and sub-opcode 0x03.
  EXPECT_TRUE (SentTo (sim::ShortHandle (P.Topo, P.Modules[0]), 0x02, 0x03));

  // An older interface has no FIPS mode.
  EXPECT_TRUE (EFI_ERROR (gNvmDimmConfigProtocol.GetFIPSMode (This, P.Modules[2].PhysicalId, &Fips, Status.get ())));

  Status = NewStatus ();
  EXPECT_EQ (gNvmDimmConfigProtocol.GetFIPSMode (This, P.Modules[1].PhysicalId, &Fips, Status.get ()),
             EFI_INVALID_PARAMETER);
  // An unmanageable module is reported by an object of its own, filed under the device handle and
  // not the physical id that was passed in.
  const OBJECT_STATUS *pObject = GetObjectStatus (Status.get (), DeviceHandleOf (P.Modules[1]));
  ASSERT_NE (pObject, nullptr);
  EXPECT_TRUE (IsSetNvmStatus (pObject, NVM_ERR_DIMM_EXCLUDED));

  EXPECT_EQ (gNvmDimmConfigProtocol.GetFIPSMode (This, P.Modules[0].PhysicalId, nullptr, Status.get ()),
             EFI_INVALID_PARAMETER);
  EXPECT_EQ (gNvmDimmConfigProtocol.GetFIPSMode (This, P.Modules[0].PhysicalId, &Fips, nullptr),
             EFI_INVALID_PARAMETER);
}

}  // namespace
