// Points the current output (and optionally the prompt input) at temporary
// files for one test, and puts the streams back afterwards.

#ifndef TESTS_SHIM_OUTPUT_CAPTURE_H_
#define TESTS_SHIM_OUTPUT_CAPTURE_H_

#include <shim/ShellParameters.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/TestEnvironment.h"

class OutputCapture {
public:
  OutputCapture ()
    : mSavedOut (gShellParameters->StdOut), mSavedIn (gShellParameters->StdIn)
  {
    mOut = NewFile ();
    gShellParameters->StdOut = mOut;
  }

  ~OutputCapture ()
  {
    gShellParameters->StdOut = mSavedOut;
    gShellParameters->StdIn  = mSavedIn;
    if (mOut != nullptr) {
      std::fclose (mOut);
    }

    if (mIn != nullptr) {
      std::fclose (mIn);
    }
  }

  OutputCapture (const OutputCapture &) = delete;
  OutputCapture &operator= (const OutputCapture &) = delete;

  // Makes Text the whole of the prompt input, followed by its end.
  void FeedInput (const std::string &Text)
  {
    if (mIn != nullptr) {
      std::fclose (mIn);
    }

    mIn = NewFile ();
    std::fwrite (Text.data (), 1, Text.size (), mIn);
    std::rewind (mIn);
    gShellParameters->StdIn = mIn;
  }

  // What is left of the input, read to its end.
  std::string RestOfInput ()
  {
    std::string  Rest;
    int          Char;

    while (mIn != nullptr && (Char = std::getc (mIn)) != EOF) {
      Rest.push_back (static_cast<char>(Char));
    }

    return Rest;
  }

  // Everything written so far, as bytes.
  std::string Text ()
  {
    std::string  Result;
    char         Chunk[4096];
    size_t       Got;

    std::fflush (mOut);
    const auto  End = std::ftell (mOut);
    std::rewind (mOut);
    while ((Got = std::fread (Chunk, 1, sizeof (Chunk), mOut)) > 0) {
      Result.append (Chunk, Got);
    }

    std::fseek (mOut, End, SEEK_SET);
    return Result;
  }

  void Clear ()
  {
    std::fclose (mOut);
    mOut = NewFile ();
    gShellParameters->StdOut = mOut;
  }

private:
  // A new empty file for reading and writing. Not std::tmpfile (): on Windows
  // it fails at times while other processes make theirs.
  FILE *NewFile ()
  {
    const std::string  Path = mDirectory.Path ("stream-" + std::to_string (mFiles++));
    FILE               *pFile = std::fopen (Path.c_str (), "w+b");

    if (pFile == nullptr) {
      std::perror (Path.c_str ());
      std::abort ();
    }

    return pFile;
  }

  FILE  *mSavedOut;
  FILE  *mSavedIn;
  FILE  *mOut = nullptr;
  FILE  *mIn  = nullptr;
  // Removed with the files, after the destructor has closed them.
  testsupport::TemporaryDirectory  mDirectory{ "dimcfg-capture-" };
  unsigned                         mFiles = 0;
};

#endif // TESTS_SHIM_OUTPUT_CAPTURE_H_
