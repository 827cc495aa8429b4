// Test support of the configuration-data and firmware transfers: one module
// record of the simulated platform whose partition copies are released with
// it, the simulator's traffic by command, and a scripted endpoint in front of
// the simulator for answers the simulated modules never give.

#ifndef TESTS_CORE_TRANSFER_TEST_SUPPORT_H_
#define TESTS_CORE_TRANSFER_TEST_SUPPORT_H_

#include "CoreTestSupport.h"

#include <core/PcdTransfer.h>
#include <os/Os.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace coretest {

inline uint32_t Get32 (const uint8_t *p) { uint32_t v; std::memcpy (&v, p, 4); return v; }
inline uint16_t Get16 (const uint8_t *p) { uint16_t v; std::memcpy (&v, p, 2); return v; }

// Bytes that differ from one 64-byte step to the next.
inline std::vector<uint8_t> Pattern (size_t Size, uint32_t Seed) {
  std::vector<uint8_t> Bytes (Size);
  uint32_t State = Seed * 2654435761u + 1;
  for (uint8_t &B : Bytes) {
    State = State * 1103515245u + 12345u;
    B     = static_cast<uint8_t>(State >> 16);
  }
  return Bytes;
}

// One request as the scripted endpoint saw it.
struct ScriptedRequest {
  uint8_t Opcode    = 0;
  uint8_t SubOpcode = 0;
  std::vector<uint8_t> Input;
};

// What the script answers instead of the simulator.
struct ScriptedAnswer {
  uint16_t General  = 0;
  uint16_t Extended = 0;
  std::vector<uint8_t> Output;
};

using Script = std::function<std::optional<ScriptedAnswer> (const ScriptedRequest &)>;

class TransferTest : public CoreSimTest {
protected:
  void SetUp () override {
    CoreSimTest::SetUp ();
    ResetPcdTransferState ();
    mSavedIoctl = gOsDeviceIoctl;
    sCurrent    = this;
  }

  void TearDown () override {
    gOsDeviceIoctl = mSavedIoctl;
    sCurrent       = nullptr;
    DropDimm ();
    CoreSimTest::TearDown ();
  }

  // The record of simulated module 0, with its partition sizes as the
  // inventory reads them.
  DIMM *UseDimm () {
    DropDimm ();
    mDimm                      = Dimm (0);
    mDimm->PcdOemPartitionSize = static_cast<UINT32>(SimModule ().Pcd1.size ());
    mDimm->PcdLsaPartitionSize = static_cast<UINT32>(SimModule ().Pcd2.size ());
    return mDimm.get ();
  }

  void DropDimm () {
    if (mDimm) {
      ReleasePool (mDimm->pPcdLsaCache);
      ReleasePool (mDimm->pPcdOemCache);
      mDimm.reset ();
    }
  }

  static void SmallPayloadOnly () { SetAttributes (FisTransportDdrt, FisPayloadSmall); }

  // The simulator's record of one command (the inner one of an SMBus wrap).
  static std::vector<sim::TrafficEntry> Sent (uint8_t Opcode, uint8_t SubOpcode) {
    std::vector<sim::TrafficEntry> Found;
    for (const sim::TrafficEntry &E : sim::Traffic ()) {
      if (E.Opcode == Opcode && E.SubOpcode == SubOpcode) {
        Found.push_back (E);
      }
    }
    return Found;
  }

  // Every request but the large-payload service, as "op:sub" codes.
  static std::vector<uint16_t> Commands () {
    std::vector<uint16_t> Found;
    for (const sim::TrafficEntry &E : sim::Traffic ()) {
      if (E.Opcode != OS_LARGE_PAYLOAD_OPCODE || E.SubOpcode > OS_LARGE_PAYLOAD_SUBOP_READ) {
        Found.push_back (static_cast<uint16_t>(E.Opcode << 8 | E.SubOpcode));
      }
    }
    return Found;
  }

  // Puts the script in front of the simulator: a request it answers never
  // reaches the simulator; every request is kept in mScripted.
  void UseScript (Script S) {
    mScript        = std::move (S);
    gOsDeviceIoctl = &TransferTest::ScriptedIoctl;
  }

  PoolPtr<DIMM>                mDimm;
  Script                       mScript;
  std::vector<ScriptedRequest> mScripted;

private:
  static INT32 ScriptedIoctl (UINT16 Handle, OS_IOCTL_REQUEST *pRequest, UINT32 ControlCode) {
    TransferTest &Self = *sCurrent;
    const auto *pIn    = static_cast<const uint8_t *>(pRequest->pRequest);
    OS_PASS_THRU_REQUEST Head;
    std::memcpy (&Head, pIn, sizeof (Head));

    ScriptedRequest Request;
    Request.Opcode    = static_cast<uint8_t>(Head.Command & 0xFF);
    Request.SubOpcode = static_cast<uint8_t>((Head.Command >> 8) & 0xFF);
    Request.Input.assign (pIn + sizeof (Head), pIn + sizeof (Head) + Head.InputLength);
    Self.mScripted.push_back (Request);

    const std::optional<ScriptedAnswer> Answer = Self.mScript (Request);
    if (!Answer) {
      return Self.mSavedIoctl (Handle, pRequest, ControlCode);
    }
    auto *pOut = static_cast<uint8_t *>(pRequest->pReply);
    OS_PASS_THRU_REPLY Reply{};
    Reply.GeneralStatus  = Answer->General;
    Reply.ExtendedStatus = Answer->Extended;
    Reply.OutputLength   = static_cast<UINT32>(std::min<size_t>(Answer->Output.size (), pRequest->ReplySize - sizeof (Reply)));
    std::memcpy (pOut, &Reply, sizeof (Reply));
    if (Reply.OutputLength != 0) {
      std::memcpy (pOut + sizeof (Reply), Answer->Output.data (), Reply.OutputLength);
    }
    return 0;
  }

  static inline TransferTest *sCurrent = nullptr;
  OS_DEVICE_IOCTL             mSavedIoctl = nullptr;
};

}  // namespace coretest

#endif  // TESTS_CORE_TRANSFER_TEST_SUPPORT_H_
