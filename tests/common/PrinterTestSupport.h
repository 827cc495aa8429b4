// Helpers of the data-set and printer tests: readable texts, a captured
// output stream and a well-formedness check by a real XML parser.

#ifndef TESTS_COMMON_PRINTER_TEST_SUPPORT_H_
#define TESTS_COMMON_PRINTER_TEST_SUPPORT_H_

#include <common/Printer.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>

#include "shim/OutputCapture.h"
#include "support/TextSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
// The Win32 headers take our GUID and set their list entry aside, as in os/windows.
#define GUID_DEFINED
#define _LIST_ENTRY  _TEST_WIN32_LIST_ENTRY
#define LIST_ENTRY   TEST_WIN32_LIST_ENTRY
#include <windows.h>
#undef LIST_ENTRY
#undef _LIST_ENTRY
#define DEV_NULL  "NUL"
#else
#include <sys/wait.h>
#define DEV_NULL  "/dev/null"
#endif

namespace printertest {

// The shared text helpers, under the names these tests use.
using testsupport::Narrow;
using testsupport::Take;

// A printer context for one test, released at the end.
class Context {
public:
  explicit Context (UINT32 FormatType = PRINTER_OUTPUT_TEXT, UINT64 Flags = 0)
  {
    EXPECT_EQ (PrinterCreateCtx (&mCtx), EFI_SUCCESS);
    mCtx->FormatType      = FormatType;
    mCtx->FormatTypeFlags = Flags;
  }

  ~Context () { PrinterDestroyCtx (mCtx); }

  Context (const Context &) = delete;
  Context &operator= (const Context &) = delete;

  PRINTER_CONTEXT *get () const { return mCtx; }
  PRINTER_CONTEXT *operator-> () const { return mCtx; }

  // The node of a path, created on demand; fails the test when it cannot be had.
  DATA_SET *Node (const CHAR16 *pPath)
  {
    DATA_SET  *pDataSet = nullptr;

    EXPECT_EQ (LookupDataSet (mCtx, pPath, &pDataSet), EFI_SUCCESS) << Narrow (pPath);
    return pDataSet;
  }

private:
  PRINTER_CONTEXT  *mCtx = nullptr;
};

// What the final pass of a context writes.
inline std::string
FinalPass (PRINTER_CONTEXT *pCtx)
{
  OutputCapture  Capture;

  EXPECT_EQ (PrinterProcessSetBuffer (pCtx), EFI_SUCCESS);
  return Capture.Text ();
}

#ifdef _WIN32
// Under Wine the command processor cannot start the host's xmllint, but the
// host's shell can: it checks a file and leaves xmllint's exit code beside it.
inline int
RunHostXmllint (const std::string &Document)
{
  static unsigned      sCount;
  char                 Name[96];
  STARTUPINFOA         Startup = {};
  PROCESS_INFORMATION  Process = {};
  std::string          Command;
  FILE                 *pFile;
  int                  Status = -1;

  std::snprintf (Name, sizeof (Name), "tmp/dimcfg-xmlcheck-%lu-%lu-%u", static_cast<unsigned long>(GetCurrentProcessId ()),
                 static_cast<unsigned long>(GetTickCount ()), ++sCount);
  const std::string  Unix    = std::string ("/") + Name;
  std::string        Windows = std::string ("Z:/") + Name;

  pFile = std::fopen ((Windows + ".xml").c_str (), "wb");
  if (pFile == nullptr) {
    return -1;
  }

  std::fwrite (Document.data (), 1, Document.size (), pFile);
  std::fclose (pFile);
  Command = "sh -c \"xmllint --noout " + Unix + ".xml; echo $? >" + Unix + ".tmp && mv " + Unix + ".tmp " + Unix + ".rc\"";
  Startup.cb = sizeof (Startup);
  if (CreateProcessA ("Z:\\bin\\sh", &Command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &Startup, &Process)) {
    WaitForSingleObject (Process.hProcess, 60000);
    CloseHandle (Process.hProcess);
    CloseHandle (Process.hThread);
    // The shell runs beside Wine; its result file may come a little later.
    for (int Wait = 0; Wait < 600 && Status == -1; Wait++) {
      pFile = std::fopen ((Windows + ".rc").c_str (), "rb");
      if (pFile != nullptr) {
        if (std::fscanf (pFile, "%d", &Status) != 1) {
          Status = -1;
        }

        std::fclose (pFile);
      }

      if (Status == -1) {
        Sleep (100);
      }
    }
  }

  DeleteFileA ((Windows + ".xml").c_str ());
  DeleteFileA ((Windows + ".rc").c_str ());
  return Status;
}

inline bool
IsUnderWine ()
{
  return GetProcAddress (GetModuleHandleA ("ntdll.dll"), "wine_get_version") != nullptr;
}
#endif

// Runs xmllint over a document. A machine without xmllint fails the check:
// the XML forms are only tested when a real parser reads them.
inline ::testing::AssertionResult
IsWellFormedXml (const std::string &Document)
{
  FILE  *pPipe;
  int   Status;

#ifdef _WIN32
  if (std::system ("xmllint --version >NUL 2>&1") != 0 && IsUnderWine ()) {
    Status = RunHostXmllint (Document);
    if (Status == -1) {
      return ::testing::AssertionFailure () << "the host's xmllint could not be run (Debian package libxml2-utils)";
    }

    if (Status != 0) {
      return ::testing::AssertionFailure () << "xmllint rejects the document (status " << Status << "):\n" << Document;
    }

    return ::testing::AssertionSuccess ();
  }
#endif

  if (std::system ("xmllint --version >" DEV_NULL " 2>&1") != 0) {
    return ::testing::AssertionFailure () << "xmllint is not installed (Debian package libxml2-utils)";
  }

  pPipe = popen ("xmllint --noout - 2>&1", "w");
  if (pPipe == nullptr) {
    return ::testing::AssertionFailure () << "xmllint could not be started";
  }

  std::fwrite (Document.data (), 1, Document.size (), pPipe);
  Status = pclose (pPipe);
#ifndef _WIN32
  if (Status != -1 && WIFEXITED (Status)) {
    Status = WEXITSTATUS (Status);
  }
#endif
  if (Status != 0) {
    return ::testing::AssertionFailure () << "xmllint rejects the document (status " << Status << "):\n" << Document;
  }

  return ::testing::AssertionSuccess ();
}

} // namespace printertest

#endif // TESTS_COMMON_PRINTER_TEST_SUPPORT_H_
