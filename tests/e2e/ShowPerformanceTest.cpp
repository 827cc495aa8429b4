// show -performance as whole command lines: the counters of the simulated
// modules in the list and XML forms, the choice of metrics, and the
// messages with their exit codes.

#include "GoldenLines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using e2e::FileLine;
using e2e::GoldenLine;
using e2e::Runner;
using e2e::TextLine;
using e2e::WithFaults;

// Module 0x0001 counts media reads up to the last 64-bit value, and earlier
// power cycles add a carry into the high half of the total; 0x0011 is not
// manageable.
const std::string kCounterPlatform =
  "slot 0.0.0.0.1 = pmem counters=0xFFFFFFFFFFFFFFFF,2,3,4 earlier-counters=6,0,0,0x10\n"
  "slot 0.0.0.1.1 = pmem subsystem-vendor=0x1234\n";

// Values are 128 bits wide, as 32 hexadecimal digits. A total is the current counter plus the
// earlier one: 0xFFFFFFFFFFFFFFFF + 6 is 0x10000000000000005, whose leading 1 falls in the high
// half, and 4 + 0x10 is 0x14. Earlier counters of 0 leave the total equal to the current value.
const std::string kAllMetrics =
  "---DimmID=0x0001---\n"
  "   MediaReads=0x0000000000000000ffffffffffffffff\n"
  "   MediaWrites=0x00000000000000000000000000000002\n"
  "   ReadRequests=0x00000000000000000000000000000003\n"
  "   WriteRequests=0x00000000000000000000000000000004\n"
  "   TotalMediaReads=0x00000000000000010000000000000005\n"
  "   TotalMediaWrites=0x00000000000000000000000000000002\n"
  "   TotalReadRequests=0x00000000000000000000000000000003\n"
  "   TotalWriteRequests=0x00000000000000000000000000000014\n";

// One metric of every manageable module of the counter platform.
std::string TotalWritesOfEveryModule () {
  // Built in a loop because the modules differ only in handle and value. The modules are appended
  // in the order the command must print them, since the whole text is compared.
  std::string Text;
  // The default platform has twelve persistent modules, two sockets by two controllers by three
  // channels. Eleven are listed: 0x0011 is missing because the counter platform makes it
  // unmanageable. A change to the default layout must be repeated here.
  for (const char *pHandle : { "0x0001", "0x0021", "0x0101", "0x0111", "0x0121", "0x1001", "0x1011", "0x1021",
                               "0x1101", "0x1111", "0x1121" }) {
    // The handle is wrapped in a std::string so that == compares the text and not two pointers.
    // Only 0x0001 has counters set, giving 4 + 0x10 = 0x14; the others show 32 zeros.
    Text += std::string ("---DimmID=") + pHandle + "---\n   TotalWriteRequests=0x" +
            (std::string (pHandle) == "0x0001" ? "00000000000000000000000000000014" : std::string (32, '0')) + "\n";
  }
  // Ends with the last module's value: unlike show -error, this command prints no status line
  // after its result.
  return Text;
}

// Metric names only filter: TotalMediaReads,MediaReads still prints MediaReads first, an unknown
// word is dropped, and if no known name remains all metrics are shown. A failed read is stricter
// than in show -error: the fault on 0x0111 alone replaces the output of every module with one
// error and exit code 1.
std::vector<GoldenLine> Lines () {
  return {
    FileLine ("DefaultPlatform", { "show", "-performance" }, "", "show-performance.txt", 0),
    FileLine ("DefaultPlatformXml", { "show", "-o", "nvmxml", "-performance" }, "", "show-performance.xml", 0, true),

    TextLine ("AllMetrics", { "show", "-dimm", "0x0001", "-performance" }, kCounterPlatform, kAllMetrics, 0),
    TextLine ("NamedMetricsInTableOrder", { "show", "-dimm", "0x0001", "-performance", "TotalMediaReads,MediaReads" },
              kCounterPlatform,
              "---DimmID=0x0001---\n"
              "   MediaReads=0x0000000000000000ffffffffffffffff\n"
              "   TotalMediaReads=0x00000000000000010000000000000005\n", 0),
    TextLine ("MetricAnyCase", { "show", "-dimm", "0x0001", "-performance", "mediawrites" }, kCounterPlatform,
              "---DimmID=0x0001---\n   MediaWrites=0x00000000000000000000000000000002\n", 0),
    TextLine ("OtherWordsIgnored", { "show", "-dimm", "0x0001", "-performance", "Foo,WriteRequests" },
              kCounterPlatform, "---DimmID=0x0001---\n   WriteRequests=0x00000000000000000000000000000004\n", 0),
    TextLine ("NoMetricNamedShowsAll", { "show", "-dimm", "0x0001", "-performance", "Foo" }, kCounterPlatform,
              kAllMetrics, 0),
    TextLine ("Xml", { "show", "-o", "nvmxml", "-dimm", "0x0001", "-performance", "MediaReads" }, kCounterPlatform,
              "<?xml version=\"1.0\"?>\n"
              " <DimmPerformanceList>\n"
              "  <DimmPerformance>\n"
              "   <DimmID>0x0001</DimmID>\n"
              "   <MediaReads>0x0000000000000000ffffffffffffffff</MediaReads>\n"
              "  </DimmPerformance>\n"
              " </DimmPerformanceList>\n", 0, true),
    // The module that is not manageable leaves no node.
    TextLine ("UnmanageableLeftOut", { "show", "-performance", "TotalWriteRequests" }, kCounterPlatform,
              TotalWritesOfEveryModule (), 0),

    // One page that cannot be read leaves no counters at all.
    WithFaults (TextLine ("UnreadablePage", { "show", "-performance" }, "",
                          "Error: Communication with the device driver failed.\n", 1),
                { e2e::FirmwareFault (0x0111, 0x08, 0x03, 3) }),
    TextLine ("NotManageable", { "show", "-dimm", "0x0011", "-performance" }, kCounterPlatform,
              "Error: The specified device is not manageable by the driver.\n", 201),
    TextLine ("UnknownModule", { "show", "-dimm", "0x9999", "-performance" }, "",
              "PMem module not found. Invalid DimmID: 0x9999\n", 1),

    TextLine ("Help", { "show", "-performance", "-h" }, "",
              "    Show performance statistics of one or more PMem modules.\n"
              "    show  [OPTIONS][ -dimm[DimmIDs]]  -performance[Performance Metrics] \n"
              "\n"
              "[OPTIONS]\n"
              "   [-help|-h] : Display Help for the command\n"
              "   [-verbose|-v] : Change the Debug Level Message Display\n"
              "   [-ddrt] : Used to specify DDRT as the desired transport protocol\n"
              "   [-smbus] : Used to specify SMBUS as the desired transport protocol\n"
              "   [-output|-o(text|nvmxml)] : Changes the output format.\n"
              "\n"
              "\n", 0),
  };
}

// Must stay below the strings that Lines () uses, for the same reason of initialisation order.
// Both files can call their function Lines because each is in an unnamed namespace.
GOLDEN_LINE_SUITE (ShowPerformance, ShowPerformanceLines, Lines ());

}  // namespace
