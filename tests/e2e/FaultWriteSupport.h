// What the fault runs of the writing commands share: the faults and
// interfaces a case sets, the count of what a module was sent, the texts of
// per-module statuses, and the files a case names (a firmware image, a goal
// file of the default platform).

#ifndef TESTS_E2E_FAULT_WRITE_SUPPORT_H_
#define TESTS_E2E_FAULT_WRITE_SUPPORT_H_

#include "E2eHarness.h"
#include "GoldenLines.h"

#include "support/FwImageSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace faultwrite {

using e2e::BusyFault;
using e2e::GeneralStatusFault;
using e2e::NoResponseFault;

// Takes one module's DDRT and/or SMBus interface down.
inline std::function<void (sim::Platform &)> Down (uint16_t Handle, bool Ddrt, bool Smbus) {
  return [=] (sim::Platform &P) {
    for (sim::PmemModule &Module : P.Modules) {
      if (sim::ShortHandle (P.Topo, Module) == Handle) {
        Module.DdrtDown  = Ddrt;
        Module.SmbusDown = Smbus;
      }
    }
  };
}

// How many requests of a command one module got; Smbus 1 or 0 counts only
// those that came (or did not come) over SMBus, -1 all.
struct Sent {
  uint16_t Handle;
  uint8_t  Opcode;
  uint8_t  SubOpcode;
  size_t   Count;
  int      Smbus = -1;
};

inline size_t CountSent (const e2e::Outcome &Out, const Sent &What) {
  size_t Count = 0;
  for (const sim::TrafficEntry &Entry : Out.Traffic) {
    Count += Entry.DeviceHandle == What.Handle && Entry.Opcode == What.Opcode && Entry.SubOpcode == What.SubOpcode &&
             (What.Smbus < 0 || Entry.OverSmbus == (What.Smbus == 1));
  }
  return Count;
}

inline void ExpectSent (const e2e::Outcome &Out, const std::vector<Sent> &Counts) {
  for (const Sent &What : Counts) {
    EXPECT_EQ (CountSent (Out, What), What.Count)
      << "requests 0x" << std::hex << int (What.Opcode) << ":0x" << int (What.SubOpcode) << " to 0x" << What.Handle;
  }
}

inline std::vector<std::string> Join (std::vector<std::string> A, const std::vector<std::string> &B) {
  A.insert (A.end (), B.begin (), B.end ());
  return A;
}

inline const std::string kSensorPrefix  = "Modify media temperature settings on PMem module ";
inline const std::string kCommandFailed = "Error 3 - Command failed";
inline const std::string kBusy270       = "Error 270 - One or more PMem modules are busy.";
inline const std::string kConfigNotSent = "Error 109 - Device error - configuration cannot be sent to PMem module.";
inline const std::string kSecurity37    = "Error 37 - Command cannot be run in current security state.";

inline const std::vector<std::string> kSetSensor = { "set", "-f", "-sensor", "MediaTemperature" };

// "Prefix 0x0001: Text" and so on, one line per module, then the empty details line.
inline std::string Lines (const std::string &Prefix, const std::vector<std::pair<std::string, std::string>> &Modules) {
  std::string Text;
  for (const auto &Module : Modules) {
    Text += Prefix + Module.first + ": " + Module.second + "\n";
  }
  return Text + "\n";
}

// The goal file of the default platform: half of every module volatile, the
// rest one App Direct set per socket.
inline std::string GoalFile () {
  std::string Text = "#SocketID,DimmHandle,Capacity,MemorySize,AppDirect1Size,AppDirect1Format,AppDirect1Index,"
                     "AppDirect2Size,AppDirect2Format,AppDirect2Index\n";
  for (const char *pLine : { "0,1,", "0,17,", "0,33,", "0,257,", "0,273,", "0,289," }) {
    Text += std::string (pLine) + "128,64,64,1065024,1,0,0,0\n";
  }
  for (const char *pLine : { "1,4097,", "1,4113,", "1,4129,", "1,4353,", "1,4369,", "1,4385," }) {
    Text += std::string (pLine) + "128,64,64,1065024,2,0,0,0\n";
  }
  return Text;
}

// The files a case names: an image of a newer build ("{image}") and the goal file ("{goal}").
class CaseFiles {
 public:
  CaseFiles () : mDirectory ("dimcfg-faults-") {
    testsupport::FwImageFields Fields;
    Fields.Build                   = 1600;
    const std::vector<UINT8> Image = testsupport::MakeFwImage (Fields);
    std::ofstream (Path ("image.bin"), std::ios::binary)
      .write (reinterpret_cast<const char *> (Image.data ()), static_cast<std::streamsize> (Image.size ()));
    std::ofstream (Path ("goal.txt"), std::ios::binary) << GoalFile ();
  }

  std::string Path (const std::string &Name) const { return mDirectory.Path (Name); }

  std::string Arg (const std::string &Text) const {
    if (Text == "{image}") {
      return Path ("image.bin");
    }
    return Text == "{goal}" ? Path ("goal.txt") : Text;
  }

 private:
  testsupport::TemporaryDirectory mDirectory;
};

}  // namespace faultwrite

#endif  // TESTS_E2E_FAULT_WRITE_SUPPORT_H_
