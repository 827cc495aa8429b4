#include "GoldenLines.h"

#include "common/PrinterTestSupport.h"

namespace e2e {

Outcome CheckGoldenLine (Runner Which, const GoldenLine &Line) {
  CommandLine Command;
  Command.Args     = Line.Args;
  Command.Platform = Line.Platform;
  Command.Faults   = Line.Faults;

  Outcome Out = Run (Which, Command);
  const std::string Want = AsPrinted (Line.ExpectedIsFile ? ExpectedFile (Line.Expected) : Line.Expected);
  EXPECT_EQ (Out.Output, Want) << Out.Errors;
  EXPECT_EQ (Out.ExitCode, ExitStatus (Which, Line.Code));
  if (Line.Xml) {
    EXPECT_TRUE (printertest::IsWellFormedXml (Out.Output));
  }
  return Out;
}

size_t CountRequests (const Outcome &Out, uint8_t Opcode, uint8_t SubOpcode) {
  size_t Count = 0;
  for (const sim::TrafficEntry &Entry : Out.Traffic) {
    Count += (Entry.Opcode == Opcode && Entry.SubOpcode == SubOpcode) ? 1 : 0;
  }
  return Count;
}

std::string GoldenLineName (const ::testing::TestParamInfo<GoldenLineTest::ParamType> &Info) {
  return std::string (std::get<0> (Info.param).Name) + "_" + RunnerName (std::get<1> (Info.param));
}

}  // namespace e2e
