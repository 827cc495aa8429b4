// libFuzzer target of the SMBIOS structure table as the process's table:
// the walk, the strings of every structure, the memory-device lookups by
// handle and the topology that is read from the memory devices alone. The
// input is the table, copied into a buffer of exactly its size.

#include <Library/MemoryAllocationLib.h>
#include <core/Smbios.h>
#include <driver/TopologyOps.h>
#include <os/Os.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The handles of the memory devices the walk finds, and a few it cannot.
std::vector<UINT16>
WalkAndCollect (const UINT8 *pTable, const UINT8 *pBound)
{
  SMBIOS_STRUCTURE_POINTER  Pointer;
  std::vector<UINT16>       Handles = { 0x0000, 0xFFFF };
  CHAR16                    Text[8];

  Pointer.Raw = const_cast<UINT8 *>(pTable);
  while (Pointer.Raw < pBound && static_cast<size_t>(pBound - Pointer.Raw) >= sizeof (SMBIOS_STRUCTURE)) {
    const SMBIOS_STRUCTURE_POINTER  Current = Pointer;
    if (GetNextSmbiosStruct (&Pointer, pBound) != EFI_SUCCESS) {
      break;
    }
    for (UINT16 Number = 0; Number < 6; Number++) {
      GetSmbiosString (&Current, pBound, Number, Text, ARRAY_SIZE (Text));
    }
    GetSmbiosString (&Current, pBound, 1, Text, 1);
    if (Current.Hdr->Type == SMBIOS_TYPE_MEMORY_DEVICE && Handles.size () < 64) {
      const UINT16  Handle = Current.Hdr->Handle;
      Handles.push_back (Handle);
    }
  }
  return Handles;
}

}  // namespace

extern "C" int
LLVMFuzzerTestOneInput (const uint8_t *pData, size_t Size)
{
  // Exactly the bytes of the table, nothing beyond.
  UINT8  *pTable = static_cast<UINT8 *>(AllocateRawPool (Size));
  if (pTable == nullptr) {
    return 0;
  }
  if (Size > 0) {
    std::memcpy (pTable, pData, Size);
  }

  UINT8         *pSaved     = gOsSmbiosTable.pTable;
  const UINT32  SavedLength = gOsSmbiosTable.Length;
  gOsSmbiosTable.pTable       = pTable;
  gOsSmbiosTable.Length       = static_cast<UINT32>(Size);
  gOsSmbiosTable.MajorVersion = 3;
  gOsSmbiosTable.MinorVersion = 2;

  for (UINT16 Handle : WalkAndCollect (pTable, pTable + Size)) {
    SMBIOS_STRUCTURE_POINTER  Device;
    const UINT8               *pBound = nullptr;
    CHAR16                    Text[32];
    UINT8                     Type;

    if (FindSmbiosMemoryDevice (Handle, &Device, &pBound) == EFI_SUCCESS) {
      for (UINT16 Number = 1; Number < 4; Number++) {
        GetSmbiosString (&Device, pBound, Number, Text, ARRAY_SIZE (Text));
      }
    }
    GetSmbiosMemoryDeviceType (Handle, &Type);
  }

  // Only a non-NULL protocol is asked for; the walk reads the table alone.
  NVMDIMM_CONFIG_PROTOCOL  Protocol{};
  TOPOLOGY_DIMM_INFO       *pTopology = nullptr;
  UINT16                   Count      = 0;
  GetSystemTopologyFromSmbios (&Protocol, &pTopology, &Count);
  ReleasePool (pTopology);

  gOsSmbiosTable.pTable = pSaved;
  gOsSmbiosTable.Length = SavedLength;
  ReleasePool (pTable);
  return 0;
}
