/*
 * Turns a table case into a command line, runs it by the chosen runner and compares output and
 * exit code. Mismatches are non-fatal expectations, so the outcome still reaches the caller for
 * further checks.
 */
#include "GoldenLines.h"

#include "common/PrinterTestSupport.h"

namespace e2e {

std::string ExpectedOutput (const std::string &Expected, bool IsFile) {
  return AsPrinted (IsFile ? ExpectedFile (Expected) : Expected);
}

// The document is well formed, so a false answer speaks of the parser and not of the text.
bool XmlParserAvailable () { return printertest::IsWellFormedXml ("<a/>"); }

Outcome CheckOutput (Runner Which, const CommandLine &Line, const std::string &Want, int Code) {
  Outcome Out = Run (Which, Line);
  EXPECT_EQ (Out.Output, Want) << Out.Errors;
  EXPECT_EQ (Out.ExitCode, ExitStatus (Which, Code));
  return Out;
}

Outcome CheckGoldenLine (Runner Which, const GoldenLine &Line) {
  CommandLine Command;
  Command.Args     = Line.Args;
  Command.Platform = Line.Platform;
  Command.Faults   = Line.Faults;

  Outcome Out = CheckOutput (Which, Command, ExpectedOutput (Line.Expected, Line.ExpectedIsFile), Line.Code);
  if (Line.Xml) {
    EXPECT_TRUE (printertest::IsWellFormedXml (Out.Output));
  }
  return Out;
}

size_t CountRequests (const Outcome &Out, uint8_t Opcode, uint8_t SubOpcode) {
  size_t Count = 0;
  for (const sim::TrafficEntry &Entry : Out.Traffic) {
    // Both codes must match; Delivered is not looked at, so a recorded request that reached no
    // module counts too.
    Count += (Entry.Opcode == Opcode && Entry.SubOpcode == SubOpcode) ? 1 : 0;
  }
  return Count;
}

std::string GoldenLineName (const ::testing::TestParamInfo<GoldenLineTest::ParamType> &Info) {
  return CaseRunnerName (Info);
}

}  // namespace e2e
