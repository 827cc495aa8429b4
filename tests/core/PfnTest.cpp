// PFN info block on an in-memory namespace: the usable area it describes,
// block reads and writes inside it, and blocks that do not fit refused.

#include <core/Pfn.h>

#include <Library/MemoryAllocationLib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr UINT64  kMiB = 0x100000ull;

const EFI_GUID  kParent = { 0x99887766, 0x5544, 0x3322, { 8, 7, 6, 5, 4, 3, 2, 1 } };

struct MemNamespace {
  std::vector<UINT8>     Bytes;
  bool                   FailAll = false;
  NAMESPACE_BYTE_ACCESS  Access{};

  explicit MemNamespace (UINT64 Size) : Bytes (Size, 0) { Access = { this, &Read, &Write, Size }; }

  static bool Outside (MemNamespace *pNs, UINT64 Offset, UINT64 Length) {
    if (Offset > pNs->Bytes.size () || Length > pNs->Bytes.size () - Offset) {
      ADD_FAILURE () << "access outside the namespace at " << Offset;
      return true;
    }
    return false;
  }
  static EFI_STATUS Read (VOID *pContext, UINT64 Offset, VOID *pBuffer, UINT64 Length) {
    auto  *pNs = static_cast<MemNamespace *>(pContext);
    if (pNs->FailAll) {
      return EFI_DEVICE_ERROR;
    }
    if (Outside (pNs, Offset, Length)) {
      return EFI_INVALID_PARAMETER;
    }
    std::memcpy (pBuffer, pNs->Bytes.data () + Offset, Length);
    return EFI_SUCCESS;
  }
  static EFI_STATUS Write (VOID *pContext, UINT64 Offset, const VOID *pBuffer, UINT64 Length) {
    auto  *pNs = static_cast<MemNamespace *>(pContext);
    if (pNs->FailAll) {
      return EFI_DEVICE_ERROR;
    }
    if (Outside (pNs, Offset, Length)) {
      return EFI_INVALID_PARAMETER;
    }
    std::memcpy (pNs->Bytes.data () + Offset, pBuffer, Length);
    return EFI_SUCCESS;
  }

  void PutInfo (UINT64 DataOff, UINT32 StartPad, UINT32 EndTrunc, bool Signed = true) {
    PFN_INFO  Info{};
    if (Signed) {
      std::memcpy (Info.Signature, "NVDIMM_PFN_INFO", 16);
    }
    Info.DataOff  = DataOff;
    Info.StartPad = StartPad;
    Info.EndTrunc = EndTrunc;
    std::memcpy (Bytes.data () + PFN_INFO_OFFSET, &Info, sizeof (Info));
  }
};

struct PfnHolder {
  PFN  *p = nullptr;
  ~PfnHolder () { ReleasePool (p); }
};

TEST (Pfn, InfoBlockPlacesTheUserData)
{
  struct {
    UINT64   DataOff;
    UINT32   StartPad;
    UINT32   EndTrunc;
    bool     Signed;
    UINT64   Usable;
    UINT64   Block0;
  } const Cases[] = {
    { 0x200000, 0, 0, true, 14 * kMiB, 0x200000 },
    { 0x200000, 0x1000, 0x3000, true, 14 * kMiB - 0x4000, 0x201000 },
    // The signature is not checked.
    { 0x10000, 0, 0, false, 16 * kMiB - 0x10000, 0x10000 },
  };

  for (const auto &Case : Cases) {
    MemNamespace  Ns (16 * kMiB);
    PfnHolder     Pfn;
    UINT64        Usable = 0;
    Ns.PutInfo (Case.DataOff, Case.StartPad, Case.EndTrunc, Case.Signed);
    ASSERT_EQ (PfnInit (16 * kMiB, 4096, &kParent, &Ns.Access, &Pfn.p, &Usable), EFI_SUCCESS);
    EXPECT_EQ (Usable, Case.Usable);
    EXPECT_EQ (Pfn.p->DataOffset, Case.DataOff);
    EXPECT_EQ (Pfn.p->StartPad, Case.StartPad);
    EXPECT_EQ (std::memcmp (&Pfn.p->ParentUuid, &kParent, sizeof (kParent)), 0);

    std::vector<UINT8>  Block (4096), Back (4096);
    for (size_t i = 0; i < Block.size (); i++) {
      Block[i] = static_cast<UINT8>(i * 13 + 1);
    }
    const UINT64  Last = Case.Usable / 4096 - 1;
    ASSERT_EQ (PfnWrite (Pfn.p, 0, Block.data ()), EFI_SUCCESS);
    EXPECT_EQ (std::memcmp (Ns.Bytes.data () + Case.Block0, Block.data (), 4096), 0);
    ASSERT_EQ (PfnWrite (Pfn.p, Last, Block.data ()), EFI_SUCCESS);
    EXPECT_EQ (std::memcmp (Ns.Bytes.data () + Case.Block0 + Last * 4096, Block.data (), 4096), 0);
    ASSERT_EQ (PfnRead (Pfn.p, Last, Back.data ()), EFI_SUCCESS);
    EXPECT_EQ (Back, Block);
    // The block past the usable area is refused, not written into the truncated end.
    EXPECT_EQ (PfnRead (Pfn.p, Last + 1, Back.data ()), EFI_INVALID_PARAMETER);
    EXPECT_EQ (PfnWrite (Pfn.p, Last + 1, Block.data ()), EFI_INVALID_PARAMETER);
    EXPECT_EQ (PfnRead (Pfn.p, ~0ull, Back.data ()), EFI_INVALID_PARAMETER);
  }
}

TEST (Pfn, InfoBlockThatDoesNotFitIsRefused)
{
  struct {
    const char  *Name;
    UINT64      DataOff;
    UINT32      StartPad;
    UINT32      EndTrunc;
  } const Cases[] = {
    { "data offset past the end", 16 * kMiB + 1, 0, 0 },
    { "data offset huge", ~0ull - 0x1000, 0x2000, 0 },
    { "pad and truncation past the end", 8 * kMiB, 0x7FFFFFFF, 0x7FFFFFFF },
    { "truncation past the end", 0x200000, 0, 14 * kMiB + 1 },
  };

  for (const auto &Case : Cases) {
    MemNamespace  Ns (16 * kMiB);
    PfnHolder     Pfn;
    UINT64        Usable = 0x1234;
    Ns.PutInfo (Case.DataOff, Case.StartPad, Case.EndTrunc);
    EXPECT_EQ (PfnInit (16 * kMiB, 4096, &kParent, &Ns.Access, &Pfn.p, &Usable), EFI_VOLUME_CORRUPTED) << Case.Name;
    EXPECT_EQ (Pfn.p, nullptr) << Case.Name;
    EXPECT_EQ (Usable, 0x1234u) << Case.Name;
  }
}

TEST (Pfn, ArgumentsAndFailedReadsAreReturned)
{
  MemNamespace  Ns (16 * kMiB);
  PfnHolder     Pfn;
  Ns.PutInfo (0x200000, 0, 0);

  EXPECT_EQ (PfnInit (16 * kMiB, 4096, nullptr, &Ns.Access, &Pfn.p, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PfnInit (16 * kMiB, 4096, &kParent, nullptr, &Pfn.p, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PfnInit (16 * kMiB, 0, &kParent, &Ns.Access, &Pfn.p, nullptr), EFI_INVALID_PARAMETER);
  // More bytes than the namespace has, and a namespace too small for its info block.
  EXPECT_EQ (PfnInit (32 * kMiB, 4096, &kParent, &Ns.Access, &Pfn.p, nullptr), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PfnInit (8191, 4096, &kParent, &Ns.Access, &Pfn.p, nullptr), EFI_INVALID_PARAMETER);

  Ns.FailAll = true;
  EXPECT_EQ (PfnInit (16 * kMiB, 4096, &kParent, &Ns.Access, &Pfn.p, nullptr), EFI_DEVICE_ERROR);
  EXPECT_EQ (Pfn.p, nullptr);

  Ns.FailAll = false;
  ASSERT_EQ (PfnInit (16 * kMiB, 4096, &kParent, &Ns.Access, &Pfn.p, nullptr), EFI_SUCCESS);
  std::vector<UINT8>  Block (4096);
  Ns.FailAll = true;
  EXPECT_EQ (PfnRead (Pfn.p, 0, Block.data ()), EFI_DEVICE_ERROR);
  EXPECT_EQ (PfnWrite (Pfn.p, 0, Block.data ()), EFI_DEVICE_ERROR);
  EXPECT_EQ (PfnRead (nullptr, 0, Block.data ()), EFI_INVALID_PARAMETER);
  EXPECT_EQ (PfnWrite (Pfn.p, 0, nullptr), EFI_INVALID_PARAMETER);
}

}  // namespace
