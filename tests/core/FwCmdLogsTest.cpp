// The builders that take several exchanges: the command effect log, the
// firmware debug logs, the error-log counts and the error-log fetch. What
// they send is read from the simulator's traffic record; answers that no
// simulated module gives come from a scripted one.

#include <Library/MemoryAllocationLib.h>
#include <core/Dimm.h>
#include <core/MailboxCommands.h>

#include "CoreTestSupport.h"
#include "ScriptedModule.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<UINT8>;
using coretest::CoreSimTest;
using coretest::ScriptedModule;

// Copies through memcpy because the tests read at odd offsets, such as 1 and 3 in a request, where
// a direct 16-bit load would be misaligned. The value is in the host's byte order, and nothing
// checks the bounds: B must hold At + 2 bytes.
UINT16 Get16 (const Bytes &B, size_t At) {
  UINT16 V;
  std::memcpy (&V, B.data () + At, 2);
  return V;
}
UINT32 Get32 (const Bytes &B, size_t At) {
  UINT32 V;
  std::memcpy (&V, B.data () + At, 4);
  return V;
}
// The Put helpers write at an unaligned address in host byte order. The caller guarantees 2, 4 or
// 8 bytes of room at p.
void Put16 (UINT8 *p, UINT16 V) { std::memcpy (p, &V, 2); }
void Put32 (UINT8 *p, UINT32 V) { std::memcpy (p, &V, 4); }
void Put64 (UINT8 *p, UINT64 V) { std::memcpy (p, &V, 8); }

// Commands of one opcode the simulated module saw.
std::vector<sim::TrafficEntry> Sent (UINT8 Opcode, UINT8 SubOpcode) {
  // Entries are copied in the order of the traffic record, so a test can treat Out[i] as the i-th
  // request and keep it after the record is cleared.
  std::vector<sim::TrafficEntry> Out;
  for (const sim::TrafficEntry &E : sim::Traffic ()) {
    if (E.Opcode == Opcode && E.SubOpcode == SubOpcode) {
      Out.push_back (E);
    }
  }
  return Out;
}

size_t CountOf (UINT8 Opcode, UINT8 SubOpcode) {
  return Sent (Opcode, SubOpcode).size ();
}

class LoopingBuilders : public CoreSimTest {
protected:
  static UINT16 Handle () {
    const sim::Platform &P = sim::CurrentPlatform ();
    return sim::ShortHandle (P.Topo, P.Modules.at (0));
  }
};

// ---------------------------------------------------------------------------
// Command effect log
// ---------------------------------------------------------------------------

// A scripted module with an effect log of Count entries (entry i is i + 1).
ScriptedModule::Script EffectLogOf (UINT32 Count) {
  // Count is captured by value, since the returned script is called after this function has ended.
  return [Count] (const ScriptedModule::Command &C, Bytes &Large) {
    ScriptedModule::Answer A;
    A.Output.assign (128, 0);
    // Only the effect log command is answered; every other one gets firmware status 4, so a stray
    // request cannot pass as a good answer.
    if (C.Opcode != 0x08 || C.SubOpcode != 0xFF) {
      return ScriptedModule::Answer::Fis (4);
    }
    // Input[1] tells the two requests apart: 0 asks for the number of entries, 1 for the entries
    // themselves. The number goes into the small output whichever payload Input[0] selects.
    if (C.Input[1] == 0) {
      Put32 (A.Output.data (), Count);
      return A;
    }
    const UINT32 Index = C.Input[2];
    const bool   Small = C.Input[0] == 1;
    // A small answer has 128 bytes, room for 16 entries of 8 bytes; a large one carries everything
    // from Index on. With Count 40 and Index 32, the small loop writes entries 32 to 39 at offsets
    // 0 to 56 and leaves the rest zero.
    for (UINT32 i = Index; i < Count && (!Small || i < Index + 16); ++i) {
      Put64 ((Small ? A.Output.data () : Large.data ()) + 8 * (i - Index), i + 1);
    }
    return A;
  };
}

TEST_F (LoopingBuilders, EffectLogOfFortyEntriesTakesThreeSmallRequestsOrOneLarge) {
  struct Way {
    const char *Name;
    UINT32      Protocol;
    UINT32      PayloadSize;
    size_t      Requests;      // entry requests after the count
    bool        OverSmbus;
  };
  // Forty entries at 16 per small answer need requests for 16, 16 and 8. SMBus takes the small
  // route too, so it needs the same three.
  const Way Ways[] = {
    { "small payload", 2, 0, 3, false },
    { "large payload", 2, 2, 1, false },
    { "SMBus", 0, 0, 3, true },
  };
  for (const Way &W : Ways) {
    SCOPED_TRACE (W.Name);
    SetAttributes (W.Protocol, W.PayloadSize);
    auto           pDimm = Dimm ();
    // A new scripted module for each way starts with an empty command list, so the count of
    // commands below belongs to this way alone.
    ScriptedModule Module (EffectLogOf (40));
    UINT64         *pEntries = nullptr;
    UINT32         Count     = 0;
    ASSERT_EQ (FwCmdGetCommandEffectLog (pDimm.get (), &pEntries, &Count), EFI_SUCCESS);
    ASSERT_EQ (Count, 40u);
    for (UINT32 i = 0; i < 40; ++i) {
      EXPECT_EQ (pEntries[i], i + 1) << i;
    }
    ReleasePool (pEntries);

    ASSERT_EQ (Module.Commands.size (), 1 + W.Requests);
    EXPECT_EQ (Module.Commands[0].Input[1], 0);   // the count first
    // The table has no payload flag: more than one entry request means the small payload was used,
    // for SMBus as well.
    const bool Small = W.Requests > 1;
    for (size_t i = 1; i < Module.Commands.size (); ++i) {
      const auto &C = Module.Commands[i];
      EXPECT_EQ (C.OverSmbus, W.OverSmbus);
      ASSERT_EQ (C.Input.size (), 128u);
      EXPECT_EQ (C.Input[0], Small ? 1 : 0);
      EXPECT_EQ (C.Input[1], 1);
      // Each request starts where the one before it ended: 0, 16, 32. The large way has i = 1 only
      // and so starts at 0.
      EXPECT_EQ (C.Input[2], 16 * (i - 1));
    }
  }
}

TEST_F (LoopingBuilders, EffectLogOfTheSimulatedModule) {
  for (const UINT32 PayloadSize : { 0u, 2u }) {
    SCOPED_TRACE (PayloadSize);
    SetAttributes (2, PayloadSize);
    auto pDimm = Dimm ();
    sim::ClearTraffic ();
    UINT64 *pEntries = nullptr;
    UINT32 Count     = 0;
    ASSERT_EQ (FwCmdGetCommandEffectLog (pDimm.get (), &pEntries, &Count), EFI_SUCCESS);
    ASSERT_EQ (Count, 34u);
    // Identify first, with "no effect".
    EXPECT_EQ (pEntries[0], 0x0000000100000001ull);
    // Only the low 16 bits of the last entry are compared; its upper bits are left open.
    EXPECT_EQ (pEntries[33] & 0xFFFF, 0x030Au);
    ReleasePool (pEntries);
    const auto Requests = Sent (0x08, 0xFF);
    // The count takes one request. The 34 entries then take three small ones (16, 16 and 2), the
    // last starting at 32, or a single large one.
    ASSERT_EQ (Requests.size (), PayloadSize == 0 ? 4u : 2u);
    if (PayloadSize == 0) {
      EXPECT_EQ (Requests[3].Input[2], 32);
    }
  }
}

TEST_F (LoopingBuilders, EffectLogCountBeyondWhatTheWalkReachesIsRefused) {
  auto pDimm = Dimm ();
  for (const UINT32 Count : { 256u, 0xFFFFFFFFu }) {
    SCOPED_TRACE (Count);
    ScriptedModule Module (EffectLogOf (Count));
    // Both outputs start with values that are not null or zero, so the checks below show that a
    // refused count clears them and does not merely leave them alone.
    UINT64         Dummy     = 0;
    UINT64         *pEntries = &Dummy;
    UINT32         Got       = 1;
    EXPECT_EQ (FwCmdGetCommandEffectLog (pDimm.get (), &pEntries, &Got), EFI_DEVICE_ERROR);
    EXPECT_EQ (pEntries, nullptr);
    EXPECT_EQ (Got, 0u);
    EXPECT_EQ (Module.Commands.size (), 1u);   // only the count was asked
  }

  // The longest log the one-byte index reaches.
  SetAttributes (2, 0);
  ScriptedModule Module (EffectLogOf (255));
  UINT64         *pEntries = nullptr;
  UINT32         Got       = 0;
  ASSERT_EQ (FwCmdGetCommandEffectLog (pDimm.get (), &pEntries, &Got), EFI_SUCCESS);
  EXPECT_EQ (Got, 255u);
  EXPECT_EQ (pEntries[254], 255u);
  ReleasePool (pEntries);
  // 255 entries are 15 full answers and one of 15 entries: 16 requests after the count, with the
  // last start at 15 * 16 = 240.
  ASSERT_EQ (Module.Commands.size (), 1u + 16u);
  EXPECT_EQ (Module.Commands.back ().Input[2], 240);
}

TEST_F (LoopingBuilders, EffectLogFailureReleasesTheEntries) {
  SetAttributes (2, 0);
  auto           pDimm = Dimm ();
  ScriptedModule Module ([] (const ScriptedModule::Command &C, Bytes &Large) {
    // Fails the second entry request, when the first 16 entries have already been received and the
    // output buffer is partly filled.
    if (C.Input[1] == 1 && C.Input[2] == 16) {
      return ScriptedModule::Answer::Fis (7);
    }
    // The script keeps no state between commands, so building it anew for each one gives the same
    // answers as a single instance would.
    return EffectLogOf (40) (C, Large);
  });
  UINT64 *pEntries = nullptr;
  UINT32 Count     = 0;
  EXPECT_EQ (FwCmdGetCommandEffectLog (pDimm.get (), &pEntries, &Count), EFI_SECURITY_VIOLATION);
  EXPECT_EQ (pEntries, nullptr);
  // The three are the count, index 0 and the failed index 16. Index 32 is never asked for.
  EXPECT_EQ (Module.Commands.size (), 3u);   // no request after the failed one
}

// ---------------------------------------------------------------------------
// Firmware debug log
// ---------------------------------------------------------------------------

// The simulated module's debug-log word Index of a log read with Action.
UINT32 SimDebugWord (UINT8 Action, UINT32 Index) {
  // A record is four words. With Action 2, word 4 opens record 1 and is 0x02000B02 (2 << 24, 11 <<
  // 8, 2), and word 5 is 1001. Since Action is part of the first and last words, a log read from
  // the wrong source does not match.
  const UINT32 Record = Index / 4;
  switch (Index % 4) {
    case 0: return (static_cast<UINT32>(Action) << 24) | ((10 + Record) << 8) | 2;
    case 1: return 1000 + Record;
    case 2: return Record;
    default: return 0xABCD0000u | Action;
  }
}

TEST_F (LoopingBuilders, SramAndSpiLogsAreReadPageByPage) {
  struct Read {
    UINT8  Source;
    UINT8  Action;
    UINT32 PayloadSize;
    size_t Pages;
  };
  // A small page is 128 bytes, so the fixed-size log takes 16 of them; the large payload brings it
  // in one.
  const Read Reads[] = {
    { FW_DEBUG_LOG_SOURCE_SRAM, 2, 0, 16 },
    { FW_DEBUG_LOG_SOURCE_SRAM, 2, 2, 1 },
    { FW_DEBUG_LOG_SOURCE_SPI, 3, 0, 16 },
  };
  for (const Read &R : Reads) {
    SCOPED_TRACE (R.Pages * 10 + R.Source);
    SetAttributes (2, R.PayloadSize);
    auto pDimm = Dimm ();
    sim::ClearTraffic ();
    UINT8  *pLog = nullptr;
    UINT64 Size  = 0;
    ASSERT_EQ (FwCmdGetFwDebugLog (pDimm.get (), R.Source, &pLog, &Size, nullptr), EFI_SUCCESS);
    ASSERT_EQ (Size, FW_DEBUG_LOG_FIXED_SIZE);
    // The log is copied and the pool released before the remaining checks, because a failing
    // ASSERT returns from the test at once and would leak the buffer.
    const Bytes Log (pLog, pLog + Size);
    ReleasePool (pLog);
    // Forty words are 160 bytes. Word 32 is the first of the second small page, so the comparison
    // also covers the joint between two pages.
    for (UINT32 Word = 0; Word < 40; ++Word) {
      EXPECT_EQ (Get32 (Log, 4 * Word), SimDebugWord (R.Action, Word)) << Word;
    }
    const auto Pages = Sent (0x08, 0x02);
    ASSERT_EQ (Pages.size (), R.Pages);
    for (size_t i = 0; i < Pages.size (); ++i) {
      EXPECT_EQ (Pages[i].Input[0], R.Action);
      // The page number is a 32-bit value at offset 1, right behind the action byte. It counts
      // pages, not bytes. Input[5] is 1 for the small payload and 0 for the large one.
      EXPECT_EQ (Get32 (Pages[i].Input, 1), i);
      EXPECT_EQ (Pages[i].Input[5], R.PayloadSize == 0 ? 1 : 0);
    }
  }
}

TEST_F (LoopingBuilders, MediaLogSizeIsAskedFirst) {
  EditModules ([] (sim::PmemModule &M) { M.DebugLogMiB = 1; });
  auto pDimm = Dimm ();
  sim::ClearTraffic ();
  UINT8  *pLog = nullptr;
  UINT64 Size  = 0;
  ASSERT_EQ (FwCmdGetFwDebugLog (pDimm.get (), FW_DEBUG_LOG_SOURCE_MEDIA, &pLog, &Size, nullptr), EFI_SUCCESS);
  ASSERT_EQ (Size, SIZE_1MB);
  // Eight bytes are enough here: the first word alone carries the action, which shows that the
  // data came from the media log.
  const Bytes Head (pLog, pLog + 8);
  ReleasePool (pLog);
  EXPECT_EQ (Get32 (Head, 0), SimDebugWord (1, 0));
  const auto Requests = Sent (0x08, 0x02);
  ASSERT_EQ (Requests.size (), 2u);
  EXPECT_EQ (Requests[0].Input[0], 0);   // the size
  EXPECT_EQ (Requests[1].Input[0], 1);   // one 1 MiB page
  EXPECT_EQ (Requests[1].Input[5], 0);
}

TEST_F (LoopingBuilders, MediaLogSizeProblemsGoToTheCommandStatus) {
  struct Problem {
    const char     *Name;
    bool           Empty;
    UINT16         Fis;
    EFI_STATUS     Expected;
    NVM_STATUS     Code;
  };
  // An empty log is no command failure: the size request succeeds and answers 0, so no fault is
  // injected for it. The other two fail that same request with different firmware statuses.
  const Problem Problems[] = {
    { "empty log", true, 0, EFI_NOT_STARTED, NVM_ERR_NO_FW_DEBUG_LOGS },
    { "security", false, 7, EFI_SECURITY_VIOLATION, NVM_ERR_INVALID_SECURITY_STATE },
    { "device", false, 3, EFI_DEVICE_ERROR, NVM_ERR_FW_DEBUG_LOG_SIZE_FAILED },
  };
  for (const Problem &P : Problems) {
    SCOPED_TRACE (P.Name);
    EditModules ([&P] (sim::PmemModule &M) { M.DebugLogMiB = P.Empty ? 0 : 1; });
    if (P.Fis != 0) {
      sim::Fault Fault;
      Fault.Opcode    = 0x08;
      Fault.SubOpcode = 0x02;
      Fault.Status    = P.Fis;
      AddFault (Fault);
    }
    auto           pDimm   = Dimm ();
    // Each case gets its own command status, so a code recorded by an earlier case cannot satisfy
    // the check of a later one.
    COMMAND_STATUS *pStatus = nullptr;
    ASSERT_EQ (InitializeCommandStatus (&pStatus), EFI_SUCCESS);
    sim::ClearTraffic ();
    UINT8  *pLog = nullptr;
    UINT64 Size  = 0;
    EXPECT_EQ (FwCmdGetFwDebugLog (pDimm.get (), FW_DEBUG_LOG_SOURCE_MEDIA, &pLog, &Size, pStatus), P.Expected);
    EXPECT_EQ (pLog, nullptr);
    EXPECT_TRUE (IsSetNvmStatus (GetObjectStatus (pStatus, pDimm->DeviceHandle), P.Code));
    // The single request is the one for the size; no page is read once the size is zero or
    // unknown.
    EXPECT_EQ (CountOf (0x08, 0x02), 1u);
    FreeCommandStatus (&pStatus);
  }
}

TEST_F (LoopingBuilders, DebugLogPageFailureKeepsWhatWasRead) {
  SetAttributes (2, 0);
  auto           pDimm = Dimm ();
  ScriptedModule Module ([] (const ScriptedModule::Command &C, Bytes &) {
    UINT32 Page;
    std::memcpy (&Page, C.Input.data () + 1, 4);
    if (Page == 3) {
      return ScriptedModule::Answer::Fis (4);
    }
    // Every page is filled with a byte of its own, 0xA0, 0xA1 and 0xA2, so the checks can tell
    // which page landed where.
    return ScriptedModule::Answer{ 0, 0, Bytes (128, static_cast<UINT8>(0xA0 + Page)) };
  });
  UINT8  *pLog = nullptr;
  UINT64 Size  = 0;
  EXPECT_EQ (FwCmdGetFwDebugLog (pDimm.get (), FW_DEBUG_LOG_SOURCE_SPI, &pLog, &Size, nullptr), EFI_UNSUPPORTED);
  // Size counts only the bytes of the pages that arrived: pages 0 to 2 give 384, and the last
  // valid byte is at 383. Unlike the effect log, which releases its entries on failure, this read
  // hands the partial buffer over and the caller must release it.
  EXPECT_EQ (Size, 3u * 128u);
  ASSERT_NE (pLog, nullptr);   // the buffer is the caller's
  EXPECT_EQ (pLog[0], 0xA0);
  EXPECT_EQ (pLog[2 * 128 + 127], 0xA2);
  ReleasePool (pLog);
  EXPECT_EQ (Module.Commands.size (), 4u);
}

TEST_F (LoopingBuilders, UnknownDebugLogSourceSendsNothing) {
  auto pDimm = Dimm ();
  sim::ClearTraffic ();
  UINT8  *pLog = nullptr;
  UINT64 Size  = 0;
  EXPECT_EQ (FwCmdGetFwDebugLog (pDimm.get (), 3, &pLog, &Size, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (pLog, nullptr);
  // The whole traffic record is checked, not just the debug log opcode: the source is refused
  // before any command goes out.
  EXPECT_TRUE (sim::Traffic ().empty ());
}

// ---------------------------------------------------------------------------
// Error logs
// ---------------------------------------------------------------------------

sim::ErrorLogEntry ThermalEntry (UINT16 Sequence, UINT32 Data = 0) {
  sim::ErrorLogEntry E;
  // The timestamp is derived from the sequence number, so a parsed record can be traced back to
  // its entry: sequence 5 gives 1005. Media entries use 2000 as their base.
  Put64 (E.Bytes.data (), 1000 + Sequence);
  Put32 (E.Bytes.data () + 8, Data);
  Put16 (E.Bytes.data () + 12, Sequence);
  return E;
}

sim::ErrorLogEntry MediaEntry (UINT16 Sequence, UINT8 Flags = 0) {
  sim::ErrorLogEntry E;
  Put64 (E.Bytes.data (), 2000 + Sequence);
  Put64 (E.Bytes.data () + 8, 0x1000ull * Sequence);   // DPA
  Put64 (E.Bytes.data () + 16, 0x2000ull * Sequence);  // PDA
  // Bytes 24, 25 and 27 have different values so that a mix-up shows: they are parsed as Range 1,
  // MediaErrorType 7 and TransactionType 2. Byte 26 holds the flag bits.
  E.Bytes[24] = 1;
  E.Bytes[25] = 7;
  E.Bytes[26] = Flags;
  E.Bytes[27] = 2;
  Put16 (E.Bytes.data () + 28, Sequence);
  return E;
}

// Fills the log of index (thermal ? 2 : 0) | (high ? 1 : 0) with entries of these sequence numbers.
void FillLog (sim::PmemModule &M, size_t Log, std::initializer_list<UINT16> Sequences) {
  sim::ErrorLog &L = M.ErrorLogs[Log];
  L.Entries.clear ();
  for (const UINT16 S : Sequences) {
    // Bit 1 of the log index selects the entry layout; the level in bit 0 makes no difference to
    // it.
    L.Entries.push_back ((Log & 2) ? ThermalEntry (S) : MediaEntry (S));
    // Sequence numbers run from 1 to MaxEntries and then start again at 1, never at 0. With
    // MaxEntries 64, 5 is followed by 6 and 64 by 1. The last number in the list decides the final
    // value.
    L.NextSequence = static_cast<UINT16>(S % L.MaxEntries + 1);
  }
}

TEST_F (LoopingBuilders, ErrorCountsAddLowAndHighLevels) {
  EditModules ([] (sim::PmemModule &M) {
    FillLog (M, 0, { 3, 4, 5, 6, 7, 8, 9, 10 });    // media low: 8
    FillLog (M, 1, { 5, 6 });                       // media high: 2
    FillLog (M, 2, { 60, 61, 62, 63, 64, 1, 2 });   // thermal low: wrapped, 7
    FillLog (M, 3, { 9 });                          // thermal high: newest is oldest, 0
  });
  auto pDimm = Dimm ();
  sim::ClearTraffic ();
  UINT32 Media   = 0;
  UINT32 Thermal = 0;
  ASSERT_EQ (FwCmdGetErrorCount (pDimm.get (), &Media, &Thermal), EFI_SUCCESS);
  // The sums are 8 + 2 for media and 7 + 0 for thermal. The wrapped log counts 60 to 64 plus 1 and
  // 2, although its newest number is below its oldest; the log with a single entry adds nothing.
  EXPECT_EQ (Media, 10u);
  EXPECT_EQ (Thermal, 7u);
  const auto Requests = Sent (0x08, 0x05);
  ASSERT_EQ (Requests.size (), 4u);
  for (size_t i = 0; i < 4; ++i) {
    // The first byte runs from 0x04 to 0x07: 0x04 asks for the log's info, 0x02 selects thermal
    // and 0x01 the high level. Comparing the whole input also requires the other 127 bytes to be
    // zero.
    EXPECT_EQ (Requests[i].Input, [i] {
      Bytes B (128, 0);
      B[0] = static_cast<UINT8>(0x04 + i);
      return B;
    }());
  }

  // One log alone.
  sim::ClearTraffic ();
  Thermal = 0;
  // A null pointer for one count skips both of its requests, leaving the two thermal levels.
  ASSERT_EQ (FwCmdGetErrorCount (pDimm.get (), nullptr, &Thermal), EFI_SUCCESS);
  EXPECT_EQ (Thermal, 7u);
  EXPECT_EQ (CountOf (0x08, 0x05), 2u);
}

TEST_F (LoopingBuilders, FailedErrorCountStopsThere) {
  sim::Fault Fault;
  Fault.Opcode    = 0x08;
  Fault.SubOpcode = 0x05;
  Fault.Status    = 4;
  // The fault hits one request only. A second request would succeed, so a builder that carried on
  // would be noticed by its result and its traffic.
  Fault.Remaining = 1;
  AddFault (Fault);
  auto pDimm = Dimm ();
  sim::ClearTraffic ();
  UINT32 Media   = 99;
  UINT32 Thermal = 99;
  EXPECT_EQ (FwCmdGetErrorCount (pDimm.get (), &Media, &Thermal), EFI_UNSUPPORTED);
  // Media was set to zero before its first request failed, while Thermal still has the caller's 99
  // because its turn never came.
  EXPECT_EQ (Media, 0u);
  EXPECT_EQ (Thermal, 99u);
  EXPECT_EQ (CountOf (0x08, 0x05), 1u);
}

TEST_F (LoopingBuilders, SmallPayloadFetchStartsAtTheOldestEntry) {
  SetAttributes (2, 0);
  EditModules ([] (sim::PmemModule &M) { FillLog (M, 0, { 1, 2, 3, 4, 5 }); });
  auto pDimm = Dimm ();
  sim::ClearTraffic ();
  FW_ERROR_LOG_ENTRY Entries[10];
  UINT32             Count = 0;
  // The caller's sequence number 99 is not in the log. With the small payload it has no effect:
  // the walk starts at the oldest number given by the info answer.
  ASSERT_EQ (GetAndParseFwErrorLogForDimm (pDimm.get (), 0, FALSE, 99, 10, &Count, Entries), EFI_SUCCESS);
  ASSERT_EQ (Count, 5u);
  for (UINT32 i = 0; i < 5; ++i) {
    EXPECT_EQ (Entries[i].Media.SequenceNum, i + 1);
    EXPECT_EQ (Entries[i].DimmID, pDimm->DimmID);
  }

  // The info, then entries from sequence 1 (three fit an answer), 4, and 6 (none left).
  const auto Requests = Sent (0x08, 0x05);
  ASSERT_EQ (Requests.size (), 4u);
  EXPECT_EQ (Requests[0].Input[0], 0x04);
  const UINT16 Starts[] = { 1, 4, 6 };
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ (Requests[i].Input[0], 0x00);
    EXPECT_EQ (Get16 (Requests[i].Input, 1), Starts[i - 1]);
    // Each request names the caller's full room of 10, not what is left of it after the entries
    // already received.
    EXPECT_EQ (Get16 (Requests[i].Input, 3), 10);
  }
}

TEST_F (LoopingBuilders, LargePayloadFetchIsOneRequestFromTheCallersSequence) {
  EditModules ([] (sim::PmemModule &M) { FillLog (M, 3, { 1, 2, 3, 4, 5 }); });
  auto pDimm = Dimm ();
  sim::ClearTraffic ();
  FW_ERROR_LOG_ENTRY Entries[8];
  UINT32             Count = 0;
  // Starting at 2 leaves out entry 1, so four of the five entries come back. The large payload
  // sends no info request first; the caller's sequence number is used as it is.
  ASSERT_EQ (GetAndParseFwErrorLogForDimm (pDimm.get (), 1, TRUE, 2, 8, &Count, Entries), EFI_SUCCESS);
  ASSERT_EQ (Count, 4u);
  EXPECT_EQ (Entries[0].ErrorType, FW_ERROR_LOG_TYPE_THERMAL);
  EXPECT_EQ (Entries[0].Thermal.SequenceNum, 2);
  EXPECT_EQ (Entries[3].Thermal.SequenceNum, 5);
  EXPECT_EQ (Entries[3].SystemTimestamp, 1005u);
  const auto Requests = Sent (0x08, 0x05);
  ASSERT_EQ (Requests.size (), 1u);
  // 0x08 marks the large payload, 0x02 the thermal log and 0x01 the high level.
  EXPECT_EQ (Requests[0].Input[0], 0x08 | 0x02 | 0x01);
  EXPECT_EQ (Get16 (Requests[0].Input, 1), 2);
  EXPECT_EQ (Get16 (Requests[0].Input, 3), 8);
}

TEST_F (LoopingBuilders, FetchKeepsToTheCallersRoom) {
  for (const UINT32 PayloadSize : { 0u, 2u }) {
    SCOPED_TRACE (PayloadSize);
    SetAttributes (2, PayloadSize);
    EditModules ([] (sim::PmemModule &M) { FillLog (M, 1, { 1, 2, 3, 4, 5 }); });
    auto pDimm = Dimm ();
    FW_ERROR_LOG_ENTRY Entries[3];
    // The third element lies beyond the room of 2 passed below. Its pattern must survive whole,
    // although the log has five entries and one small answer can carry three of them.
    std::memset (&Entries[2], 0x5A, sizeof (Entries[2]));
    UINT32 Count = 0;
    ASSERT_EQ (GetAndParseFwErrorLogForDimm (pDimm.get (), 0, TRUE, 1, 2, &Count, Entries), EFI_SUCCESS);
    EXPECT_EQ (Count, 2u);
    EXPECT_EQ (Entries[1].Media.SequenceNum, 2);
    const UINT8 *pGuard = reinterpret_cast<const UINT8 *>(&Entries[2]);
    EXPECT_EQ (Bytes (pGuard, pGuard + sizeof (Entries[2])), Bytes (sizeof (Entries[2]), 0x5A));
  }
}

TEST_F (LoopingBuilders, EntriesAreParsedIntoRecords) {
  // The temperature is a magnitude in sixteenths of a degree with a separate sign bit, not two's
  // complement: 400 / 16 = 25, made negative by 0x8000, and 800 / 16 = 50. Reported starts at bit
  // 16 and the type at bit 19.
  const UINT32 Negative = 0x8000u | 400u | (3u << 16) | (2u << 19);   // -25 degrees, reported 3, type 2
  const UINT32 Positive = 800u | (1u << 16);                           // 50 degrees
  EditModules ([&] (sim::PmemModule &M) {
    M.ErrorLogs[2].Entries = { ThermalEntry (1, Negative), ThermalEntry (2, Positive) };
    M.ErrorLogs[0].Entries = { MediaEntry (1, 0x17), MediaEntry (2, 0x00), MediaEntry (3, 0x02) };
  });
  auto               pDimm = Dimm ();
  FW_ERROR_LOG_ENTRY Entries[4];
  UINT32             Count = 0;

  ASSERT_EQ (GetAndParseFwErrorLogForDimm (pDimm.get (), 1, FALSE, 1, 4, &Count, Entries), EFI_SUCCESS);
  ASSERT_EQ (Count, 2u);
  EXPECT_EQ (Entries[0].Thermal.Temperature, -25);
  EXPECT_EQ (Entries[0].Thermal.Reported, 3);
  EXPECT_EQ (Entries[0].Thermal.TemperatureType, 2);
  EXPECT_EQ (Entries[0].SystemTimestamp, 1001u);
  EXPECT_EQ (Entries[1].Thermal.Temperature, 50);
  EXPECT_EQ (Entries[1].Thermal.Reported, 1);
  EXPECT_EQ (Entries[1].Thermal.TemperatureType, 0);

  ASSERT_EQ (GetAndParseFwErrorLogForDimm (pDimm.get (), 0, FALSE, 1, 4, &Count, Entries), EFI_SUCCESS);
  ASSERT_EQ (Count, 3u);
  const FW_ERROR_LOG_ENTRY &All = Entries[0];
  EXPECT_EQ (All.ErrorType, FW_ERROR_LOG_TYPE_MEDIA);
  EXPECT_EQ (All.SystemTimestamp, 2001u);
  EXPECT_EQ (All.Media.Dpa, 0x1000u);
  EXPECT_EQ (All.Media.Pda, 0x2000u);
  EXPECT_EQ (All.Media.Range, 1);
  EXPECT_EQ (All.Media.MediaErrorType, 7);
  EXPECT_EQ (All.Media.TransactionType, 2);
  EXPECT_EQ (All.Media.SequenceNum, 1);
  // Flag byte 0x17 sets all four flags and 0x00 none. The third entry's 0x02 sets DpaValid without
  // PdaValid, which would expose the two being swapped.
  EXPECT_EQ ((std::vector<int>{ All.Media.PdaValid, All.Media.DpaValid, All.Media.Interrupt, All.Media.Viral }),
             (std::vector<int>{ 1, 1, 1, 1 }));
  const FW_ERROR_LOG_ENTRY &None = Entries[1];
  EXPECT_EQ ((std::vector<int>{ None.Media.PdaValid, None.Media.DpaValid, None.Media.Interrupt, None.Media.Viral }),
             (std::vector<int>{ 0, 0, 0, 0 }));
  EXPECT_EQ (Entries[2].Media.DpaValid, 1);
  EXPECT_EQ (Entries[2].Media.PdaValid, 0);
}

TEST_F (LoopingBuilders, FailedFetchIsADeviceError) {
  for (const UINT32 PayloadSize : { 0u, 2u }) {
    SCOPED_TRACE (PayloadSize);
    SetAttributes (2, PayloadSize);
    EditModules ([] (sim::PmemModule &M) { FillLog (M, 0, { 1, 2, 3, 4, 5 }); });
    sim::Fault Fault;
    Fault.Opcode    = 0x08;
    Fault.SubOpcode = 0x05;
    Fault.Status    = 4;
    AddFault (Fault);
    auto               pDimm = Dimm ();
    FW_ERROR_LOG_ENTRY Entries[4];
    UINT32             Count = 77;
    // The fetch reports a device error for firmware status 4, which the error count passes on as
    // EFI_UNSUPPORTED. Count keeps the caller's value. With the small payload it is the info
    // request that fails, with the large one the entry request.
    EXPECT_EQ (GetAndParseFwErrorLogForDimm (pDimm.get (), 0, FALSE, 1, 4, &Count, Entries), EFI_DEVICE_ERROR);
    EXPECT_EQ (Count, 77u);
  }
}

// A scripted error log: the info answer, then entry answers of a chosen count.
struct ErrorLogScript {
  UINT16 MaxEntries = 64;
  UINT16 Oldest     = 1;
  UINT16 Returned   = 0;   // entries each answer claims
  bool   Large      = false;

  ScriptedModule::Script operator() () const {
    // The script works on a copy of the settings, so they must be set before this call; later
    // changes to the struct do not reach a script already made.
    const ErrorLogScript S = *this;
    return [S] (const ScriptedModule::Command &C, Bytes &LargeOut) {
      ScriptedModule::Answer A;
      A.Output.assign (128, 0);
      if (C.Input[0] & 0x04) {
        Put16 (A.Output.data (), S.MaxEntries);
        // The second word is ten above the oldest number, so the log looks filled and the
        // small-payload walk goes on to ask for entries.
        Put16 (A.Output.data () + 2, static_cast<UINT16>(S.Oldest + 10));
        Put16 (A.Output.data () + 4, S.Oldest);
        return A;
      }
      // The claimed number ignores what was asked for. It is in the small output even for the
      // large payload, where only the entries go to the large buffer.
      Put16 (A.Output.data (), S.Returned);
      std::fill (A.Output.begin () + 2, A.Output.end (), 0x77);
      if (S.Large) {
        std::fill (LargeOut.begin (), LargeOut.end (), 0x77);
      }
      return A;
    };
  }
};

TEST_F (LoopingBuilders, AnswerWithMoreEntriesThanItCarriesIsRefused) {
  struct Hostile {
    const char *Name;
    UINT32      PayloadSize;
    UINT8       Thermal;
    UINT16      Returned;
    UINT32      Room;
  };
  // The first two bytes of a small answer hold the number, which leaves 126 for entries. The cases
  // with room 100 break only that limit, those with room 4 and 8 claim one entry more than
  // requested, and 40000 stays below its room of 50000 so that only the buffer size can refuse it.
  const Hostile Cases[] = {
    { "eight thermal entries in 126 bytes", 0, 1, 8, 100 },
    { "four media entries in 126 bytes", 0, 0, 4, 100 },
    { "more than asked for, small", 0, 1, 5, 4 },
    { "more than asked for, large", 2, 1, 9, 8 },
    { "more than the scratch buffer holds", 2, 0, 40000, 50000 },
  };
  for (const Hostile &H : Cases) {
    SCOPED_TRACE (H.Name);
    SetAttributes (2, H.PayloadSize);
    ErrorLogScript Script;
    Script.Returned = H.Returned;
    Script.Large    = H.PayloadSize != 0;
    ScriptedModule Module (Script ());
    auto           pDimm = Dimm ();
    std::vector<FW_ERROR_LOG_ENTRY> Entries (H.Room);
    UINT32 Count = 77;
    EXPECT_EQ (GetAndParseFwErrorLogForDimm (pDimm.get (), H.Thermal, FALSE, 1, H.Room, &Count, Entries.data ()),
               EFI_DEVICE_ERROR);
    EXPECT_EQ (Count, 77u);
    // The large payload goes straight to the entries; the small one asks for the info first.
    // Either way the walk ends at the first bad answer.
    EXPECT_EQ (Module.Commands.size (), H.PayloadSize != 0 ? 1u : 2u);
  }
}

TEST_F (LoopingBuilders, LogWithoutRoomForEntriesAnswersNone) {
  SetAttributes (2, 0);
  ErrorLogScript Script;
  Script.MaxEntries = 0;
  // Three entries would be claimed if the builder asked for any, so a Count of 0 after one command
  // shows that it stopped at the info answer.
  Script.Returned   = 3;
  ScriptedModule     Module (Script ());
  auto               pDimm = Dimm ();
  FW_ERROR_LOG_ENTRY Entries[4];
  UINT32             Count = 77;
  ASSERT_EQ (GetAndParseFwErrorLogForDimm (pDimm.get (), 0, FALSE, 1, 4, &Count, Entries), EFI_SUCCESS);
  EXPECT_EQ (Count, 0u);
  EXPECT_EQ (Module.Commands.size (), 1u);
}

}  // namespace
