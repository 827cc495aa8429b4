// The way down to a module: the transport choice, the SMBus wrap, the
// failure rule and the generic small-payload command, through the real
// pass-through to the simulated platform.

#include <core/Dimm.h>
#include <core/FwCmdTransport.h>
#include <core/TransportAttribs.h>
#include <os/Os.h>

#include "CoreTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using coretest::CoreSimTest;

// Records every framed request on its way to the platform's device.
class WireCapture {
public:
  WireCapture () : mSaved (gOsDeviceIoctl) {
    sCurrent       = this;
    gOsDeviceIoctl = &WireCapture::Ioctl;
  }
  ~WireCapture () {
    gOsDeviceIoctl = mSaved;
    sCurrent       = nullptr;
  }
  WireCapture (const WireCapture &) = delete;
  WireCapture &operator= (const WireCapture &) = delete;

  struct Request {
    UINT8              Opcode;
    UINT8              SubOpcode;
    std::vector<UINT8> Input;
  };
  std::vector<Request> Requests;

private:
  static INT32 Ioctl (UINT16 Handle, OS_IOCTL_REQUEST *pRequest, UINT32 ControlCode) {
    OS_PASS_THRU_REQUEST Head;
    std::memcpy (&Head, pRequest->pRequest, sizeof (Head));
    const UINT8 *pInput = static_cast<const UINT8 *>(pRequest->pRequest) + sizeof (Head);
    sCurrent->Requests.push_back (
      { static_cast<UINT8>(Head.Command), static_cast<UINT8>(Head.Command >> 8),
        std::vector<UINT8> (pInput, pInput + Head.InputLength) });
    return sCurrent->mSaved (Handle, pRequest, ControlCode);
  }

  static inline WireCapture *sCurrent = nullptr;
  OS_DEVICE_IOCTL            mSaved;
};

class TransportTest : public CoreSimTest {};

TEST_F (TransportTest, ChoiceFollowsAttributesAndBootStatusBits) {
  struct Case {
    UINT32     Protocol;
    UINT32     PayloadSize;
    UINT16     Bits;
    UINT8      Opcode;
    UINT8      SubOpcode;
    BOOLEAN    Large;
    EFI_STATUS Expected;
    UINT32     Method;
  };
  const Case Cases[] = {
    // SMBus whatever the payload size or the bits.
    { 0, 0, 0x0000, 0x01, 0x00, FALSE, EFI_SUCCESS, FisMethodSmbus },
    { 0, 1, 0x0000, 0x01, 0x00, TRUE, EFI_SUCCESS, FisMethodSmbus },
    { 0, 2, 0x0120, 0x01, 0x00, TRUE, EFI_SUCCESS, FisMethodSmbus },
    // DDRT: the payload size decides alone.
    { 1, 0, 0x0000, 0x01, 0x00, TRUE, EFI_SUCCESS, FisMethodDdrtSmall },
    { 1, 1, 0x0000, 0x01, 0x00, FALSE, EFI_SUCCESS, FisMethodDdrtLarge },
    { 1, 2, 0x0000, 0x01, 0x00, FALSE, EFI_SUCCESS, FisMethodDdrtSmall },
    { 1, 2, 0x0020, 0x01, 0x00, TRUE, EFI_SUCCESS, FisMethodDdrtLarge },
    { 1, 3, 0x0000, 0x01, 0x00, TRUE, EFI_INVALID_PARAMETER, FisMethodSmbus },
    // Automatic: large only for a large command on usable media and DDRT.
    { 2, 2, 0x0000, 0x01, 0x00, TRUE, EFI_SUCCESS, FisMethodDdrtLarge },
    { 2, 2, 0x0100, 0x01, 0x00, TRUE, EFI_SUCCESS, FisMethodDdrtLarge },
    { 2, 2, 0x02C1, 0x01, 0x00, TRUE, EFI_SUCCESS, FisMethodDdrtLarge },
    { 2, 2, 0x0002, 0x01, 0x00, TRUE, EFI_SUCCESS, FisMethodDdrtSmall },
    { 2, 2, 0x0004, 0x01, 0x00, TRUE, EFI_SUCCESS, FisMethodDdrtSmall },
    { 2, 2, 0x0008, 0x01, 0x00, TRUE, EFI_SUCCESS, FisMethodDdrtSmall },
    { 2, 2, 0x0020, 0x01, 0x00, TRUE, EFI_SUCCESS, FisMethodSmbus },
    { 2, 2, 0x0000, 0x01, 0x00, FALSE, EFI_SUCCESS, FisMethodDdrtSmall },
    { 2, 2, 0x0020, 0x01, 0x00, FALSE, EFI_SUCCESS, FisMethodSmbus },
    { 2, 0, 0x0000, 0x01, 0x00, TRUE, EFI_SUCCESS, FisMethodDdrtSmall },
    { 2, 0, 0x0020, 0x01, 0x00, TRUE, EFI_SUCCESS, FisMethodSmbus },
    // Neither interface: only the boot-status-register read passes.
    { 2, 2, 0x0120, 0xFD, 0x03, FALSE, EFI_SUCCESS, FisMethodSmbus },
    { 2, 2, 0x0120, 0xFD, 0x02, FALSE, EFI_DEVICE_ERROR, FisMethodSmbus },
    { 2, 2, 0x0120, 0x01, 0x00, TRUE, EFI_DEVICE_ERROR, FisMethodSmbus },
    // Payload sizes the protocol does not take, and unknown protocols.
    { 2, 1, 0x0000, 0x01, 0x00, TRUE, EFI_INVALID_PARAMETER, FisMethodSmbus },
    { 2, 3, 0x0000, 0x01, 0x00, FALSE, EFI_INVALID_PARAMETER, FisMethodSmbus },
    { 3, 0, 0x0000, 0x01, 0x00, FALSE, EFI_INVALID_PARAMETER, FisMethodSmbus },
  };

  DIMM Dimm{};
  for (const Case &Each : Cases) {
    SCOPED_TRACE (::testing::Message () << "attribs {" << Each.Protocol << ", " << Each.PayloadSize << "} bits 0x"
                                        << std::hex << Each.Bits << " cmd 0x" << int (Each.Opcode) << ":0x"
                                        << int (Each.SubOpcode) << " large " << int (Each.Large));
    SetAttributes (Each.Protocol, Each.PayloadSize);
    Dimm.BootStatusBitmask = Each.Bits;
    UINT32 Method = 0xAA;
    EXPECT_EQ (DeterminePassThruMethod (&Dimm, Each.Opcode, Each.SubOpcode, Each.Large, &Method), Each.Expected);
    EXPECT_EQ (Method, Each.Method);
  }
}

TEST_F (TransportTest, ChoiceNeedsTheConfigurationProtocol) {
  DIMM   Record{};
  UINT32 Method = 0;
  EXPECT_EQ (DeterminePassThruMethod (nullptr, 1, 0, FALSE, &Method), EFI_INVALID_PARAMETER);
  EXPECT_EQ (DeterminePassThruMethod (&Record, 1, 0, FALSE, nullptr), EFI_INVALID_PARAMETER);

  // A protocol of another version is not asked.
  mProtocol.Version = 4;
  EXPECT_EQ (DeterminePassThruMethod (&Record, 1, 0, FALSE, &Method), EFI_INCOMPATIBLE_VERSION);

  // Without the protocol nothing reaches the module.
  mProtocol.Version = NVMDIMM_CONFIG_PROTOCOL_VERSION;
  ShimUnregisterProtocol (&gNvmDimmConfigProtocolGuid);
  EXPECT_EQ (DeterminePassThruMethod (&Record, 1, 0, FALSE, &Method), EFI_NOT_FOUND);
  auto pDimm = Dimm ();
  auto pCmd  = coretest::NewFwCmd ();
  pCmd->Opcode            = PtIdentifyDimm;
  pCmd->OutputPayloadSize = 128;
  sim::ClearTraffic ();
  EXPECT_EQ (PassThru (pDimm.get (), pCmd.get (), PT_TIMEOUT_INTERVAL), EFI_NOT_FOUND);
  EXPECT_TRUE (sim::Traffic ().empty ());
}

TEST_F (TransportTest, LargePayloadAvailability) {
  DIMM    Dimm{};
  BOOLEAN Available = 0x55;

  EXPECT_EQ (IsLargePayloadAvailable (&Dimm, &Available), EFI_SUCCESS);
  EXPECT_EQ (Available, TRUE);

  SetAttributes (FisTransportAuto, FisPayloadSmall);
  EXPECT_EQ (IsLargePayloadAvailable (&Dimm, &Available), EFI_SUCCESS);
  EXPECT_EQ (Available, FALSE);

  // Asked with opcode 0, so a module without interfaces fails it, and the flag stays.
  SetAttributes (FisTransportAuto, FisPayloadAuto);
  Dimm.BootStatusBitmask = DIMM_BOOT_STATUS_DDRT_NOT_READY | DIMM_BOOT_STATUS_SMBUS_NOT_READY;
  Available = 0x55;
  EXPECT_EQ (IsLargePayloadAvailable (&Dimm, &Available), EFI_DEVICE_ERROR);
  EXPECT_EQ (Available, 0x55);
  EXPECT_EQ (IsLargePayloadAvailable (&Dimm, nullptr), EFI_INVALID_PARAMETER);
}

TEST_F (TransportTest, SmbusWrapIsSentAndTakenBackWhenDdrtIsDown) {
  EditModules ([] (sim::PmemModule &M) { M.DdrtDown = true; });
  auto pDimm = Dimm ();
  pDimm->BootStatusBitmask = DIMM_BOOT_STATUS_DDRT_NOT_READY;

  auto pCmd = coretest::NewFwCmd ();
  pCmd->DimmID    = pDimm->DimmID;
  pCmd->Opcode    = PtIdentifyDimm;
  pCmd->SubOpcode = SubopIdentify;
  for (UINT32 i = 0; i < FW_CMD_INPUT_PAYLOAD_SIZE; ++i) {
    pCmd->InputPayload[i] = static_cast<UINT8>(0x80 + i);
  }
  pCmd->InputPayloadSize  = FW_CMD_INPUT_PAYLOAD_SIZE;
  pCmd->OutputPayloadSize = 128;

  WireCapture Wire;
  sim::ClearTraffic ();
  ASSERT_EQ (PassThru (pDimm.get (), pCmd.get (), PT_TIMEOUT_INTERVAL), EFI_SUCCESS);

  ASSERT_EQ (Wire.Requests.size (), 1u);
  const auto &Sent = Wire.Requests[0];
  EXPECT_EQ (Sent.Opcode, 0xFD);
  EXPECT_EQ (Sent.SubOpcode, 0x05);
  ASSERT_EQ (Sent.Input.size (), 140u);
  std::vector<UINT8> Head (Sent.Input.begin (), Sent.Input.begin () + 12);
  EXPECT_EQ (Head, (std::vector<UINT8>{ 0x01, 0x00, 0x01, 0, 0, 0, 0, 0, 0xE8, 0x03, 0x00, 0x00 }));
  for (UINT32 i = 0; i < 128; ++i) {
    ASSERT_EQ (Sent.Input[12 + i], static_cast<UINT8>(0x80 + i)) << i;
  }

  // The platform saw the inner command over SMBus.
  const auto Traffic = sim::Traffic ();
  ASSERT_EQ (Traffic.size (), 1u);
  EXPECT_TRUE (Traffic[0].OverSmbus);
  EXPECT_TRUE (Traffic[0].Delivered);
  EXPECT_EQ (Traffic[0].Opcode, 0x01);
  EXPECT_EQ (Traffic[0].SubOpcode, 0x00);

  // The caller gets its own command back, cut to 128 input bytes.
  EXPECT_EQ (pCmd->Opcode, 0x01);
  EXPECT_EQ (pCmd->SubOpcode, 0x00);
  EXPECT_EQ (pCmd->InputPayloadSize, 128u);
  for (UINT32 i = 0; i < 128; ++i) {
    ASSERT_EQ (pCmd->InputPayload[i], static_cast<UINT8>(0x80 + i)) << i;
  }
  for (UINT32 i = 128; i < 140; ++i) {
    EXPECT_EQ (pCmd->InputPayload[i], 0) << i;
  }
  EXPECT_EQ (pCmd->Status, 0);
  EXPECT_EQ (pCmd->DimmID, pDimm->DimmID);
}

TEST_F (TransportTest, DdrtIsUsedWhileTheRecordSaysItIsUp) {
  auto pDimm = Dimm ();
  auto pCmd  = coretest::NewFwCmd ();
  pCmd->DimmID            = pDimm->DimmID;
  pCmd->Opcode            = PtIdentifyDimm;
  pCmd->OutputPayloadSize = 128;

  WireCapture Wire;
  ASSERT_EQ (PassThru (pDimm.get (), pCmd.get (), PT_TIMEOUT_INTERVAL), EFI_SUCCESS);
  ASSERT_EQ (Wire.Requests.size (), 1u);
  EXPECT_EQ (Wire.Requests[0].Opcode, 0x01);
  EXPECT_TRUE (Wire.Requests[0].Input.empty ());
  EXPECT_EQ (pCmd->InputPayloadSize, 0u);

  // A module whose DDRT went down without the record knowing does not answer there.
  SimModule ().DdrtDown = true;
  sim::PlatformChanged ();
  pCmd = coretest::NewFwCmd ();
  pCmd->DimmID            = pDimm->DimmID;
  pCmd->Opcode            = PtIdentifyDimm;
  pCmd->OutputPayloadSize = 128;
  EXPECT_EQ (PassThru (pDimm.get (), pCmd.get (), PT_TIMEOUT_INTERVAL), EFI_DEVICE_ERROR);
  EXPECT_EQ (pCmd->Status, 0);
  EXPECT_EQ (pCmd->DsmStatus, 0);
  EXPECT_EQ (ConvertFwCmdFailure (pCmd.get (), EFI_DEVICE_ERROR), EFI_DEVICE_ERROR);
}

TEST_F (TransportTest, FisStatusMapping) {
  const struct {
    UINT8      Fis;
    EFI_STATUS Expected;
  } Cases[] = {
    { 0, EFI_SUCCESS },        { 1, EFI_INVALID_PARAMETER },   { 16, EFI_INVALID_PARAMETER },
    { 2, EFI_DEVICE_ERROR },   { 3, EFI_DEVICE_ERROR },        { 22, EFI_DEVICE_ERROR },
    { 4, EFI_UNSUPPORTED },    { 14, EFI_UNSUPPORTED },        { 5, EFI_NO_RESPONSE },
    { 6, EFI_ACCESS_DENIED },  { 15, EFI_ACCESS_DENIED },      { 7, EFI_SECURITY_VIOLATION },
    { 8, EFI_SECURITY_VIOLATION }, { 10, EFI_NOT_STARTED },    { 18, EFI_TIMEOUT },
    { 20, EFI_NO_MEDIA },      { 9, EFI_ABORTED },             { 11, EFI_ABORTED },
    { 12, EFI_ABORTED },       { 13, EFI_ABORTED },            { 17, EFI_ABORTED },
    { 19, EFI_ABORTED },       { 21, EFI_ABORTED },            { 23, EFI_ABORTED },
    { 255, EFI_ABORTED },
  };
  for (const auto &Each : Cases) {
    EXPECT_EQ (MapFisStatusToEfiStatus (Each.Fis), Each.Expected) << int (Each.Fis);
  }
}

TEST_F (TransportTest, FailureConversion) {
  const struct {
    UINT8      Status;
    UINT8      DsmStatus;
    EFI_STATUS PassThruStatus;
    EFI_STATUS Expected;
  } Cases[] = {
    { 18, 0, EFI_DEVICE_ERROR, EFI_TIMEOUT },
    { 9, 3, EFI_DEVICE_ERROR, EFI_ABORTED },           // the FIS status wins over the DSM's
    { 7, 3, EFI_DEVICE_ERROR, EFI_SECURITY_VIOLATION },
    { 0, 3, EFI_DEVICE_ERROR, EFI_ABORTED },
    { 0, 0, EFI_DEVICE_ERROR, EFI_DEVICE_ERROR },
    { 0, 0, EFI_INVALID_PARAMETER, EFI_INVALID_PARAMETER },
  };
  auto pCmd = coretest::NewFwCmd ();
  for (const auto &Each : Cases) {
    pCmd->Status    = Each.Status;
    pCmd->DsmStatus = Each.DsmStatus;
    EXPECT_EQ (ConvertFwCmdFailure (pCmd.get (), Each.PassThruStatus), Each.Expected)
      << int (Each.Status) << "/" << int (Each.DsmStatus);
  }
  EXPECT_EQ (ConvertFwCmdFailure (nullptr, EFI_NOT_FOUND), EFI_NOT_FOUND);
}

TEST_F (TransportTest, SmallPayloadCommandAnswersAndFailuresFromThePlatform) {
  auto pDimm = Dimm ();

  // The answer is the platform's, whichever way it travels.
  UINT8 OverDdrt[128] = {};
  ASSERT_EQ (FwCmdSmallPayload (pDimm.get (), PtIdentifyDimm, SubopIdentify, nullptr, 0, OverDdrt, 128),
             EFI_SUCCESS);
  SetAttributes (FisTransportSmbus, FisPayloadSmall);
  UINT8 OverSmbus[128] = {};
  ASSERT_EQ (FwCmdSmallPayload (pDimm.get (), PtIdentifyDimm, SubopIdentify, nullptr, 0, OverSmbus, 128),
             EFI_SUCCESS);
  EXPECT_EQ (std::memcmp (OverDdrt, OverSmbus, 128), 0);
  EXPECT_NE (std::vector<UINT8> (OverDdrt, OverDdrt + 128), std::vector<UINT8> (128, 0));
  SetAttributes (FisTransportAuto, FisPayloadAuto);

  // Input bytes go out as given, with their own size.
  const UINT8 Input[3] = { 0x11, 0x22, 0x33 };
  sim::ClearTraffic ();
  FwCmdSmallPayload (pDimm.get (), PtGetFeatures, SubopPMONRegisters, Input, sizeof (Input), nullptr, 0);
  auto Traffic = sim::Traffic ();
  ASSERT_EQ (Traffic.size (), 1u);
  EXPECT_EQ (Traffic[0].InputSize, 3u);
  EXPECT_EQ (Traffic[0].Input, (std::vector<uint8_t>{ 0x11, 0x22, 0x33 }));

  // A smaller output takes only that much of the answer.
  UINT8 Guarded[16];
  std::memset (Guarded, 0xEE, sizeof (Guarded));
  ASSERT_EQ (FwCmdSmallPayload (pDimm.get (), PtIdentifyDimm, SubopIdentify, nullptr, 0, Guarded, 8), EFI_SUCCESS);
  EXPECT_EQ (std::memcmp (Guarded, OverDdrt, 8), 0);
  for (int i = 8; i < 16; ++i) {
    EXPECT_EQ (Guarded[i], 0xEE) << i;
  }

  // Failures: the firmware status mapped, a DSM status, no answer at all.
  const struct {
    sim::FaultKind Kind;
    uint16_t       Status;
    EFI_STATUS     Expected;
  } Faults[] = {
    { sim::FaultKind::FirmwareStatus, 0x07, EFI_SECURITY_VIOLATION },
    { sim::FaultKind::FirmwareStatus, 0x12, EFI_TIMEOUT },
    { sim::FaultKind::Busy, 0, EFI_NO_RESPONSE },
    { sim::FaultKind::GeneralStatus, 3, EFI_ABORTED },
    { sim::FaultKind::NoResponse, 0, EFI_DEVICE_ERROR },
  };
  for (const auto &Each : Faults) {
    SCOPED_TRACE (int (Each.Kind));
    sim::Fault Fault;
    Fault.Opcode    = PtIdentifyDimm;
    Fault.SubOpcode = SubopIdentify;
    Fault.Kind      = Each.Kind;
    Fault.Status    = Each.Status;
    Fault.Remaining = 1;
    AddFault (Fault);
    UINT8 Output[128];
    std::memset (Output, 0xEE, sizeof (Output));
    EXPECT_EQ (FwCmdSmallPayload (pDimm.get (), PtIdentifyDimm, SubopIdentify, nullptr, 0, Output, 128),
               Each.Expected);
    EXPECT_EQ (Output[0], 0xEE);
  }

  EXPECT_EQ (FwCmdSmallPayload (nullptr, PtIdentifyDimm, SubopIdentify, nullptr, 0, nullptr, 0),
             EFI_INVALID_PARAMETER);
}

TEST_F (TransportTest, AttributesOperations) {
  FIS_TRANSPORT_ATTRIBS Attribs = { 9, 9 };
  EXPECT_EQ (GetFisTransportAttributes (&mProtocol, &Attribs), EFI_SUCCESS);
  EXPECT_EQ (Attribs.Protocol, FisTransportAuto);
  EXPECT_EQ (Attribs.PayloadSize, FisPayloadAuto);
  EXPECT_EQ (GetFisTransportAttributes (nullptr, &Attribs), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetFisTransportAttributes (&mProtocol, nullptr), EFI_INVALID_PARAMETER);

  // SMBus with the large payload is not this operation's to refuse.
  EXPECT_EQ (SetFisTransportAttributes (&mProtocol, { FisTransportSmbus, FisPayloadLarge }), EFI_SUCCESS);
  EXPECT_EQ (SetFisTransportAttributes (&mProtocol, { 3, 0 }), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetFisTransportAttributes (&mProtocol, { 0, 3 }), EFI_INVALID_PARAMETER);
  EXPECT_EQ (SetFisTransportAttributes (nullptr, { 0, 0 }), EFI_INVALID_PARAMETER);
  EXPECT_EQ (GetFisTransportAttributes (&mProtocol, &Attribs), EFI_SUCCESS);
  EXPECT_EQ (Attribs.Protocol, FisTransportSmbus);
  EXPECT_EQ (Attribs.PayloadSize, FisPayloadLarge);

  ResetFisTransportAttributes ();
  EXPECT_EQ (gTransportAttribs.Protocol, FisTransportAuto);
  EXPECT_EQ (gTransportAttribs.PayloadSize, FisPayloadAuto);
}

}  // namespace
