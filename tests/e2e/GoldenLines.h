// A table of whole command lines with the output and exit code each must
// give, run in-process and as the program: one case per command line, its
// expected text typed in the test or kept in a file of expected/. XML
// outputs are also read by a real XML parser. Also what every e2e table
// shares: the two runners, the test names, the expected text and the check
// for the XML parser.

#ifndef TESTS_E2E_GOLDEN_LINES_H_
#define TESTS_E2E_GOLDEN_LINES_H_

#include "E2eHarness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace e2e {

// Both runners, as parameter values.
inline auto BothRunners () { return ::testing::Values (Runner::InProcess, Runner::Program); }

// The test name of a suite over the runners alone.
inline std::string RunnerParamName (const ::testing::TestParamInfo<Runner> &Info) { return RunnerName (Info.param); }

// The test name of a (case, runner) parameter: the case's Name and the runner.
template <typename Param>
std::string CaseRunnerName (const ::testing::TestParamInfo<Param> &Info) {
  return std::string (std::get<0> (Info.param).Name) + "_" + RunnerName (std::get<1> (Info.param));
}

// The output a case expects, as printed: its text, or the file of expected/ it names.
std::string ExpectedOutput (const std::string &Expected, bool IsFile);

// Runs a line and compares its output with Want (as printed) and its exit
// code with Code (as nvm_run_cli returns it); returns the outcome.
Outcome CheckOutput (Runner Which, const CommandLine &Line, const std::string &Want, int Code);

// True when a real XML parser (xmllint) can be run here.
bool XmlParserAvailable ();

// Skips the test when no XML parser can be run here.
#define E2E_SKIP_WITHOUT_XML_PARSER()                     \
  if (!::e2e::XmlParserAvailable ()) {                    \
    GTEST_SKIP () << "no usable xmllint on this machine"; \
  }                                                       \
  static_assert (true, "")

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

// A fault of one module (or sim::kAnyModule) on one command (sim::kAnyCode
// for any opcode or sub-opcode), for Count requests (-1: every one).
inline sim::Fault ModuleFault (sim::FaultKind Kind, uint32_t Handle, int Opcode, int SubOpcode, uint16_t Status,
                               int32_t Count = -1) {
  sim::Fault Fault;
  Fault.DeviceHandle = Handle;
  Fault.Opcode       = Opcode;
  Fault.SubOpcode    = SubOpcode;
  Fault.Kind         = Kind;
  Fault.Status       = Status;
  Fault.Remaining    = Count;
  return Fault;
}

// A firmware status a module answers a command with.
inline sim::Fault FirmwareFault (uint32_t Handle, int Opcode, int SubOpcode, uint16_t Status, int32_t Count = -1) {
  return ModuleFault (sim::FaultKind::FirmwareStatus, Handle, Opcode, SubOpcode, Status, Count);
}

// The module answers busy (firmware status 5).
inline sim::Fault BusyFault (uint32_t Handle, int Opcode, int SubOpcode, int32_t Count = -1) {
  return ModuleFault (sim::FaultKind::Busy, Handle, Opcode, SubOpcode, 0, Count);
}

// The request does not come back.
inline sim::Fault NoResponseFault (uint32_t Handle, int Opcode, int SubOpcode, int32_t Count = -1) {
  return ModuleFault (sim::FaultKind::NoResponse, Handle, Opcode, SubOpcode, 0, Count);
}

// A general status with no firmware status.
inline sim::Fault GeneralStatusFault (uint32_t Handle, int Opcode, int SubOpcode, uint16_t Status = 1) {
  return ModuleFault (sim::FaultKind::GeneralStatus, Handle, Opcode, SubOpcode, Status);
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

// A suite Fixture whose test PrintsAndExitsExactly checks each line of
// LinesVector (CheckGoldenLine) by each runner, instantiated as Prefix.
#define GOLDEN_LINE_SUITE(Prefix, Fixture, LinesVector)                                                    \
  class Fixture : public ::e2e::GoldenLineTest {};                                                        \
  TEST_P (Fixture, PrintsAndExitsExactly) {                                                               \
    ::e2e::CheckGoldenLine (std::get<1> (GetParam ()), std::get<0> (GetParam ()));                        \
  }                                                                                                       \
  INSTANTIATE_TEST_SUITE_P (Prefix, Fixture,                                                              \
                            ::testing::Combine (::testing::ValuesIn (LinesVector), ::e2e::BothRunners ()), \
                            ::e2e::GoldenLineName)

}  // namespace e2e

#endif  // TESTS_E2E_GOLDEN_LINES_H_
