// The error lines that the exports write through the debug logger, caught
// in the current output.
//
//   LoggedErrors Log;                    // after the library has started
//   EXPECT_EQ (nvm_..., 267);
//   EXPECT_TRUE (Log.Has ("nvm_...", "Failed to ... %d\n\n")) << Log.Text ();
//
// or, for a table of export calls, ExpectLoggedFailures ({ { ... }, ... }).

#ifndef TESTS_API_LOGGED_ERRORS_H_
#define TESTS_API_LOGGED_ERRORS_H_

#include <shim/DebugLogInternal.h>

#include "shim/OutputCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace apitest {

class LoggedErrors {
public:
  // Errors only, to the current output.
  LoggedErrors () { DebugLogSetState (TRUE, 1, 1); }
  ~LoggedErrors () { DebugLogSetState (FALSE, 0, 0); }

  std::string Text () { return mOutput.Text (); }

  // Whether an error line of Function carries Message: the format as the
  // export logs it, "%d" and "%s" standing for any number and any text, its
  // own line ends exactly, then the logger's one.
  bool Has (const std::string &Function, const std::string &Message) {
    std::string Pattern = "NVM_DBG_LOGGER NVDIMM-ERR:[A-Za-z]+\\.cpp::" + Function + ":[0-9]+: ";
    for (size_t Index = 0; Index < Message.size (); ++Index) {
      const char Char = Message[Index];
      if (Char == '%' && Index + 1 < Message.size () && (Message[Index + 1] == 'd' || Message[Index + 1] == 's')) {
        Pattern += Message[++Index] == 'd' ? "-?[0-9]+" : "[^\\n]*";
      } else if (Char == '\n') {
        Pattern += "\\r?\\n";
      } else if (std::string ("\\^$.|?*+()[]{}").find (Char) != std::string::npos) {
        Pattern += std::string ("\\") + Char;
      } else {
        Pattern += Char;
      }
    }
    Pattern += "\\r?\\n(?=NVM_DBG_LOGGER|$)";
    return std::regex_search (Text (), std::regex (Pattern));
  }

private:
  OutputCapture mOutput;
};

// One export call that fails with Code and logs Message under Function.
struct LoggedFailure {
  const char            *Function;
  std::function<int ()> Run;
  int                   Code;
  const char            *Message;
};

inline void ExpectLoggedFailures (const std::vector<LoggedFailure> &Cases) {
  for (const LoggedFailure &Each : Cases) {
    SCOPED_TRACE (Each.Message);
    LoggedErrors Log;
    EXPECT_EQ (Each.Run (), Each.Code);
    EXPECT_TRUE (Log.Has (Each.Function, Each.Message)) << Log.Text ();
  }
}

}  // namespace apitest

#endif  // TESTS_API_LOGGED_ERRORS_H_
