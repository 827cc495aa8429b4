// The partition-1 format: checksums, header and table checks, the bounded
// location of tables and extension tables, and the member order of goals.
// Every image is an exactly sized heap copy.

#include "PcdImage.h"

#include <Library/MemoryAllocationLib.h>
#include <core/PcdLayout.h>
#include <core/RegionGoal.h>

#include <common/Utility.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace pcdtest;

// Reads the partition header in place at the start of the image, with no check of its own, so
// damaged images can go through it too. The pointer leads into the heap copy, and the Exact must
// outlive it.
const PCD_CONFIGURATION_HEADER *Header (const Exact &Image) { return Image.get<PCD_CONFIGURATION_HEADER> (); }

TEST (PcdChecksumTest, MakesTheByteSumZero) {
  Exact Abc (Bytes{ 'a', 'b', 'c' });
  // The byte at the given position is replaced, not added to the data: 'b' + 'c' is 0xC5, and
  // 0x100 - 0xC5 gives 0x3B in place of the 'a'. The three bytes then sum to 0x100, which is 0 in
  // a byte.
  GenerateChecksum (Abc.get (), 3, 0);
  EXPECT_EQ (Abc.get<uint8_t> ()[0], 0x3B);
  EXPECT_TRUE (IsChecksumValid (Abc.get (), 3, 0x3B));

  // Turns 0x63 into 0x62, so the sum is 0xFF and no longer 0.
  Abc.get<uint8_t> ()[2] ^= 1;
  EXPECT_FALSE (IsChecksumValid (Abc.get (), 3, 0x3B));

  // The position is one of the bytes covered; outside them nothing is written.
  Exact Two (Bytes{ 1, 2 });
  // Position 2 is one past the last of two bytes, and a length of 0 leaves no valid position at
  // all; both calls must leave 1 and 2 as they were.
  GenerateChecksum (Two.get (), 2, 2);
  GenerateChecksum (Two.get (), 0, 0);
  EXPECT_EQ (Two.get<uint8_t> ()[0], 1);
  EXPECT_EQ (Two.get<uint8_t> ()[1], 2);
  GenerateChecksum (nullptr, 2, 0);
  EXPECT_FALSE (IsChecksumValid (nullptr, 2, 0));
}

TEST (PcdRevisionTest, AcceptsTheSevenRevisions) {
  // The counter is wider than the revision byte: a uint8_t would wrap from 255 to 0 and the loop
  // would never end.
  for (unsigned Revision = 0; Revision < 256; ++Revision) {
    const bool Accepted = Revision == 1 || Revision == 2 || Revision == 0x11 || Revision == 0x12 || Revision == 0x13 ||
                          Revision == 0x31 || Revision == 0x32;
    // Header and current configuration carry the same revision, with checksums that match it, so
    // the revision is the only reason either call below can refuse.
    Exact Image (Partition (CurrentConfig (1, 0, 0, static_cast<uint8_t>(Revision)), {}, {},
                            static_cast<uint8_t>(Revision)));
    EXPECT_EQ (ValidatePcdOemHeader (Header (Image), Image.size ()), Accepted ? EFI_SUCCESS : EFI_VOLUME_CORRUPTED)
      << Revision;
    PCD_CURRENT_CONFIG *pCurrent = nullptr;
    EXPECT_EQ (GetPcdCurrentConfig (Header (Image), Image.size (), &pCurrent),
               Accepted ? EFI_SUCCESS : EFI_VOLUME_CORRUPTED)
      << Revision;
  }
}

TEST (PcdLayoutTest, CurrentConfigurationRoundTrip) {
  // Two members make an extension table of 24 + 2 * 48 = 120 bytes. With the 56 fixed bytes the
  // current configuration is 176 long, and the image 60 + 176 = 236.
  const Bytes Extensions = InterleaveInformation (3, { { 0x3C1F, 0x11223344, 0, 32ull << 30 },
                                                       { 0x3C1F, 0x55667788, 0, 32ull << 30 } });
  Exact Image (Partition (CurrentConfig (0x0106, 16ull << 30, 64ull << 30, 0x12, Extensions), {}, {}, 0x12));

  ASSERT_EQ (ValidatePcdOemHeader (Header (Image), Image.size ()), EFI_SUCCESS);
  EXPECT_EQ (GetPcdOemDataSize (Header (Image)), Image.size ());

  PCD_CURRENT_CONFIG *pCurrent = nullptr;
  ASSERT_EQ (GetPcdCurrentConfig (Header (Image), Image.size (), &pCurrent), EFI_SUCCESS);
  // The result points into the image rather than at a copy: the table starts right after the
  // 60-byte header.
  EXPECT_EQ (reinterpret_cast<uint8_t *>(pCurrent) - Image.get<uint8_t> (), 60);
  EXPECT_EQ (Value (pCurrent->ConfigStatus), 0x0106);
  EXPECT_EQ (Value (pCurrent->VolatileMemSizeIntoSpa), 16ull << 30);
  EXPECT_EQ (Value (pCurrent->PersistentMemSizeIntoSpa), 64ull << 30);

  PCAT_TABLE_HEADER *pExtension = nullptr;
  // Extension offsets count from the start of the table, so the table's own Length, 176 here,
  // bounds the walk and not the size of the image.
  const UINT32 Length = pCurrent->Header.Length;
  ASSERT_EQ (GetPcdExtensionTable (pCurrent, Length, PCD_CURRENT_CONFIG_EXTENSIONS_OFFSET, &pExtension), EFI_SUCCESS);
  ASSERT_EQ (Value (pExtension->Type), PCAT_TYPE_INTERLEAVE_INFORMATION_TABLE);
  const auto *pSet = reinterpret_cast<INTERLEAVE_INFORMATION_TABLE *>(pExtension);
  EXPECT_EQ (Value (pSet->InterleaveSetIndex), 3);
  ASSERT_EQ (pSet->NumOfDimmsInInterleaveSet, 2);
  const DIMM_IDENTIFICATION_INFORMATION *pEntries = INTERLEAVE_INFORMATION_ENTRIES (pSet);
  EXPECT_EQ (Value (pEntries[1].DimmIdentification.Version3.DimmUniqueIdentifer.SerialNumber), 0x55667788u);
  EXPECT_EQ (Value (pEntries[1].PmPartitionSize), 32ull << 30);
  // Stepping over the 120 bytes lands exactly on the table's end, which is reported as not found
  // rather than as corruption. The old pExtension->Length is read while the arguments are
  // evaluated, before the call can change pExtension.
  EXPECT_EQ (GetPcdExtensionTable (pCurrent, Length, PCD_CURRENT_CONFIG_EXTENSIONS_OFFSET + pExtension->Length,
                                   &pExtension),
             EFI_NOT_FOUND);

  PCD_CONFIG_INPUT  *pInput  = nullptr;
  PCD_CONFIG_OUTPUT *pOutput = nullptr;
  // Both entries in the header have size and offset 0. An absent table is an ordinary state, told
  // apart from a damaged one.
  EXPECT_EQ (GetPcdConfInput (Header (Image), Image.size (), &pInput), EFI_NOT_FOUND);
  EXPECT_EQ (GetPcdConfOutput (Header (Image), Image.size (), &pOutput), EFI_NOT_FOUND);
}

TEST (PcdLayoutTest, InputAndOutputRoundTrip) {
  const Bytes InputExtensions = PartitionSizeChange (100ull << 30) +
                                InterleaveInformation (1, { { 0x3C1F, 1, 0, 50ull << 30 } });
  // The tables have revision 2 under a header of revision 1: a table need not share the header's
  // revision.
  Exact Image (Partition (CurrentConfig (1, 0, 0), ConfInput (41, 2, InputExtensions), ConfOutput (40, 2)));

  PCD_CONFIG_INPUT *pInput = nullptr;
  ASSERT_EQ (GetPcdConfInput (Header (Image), Image.size (), &pInput), EFI_SUCCESS);
  EXPECT_EQ (Value (pInput->SequenceNumber), 41u);
  EXPECT_EQ (pInput->Header.Revision, 2);

  std::vector<uint16_t> Types;
  PCAT_TABLE_HEADER *pExtension = nullptr;
  UINT32 Offset = PCD_CONF_INPUT_EXTENSIONS_OFFSET;
  // Any status but success ends the loop, damage included. The offset goes from 48 over the
  // 16-byte size change to 64, then over the 72-byte interleave information to 136.
  while (GetPcdExtensionTable (pInput, pInput->Header.Length, Offset, &pExtension) == EFI_SUCCESS) {
    Types.push_back (Value (pExtension->Type));
    if (pExtension->Type == PCAT_TYPE_PARTITION_SIZE_CHANGE_TABLE) {
      EXPECT_EQ (Value (reinterpret_cast<PARTITION_SIZE_CHANGE_TABLE *>(pExtension)->PartitionSize), 100ull << 30);
    }
    Offset += pExtension->Length;
  }
  // Proves that the walk stopped at the table's end and not early at an entry it refused.
  EXPECT_EQ (Offset, Value (pInput->Header.Length));
  EXPECT_EQ (Types, (std::vector<uint16_t>{ 4, 5 }));

  PCD_CONFIG_OUTPUT *pOutput = nullptr;
  ASSERT_EQ (GetPcdConfOutput (Header (Image), Image.size (), &pOutput), EFI_SUCCESS);
  EXPECT_EQ (Value (pOutput->SequenceNumber), 40u);
}

TEST (PcdLayoutTest, DamagedHeadersAreCorrupted) {
  struct Case {
    const char                  *Name;
    std::function<void (Bytes &)> Damage;
  };
  // Each damage but the checksum's keeps the header's checksum right.
  auto Field = [] (size_t At, uint32_t Value, bool Byte) {
    return [=] (Bytes &B) {
      Byte ? Put8 (B, At, static_cast<uint8_t>(Value)) : Put32 (B, At, Value);
      FixChecksum (B, 0, 60);
    };
  };
  const Case Cases[] = {
    { "signature", Field (0, 0x44484D45, false) },
    { "length below the header", Field (4, 59, false) },
    { "length past the bytes read", Field (4, 500, false) },
    { "length past the partition", Field (4, 0x10001, false) },
    { "revision", Field (8, 3, true) },
    { "checksum", [] (Bytes &B) { B[9] ^= 0x40; } },
  };
  for (const Case &C : Cases) {
    // A fresh image for each case, so that damages do not add up.
    Bytes Image = Partition (CurrentConfig (1, 0, 0));
    C.Damage (Image);
    Exact Copy (Image);
    EXPECT_EQ (ValidatePcdOemHeader (Header (Copy), Copy.size ()), EFI_VOLUME_CORRUPTED) << C.Name;
  }

  // A header longer than 60 whose checksum holds over all its bytes, but
  // more bytes than were read: the sum would run past the buffer.
  Bytes Long = Partition ({});
  Long.resize (200, 0);
  Put32 (Long, 4, 200);
  FixChecksum (Long, 0, 200);
  Exact Whole (Long);
  EXPECT_EQ (ValidatePcdOemHeader (Header (Whole), Whole.size ()), EFI_SUCCESS);
  // Length still says 200 while the heap block ends at 128, so summing before comparing the two
  // would read past it.
  Exact Cut (Bytes (Long.begin (), Long.begin () + 128));
  EXPECT_EQ (ValidatePcdOemHeader (Header (Cut), Cut.size ()), EFI_VOLUME_CORRUPTED);

  // 40 bytes cannot hold the 60-byte header, whatever its Length says.
  Exact Short (Bytes (Long.begin (), Long.begin () + 40));
  EXPECT_EQ (ValidatePcdOemHeader (Header (Short), Short.size ()), EFI_VOLUME_CORRUPTED);
  EXPECT_EQ (ValidatePcdOemHeader (nullptr, 60), EFI_INVALID_PARAMETER);
}

TEST (PcdLayoutTest, DataSizeSumsDoNotWrap) {
  Bytes Image = Partition ({});
  Put32 (Image, 36, 0x200);          // current configuration size
  Put32 (Image, 40, 0xFFFFFF00u);    // and offset: ends past 4 GiB
  // 0xFFFFFF00 + 0x200 needs 33 bits; a 32-bit sum would wrap to 0x100 and look like a small
  // partition.
  EXPECT_EQ (GetPcdOemDataSize (Exact (Image).get<PCD_CONFIGURATION_HEADER> ()), 0x100000100ull);

  Bytes Layout = Partition ({});
  Put32 (Layout, 36, 100);
  Put32 (Layout, 40, 60);
  Put32 (Layout, 44, 200);
  Put32 (Layout, 48, 160);
  // The size is the end of the furthest table: the first ends at 60 + 100 = 160, the second at 160
  // + 200 = 360. With no tables, as below, the header's 60 bytes remain.
  EXPECT_EQ (GetPcdOemDataSize (Exact (Layout).get<PCD_CONFIGURATION_HEADER> ()), 360u);
  EXPECT_EQ (GetPcdOemDataSize (Exact (Partition ({})).get<PCD_CONFIGURATION_HEADER> ()), 60u);
}

// A current configuration damaged in one way, in an image cut right after
// the damage, so any read past the data is a heap overflow.
struct TableCase {
  const char *Name;
  Bytes       Image;
  uint32_t    DataSize;   // 0: the whole image
};

// Each case starts from a copy of the good image and breaks one thing. The checksum over the
// changed part is corrected afterwards, except where the checksum is the damage, so that it cannot
// hide the check under test.
std::vector<TableCase> DamagedCurrentConfigurations () {
  std::vector<TableCase> Cases;
  const Bytes Good = Partition (CurrentConfig (1, 0, 0));   // table at 60, 56 bytes

  Bytes PastEnd = Good;
  Put32 (PastEnd, 40, 116);   // offset at the end of the data
  FixChecksum (PastEnd, 0, 60);
  Cases.push_back ({ "offset at the end of the data", PastEnd, 0 });

  Bytes FarPastEnd = Good;
  // Adding the table's 56 bytes in 32 bits would wrap to 40, which seems to lie inside the 116
  // bytes of data.
  Put32 (FarPastEnd, 40, 0xFFFFFFF0u);
  FixChecksum (FarPastEnd, 0, 60);
  Cases.push_back ({ "offset far past the data", FarPastEnd, 0 });

  // Ten bytes of the table remain: enough to read its Length of 56, but not the bytes it promises.
  Cases.push_back ({ "only the table's first bytes read", Good, 70 });

  Bytes Long = Good;
  Put32 (Long, 64, 57);       // one byte more than the data holds
  FixChecksum (Long, 60, 56);
  Cases.push_back ({ "length past the data", Long, 0 });

  Bytes Short = Good;
  // 40 covers the 36-byte head but not the 56 bytes of fixed fields, so a check against the head
  // alone would let it through.
  Put32 (Short, 64, 40);      // below the table's fixed fields
  FixChecksum (Short, 60, 40);
  Cases.push_back ({ "length below the fixed part", Short, 0 });

  Bytes Sum = Good;
  Sum[60 + 20] ^= 0x55;
  Cases.push_back ({ "checksum", Sum, 0 });

  Bytes Signature = Good;
  Signature[60] = 'X';
  FixChecksum (Signature, 60, 56);
  Cases.push_back ({ "signature", Signature, 0 });

  Bytes Revision = Good;
  Revision[60 + 8] = 0x20;
  FixChecksum (Revision, 60, 56);
  Cases.push_back ({ "revision", Revision, 0 });
  return Cases;
}

TEST (PcdLayoutTest, DamagedTablesAreRefusedInsideTheData) {
  for (const TableCase &C : DamagedCurrentConfigurations ()) {
    // The bytes are cut before the heap copy is made; passing a smaller size with the full buffer
    // would leave an overread unnoticed.
    const Bytes Cut = C.DataSize == 0 ? C.Image : Bytes (C.Image.begin (), C.Image.begin () + C.DataSize);
    Exact Image (Cut);
    PCD_CURRENT_CONFIG *pCurrent = nullptr;
    EXPECT_EQ (GetPcdCurrentConfig (Header (Image), Image.size (), &pCurrent), EFI_VOLUME_CORRUPTED) << C.Name;
    EXPECT_EQ (pCurrent, nullptr) << C.Name;
  }

  // The same checks guard input and output.
  Bytes Input = Partition (CurrentConfig (1, 0, 0), ConfInput (1), ConfOutput (1));
  // The input table starts at 60 + 56 = 116. The header's checksum covers only its own 60 bytes
  // and stays right.
  Input[116 + 20] ^= 1;
  Exact Image (Input);
  PCD_CONFIG_INPUT  *pInput  = nullptr;
  PCD_CONFIG_OUTPUT *pOutput = nullptr;
  EXPECT_EQ (GetPcdConfInput (Header (Image), Image.size (), &pInput), EFI_VOLUME_CORRUPTED);
  // The output table fills bytes 164 to 211, so one byte less cuts its end. With the full size it
  // is found, even though the input before it is damaged.
  EXPECT_EQ (GetPcdConfOutput (Header (Image), Image.size () - 1, &pOutput), EFI_VOLUME_CORRUPTED);
  EXPECT_EQ (GetPcdConfOutput (Header (Image), Image.size (), &pOutput), EFI_SUCCESS);

  // Too few bytes for the fixed part: refused before any field is read.
  EXPECT_FALSE (IsPcdCurrentConfHeaderValid (nullptr, 100));
  Exact Tiny (Bytes (10, 0));
  EXPECT_FALSE (IsPcdConfInputHeaderValid (Tiny.get<PCD_CONFIG_INPUT> (), Tiny.size ()));
  EXPECT_FALSE (IsPcdConfOutputHeaderValid (Tiny.get<PCD_CONFIG_OUTPUT> (), Tiny.size ()));
}

TEST (PcdLayoutTest, DamagedExtensionTablesEndTheWalk) {
  struct Case {
    const char *Name;
    Bytes       Extension;
    size_t      Cut;   // bytes of the extension table kept
  };
  Bytes ZeroLength = PartitionSizeChange (1);
  // A walk that advances by this length would stay at the same offset for ever, so 0 must be
  // refused.
  Put16 (ZeroLength, 2, 0);
  Bytes ShortSizeChange = PartitionSizeChange (1);
  Put16 (ShortSizeChange, 2, 8);
  Bytes TooManyMembers = InterleaveInformation (1, { { 1, 1, 0, 1 } });
  // Two members need 24 + 96 = 120 bytes, but the table's length is 72.
  Put8 (TooManyMembers, 6, 2);   // two members claimed, one there
  Bytes ShortInterleave = InterleaveInformation (1, {});
  Put16 (ShortInterleave, 2, 20);
  const Case Cases[] = {
    { "head cut", PartitionSizeChange (1), 2 },
    { "length past the table", PartitionSizeChange (1), 12 },
    { "length 0", ZeroLength, 16 },
    { "partition size change below 16", ShortSizeChange, 8 },
    { "members past the length", TooManyMembers, TooManyMembers.size () },
    { "interleave information below 24", ShortInterleave, 20 },
  };
  for (const Case &C : Cases) {
    Exact Table (Bytes (C.Extension.begin (), C.Extension.begin () + static_cast<ptrdiff_t>(C.Cut)));
    PCAT_TABLE_HEADER *pExtension = nullptr;
    EXPECT_EQ (GetPcdExtensionTable (Table.get (), Table.size (), 0, &pExtension), EFI_VOLUME_CORRUPTED) << C.Name;
    EXPECT_EQ (pExtension, nullptr) << C.Name;
  }
  PCAT_TABLE_HEADER *pExtension = nullptr;
  EXPECT_EQ (GetPcdExtensionTable (nullptr, 16, 0, &pExtension), EFI_INVALID_PARAMETER);
  Exact Table (PartitionSizeChange (1));
  // Offset 16 equals the size: a clean end of the walk, not damage.
  EXPECT_EQ (GetPcdExtensionTable (Table.get (), Table.size (), 16, &pExtension), EFI_NOT_FOUND);
}

TEST (PcdMemberOrderTest, ChannelThenController) {
  struct Place {
    uint16_t Channel;
    uint16_t Imc;
  };
  // Sorts pointers to the DIMMs and returns their original indexes in the new order. Dimms has its
  // full size from the start, so the pointers stay valid. In the six-way example below, indexes 0,
  // 4 and 2 have an even channel + controller and come first, on channels 0, 1 and 2; the odd ones
  // follow as 3, 1, 5.
  auto Order = [] (const std::vector<Place> &Places, bool SixWay) {
    std::vector<DIMM> Dimms (Places.size ());
    std::vector<DIMM *> Pointers;
    for (size_t I = 0; I < Places.size (); ++I) {
      Dimms[I].ChannelId = Places[I].Channel;
      Dimms[I].ImcId     = Places[I].Imc;
      Dimms[I].DimmID    = static_cast<UINT16>(I);
      Pointers.push_back (&Dimms[I]);
    }
    std::vector<int> Ids;
    // The elements are pointers, so the comparison functions receive pointers to DIMM pointers.
    EXPECT_EQ (BubbleSort (Pointers.data (), static_cast<UINT32>(Pointers.size ()), sizeof (DIMM *),
                           SixWay ? CompareDimmOrderInInterleaveSet6Way : CompareDimmOrderInInterleaveSet),
               EFI_SUCCESS);
    for (DIMM *p : Pointers) {
      Ids.push_back (p->DimmID);
    }
    return Ids;
  };

  // Channel first, then controller.
  EXPECT_EQ (Order ({ { 1, 0 }, { 0, 1 }, { 0, 0 }, { 1, 1 } }, false), (std::vector<int>{ 2, 1, 0, 3 }));
  // Ties keep their match order.
  EXPECT_EQ (Order ({ { 1, 1 }, { 0, 0 }, { 1, 1 } }, false), (std::vector<int>{ 1, 0, 2 }));
  // Six: even channel + controller first, each half by channel.
  EXPECT_EQ (Order ({ { 0, 0 }, { 1, 0 }, { 2, 0 }, { 0, 1 }, { 1, 1 }, { 2, 1 } }, true),
             (std::vector<int>{ 0, 4, 2, 3, 1, 5 }));

  DIMM  One{};
  DIMM *pOne  = &One;
  DIMM *pNone = nullptr;
  // Null can stand for the element's address or for the DIMM pointer stored there; either way the
  // result is 0, the same as a tie.
  EXPECT_EQ (CompareDimmOrderInInterleaveSet (&pOne, nullptr), 0);
  EXPECT_EQ (CompareDimmOrderInInterleaveSet6Way (&pNone, &pOne), 0);
}

}  // namespace
