// A module device that answers from a test's script, for answers that no
// well-behaved module gives: each command goes to the script, which returns
// its status and output and may fill the large output area; the large-payload
// service (limits and chunked reads) is served from that area. SMBus-wrapped
// commands reach the script unwrapped.

#ifndef TESTS_CORE_SCRIPTED_MODULE_H_
#define TESTS_CORE_SCRIPTED_MODULE_H_

#include <os/Os.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace coretest {

class ScriptedModule {
public:
  struct Command {
    UINT8              Opcode = 0;
    UINT8              SubOpcode = 0;
    bool               OverSmbus = false;
    std::vector<UINT8> Input;
  };
  struct Answer {
    UINT16             General = 0;
    UINT16             Extended = 0;
    std::vector<UINT8> Output;

    // A failed command: general status 1 with the firmware status.
    static Answer Fis (UINT8 Status) { return Answer{ 1, Status, {} }; }
  };
  // The script; LargeOutput is the area that chunked reads serve.
  using Script = std::function<Answer (const Command &, std::vector<UINT8> &LargeOutput)>;

  static constexpr UINT32 kChunkSize = 4096;

  explicit ScriptedModule (Script Run) : mRun (std::move (Run)), mSaved (gOsDeviceIoctl) {
    sCurrent       = this;
    gOsDeviceIoctl = &ScriptedModule::Ioctl;
    mLargeOutput.assign (FW_CMD_LARGE_PAYLOAD_SIZE, 0);
  }
  ~ScriptedModule () {
    gOsDeviceIoctl = mSaved;
    sCurrent       = nullptr;
  }
  ScriptedModule (const ScriptedModule &) = delete;
  ScriptedModule &operator= (const ScriptedModule &) = delete;

  // The commands the script saw, in order (not the large-payload service).
  std::vector<Command> Commands;

private:
  static INT32 Ioctl (UINT16, OS_IOCTL_REQUEST *pRequest, UINT32) {
    ScriptedModule     &Self = *sCurrent;
    OS_PASS_THRU_REQUEST Head;
    std::memcpy (&Head, pRequest->pRequest, sizeof (Head));
    const UINT8 *pIn = static_cast<const UINT8 *>(pRequest->pRequest) + sizeof (Head);

    Command C;
    C.Opcode    = static_cast<UINT8>(Head.Command);
    C.SubOpcode = static_cast<UINT8>(Head.Command >> 8);
    C.Input.assign (pIn, pIn + Head.InputLength);

    Answer A;
    if (C.Opcode == 0xFD && C.SubOpcode == 0x00) {
      A.Output.assign (128, 0);
      const UINT32 Max = FW_CMD_LARGE_PAYLOAD_SIZE;
      std::memcpy (A.Output.data (), &Max, 4);
      std::memcpy (A.Output.data () + 8, &kChunkSize, 4);
    } else if (C.Opcode == 0xFD && C.SubOpcode == 0x02) {
      UINT32 Length = 0;
      UINT32 Offset = 0;
      std::memcpy (&Length, C.Input.data (), 4);
      std::memcpy (&Offset, C.Input.data () + 4, 4);
      A.Output.assign (Self.mLargeOutput.begin () + Offset, Self.mLargeOutput.begin () + Offset + Length);
    } else {
      if (C.Opcode == 0xFD && C.SubOpcode == 0x05) {
        Command Inner;
        Inner.Opcode    = C.Input[0];
        Inner.SubOpcode = C.Input[1];
        Inner.OverSmbus = true;
        Inner.Input.assign (C.Input.begin () + 12, C.Input.end ());
        C = Inner;
      }
      std::fill (Self.mLargeOutput.begin (), Self.mLargeOutput.end (), 0);
      A = Self.mRun (C, Self.mLargeOutput);
      Self.Commands.push_back (C);
    }

    UINT8       *pReply  = static_cast<UINT8 *>(pRequest->pReply);
    const UINT32 Room    = pRequest->ReplySize - 36;
    const UINT32 Length  = std::min<UINT32> (static_cast<UINT32>(A.Output.size ()), Room);
    std::memset (pReply, 0, pRequest->ReplySize);
    std::memcpy (pReply + 28, &A.General, 2);
    std::memcpy (pReply + 30, &A.Extended, 2);
    std::memcpy (pReply + 32, &Length, 4);
    if (Length != 0) {
      std::memcpy (pReply + 36, A.Output.data (), Length);
    }
    return 0;
  }

  static inline ScriptedModule *sCurrent = nullptr;
  Script                       mRun;
  OS_DEVICE_IOCTL              mSaved;
  std::vector<UINT8>           mLargeOutput;
};

}  // namespace coretest

#endif  // TESTS_CORE_SCRIPTED_MODULE_H_
