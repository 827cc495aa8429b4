// A table of whole command lines with the output and exit code each must
// give, run in-process and as the program: one case per command line, its
// expected text typed in the test or kept in a file of expected/. XML
// outputs are also read by a real XML parser.

#ifndef TESTS_E2E_GOLDEN_LINES_H_
#define TESTS_E2E_GOLDEN_LINES_H_

#include "E2eHarness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace e2e {

struct GoldenLine {
  const char               *Name;
  std::vector<std::string>  Args;
  std::string               Platform;        // empty: the default platform
  std::string               Expected;        // the text, or the name of a file of expected/
  bool                      ExpectedIsFile;
  int                       Code;            // as nvm_run_cli returns it
  bool                      Xml = false;     // the output must be well-formed XML
  std::vector<sim::Fault>   Faults = {};
};

inline void PrintTo (const GoldenLine &Line, std::ostream *pStream) { *pStream << Line.Name; }

inline GoldenLine TextLine (const char *pName, std::vector<std::string> Args, std::string Platform, std::string Expected,
                            int Code, bool Xml = false) {
  return GoldenLine{ pName, std::move (Args), std::move (Platform), std::move (Expected), false, Code, Xml };
}

inline GoldenLine FileLine (const char *pName, std::vector<std::string> Args, std::string Platform, std::string File,
                            int Code, bool Xml = false) {
  return GoldenLine{ pName, std::move (Args), std::move (Platform), std::move (File), true, Code, Xml };
}

// A firmware status a module answers a command with, for Count requests (-1: every one).
inline sim::Fault FirmwareFault (uint16_t Handle, uint8_t Opcode, uint8_t SubOpcode, uint16_t Status, int32_t Count = -1) {
  sim::Fault Fault;
  Fault.DeviceHandle = Handle;
  Fault.Opcode       = Opcode;
  Fault.SubOpcode    = SubOpcode;
  Fault.Kind         = sim::FaultKind::FirmwareStatus;
  Fault.Status       = Status;
  Fault.Remaining    = Count;
  return Fault;
}

// A line with faults set on its platform.
inline GoldenLine WithFaults (GoldenLine Line, std::vector<sim::Fault> Faults) {
  Line.Faults = std::move (Faults);
  return Line;
}

// Runs one line and compares its output and exit code exactly; returns the outcome.
Outcome CheckGoldenLine (Runner Which, const GoldenLine &Line);

// How many requests of one command the modules received.
size_t CountRequests (const Outcome &Out, uint8_t Opcode, uint8_t SubOpcode);

class GoldenLineTest : public ::testing::TestWithParam<std::tuple<GoldenLine, Runner> > {};

// The test name of a case: its name and the runner.
std::string GoldenLineName (const ::testing::TestParamInfo<GoldenLineTest::ParamType> &Info);

}  // namespace e2e

#endif  // TESTS_E2E_GOLDEN_LINES_H_
