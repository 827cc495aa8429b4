/*
 * Runs the file existence check and the passphrase file reader against real files in a scratch
 * directory. Each test writes a file under a relative name and hands the same name to the helper.
 * Most passphrase tests go through one function that captures the printed text and takes over the
 * returned buffers, so that a table row can state status, message and both passphrases together.
 * The last test calls the reader directly, because it needs a command with a printer context of
 * its own.
 */
#include <cli/CommandHelpers.h>

#include <cli/Command.h>
#include <common/Printer.h>
#include <common/Utility.h>
#include <shim/BootServices.h>
#include <shim/FileSystem.h>
#include <Library/MemoryAllocationLib.h>
#include <shim/ShellParameters.h>

#include "shim/OutputCapture.h"
#include "shim/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets up the shim's boot services and file system for each test; the assertions stop the test's
// body from running when either is not available.
class FileExistsTest : public ::testing::Test {
protected:
  void SetUp () override
  {
    ASSERT_EQ (InstallShimBootServices (), EFI_SUCCESS);
    ASSERT_EQ (InstallShimFileSystem (), EFI_SUCCESS);
  }

  // Built with the fixture object and so before SetUp runs; every test gets a new one.
  ScratchDirectory  mScratch;
};

TEST_F (FileExistsTest, TellsPresentFromMissingFiles)
{
  BOOLEAN  Exists = FALSE;

  ScratchDirectory::Write ("there.txt", "x");
  ASSERT_EQ (FileExists (u"there.txt", &Exists), EFI_SUCCESS);
  EXPECT_TRUE (Exists);
  // The file was closed again.
  EXPECT_TRUE (fs::remove ("there.txt"));

  // Set to the opposite of the expected answer, so that FALSE can only come from the call.
  Exists = TRUE;
  ASSERT_EQ (FileExists (u"missing.txt", &Exists), EFI_SUCCESS);
  EXPECT_FALSE (Exists);
  // Asking for a file must not create it.
  EXPECT_FALSE (fs::exists ("missing.txt"));

  EXPECT_EQ (FileExists (nullptr, &Exists), EFI_INVALID_PARAMETER);
  EXPECT_EQ (FileExists (u"there.txt", nullptr), EFI_INVALID_PARAMETER);
}

class PassphraseFileTest : public FileExistsTest {
protected:
  // What one read of a file gives: status, printed text and the passphrases.
  struct Outcome {
    EFI_STATUS                 Status;
    std::string                Output;
    // No value means that the pointer stayed null, which is different from an empty text handed
    // out.
    std::optional<std::string> Passphrase;
    std::optional<std::string> NewPassphrase;
  };

  // Takes ownership of a buffer the reader handed out: copies it, then wipes and frees it. Each
  // character is cut to one byte, so U+00E4 comes back as 0xE4 and characters above 0xFF would not
  // survive.
  static std::optional<std::string> Take (CHAR16 *pText)
  {
    if (pText == nullptr) {
      return std::nullopt;
    }

    std::string  Text;
    for (const CHAR16 *pChar = pText; *pChar != 0; pChar++) {
      Text.push_back (static_cast<char>(*pChar));
    }

    // The wipe has to come first, as the buffer may not be touched once it is released.
    WipeUnicodeString (pText);
    ReleasePool (pText);
    return Text;
  }

  // Reads with no command, so messages are printed at once and land in Capture. A passphrase that
  // is not wanted is passed as a null output pointer, which tells the reader not to require it.
  static Outcome Read (const CHAR16 *pPath, bool WantPassphrase = true, bool WantNew = true)
  {
    CHAR16         *pPassphrase    = nullptr;
    CHAR16         *pNewPassphrase = nullptr;
    OutputCapture  Capture;
    Outcome        Result;

    Result.Status = ParseSourcePassFile (nullptr, pPath, WantPassphrase ? &pPassphrase : nullptr,
                                         WantNew ? &pNewPassphrase : nullptr);
    Result.Output        = Capture.Text ();
    Result.Passphrase    = Take (pPassphrase);
    Result.NewPassphrase = Take (pNewPassphrase);
    return Result;
  }

  // Puts a byte order mark before the text and splits each unit into two bytes: U+00E4 becomes 00
  // E4 in big endian and E4 00 in little endian.
  static std::string Utf16 (const std::u16string &Text, bool BigEndian)
  {
    std::string  Bytes = BigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t Char : Text) {
      const char  High = static_cast<char>(Char >> 8);
      const char  Low  = static_cast<char>(Char & 0xFF);
      Bytes += BigEndian ? std::string{ High, Low } : std::string{ Low, High };
    }

    return Bytes;
  }
};

TEST_F (PassphraseFileTest, GoodFilesInEveryEncoding)
{
  const struct {
    std::string                Content;
    std::optional<std::string> Passphrase;
    std::optional<std::string> NewPassphrase;
  } Cases[] = {
    { "Passphrase=abc\nNewPassphrase=def\n", "abc", "def" },
    // Comments, blank lines, CRLF, blanks around the name; the text as it stands.
    { "# the passphrases\r\n\r\n   \t\r\n  passphrase =a=b#c\r\nNEWPASSPHRASE= d e \r\n", "a=b#c", " d e " },
    { "NewPassphrase=new\nPassphrase=old", "old", "new" },
    { "\xEF\xBB\xBFPassphrase=x\nNewPassphrase=y", "x", "y" },
    { Utf16 (u"Passphrase=p\u00E4\r\nNewPassphrase=q\r\n", false), "p\xE4", "q" },
    { Utf16 (u"Passphrase=p\nNewPassphrase=q", true), "p", "q" },
  };

  for (const auto &C : Cases) {
    SCOPED_TRACE (C.Content);
    ScratchDirectory::Write ("pass.txt", C.Content);
    const Outcome  Got = Read (u"pass.txt");
    EXPECT_EQ (Got.Status, EFI_SUCCESS);
    EXPECT_EQ (Got.Output, "");
    EXPECT_EQ (Got.Passphrase, C.Passphrase);
    EXPECT_EQ (Got.NewPassphrase, C.NewPassphrase);
  }

  // Only what is asked for is needed and handed out.
  ScratchDirectory::Write ("pass.txt", "Passphrase=only\n");
  // The same content is refused in the next test, where both passphrases are asked for.
  Outcome  Got = Read (u"pass.txt", true, false);
  EXPECT_EQ (Got.Status, EFI_SUCCESS);
  EXPECT_EQ (Got.Passphrase, "only");
  ScratchDirectory::Write ("pass.txt", "Passphrase=old\nNewPassphrase=new\n");
  Got = Read (u"pass.txt", false, true);
  EXPECT_EQ (Got.Status, EFI_SUCCESS);
  EXPECT_EQ (Got.Passphrase, std::nullopt);
  EXPECT_EQ (Got.NewPassphrase, "new");
}

TEST_F (PassphraseFileTest, DamagedFilesGetTheirMessageAndNoPassphrase)
{
  const std::string  Empty    = "Error: The file is empty.\n";
  const std::string  Bad      = "Error: The file contains empty or bad formatted passphrases.\n";
  const std::string  WrongData = "Error: Wrong data in the file.\n";
  // The length of 15 keeps the zero byte inside the text, which a plain literal would end at. The
  // UTF-16 row has 2 + 24 + 1 = 27 bytes, so its last unit is incomplete.
  const struct {
    std::string  Content;
    std::string  Output;
  } Cases[] = {
    { "", Empty },
    { "\xFF\xFE", Empty },
    { std::string (SIZE_1MB + 1, 'a'), WrongData },
    { std::string ("Passphrase=a\0b\n", 15), WrongData },
    { Utf16 (u"Passphrase=p", false) + "x", WrongData },
    { "Passphrase=\nNewPassphrase=b\n", Bad },
    { "Passphrase=a\nPassphrase=b\nNewPassphrase=c\n", Bad },
    { "Passphrase=a\nPassword=b\nNewPassphrase=c\n", Bad },
    { "Passphrase=a\njust some words\nNewPassphrase=c\n", Bad },
    { "Passphrase=a\n", Bad },
    { "# nothing but a comment\n", Bad },
  };

  for (const auto &C : Cases) {
    // Shortened because one row is more than a megabyte long.
    SCOPED_TRACE (C.Content.substr (0, 40));
    ScratchDirectory::Write ("pass.txt", C.Content);
    const Outcome  Got = Read (u"pass.txt");
    // All these failures share one status; only the message tells them apart. Nothing is handed
    // out even where a valid passphrase line came before the bad one.
    EXPECT_EQ (Got.Status, EFI_INVALID_PARAMETER);
    EXPECT_EQ (Got.Output, C.Output);
    EXPECT_EQ (Got.Passphrase, std::nullopt);
    EXPECT_EQ (Got.NewPassphrase, std::nullopt);
  }

  Outcome  Got = Read (u"missing.txt");
  EXPECT_EQ (Got.Status, EFI_INVALID_PARAMETER);
  EXPECT_EQ (Got.Output, "Error: Wrong file path.\n");

  // Nothing to read into, or nothing to read: no message.
  Got = Read (nullptr);
  EXPECT_EQ (Got.Status, EFI_INVALID_PARAMETER);
  EXPECT_EQ (Got.Output, "");
  // pass.txt still exists from the last row, so the refusal comes from asking for neither
  // passphrase.
  Got = Read (u"pass.txt", false, false);
  EXPECT_EQ (Got.Status, EFI_INVALID_PARAMETER);
  EXPECT_EQ (Got.Output, "");
}

TEST_F (PassphraseFileTest, MessagesQueueInTheCommandsContext)
{
  PRINTER_CONTEXT  *pCtx = nullptr;
  COMMAND          Cmd{};
  CHAR16           *pPassphrase = nullptr;

  ASSERT_EQ (PrinterCreateCtx (&pCtx), EFI_SUCCESS);
  Cmd.pPrintCtx = pCtx;
  ScratchDirectory::Write ("pass.txt", "Passphrase=\n");
  {
    // This capture ends with its block, before the next one starts, so text printed by the reader
    // is kept apart from text printed by the printer.
    OutputCapture  Capture;
    EXPECT_EQ (ParseSourcePassFile (&Cmd, u"pass.txt", &pPassphrase, nullptr), EFI_INVALID_PARAMETER);
    EXPECT_EQ (Capture.Text (), "");
  }

  EXPECT_EQ (pPassphrase, nullptr);
  OutputCapture  Capture;
  // Processing the context prints the message that was held back above.
  EXPECT_EQ (PrinterProcessSetBuffer (pCtx), EFI_SUCCESS);
  EXPECT_EQ (Capture.Text (), "Error: The file contains empty or bad formatted passphrases.\n");
  PrinterDestroyCtx (pCtx);
}

} // namespace
