// The firmware of one simulated persistent-memory module: every mailbox
// command answered from the module's state.
#ifndef SIM_MODULE_FIRMWARE_H_
#define SIM_MODULE_FIRMWARE_H_

#include <sim/Platform.h>

#include <array>
#include <cstdint>
#include <vector>

namespace sim {

// Firmware status codes the modules answer with.
namespace fis {
constexpr uint8_t kSuccess = 0;
constexpr uint8_t kInvalidParameter = 1;
constexpr uint8_t kGeneralFailure = 3;
constexpr uint8_t kUnsupported = 4;
constexpr uint8_t kBusy = 5;
constexpr uint8_t kSecurity = 7;
constexpr uint8_t kNotStarted = 10;
constexpr uint8_t kInjectionDisabled = 14;
constexpr uint8_t kNoMedia = 20;
constexpr uint8_t kAlreadyStaged = 21;
}  // namespace fis

// What a module holds only while a process talks to it: the large-payload
// areas and a firmware transfer in progress. Not saved.
struct ModuleSession {
  std::vector<uint8_t> LargeInput;     // allocated on first use
  std::vector<uint8_t> LargeOutput;
  uint32_t LargeInputExtent = 0;       // bytes written since the last command
  uint32_t LargeOutputUsed = 0;        // bytes the last command left there
  bool UpdateInProgress = false;
  uint16_t UpdateNextPacket = 0;
  std::vector<uint8_t> UpdateImage;
};

struct CommandRequest {
  uint8_t Opcode = 0;
  uint8_t SubOpcode = 0;
  std::array<uint8_t, 128> Input{};   // the small payload, zero past its size
  uint32_t InputSize = 0;
  bool OverSmbus = false;             // arrived wrapped: no large payloads
  uint32_t LargeMax = 0;              // the module's large-payload limit
};

struct CommandReply {
  uint8_t Status = fis::kSuccess;
  std::array<uint8_t, 128> Output{};
  uint32_t OutputSize = 0;
  bool Changed = false;               // the module's saved state changed
};

// Runs one mailbox command (anything but the large-payload service and the
// SMBus wrap, which the endpoint handles).
CommandReply RunModuleCommand(PmemModule &Module, ModuleSession &Session, const CommandRequest &Request);

// Command families, in their own files.
CommandReply RunPcdGet(PmemModule &Module, ModuleSession &Session, const CommandRequest &Request);
CommandReply RunPcdSet(PmemModule &Module, ModuleSession &Session, const CommandRequest &Request);
CommandReply RunErrorLog(PmemModule &Module, ModuleSession &Session, const CommandRequest &Request);
CommandReply RunDebugLog(PmemModule &Module, ModuleSession &Session, const CommandRequest &Request);
CommandReply RunEffectLog(PmemModule &Module, ModuleSession &Session, const CommandRequest &Request);
CommandReply RunInjectError(PmemModule &Module, const CommandRequest &Request);
CommandReply RunUpdateFirmware(PmemModule &Module, ModuleSession &Session, const CommandRequest &Request);
CommandReply RunFirmwareImageInfo(const PmemModule &Module);
CommandReply RunLongOperationStatus(PmemModule &Module);

// Helpers shared by the families.
inline unsigned FisVersion(const PmemModule &Module) {
  return Module.FisMajor * 100u + Module.FisMinor;
}

inline CommandReply Fail(uint8_t Status) {
  CommandReply Reply;
  Reply.Status = Status;
  return Reply;
}

inline CommandReply Answer128() {
  CommandReply Reply;
  Reply.OutputSize = 128;
  return Reply;
}

// The media is there and usable (boot status: media ready, not disabled).
bool MediaAvailable(const PmemModule &Module);

// Places Size bytes in the large output area, zeroing what an earlier
// command left beyond them.
void SetLargeOutput(ModuleSession &Session, const uint8_t *Data, uint32_t Size);
uint8_t *LargeOutputArea(ModuleSession &Session, uint32_t Size);
const std::vector<uint8_t> &LargeInputArea(ModuleSession &Session);

// Appends an entry to one of the module's error logs, numbering it.
void AddErrorLogEntry(ErrorLog &Log, bool Thermal, ErrorLogEntry Entry);
ErrorLog &ModuleErrorLog(PmemModule &Module, bool Thermal, bool High);

}  // namespace sim

#endif  // SIM_MODULE_FIRMWARE_H_
