#include <shim/ConfigFile.h>
#include <shim/Preferences.h>

#include "shim/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifdef _WIN32
#include <os/windows/OsWindows.h>
#endif

namespace fs = std::filesystem;

namespace {

// The built-in text as the write-back reproduces it: every line of the
// default text comes back unchanged.
const char  kBuiltInText[] =
  "# dimcfg configuration file\n"
  "\n"
  "# 0 - Use SMBIOS Type 17 handle\n"
  "# 1 - Use DIMM UID\n"
  "CLI_DEFAULT_DIMM_ID = 0\n"
  "\n"
  "# 0 - Automatically use the best format for each capacity in binary format\n"
  "# 1 - Automatically use the best format for each capacity in decimal multiples of bytes\n"
  "# 2 - Display all capacities in bytes\n"
  "# 3 - Display all capacities in megabytes\n"
  "# 4 - Display all capacities in mebibytes\n"
  "# 5 - Display all capacities in gigabytes\n"
  "# 6 - Display all capacities in gibibytes\n"
  "# 7 - Display all capacities in terabytes\n"
  "# 8 - Display all capacities in tebibytes\n"
  "CLI_DEFAULT_SIZE = 6\n"
  "\n"
  "# RECOMMENDED - BIOS Recommended App Direct settings\n"
  "# IMCSize_ChannelSize - iMC Size & Channel Size manually specified\n"
  "APPDIRECT_SETTINGS = RECOMMENDED\n"
  "# 0 - Disabled\n"
  "# 1 - Enabled\n"
  "CHANNEL_INTERLEAVE_SIZE = RECOMMENDED\n"
  "IMC_INTERLEAVE_SIZE = RECOMMENDED\n"
  "# The interleave settings to use when creating App Direct capacity in the\n"
  "# format: (IMCSize_ChannelSize).Must be one of the BIOS supported\n"
  "#  AppDirect settings returned by the command Show System Capabilities\n"
  "\n"
  "# DIMM Mailbox protocol configuration\n"
  "# If the value equals 1 the DDRT protocol access to the dimm is disabled\n"
  "# If the value equals 0 the DDRT protocol access is allowed\n"
  "# The other values will be ignored and won't affect the large payload access\n"
  "DDRT_PROTOCOL_DISABLED = 0\n"
  "\n"
  "# DIMM Mailbox payload size configuration\n"
  "# If the value equals 1 the large payload access to the dimm is disabled\n"
  "# If the value equals 0 the large payload access is allowed\n"
  "# The other values will be ignored and won't affect the large payload access\n"
  "LARGE_PAYLOAD_DISABLED = 1\n"
  "\n"
  "# Application temporary files path configuration\n"
  "# The app is going to use the path to store various files required\n"
  "# during the execution\n"
  "TEMP_FILE_PATH = %APPDATA%\\Tavix\\dimcfg\\\n"
  "\n"
  "# 0 - Disabled\n"
  "# 1 - Enabled\n"
  "DBG_LOG_STDOUT_ENABLED = 0\n"
  "# 0 - Debug Logger Off\n"
  "# 1 - Log ERRORs only\n"
  "# 2 - Log WARNINGs and above\n"
  "# 3 - Log INFOs and above\n"
  "# 4 - Verbose mode On\n"
  "DBG_LOG_LEVEL = 0\n";

// What the write-back leaves on disk for Text. It writes in text mode, so
// on Windows every line ends in a carriage return and a newline.
std::string
Written (
  const std::string  &Text
  )
{
#ifdef _WIN32
  std::string  Result;

  for (char Char : Text) {
    if (Char == '\n') {
      Result.push_back ('\r');
    }

    Result.push_back (Char);
  }

  return Result;
#else
  return Text;
#endif
}

class ConfigFileTest : public ::testing::Test {
protected:
  void TearDown () override
  {
    nvm_ini_free_dictionary (gIniDictionary);
    gIniDictionary  = nullptr;
    gIniFileName[0] = '\0';
  }

  // Loads Text as the current directory's dimcfg.ini.
  INI_ENTRY *LoadText (const std::string &Text)
  {
    ScratchDirectory::Write ("dimcfg.ini", Text);
    EXPECT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
    return gIniDictionary;
  }

  static std::vector<const INI_ENTRY *> Entries (const INI_ENTRY *pDictionary)
  {
    std::vector<const INI_ENTRY *>  List;
    for (const INI_ENTRY *pEntry = pDictionary; pEntry != nullptr; pEntry = pEntry->pNext) {
      List.push_back (pEntry);
    }

    return List;
  }

  static std::string OrNull (const char *pText) { return pText == nullptr ? "<null>" : pText; }

  ScratchDirectory  mScratch;
};

TEST_F (ConfigFileTest, WithoutAnyFileTheBuiltInTextServesAndFlushWritesItToTheUserDirectory)
{
  UINT8  Level = 0xAA;
  UINT8  Interleave;

  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  EXPECT_STREQ (gIniFileName, "dimcfg.ini");
  EXPECT_EQ (gIniDictionary->Count, 54u);
  EXPECT_EQ (Entries (gIniDictionary).size (), 54u);

  EXPECT_EQ (GetPreferenceInt (u"DBG_LOG_LEVEL", nullptr, &Level, 1), EFI_SUCCESS);
  EXPECT_EQ (Level, 0);
  EXPECT_EQ (GetPreferenceInt (u"CHANNEL_INTERLEAVE_SIZE", nullptr, &Interleave, 1), EFI_NOT_FOUND);

  // Flush creates the missing per-user directory.
  EXPECT_EQ (ConfFileFlush (), EFI_SUCCESS);
  EXPECT_FALSE (fs::exists ("dimcfg.ini"));
  EXPECT_EQ (ScratchDirectory::Read (mScratch.UserDirectory () / "dimcfg.ini"), Written (kBuiltInText));
}

TEST_F (ConfigFileTest, CloseWithoutTheUserDirectoryFailsAndStillReleases)
{
  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  EXPECT_EQ (ConfFileClose (), EFI_DEVICE_ERROR);
  EXPECT_EQ (gIniDictionary, nullptr);
  EXPECT_FALSE (fs::exists (mScratch.UserDirectory ()));

  // The next initialisation loads again under the kept name.
  EXPECT_EQ (ConfFileInit ("other.ini"), EFI_SUCCESS);
  EXPECT_STREQ (gIniFileName, "dimcfg.ini");
}

TEST_F (ConfigFileTest, TheCurrentDirectoryFileComesBeforeTheUserFile)
{
  ScratchDirectory::Write (mScratch.UserDirectory () / "dimcfg.ini", "CLI_DEFAULT_SIZE = 2\n");
  ScratchDirectory::Write ("dimcfg.ini", "CLI_DEFAULT_SIZE = 3\n");

  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  EXPECT_EQ (nvm_ini_get_int_value (gIniDictionary, "CLI_DEFAULT_SIZE", -1), 3);
  ASSERT_EQ (nvm_ini_set_value (gIniDictionary, "CLI_DEFAULT_SIZE", "4"), 0);
  ASSERT_EQ (ConfFileClose (), EFI_SUCCESS);

  EXPECT_EQ (ScratchDirectory::Read ("dimcfg.ini"), Written ("CLI_DEFAULT_SIZE = 4\n"));
  EXPECT_EQ (ScratchDirectory::Read (mScratch.UserDirectory () / "dimcfg.ini"), "CLI_DEFAULT_SIZE = 2\n");
}

TEST_F (ConfigFileTest, TheUserFileServesWhenTheCurrentDirectoryHasNone)
{
  ScratchDirectory::Write (mScratch.UserDirectory () / "dimcfg.ini", "CLI_DEFAULT_SIZE = 2\n");

  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  EXPECT_EQ (nvm_ini_get_int_value (gIniDictionary, "CLI_DEFAULT_SIZE", -1), 2);
  ASSERT_EQ (nvm_ini_set_value (gIniDictionary, "CLI_DEFAULT_SIZE", "7"), 0);
  ASSERT_EQ (ConfFileClose (), EFI_SUCCESS);

  EXPECT_FALSE (fs::exists ("dimcfg.ini"));
  EXPECT_EQ (ScratchDirectory::Read (mScratch.UserDirectory () / "dimcfg.ini"), Written ("CLI_DEFAULT_SIZE = 7\n"));
}

TEST_F (ConfigFileTest, AnEmptyCurrentDirectoryFileIsRewrittenWithTheBuiltInText)
{
  ScratchDirectory::Write (mScratch.UserDirectory () / "dimcfg.ini", "CLI_DEFAULT_SIZE = 2\n");
  ScratchDirectory::Write ("dimcfg.ini", "");

  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  EXPECT_EQ (gIniDictionary->Count, 54u);
  ASSERT_EQ (ConfFileClose (), EFI_SUCCESS);
  EXPECT_EQ (ScratchDirectory::Read ("dimcfg.ini"), Written (kBuiltInText));
}

TEST_F (ConfigFileTest, UserDirectoryFollowsTheApplicationDataVariables)
{
  struct Case {
    const char  *pAppData;
    const char  *pXdg;
    const char  *pHome;
    const char  *pExpected;
  };
  const Case  Cases[] = {
#ifdef _WIN32
    { "C:\\a\\app", "/a/xdg", "/a/home", "C:\\a\\app\\Tavix\\dimcfg\\" },
    { "C:\\a\\app\\", nullptr, nullptr, "C:\\a\\app\\Tavix\\dimcfg\\" },
    // "/" ends a directory name on Windows too: no second separator follows.
    { "C:/a/app/", nullptr, nullptr, "C:/a/app/Tavix\\dimcfg\\" },
    // Windows keeps per-user data under APPDATA only.
    { nullptr, "/a/xdg", "/a/home", nullptr },
#else
    { "/a/app", "/a/xdg", "/a/home", "/a/app/Tavix/dimcfg/" },
    { "/a/app/", nullptr, nullptr, "/a/app/Tavix/dimcfg/" },
    { nullptr, "/a/xdg", "/a/home", "/a/xdg/Tavix/dimcfg/" },
    { nullptr, nullptr, "/a/home", "/a/home/.config/Tavix/dimcfg/" },
#endif
    { nullptr, nullptr, nullptr, nullptr },
  };

  for (const Case &C : Cases) {
    char  Buffer[INI_MAX_PATH_SIZE];
    auto  Set = [] (const char *pName, const char *pValue) {
      testsupport::SetEnvironment (pName, pValue == nullptr ? std::nullopt : std::optional<std::string> (pValue));
    };

    Set ("APPDATA", C.pAppData);
    Set ("XDG_CONFIG_HOME", C.pXdg);
    Set ("HOME", C.pHome);
    if (C.pExpected == nullptr) {
      EXPECT_EQ (IniGetUserDirectory (Buffer, sizeof (Buffer)), EFI_NOT_FOUND);
    } else {
      ASSERT_EQ (IniGetUserDirectory (Buffer, sizeof (Buffer)), EFI_SUCCESS);
      EXPECT_STREQ (Buffer, C.pExpected);
    }
  }

  char  Small[8];
  testsupport::SetEnvironment ("APPDATA", "/a/app");
  EXPECT_EQ (IniGetUserDirectory (Small, sizeof (Small)), EFI_BUFFER_TOO_SMALL);
}

TEST_F (ConfigFileTest, LinesSplitIntoKeyValueAndComment)
{
  struct Expected {
    const char  *pKey;
    const char  *pValue;
    const char  *pComment;
  };
  const Expected  Want[] = {
    { "CLI_DEFAULT_SIZE", "5", "units" },        // CLI_DEFAULT_SIZE=5#units
    { "KEY", "a", nullptr },                     // KEY = a=b
    { nullptr, nullptr, "comment" },             // #comment
    { nullptr, "plain text", nullptr },          // plain text
    { "X", "1", nullptr },                       // ==X==1
    { "DBG_LOG_LEVEL", "3", nullptr },           // CR before the newline
    { "C", "v", "one" },                         // C = v ## one # two
    { nullptr, nullptr, nullptr },               // empty line
    { "\tT", "x", nullptr },                     // two tabs: only one goes
    { "LAST", "9", nullptr },                    // no newline at the end
  };

  INI_ENTRY *pDictionary = LoadText (
                             "CLI_DEFAULT_SIZE=5#units\n"
                             "KEY = a=b\n"
                             "#comment\n"
                             "plain text\n"
                             "==X==1\n"
                             "DBG_LOG_LEVEL = 3\r\n"
                             "C = v ## one # two\n"
                             "\n"
                             "\t\tT = x\n"
                             "LAST=9\r"
                             );
  ASSERT_NE (pDictionary, nullptr);

  auto  List = Entries (pDictionary);
  ASSERT_EQ (List.size (), std::size (Want));
  EXPECT_EQ (pDictionary->Count, std::size (Want));
  for (size_t Index = 0; Index < List.size (); Index++) {
    SCOPED_TRACE (Index);
    EXPECT_EQ (OrNull (List[Index]->pKey), OrNull (Want[Index].pKey));
    EXPECT_EQ (OrNull (List[Index]->pValue), OrNull (Want[Index].pValue));
    EXPECT_EQ (OrNull (List[Index]->pComment), OrNull (Want[Index].pComment));
  }

  ASSERT_EQ (ConfFileClose (), EFI_SUCCESS);
  EXPECT_EQ (
    ScratchDirectory::Read ("dimcfg.ini"),
    Written (
      "CLI_DEFAULT_SIZE = 5 # units\n"
      "KEY = a\n"
      "# comment\n"
      "\n"
      "X = 1\n"
      "DBG_LOG_LEVEL = 3\n"
      "C = v # one\n"
      "\n"
      "\tT = x\n"
      "LAST = 9\n"
      ));
}

TEST_F (ConfigFileTest, AWrittenFileLoadsBackTheSame)
{
  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  ASSERT_EQ (nvm_ini_set_value (gIniDictionary, "DBG_LOG_LEVEL", "4"), 0);
  ASSERT_EQ (nvm_ini_dump_to_file (gIniDictionary, "dimcfg.ini", TRUE), 0);
  std::string  First = ScratchDirectory::Read (mScratch.UserDirectory () / "dimcfg.ini");

  ASSERT_EQ (ConfFileClose (), EFI_SUCCESS);
  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  EXPECT_EQ (nvm_ini_get_int_value (gIniDictionary, "DBG_LOG_LEVEL", -1), 4);
  ASSERT_EQ (ConfFileClose (), EFI_SUCCESS);
  EXPECT_EQ (ScratchDirectory::Read (mScratch.UserDirectory () / "dimcfg.ini"), First);
}

TEST_F (ConfigFileTest, AKeyWithoutAValueKeepsItsLineAndCanBeSetLater)
{
  LoadText ("KEY=\nNOTE = # note\n");
  EXPECT_EQ (nvm_ini_get_string (gIniDictionary, "KEY"), nullptr);
  ASSERT_EQ (ConfFileClose (), EFI_SUCCESS);
  EXPECT_EQ (ScratchDirectory::Read ("dimcfg.ini"), Written ("KEY =\nNOTE = # note\n"));

  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  EXPECT_EQ (nvm_ini_set_value (gIniDictionary, "KEY", "1"), 0);
  EXPECT_EQ (nvm_ini_set_value (gIniDictionary, "NOTE", "2"), 0);
  ASSERT_EQ (ConfFileClose (), EFI_SUCCESS);
  EXPECT_EQ (ScratchDirectory::Read ("dimcfg.ini"), Written ("KEY = 1\nNOTE = 2 # note\n"));
}

TEST_F (ConfigFileTest, IntegerValuesAndPrefixLookup)
{
  INI_ENTRY *pDictionary = LoadText (
                             "CLI_DEFAULT_DIMM_ID = 1\n"
                             "CLI_DEFAULT_SIZE = 4\n"
                             "HEX = 0x1F\n"
                             "UPPER = 0X10\n"
                             "NEG = -12\n"
                             "NEGHEX = -0x10\n"
                             "WORD = abc\n"
                             "MINUS = -\n"
                             "TAIL = 12abc\n"
                             "ALL = -1\n"
                             );

  struct Case {
    const char  *pKey;
    INT32       Expected;
  };
  const Case  Cases[] = {
    { "HEX", 31 }, { "UPPER", 16 }, { "NEG", -12 }, { "NEGHEX", 16 }, { "WORD", 77 },
    { "MINUS", 77 }, { "TAIL", 12 }, { "MISSING", 77 }, { "CLI_DEFAULT", 1 }, { "ALL", -1 },
  };
  for (const Case &C : Cases) {
    EXPECT_EQ (nvm_ini_get_int_value (pDictionary, C.pKey, 77), C.Expected) << C.pKey;
  }

  EXPECT_STREQ (nvm_ini_get_string (pDictionary, "CLI_DEFAULT"), "1");
  EXPECT_EQ (nvm_ini_get_string (pDictionary, "NOPE"), nullptr);
  EXPECT_EQ (nvm_ini_get_string (nullptr, "HEX"), nullptr);
  EXPECT_EQ (nvm_ini_get_string (pDictionary, nullptr), nullptr);
}

TEST_F (ConfigFileTest, SetValueRefusesUnknownKeysAndEmptyValuesWithoutTouchingTheEntry)
{
  INI_ENTRY *pDictionary = LoadText ("CLI_DEFAULT_SIZE = 5 # units\n");

  const char *const  Refused[][2] = {
    { "UNKNOWN", "1" }, { "CLI_DEFAULT_SIZE", "" }, { "CLI_DEFAULT_SIZE", " " },
    { "CLI_DEFAULT_SIZE", "  " }, { "CLI_DEFAULT_SIZE", nullptr }, { nullptr, "1" },
  };
  for (const auto &Pair : Refused) {
    testing::internal::CaptureStdout ();
    EXPECT_EQ (nvm_ini_set_value (pDictionary, Pair[0], Pair[1]), -1);
    EXPECT_EQ (testing::internal::GetCapturedStdout (), "Error: Could not find preference in configuration file\n");
    EXPECT_STREQ (nvm_ini_get_string (pDictionary, "CLI_DEFAULT_SIZE"), "5");
  }

  EXPECT_EQ (nvm_ini_set_value (nullptr, "CLI_DEFAULT_SIZE", "1"), -1);

  // The value is trimmed once at each end; the comment stays.
  EXPECT_EQ (nvm_ini_set_value (pDictionary, "CLI_DEFAULT_SIZE", "  8 "), 0);
  EXPECT_STREQ (nvm_ini_get_string (pDictionary, "CLI_DEFAULT_SIZE"), " 8");
  EXPECT_EQ (nvm_ini_set_value (pDictionary, "CLI_DEFAULT_SIZE", "8"), 0);
  ASSERT_EQ (ConfFileClose (), EFI_SUCCESS);
  EXPECT_EQ (ScratchDirectory::Read ("dimcfg.ini"), Written ("CLI_DEFAULT_SIZE = 8 # units\n"));
}

TEST_F (ConfigFileTest, PreferenceFunctionsReadAndWriteTheDictionary)
{
  LoadText ("CLI_DEFAULT_DIMM_ID = 1\nCLI_DEFAULT_SIZE = 300\nNAME = abc\nALL = -1\nNEG = -2\n");

  UINT8   Byte = 0;
  UINT16  Word = 0;
  INT32   Long = 0;
  UINT64  Wide = 0;
  EXPECT_EQ (GetPreferenceInt (u"CLI_DEFAULT_DIMM_ID", nullptr, &Byte, 1), EFI_SUCCESS);
  EXPECT_EQ (Byte, 1);
  EXPECT_EQ (GetPreferenceInt (u"CLI_DEFAULT_SIZE", nullptr, &Byte, 1), EFI_SUCCESS);
  EXPECT_EQ (Byte, 300 & 0xFF);
  EXPECT_EQ (GetPreferenceInt (u"CLI_DEFAULT_SIZE", nullptr, &Word, 2), EFI_SUCCESS);
  EXPECT_EQ (Word, 300);
  EXPECT_EQ (GetPreferenceIntAscii ("NEG", nullptr, &Long, 4), EFI_SUCCESS);
  EXPECT_EQ (Long, -2);
  EXPECT_EQ (GetPreferenceInt (u"CLI_DEFAULT_SIZE", nullptr, &Wide, 8), EFI_NOT_FOUND);
  EXPECT_EQ (GetPreferenceInt (u"ALL", nullptr, &Long, 4), EFI_NOT_FOUND);
  EXPECT_EQ (GetPreferenceInt (u"NAME", nullptr, &Long, 4), EFI_NOT_FOUND);
  EXPECT_EQ (GetPreferenceInt (u"MISSING", nullptr, &Long, 4), EFI_NOT_FOUND);
  EXPECT_EQ (GetPreferenceInt (u"NAME", nullptr, nullptr, 4), EFI_INVALID_PARAMETER);

  // A key too long for the narrow buffer is refused, not cut to a prefix
  // that would match another key.
  std::u16string  Long300 (300, u'C');
  Long300.replace (0, 16, u"CLI_DEFAULT_SIZE");
  std::u16string  Exactly255 = Long300.substr (0, 255);
  EXPECT_EQ (GetPreferenceInt (Long300.c_str (), nullptr, &Word, 2), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ (GetPreferenceInt (Exactly255.c_str (), nullptr, &Word, 2), EFI_NOT_FOUND);

  CHAR16  Text[4];
  EXPECT_EQ (GetPreferenceString (u"NAME", nullptr, Text, 4), EFI_SUCCESS);
  EXPECT_EQ (std::u16string (Text), u"abc");
  EXPECT_EQ (GetPreferenceString (u"NAME", nullptr, Text, 3), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ (GetPreferenceString (u"MISSING", nullptr, Text, 4), EFI_NOT_FOUND);
  EXPECT_EQ (GetPreferenceString (u"NAME", nullptr, Text, 0), EFI_INVALID_PARAMETER);

  UINT8   SetByte = 200;
  UINT16  SetWord = 65000;
  INT32   SetLong = -5;
  EXPECT_EQ (SetPreferenceInt (u"CLI_DEFAULT_DIMM_ID", nullptr, &SetByte, 1), EFI_SUCCESS);
  EXPECT_STREQ (nvm_ini_get_string (gIniDictionary, "CLI_DEFAULT_DIMM_ID"), "200");
  EXPECT_EQ (SetPreferenceInt (u"CLI_DEFAULT_SIZE", nullptr, &SetWord, 2), EFI_SUCCESS);
  EXPECT_STREQ (nvm_ini_get_string (gIniDictionary, "CLI_DEFAULT_SIZE"), "65000");
  EXPECT_EQ (SetPreferenceInt (u"NEG", nullptr, &SetLong, 4), EFI_SUCCESS);
  EXPECT_STREQ (nvm_ini_get_string (gIniDictionary, "NEG"), "-5");
  EXPECT_EQ (SetPreferenceInt (u"NEG", nullptr, &Wide, 8), EFI_NOT_FOUND);

  testing::internal::CaptureStdout ();
  EXPECT_EQ (SetPreferenceInt (u"MISSING", nullptr, &SetByte, 1), EFI_LOAD_ERROR);
  EXPECT_EQ (SetPreferenceString (u"NAME", nullptr, u""), EFI_LOAD_ERROR);
  testing::internal::GetCapturedStdout ();
  EXPECT_STREQ (nvm_ini_get_string (gIniDictionary, "NAME"), "abc");

  EXPECT_EQ (SetPreferenceString (u"NAME", nullptr, u"RECOMMENDED"), EFI_SUCCESS);
  EXPECT_STREQ (nvm_ini_get_string (gIniDictionary, "NAME"), "RECOMMENDED");
}

TEST_F (ConfigFileTest, PreferencesWithoutALoadedConfigurationAreNotFound)
{
  UINT8  Byte;

  EXPECT_EQ (GetPreferenceInt (u"DBG_LOG_LEVEL", nullptr, &Byte, 1), EFI_NOT_FOUND);
  testing::internal::CaptureStdout ();
  EXPECT_EQ (SetPreferenceInt (u"DBG_LOG_LEVEL", nullptr, &Byte, 1), EFI_LOAD_ERROR);
  testing::internal::GetCapturedStdout ();
  EXPECT_EQ (ConfFileFlush (), EFI_SUCCESS);
  EXPECT_EQ (ConfFileClose (), EFI_SUCCESS);
}

TEST_F (ConfigFileTest, AFailingWriteFlushOrCloseIsAFailure)
{
  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);

#ifndef _WIN32
  // Writes to this device fail once the buffer reaches it (Windows has none such).
  ASSERT_TRUE (fs::exists ("/dev/full"));
  EXPECT_EQ (nvm_ini_dump_to_file (gIniDictionary, "/dev/full", FALSE), -1);
#endif

  // A name whose per-user file lies in a directory that may not be made.
  ScratchDirectory::Write (mScratch.Root () / "appdata", "a file, not a directory");
  EXPECT_EQ (nvm_ini_dump_to_file (gIniDictionary, "dimcfg.ini", TRUE), -1);
  EXPECT_EQ (ConfFileFlush (), EFI_DEVICE_ERROR);

  EXPECT_EQ (nvm_ini_dump_to_file (nullptr, "dimcfg.ini", TRUE), -1);
  EXPECT_EQ (nvm_ini_dump_to_file (gIniDictionary, nullptr, TRUE), -1);
}

TEST_F (ConfigFileTest, ADictionaryWithoutEntriesIsNotWritten)
{
  INI_ENTRY  Empty{};

  EXPECT_EQ (nvm_ini_dump_to_file (&Empty, "dimcfg.ini", TRUE), 0);
  EXPECT_FALSE (fs::exists ("dimcfg.ini"));
  EXPECT_FALSE (fs::exists (mScratch.UserDirectory ()));
}

TEST_F (ConfigFileTest, ALinkInPlaceOfTheFileIsRemovedAndNotFollowed)
{
  fs::path  Target = mScratch.Root () / "target.ini";
  ScratchDirectory::Write (Target, "CLI_DEFAULT_SIZE = 1\n");
#ifdef _WIN32
  // Only a privileged or developer-mode account can make one (flag 0x2 lets
  // the latter), and Wine makes none.
  CreateSymbolicLinkA ("dimcfg.ini", Target.string ().c_str (), 0x2);
  const DWORD  Attributes = GetFileAttributesA ("dimcfg.ini");
  if (Attributes == INVALID_FILE_ATTRIBUTES || (Attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP () << "this account cannot make a symbolic link";
  }
#else
  fs::create_symlink (Target, "dimcfg.ini");
#endif

  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  ASSERT_EQ (ConfFileFlush (), EFI_SUCCESS);

  EXPECT_FALSE (fs::exists (fs::symlink_status ("dimcfg.ini")));
  EXPECT_EQ (ScratchDirectory::Read (Target), "CLI_DEFAULT_SIZE = 1\n");
  EXPECT_EQ (ScratchDirectory::Read (mScratch.UserDirectory () / "dimcfg.ini"), Written ("CLI_DEFAULT_SIZE = 1\n"));
}

TEST_F (ConfigFileTest, HostileFilesLoadSafelyOrAreRefused)
{
  // A line longer than the line limit goes on as the next entries.
  LoadText (std::string (3000, 'A') + "\nK = v\n");
  auto  List = Entries (gIniDictionary);
  ASSERT_EQ (List.size (), 4u);
  EXPECT_EQ (std::string (List[0]->pValue).size (), 1023u);
  EXPECT_EQ (std::string (List[2]->pValue).size (), 3000u - 2 * 1023u);
  EXPECT_STREQ (nvm_ini_get_string (gIniDictionary, "K"), "v");
  ASSERT_EQ (ConfFileClose (), EFI_SUCCESS);

  // Binary junk with NUL bytes: loaded without reading past any line.
  std::string  Junk;
  for (int Index = 0; Index < 5000; Index++) {
    Junk.push_back (static_cast<char>((Index * 131 + 7) & 0xFF));
  }

  LoadText (Junk);
  EXPECT_NE (gIniDictionary, nullptr);
  EXPECT_EQ (ConfFileClose (), EFI_SUCCESS);

  // A file above the size limit is refused and left alone.
  std::string  Huge (INI_MAX_FILE_SIZE + 1, '#');
  ScratchDirectory::Write ("dimcfg.ini", Huge);
  EXPECT_EQ (ConfFileInit (nullptr), EFI_LOAD_ERROR);
  EXPECT_EQ (gIniDictionary, nullptr);
  EXPECT_EQ (ConfFileClose (), EFI_SUCCESS);
  EXPECT_EQ (fs::file_size ("dimcfg.ini"), Huge.size ());

  // A directory of that name cannot be read. Windows cannot even open it, so
  // there it counts as no file, and the built-in text serves.
  fs::remove ("dimcfg.ini");
  fs::create_directory ("dimcfg.ini");
#ifdef _WIN32
  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  EXPECT_EQ (gIniDictionary->Count, 54u);
#else
  EXPECT_EQ (ConfFileInit (nullptr), EFI_LOAD_ERROR);
#endif
}

TEST_F (ConfigFileTest, TheFirstNameGivenIsKept)
{
  ScratchDirectory::Write ("mine.ini", "CLI_DEFAULT_SIZE = 8\n");

  EXPECT_EQ (ConfFileInit (""), EFI_LOAD_ERROR);
  ASSERT_EQ (ConfFileInit ("mine.ini"), EFI_SUCCESS);
  EXPECT_STREQ (gIniFileName, "mine.ini");
  ASSERT_EQ (ConfFileClose (), EFI_SUCCESS);
  ASSERT_EQ (ConfFileInit (nullptr), EFI_SUCCESS);
  EXPECT_STREQ (gIniFileName, "mine.ini");
  EXPECT_EQ (nvm_ini_get_int_value (gIniDictionary, "CLI_DEFAULT_SIZE", -1), 8);
}

} // namespace
