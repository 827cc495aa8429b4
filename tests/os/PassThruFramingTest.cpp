// The pass-through framing and its large-payload sequence, against a
// scripted module device that records every request byte for byte.

#include <os/Os.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// One request as the device received it, copied so that it outlives the caller's buffer. The
// command starts at byte 28 with its opcode and sub-opcode, the input length is at byte 32 and the
// input follows from byte 36.
struct Request {
  uint16_t Handle;
  uint32_t ControlCode;
  Bytes    Data;
  uint32_t ReplySize;

  uint8_t Opcode () const { return Data.at (28); }
  uint8_t SubOpcode () const { return Data.at (29); }
  // Takes the length from the request's own length field and not from the size of Data, so padding
  // behind the input is left out.
  Bytes Input () const {
    uint32_t Length;
    std::memcpy (&Length, &Data.at (32), 4);
    return Bytes (Data.begin () + 36, Data.begin () + 36 + Length);
  }
};

// What the scripted module gives back for one request. A default Answer is a success without
// output.
struct Answer {
  bool     Fail = false;          // the control request itself fails
  uint16_t General = 0;
  uint16_t Extended = 0;
  Bytes    Output;
  bool     ClaimLength = false;   // report Claimed as the output length
  uint32_t Claimed = 0;
};

// Copies the bytes instead of casting, because the offset need not be aligned for a 32-bit read.
uint32_t Word (const Bytes &Data, size_t Offset) {
  uint32_t Value;
  std::memcpy (&Value, &Data.at (Offset), 4);
  return Value;
}

void PutWord (Bytes &Data, size_t Offset, uint32_t Value) {
  std::memcpy (&Data.at (Offset), &Value, 4);
}

// The module: large-payload limits, a large output area to read from, the
// chunks written to it, and the command's own output.
class PassThruFraming : public ::testing::Test {
protected:
  // Installs the scripted device in the process-wide hook. The command lives on the heap because
  // its large payload areas are 1 MiB each, and it starts zeroed so that a test sets only the
  // fields it is about.
  void SetUp () override {
    sCurrent       = this;
    mSaved         = gOsDeviceIoctl;
    gOsDeviceIoctl = &PassThruFraming::Ioctl;
    mCmd.reset (new FW_CMD{});
    mCmd->DimmID = 0x00021001;  // the device handle is the low 16 bits
  }
  void TearDown () override {
    gOsDeviceIoctl = mSaved;
    sCurrent       = nullptr;
  }

  static INT32 Ioctl (UINT16 Handle, OS_IOCTL_REQUEST *pRequest, UINT32 ControlCode) {
    return sCurrent->Serve (Handle, pRequest, ControlCode);
  }

  // Keeps a copy of the request, chooses an answer and lays it out as a reply: general status at
  // byte 28, extended status at 30, output length at 32, output from 36. The reply buffer belongs
  // to the caller.
  INT32 Serve (UINT16 Handle, OS_IOCTL_REQUEST *pRequest, UINT32 ControlCode) {
    const uint8_t *pData = static_cast<const uint8_t *>(pRequest->pRequest);
    mSent.push_back ({ Handle, ControlCode, Bytes (pData, pData + pRequest->RequestSize), pRequest->ReplySize });
    const Request &Sent = mSent.back ();
    // The number passed on counts from zero and starts again when a test clears mSent. The
    // override is tested first because calling an empty std::function throws. An overridden
    // request never reaches Respond, so a write chunk answered this way is missing from mWritten.
    Answer Reply = (mOverride && mOverride (Sent, mSent.size () - 1)) ? mOverrideAnswer : Respond (Sent);
    // A failed control request leaves the reply buffer untouched, unlike a module failure, which
    // comes back as a status inside a complete reply.
    if (Reply.Fail) {
      pRequest->ErrorCode = 31;
      return -1;
    }
    uint8_t *pReply = static_cast<uint8_t *>(pRequest->pReply);
    uint32_t Length = Reply.ClaimLength ? Reply.Claimed : static_cast<uint32_t>(Reply.Output.size ());
    // Checks that the framing reserved room for the 36 bytes ahead of the output and for the
    // output itself. A claimed length is left out, since those bytes are not really sent.
    EXPECT_GE (pRequest->ReplySize, 36 + Reply.Output.size ());
    std::memcpy (pReply + 28, &Reply.General, 2);
    std::memcpy (pReply + 30, &Reply.Extended, 2);
    std::memcpy (pReply + 32, &Length, 4);
    if (!Reply.Output.empty ()) {
      std::memcpy (pReply + 36, Reply.Output.data (), Reply.Output.size ());
    }
    return 0;
  }

  // Opcode 0xFD serves the large-payload steps: sub-opcode 0 reports the limits, 1 takes a chunk
  // and 2 hands one out. Any other command gets mCommandOutput.
  Answer Respond (const Request &Sent) {
    Answer Reply;
    if (Sent.Opcode () == 0xFD && Sent.SubOpcode () == 0x00) {
      Reply.Output.assign (128, 0);
      PutWord (Reply.Output, 0, mMaxPayload);
      // The word between the two limits is filled with a conspicuous value, so reading the chunk
      // size from the wrong offset would not go unnoticed.
      PutWord (Reply.Output, 4, 0xAAAAAAAA);
      PutWord (Reply.Output, 8, mChunk);
    } else if (Sent.Opcode () == 0xFD && Sent.SubOpcode () == 0x01) {
      mWritten.push_back (Sent.Input ());
    } else if (Sent.Opcode () == 0xFD && Sent.SubOpcode () == 0x02) {
      Bytes In = Sent.Input ();
      // A read names its length and offset, and both must lie within mLargeOutput, so a test that
      // asks for large output has to size that buffer first.
      uint32_t Length = Word (In, 0), Offset = Word (In, 4);
      Reply.Output.assign (mLargeOutput.begin () + Offset, mLargeOutput.begin () + Offset + Length);
    } else {
      Reply.Output = mCommandOutput;
    }
    return Reply;
  }

  // Answers request number Index with Reply instead.
  void AnswerRequest (size_t Index, const Answer &Reply) {
    // The override stays in force until the next call of this method, and requests with any other
    // number are answered as usual.
    mOverrideAnswer = Reply;
    mOverride = [Index] (const Request &, size_t Number) { return Number == Index; };
  }

  std::vector<std::pair<uint8_t, uint8_t>> Commands () const {
    std::vector<std::pair<uint8_t, uint8_t>> List;
    for (const Request &Sent : mSent) {
      List.emplace_back (Sent.Opcode (), Sent.SubOpcode ());
    }
    return List;
  }

  static inline PassThruFraming *sCurrent = nullptr;
  OS_DEVICE_IOCTL         mSaved = nullptr;
  std::unique_ptr<FW_CMD> mCmd;
  std::vector<Request>    mSent;
  std::vector<Bytes>      mWritten;
  uint32_t                mMaxPayload = 4096;
  uint32_t                mChunk = 64;
  Bytes                   mLargeOutput;
  Bytes                   mCommandOutput;
  std::function<bool (const Request &, size_t)> mOverride;
  Answer                  mOverrideAnswer;
};

using Pair = std::pair<uint8_t, uint8_t>;

TEST_F (PassThruFraming, EmptyPayloadMakesOne40ByteRequest) {
  mCmd->Opcode    = 0x06;
  mCmd->SubOpcode = 0x01;

  ASSERT_EQ (OsPassThru (nullptr, mCmd.get ()), EFI_SUCCESS);

  ASSERT_EQ (mSent.size (), 1u);
  // The lengths nest: the word at byte 4 counts the whole request, 28 + 12 = 40, and the word at
  // byte 24 counts the 12 bytes after the first 28. Those are 8 bytes of command head and 4 zero
  // bytes where input would begin, although the input length is 0.
  const Bytes Expected = {
    32, 0, 0, 0,  40, 0, 0, 0,
    0x30, 0xAC, 0x09, 0x43, 0x11, 0x0D, 0xE4, 0x11, 0x91, 0x91, 0x08, 0x00, 0x20, 0x0C, 0x9A, 0x66,
    12, 0, 0, 0,  0x06, 0x01, 0, 0,  0, 0, 0, 0,  0, 0, 0, 0,
  };
  EXPECT_EQ (mSent[0].Data, Expected);
  EXPECT_EQ (mSent[0].Handle, 0x1001);
  EXPECT_EQ (mSent[0].ControlCode, 0x59D80Cu);
  // The command's reply area is 128 bytes whatever the caller wants back.
  EXPECT_EQ (mSent[0].ReplySize, 28u + 136u);
}

TEST_F (PassThruFraming, SmallPayloadIsFramedAndOnlyTheWantedOutputCopied) {
  mCmd->Opcode           = 0x01;
  mCmd->InputPayloadSize = 5;
  std::memcpy (mCmd->InputPayload, "\x11\x22\x33\x44\x55", 5);
  mCmd->OutputPayloadSize = 4;
  mCommandOutput          = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };

  ASSERT_EQ (OsPassThru (nullptr, mCmd.get ()), EFI_SUCCESS);

  ASSERT_EQ (mSent.size (), 1u);
  const Bytes &Data = mSent[0].Data;
  // Here the input follows the 8-byte command head without padding: 8 + 5 = 13, and 41 with the
  // first 28 bytes.
  ASSERT_EQ (Data.size (), 28u + 13u);
  EXPECT_EQ (Word (Data, 4), 41u);
  EXPECT_EQ (Word (Data, 24), 13u);
  EXPECT_EQ (Word (Data, 32), 5u);
  EXPECT_EQ (Bytes (Data.begin () + 36, Data.end ()), (Bytes{ 0x11, 0x22, 0x33, 0x44, 0x55 }));
  // The module returned ten bytes but the caller asked for four, so the fifth and sixth keep their
  // zero.
  EXPECT_EQ (Bytes (mCmd->OutputPayload, mCmd->OutputPayload + 6), (Bytes{ 1, 2, 3, 4, 0, 0 }));
}

// Three sizes compete: the caller wants 4096 bytes, the module claims 0xFFFFFFFF and the reply
// area holds 128. The area must win, or the copy would read past the reply buffer.
TEST_F (PassThruFraming, ReplyLongerThanTheAreaIsCutTo128Bytes) {
  mCmd->OutputPayloadSize = 4096;
  mCommandOutput.assign (128, 0x5A);
  Answer Reply;
  Reply.Output      = mCommandOutput;
  Reply.ClaimLength = true;
  Reply.Claimed     = 0xFFFFFFFF;
  AnswerRequest (0, Reply);

  ASSERT_EQ (OsPassThru (nullptr, mCmd.get ()), EFI_SUCCESS);
  EXPECT_EQ (mCmd->OutputPayload[127], 0x5A);
  EXPECT_EQ (mCmd->OutputLargePayload[0], 0);
}

TEST_F (PassThruFraming, LargeInputOfTwoAndAHalfChunks) {
  // Fills more than the 160 bytes sent, so the bytes behind the payload are not zero and can be
  // recognized in the last chunk.
  for (size_t Index = 0; Index < 256; Index++) {
    mCmd->InputLargePayload[Index] = static_cast<uint8_t>(Index + 1);
  }
  mCmd->InputLargePayloadSize = 160;
  mCmd->Opcode                = 0x08;
  mCmd->SubOpcode             = 0x02;

  ASSERT_EQ (OsPassThru (nullptr, mCmd.get ()), EFI_SUCCESS);

  // The limits come first because they give the chunk size, then the chunks, and the command
  // itself goes last, once the module holds all its input.
  EXPECT_EQ (Commands (), (std::vector<Pair>{ { 0xFD, 0 }, { 0xFD, 1 }, { 0xFD, 1 }, { 0xFD, 1 }, { 0x08, 2 } }));
  // The limits query: 128 zero input bytes.
  EXPECT_EQ (mSent[0].Input (), Bytes (128, 0));
  ASSERT_EQ (mWritten.size (), 3u);
  for (uint32_t Chunk = 0; Chunk < 3; Chunk++) {
    const Bytes &In = mWritten[Chunk];
    // Each write carries its length and offset ahead of the data. Even the third is a full 64
    // bytes, though only 160 - 128 = 32 of the payload are left.
    ASSERT_EQ (In.size (), 64u + 8u);
    EXPECT_EQ (Word (In, 0), 64u);
    EXPECT_EQ (Word (In, 4), Chunk * 64);
    // The last chunk carries the area's bytes behind the payload.
    EXPECT_EQ (Bytes (In.begin () + 8, In.end ()),
               Bytes (mCmd->InputLargePayload + Chunk * 64, mCmd->InputLargePayload + Chunk * 64 + 64));
    EXPECT_EQ (mSent[1 + Chunk].Data.size (), 28u + 80u);
  }
}

// Two chunks of 0x60000 bring the offset to 0xC0000. The last chunk would end at 0x120000, but the
// area ends at 0x100000, so 0x40000 bytes come from the area and the other 0x20000 must be zeros
// and not memory behind it.
TEST_F (PassThruFraming, LastChunkReachingPastTheAreaCarriesZeros) {
  mChunk      = 0x60000;
  mMaxPayload = 0x100000;
  std::memset (mCmd->InputLargePayload, 0xEE, sizeof (mCmd->InputLargePayload));
  mCmd->InputLargePayloadSize = 0x100000;

  ASSERT_EQ (OsPassThru (nullptr, mCmd.get ()), EFI_SUCCESS);

  ASSERT_EQ (mWritten.size (), 3u);
  const Bytes &Last = mWritten[2];
  EXPECT_EQ (Word (Last, 4), 0xC0000u);
  EXPECT_EQ (Last[8 + 0x3FFFF], 0xEE);
  EXPECT_EQ (Bytes (Last.begin () + 8 + 0x40000, Last.end ()), Bytes (0x20000, 0));
}

TEST_F (PassThruFraming, LargeOutputOfTwoAndAHalfChunks) {
  mLargeOutput.resize (4096);
  for (size_t Index = 0; Index < mLargeOutput.size (); Index++) {
    // The pattern repeats only after 256 bytes, so a chunk read from or stored at a wrong offset
    // shows: byte 0 is 3 and byte 64 is 195.
    mLargeOutput[Index] = static_cast<uint8_t>(Index * 7 + 3);
  }
  mCmd->OutputLargePayloadSize = 160;
  mCmd->OutputPayloadSize      = 2;
  mCommandOutput               = { 0x77, 0x66 };

  ASSERT_EQ (OsPassThru (nullptr, mCmd.get ()), EFI_SUCCESS);

  // For output the order turns round: the command runs first, and only then are the limits asked
  // for and the chunks read.
  EXPECT_EQ (Commands (), (std::vector<Pair>{ { 0, 0 }, { 0xFD, 0 }, { 0xFD, 2 }, { 0xFD, 2 }, { 0xFD, 2 } }));
  // Unlike a write, the last read asks for just the 32 bytes that remain.
  const uint32_t Lengths[] = { 64, 64, 32 };
  for (uint32_t Chunk = 0; Chunk < 3; Chunk++) {
    const Request &Read = mSent[2 + Chunk];
    EXPECT_EQ (Read.Input ().size (), 8u);
    EXPECT_EQ (Word (Read.Input (), 0), Lengths[Chunk]);
    EXPECT_EQ (Word (Read.Input (), 4), Chunk * 64);
    // The reply area of a read fits its chunk, with 8 bytes for the statuses and length, and does
    // not use the fixed 128 bytes of an ordinary command.
    EXPECT_EQ (Read.ReplySize, 28u + Lengths[Chunk] + 8u);
  }
  EXPECT_EQ (Bytes (mCmd->OutputLargePayload, mCmd->OutputLargePayload + 160),
             Bytes (mLargeOutput.begin (), mLargeOutput.begin () + 160));
  EXPECT_EQ (mCmd->OutputLargePayload[160], 0);
  EXPECT_EQ (mCmd->OutputPayload[0], 0x77);
}

TEST_F (PassThruFraming, FailingChunkStopsTheSequence) {
  struct Case {
    const char *Name;
    Answer      Reply;
    uint8_t     DsmStatus;
    uint8_t     Status;
  };
  Answer ModuleFailure;
  ModuleFailure.General  = 0x0105;  // only the low byte lands in the record
  ModuleFailure.Extended = 0x0212;
  Answer RequestFailure;
  RequestFailure.Fail = true;
  const Case Cases[] = {
    { "module failure", ModuleFailure, 0x05, 0x12 },
    { "request failure", RequestFailure, 0, 0 },
  };

  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Name);
    mSent.clear ();
    mWritten.clear ();
    mCmd.reset (new FW_CMD{});
    mCmd->InputLargePayloadSize = 160;
    AnswerRequest (2, Each.Reply);  // the second write chunk

    EXPECT_EQ (OsPassThru (nullptr, mCmd.get ()), EFI_DEVICE_ERROR);
    // Neither the third chunk nor the command follows the failure, so the module never runs a
    // command on incomplete input.
    EXPECT_EQ (Commands (), (std::vector<Pair>{ { 0xFD, 0 }, { 0xFD, 1 }, { 0xFD, 1 } }));
    EXPECT_EQ (mCmd->DsmStatus, Each.DsmStatus);
    EXPECT_EQ (mCmd->Status, Each.Status);
  }
}

TEST_F (PassThruFraming, StatusWordCarriesBothStatuses) {
  Answer Reply;
  Reply.General  = 0x0007;
  Reply.Extended = 0x0003;
  AnswerRequest (0, Reply);
  mCmd->OutputPayloadSize = 8;
  mCommandOutput          = { 9, 9, 9, 9 };

  // Starts with a nonzero value to show that the sequence sets the word itself and does not add to
  // what the caller left there.
  UINT32 StatusWord = 0xFFFF;
  // The return value tells only whether the requests could be carried out. The module's refusal is
  // in the status word, with the extended status in the upper half and the general one in the
  // lower.
  EXPECT_EQ (OsRunPassThruSequence (mCmd.get (), &StatusWord), 0);
  EXPECT_EQ (StatusWord, 0x00030007u);
  // Nothing is copied from a failed command.
  EXPECT_EQ (mCmd->OutputPayload[0], 0);
}

// The general status alone decides success. With 0 there, the output is copied and the extended 9
// is not stored in the command's status fields.
TEST_F (PassThruFraming, ExtendedStatusAloneCountsAsSuccess) {
  Answer Reply;
  Reply.Extended = 0x0009;
  Reply.Output   = { 0xAB, 0xCD };
  AnswerRequest (0, Reply);
  mCmd->OutputPayloadSize = 2;

  EXPECT_EQ (OsPassThru (nullptr, mCmd.get ()), EFI_SUCCESS);
  EXPECT_EQ (mCmd->OutputPayload[0], 0xAB);
  EXPECT_EQ (mCmd->OutputPayload[1], 0xCD);
  EXPECT_EQ (mCmd->Status, 0);
  EXPECT_EQ (mCmd->DsmStatus, 0);
}

TEST_F (PassThruFraming, FailedLimitsQueryKeepsTheCommandBack) {
  Answer Reply;
  Reply.General = 0x0004;
  AnswerRequest (0, Reply);
  mCmd->InputLargePayloadSize = 10;

  EXPECT_EQ (OsPassThru (nullptr, mCmd.get ()), EFI_DEVICE_ERROR);
  // Without limits there is no chunk size, so neither a chunk nor the command is sent.
  EXPECT_EQ (Commands (), (std::vector<Pair>{ { 0xFD, 0 } }));
  EXPECT_EQ (mCmd->DsmStatus, 4);
}

TEST_F (PassThruFraming, UnusableLimitsFailBeforeAnyChunk) {
  struct Case {
    const char *Name;
    uint32_t    MaxPayload;
    uint32_t    Chunk;
  };
  // A limit of 100 is below the 160 bytes wanted, and a chunk of 0 would never advance. The other
  // two guard 32-bit sums: 0xFFFFFFF8 + 8 wraps to 0, and a write frame adds 28 + 8 + 8 = 44
  // bytes, so 0xFFFFFFD3 is the largest chunk whose total still fits and 0xFFFFFFD4 wraps.
  const Case Cases[] = {
    { "payload above the module's limit", 100, 64 },
    { "chunk size 0", 4096, 0 },
    { "chunk size that would wrap", 4096, 0xFFFFFFF8 },
    { "largest chunk that still frames, plus one", 4096, 0xFFFFFFFF - 44 + 1 },
  };

  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Name);
    for (bool Input : { true, false }) {
      mSent.clear ();
      mCmd.reset (new FW_CMD{});
      mMaxPayload = Each.MaxPayload;
      mChunk      = Each.Chunk;
      mCommandOutput = { 0x42 };
      mCmd->OutputPayloadSize = 1;
      if (Input) {
        mCmd->InputLargePayloadSize = 160;
      } else {
        mCmd->OutputLargePayloadSize = 160;
      }

      UINT32 StatusWord = 0;
      // The module reported no error, so the status word stays 0 and only the return value tells
      // of the failure.
      EXPECT_EQ (OsRunPassThruSequence (mCmd.get (), &StatusWord), -1);
      EXPECT_EQ (StatusWord, 0u);
      if (Input) {
        EXPECT_EQ (Commands (), (std::vector<Pair>{ { 0xFD, 0 } }));
      } else {
        // The command has run and its small output is there.
        EXPECT_EQ (Commands (), (std::vector<Pair>{ { 0, 0 }, { 0xFD, 0 } }));
        EXPECT_EQ (mCmd->OutputPayload[0], 0x42);
      }
    }
  }
}

TEST_F (PassThruFraming, SizesBeyondTheRecordsAreasSendNothing) {
  struct Case {
    const char *Name;
    UINT32 FW_CMD::*Field;
    UINT32      Size;
  };
  // Lifts the module's own limit out of the way, so the refusals can come only from the size of
  // the areas in the command record.
  mMaxPayload = 0xFFFFFFFF;
  // Each size is one byte more than its area holds: 140 bytes for the small input and 0x100000 for
  // each large payload.
  const Case Cases[] = {
    { "input payload", &FW_CMD::InputPayloadSize, 141 },
    { "large input payload", &FW_CMD::InputLargePayloadSize, 0x100001 },
    { "large output payload", &FW_CMD::OutputLargePayloadSize, 0x100001 },
  };

  for (const Case &Each : Cases) {
    SCOPED_TRACE (Each.Name);
    mSent.clear ();
    mCmd.reset (new FW_CMD{});
    (*mCmd).*Each.Field = Each.Size;
    EXPECT_EQ (OsPassThru (nullptr, mCmd.get ()), EFI_DEVICE_ERROR);
    EXPECT_TRUE (mSent.empty ());
    EXPECT_EQ (mCmd->Status, 0);
    EXPECT_EQ (mCmd->DsmStatus, 0);
  }

  // The full small area (a command wrapped for SMBus) still goes.
  mCmd.reset (new FW_CMD{});
  mCmd->InputPayloadSize = 140;
  EXPECT_EQ (OsPassThru (nullptr, mCmd.get ()), EFI_SUCCESS);
  EXPECT_EQ (mSent.back ().Data.size (), 28u + 148u);
}

// The query takes the result and status so far and passes them on, which lets a sequence call it
// without checking in between. An earlier -1 comes back as -1, and a nonzero status word returns 0
// without a request. Only when both are clear does it ask the module.
TEST_F (PassThruFraming, LimitsQueryDoesNothingAfterAFailure) {
  OS_LARGE_PAYLOAD_INFO Info{};
  UINT32 StatusWord = 0;
  EXPECT_EQ (OsQueryLargePayloadInfo (-1, &StatusWord, 1, &Info), -1);
  StatusWord = 5;
  EXPECT_EQ (OsQueryLargePayloadInfo (0, &StatusWord, 1, &Info), 0);
  EXPECT_TRUE (mSent.empty ());

  StatusWord = 0;
  EXPECT_EQ (OsQueryLargePayloadInfo (0, &StatusWord, 1, &Info), 0);
  EXPECT_EQ (Info.MaxLargePayloadSize, 4096u);
  EXPECT_EQ (Info.ChunkSize, 64u);
}

TEST_F (PassThruFraming, NullArguments) {
  UINT32 StatusWord = 0;
  EXPECT_EQ (OsPassThru (nullptr, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (OsRunPassThruSequence (nullptr, &StatusWord), -1);
  EXPECT_EQ (OsRunPassThruSequence (mCmd.get (), nullptr), -1);
  // A null pointer together with a nonzero size of 4 is refused before anything is sent.
  EXPECT_EQ (OsScmPassThru (1, 1, 0, nullptr, 4, nullptr, 0, &StatusWord), -1);
  EXPECT_TRUE (mSent.empty ());
}

}  // namespace
