// The support snapshot, preference, debug-logging, version, host and
// software-inventory exports.

#include "ExportFixture.h"
#include "support/TextSupport.h"

#include <shim/DebugLog.h>
#include <shim/ShellParameters.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

using apitest::ExportFixture;

// The command lines the exports run, and what a fake command line answers.
std::vector<std::u16string> gLines;
// Returned by the fake for every line it is given, until UseFakeCommandLine or TearDown changes
// it.
EFI_STATUS                  gAnswer = EFI_SUCCESS;

// Notes the line before answering, so a line that is answered with a failure is counted too. The
// text is copied into the vector and does not depend on the caller's buffer afterwards.
EFI_STATUS FakeRunCliCommandLine (const CHAR16 *pCmdLine) {
  gLines.emplace_back (pCmdLine);
  return gAnswer;
}

// The exports run their commands through the pointer gNvmApiRunCliCommandLine. A test either
// leaves the real function there and looks at the result, or puts in the fake, which runs nothing,
// and looks at the lines gathered in gLines.
class SupportApiTest : public ExportFixture {
protected:
  // The pointer, the lines and the answer are globals that outlive the test object, so without
  // this reset a fake set by one test would still be in place in the next.
  void TearDown () override {
    gNvmApiRunCliCommandLine = RunCliCommandLine;
    gLines.clear ();
    gAnswer = EFI_SUCCESS;
    ExportFixture::TearDown ();
  }

  // Does not empty gLines: lines from several calls in one test add up.
  static void UseFakeCommandLine (EFI_STATUS Answer) {
    gNvmApiRunCliCommandLine = FakeRunCliCommandLine;
    gAnswer                  = Answer;
  }

  // Reads the raw bytes and passes them through InLineFeeds, so that expected texts ending in \n
  // can be searched for. A file that cannot be opened gives empty text, which then fails the
  // searches for expected lines.
  static std::string ReadFile (const std::filesystem::path &Path) {
    std::ifstream      In (Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf ();
    return testsupport::InLineFeeds (Text.str ());
  }
};

TEST_F (SupportApiTest, ASnapshotRunsTheTenLinesIntoTheFile) {
  const std::string Path = (Root () / "support.txt").string ();
  { std::ofstream (Path) << "old content that is emptied\n"; }
  ASSERT_EQ (nvm_gather_support (Path.c_str (), Path.size ()), 0);
  // Standard output points to the console stream again once the snapshot is done.
  EXPECT_EQ (gShellParameters->StdOut, stdout);

  // Of the ten, only version is registered in this build; the others end in
  // the parser without a message.
  const std::string Text = ReadFile (Path);
  EXPECT_EQ (Text.find ("old content"), std::string::npos);
  EXPECT_NE (Text.find ("Tavix(R) Lumora(TM) Persistent Memory Command Line Interface Version 03.00.00.476\n"),
             std::string::npos)
    << Text;
  EXPECT_NE (Text.find ("Tavix(R) Lumora(TM) Persistent Memory Driver API Version 1.2.0.1000\n"), std::string::npos)
    << Text;

  // From here each line is answered with an error, yet the snapshot returns 0 and goes through all
  // ten: a command that fails does not end it.
  UseFakeCommandLine (EFI_INVALID_PARAMETER);
  ASSERT_EQ (nvm_gather_support (Path.c_str (), Path.size ()), 0);
  const std::vector<std::u16string> Expected = { u"version",
                                                 u"show -memoryresources",
                                                 u"show -a -dimm",
                                                 u"show -a -system -capabilities",
                                                 u"show -a -topology",
                                                 u"show -a -sensor",
                                                 u"show -performance",
                                                 u"show -system -host",
                                                 u"start -diagnostic",
                                                 u"show -event" };
  // Compares order as well as content. The first snapshot went through the real function and left
  // nothing in gLines, so only the ten lines of the second are here.
  EXPECT_EQ (gLines, Expected);
}

TEST_F (SupportApiTest, ASnapshotFailsForALongPathAMissingDirectoryOrNoCommands) {
  const std::string Long (261, 'a');
  EXPECT_EQ (nvm_gather_support (Long.c_str (), 261), 267);
  // Checked right after the long path, before a later call can start the library: 261 characters
  // are refused without a start.
  EXPECT_EQ (gNvmApiInitialized, 0u);
  // A null path gives 267, not the 5 that many other exports return for a null argument.
  EXPECT_EQ (nvm_gather_support (nullptr, 0), 267);

  const std::string Missing = (Root () / "no-such-directory" / "support.txt").string ();
  // Kept so that the checks below can tell that a failed snapshot leaves the output stream as it
  // found it.
  FILE *pBefore = gShellParameters->StdOut;
  EXPECT_EQ (nvm_gather_support (Missing.c_str (), Missing.size ()), 267);
  EXPECT_EQ (gShellParameters->StdOut, pBefore);

  // Commands that cannot be registered give no snapshot: a failure.
  const std::string Path = (Root () / "support.txt").string ();
  UseFakeCommandLine ((EFI_STATUS)NVM_ERR_UNKNOWN);
  EXPECT_EQ (nvm_gather_support (Path.c_str (), Path.size ()), 267);
  // This answer ends the snapshot after its first line, unlike EFI_INVALID_PARAMETER in the test
  // above, which lets all ten run.
  EXPECT_EQ (gLines.size (), 1u);
  EXPECT_EQ (gShellParameters->StdOut, pBefore);
}

TEST_F (SupportApiTest, APreferenceIsSetThroughItsCommandLine) {
  UseFakeCommandLine (EFI_SUCCESS);
  ASSERT_EQ (nvm_set_user_preference ("CLI_DEFAULT_DIMM_ID", "UID"), 0);
  ASSERT_EQ (gLines.size (), 1u);
  // Name and value are joined by an equals sign into one word of the command line.
  EXPECT_EQ (gLines[0], u"set -preferences CLI_DEFAULT_DIMM_ID=UID");
  // The configuration file was written back, into the per-user directory.
  EXPECT_TRUE (std::filesystem::exists (Root () / "appdata" / "Tavix" / "dimcfg" / "dimcfg.ini"));
}

TEST_F (SupportApiTest, APreferenceThatCannotBeSetIsAFailure) {
  struct Case {
    const char *Name;
    EFI_STATUS  Answer;
    int         Expected;
  };
  const Case Cases[] = {
    { "refused", EFI_INVALID_PARAMETER, 267 },
    // The plain value of a registration failure is no EFI error, and still one.
    { "not registered", (EFI_STATUS)NVM_ERR_UNKNOWN, 267 },
    { "set", EFI_SUCCESS, 0 },
  };
  for (const Case &C : Cases) {
    SCOPED_TRACE (C.Name);
    // Set again for each case, as the answer differs. The lines that pile up in gLines are not
    // looked at here.
    UseFakeCommandLine (C.Answer);
    EXPECT_EQ (nvm_set_user_preference ("DBG_LOG_LEVEL", "1"), C.Expected);
  }

  // Without the fake: the real set -preferences.
  gNvmApiRunCliCommandLine = RunCliCommandLine;
  // A known name is accepted by the real command and an unknown one refused, so the refusal
  // travels back through the export as 267.
  EXPECT_EQ (nvm_set_user_preference ("DBG_LOG_LEVEL", "1"), 0);
  EXPECT_EQ (nvm_set_user_preference ("NO_SUCH_PREFERENCE", "1"), 267);
}

TEST_F (SupportApiTest, APreferenceIsCheckedBeforeItBecomesACommandLine) {
  // The fake is here as a witness: gLines must still be empty at the end, which shows that no
  // refused value reached the command line.
  UseFakeCommandLine (EFI_SUCCESS);
  EXPECT_EQ (nvm_set_user_preference (nullptr, "1"), 5);
  EXPECT_EQ (nvm_set_user_preference ("DBG_LOG_LEVEL", nullptr), 5);
  // A blank would end the word and start another option on the command line.
  EXPECT_EQ (nvm_set_user_preference ("DBG_LOG_LEVEL", "1 -help"), 5);
  // The name is checked for blanks just like the value.
  EXPECT_EQ (nvm_set_user_preference ("DBG_LOG_LEVEL -o nvmxml", "1"), 5);
  EXPECT_EQ (gNvmApiInitialized, 0u);

  // Too long is a different failure from malformed: 1024 characters give 267, not 5, whether they
  // are the name or the value.
  const std::string Long (1024, 'K');
  EXPECT_EQ (nvm_set_user_preference (Long.c_str (), "1"), 267);
  EXPECT_EQ (nvm_set_user_preference ("DBG_LOG_LEVEL", Long.c_str ()), 267);
  EXPECT_TRUE (gLines.empty ());
}

TEST_F (SupportApiTest, ConfigurationValuesComeFromTheFileOrTheDefault) {
  // The fallback -7 differs from the expected 6, so the result shows which of the two was used. An
  // unknown or null key returns the fallback itself.
  EXPECT_EQ (nvm_get_config_int ("CLI_DEFAULT_SIZE", -7), 6);
  EXPECT_EQ (nvm_get_config_int ("NO_SUCH_KEY", -7), -7);
  EXPECT_EQ (nvm_get_config_int (nullptr, 42), 42);
}

TEST_F (SupportApiTest, DebugLoggingIsToggledOnceTheLoggerHasItsSettings) {
  // The defaults: level 0, output off.
  EXPECT_EQ (nvm_debug_logging_enabled (), 0);
  // The logger reads its settings at its first message after the start.
  NVDIMM_DBG ("reading the settings");
  // The message above has to come before this call, so that the logger already holds its settings
  // when they are toggled.
  ASSERT_EQ (nvm_toggle_debug_logging (1), 0);
  EXPECT_EQ (nvm_debug_logging_enabled (), 1);
  ASSERT_EQ (nvm_toggle_debug_logging (0), 0);
  EXPECT_EQ (nvm_debug_logging_enabled (), 0);
}

TEST_F (SupportApiTest, TheVersionIsItsTextAndItsFourNumbers) {
  char Buffer[32];
  std::memset (Buffer, 'x', sizeof (Buffer));
  ASSERT_EQ (nvm_get_version (Buffer, sizeof (Buffer)), 0);
  EXPECT_STREQ (Buffer, "03.00.00.476");
  // The text is cut to the buffer and always terminated.
  std::memset (Buffer, 'x', sizeof (Buffer));
  ASSERT_EQ (nvm_get_version (Buffer, 6), 0);
  EXPECT_STREQ (Buffer, "03.00");
  EXPECT_EQ (Buffer[6], 'x');
  // A size of zero succeeds and writes nothing, not even a terminator: the 0 of the previous call
  // is still in front.
  EXPECT_EQ (nvm_get_version (Buffer, 0), 0);
  EXPECT_EQ (Buffer[0], '0');
  EXPECT_EQ (nvm_get_version (nullptr, 8), 5);
  // The version text is available without starting the library.
  EXPECT_EQ (gNvmApiInitialized, 0u);

  EXPECT_EQ (nvm_get_major_version (), 3);
  EXPECT_EQ (nvm_get_minor_version (), 0);
  EXPECT_EQ (nvm_get_hotfix_number (), 0);
  EXPECT_EQ (nvm_get_build_number (), 476);
}

TEST_F (SupportApiTest, TheHostAndTheSoftwareInventory) {
  NVM_HOST Host;
  std::memset (&Host, 0x5A, sizeof (Host));
  ASSERT_EQ (nvm_get_host (&Host), 0);
  char Name[256] = {};
  ASSERT_EQ (nvm_get_host_name (Name, sizeof (Name)), 0);
  EXPECT_STREQ (Host.name, Name);
  EXPECT_NE (Name[0], '\0');
  EXPECT_EQ (Host.os_type, 1u);
  // The fields were filled with 0x5A, so a zero found inside them was written by the call and ends
  // the text within its field.
  EXPECT_NE (std::memchr (Host.os_name, 0, sizeof (Host.os_name)), nullptr);
  EXPECT_NE (std::memchr (Host.os_version, 0, sizeof (Host.os_version)), nullptr);
  EXPECT_EQ (Host.mixed, 0);
  EXPECT_EQ (nvm_get_host (nullptr), 5);
  EXPECT_EQ (nvm_get_host_name (nullptr, 8), 5);
  // A name that does not fit.
  EXPECT_EQ (nvm_get_host_name (Name, 1), 267);

  NVM_SW_INVENTORY Inventory;
  std::memset (&Inventory, 0x5A, sizeof (Inventory));
  ASSERT_EQ (nvm_get_sw_inventory (&Inventory), 0);
  EXPECT_STREQ (Inventory.library_version, "03.00.00.476");
  EXPECT_STREQ (Inventory.driver_version, "1.2.0.1000");
  EXPECT_EQ (Inventory.driver_supported, 1);
  EXPECT_EQ (nvm_get_sw_inventory (nullptr), 5);

  EXPECT_EQ (nvm_create_context (), 0);
  EXPECT_EQ (nvm_free_context (), 0);
}

}  // namespace
