// The seam: the three services the operating-system layer calls. Nothing
// thrown inside the simulator gets past them.
#include <sim/Keeper.h>
#include <sim/SimPlatform.h>
#include <sim/Tables.h>

#include <cstring>

namespace sim {

bool DeviceIoControl(uint16_t DeviceHandle, uint32_t ControlCode, const void *Request, uint32_t RequestSize,
                     void *Reply, uint32_t ReplySize, uint32_t *BytesReturned) {
  try {
    detail::Keeper &K = detail::State();
    // Held for the whole request, so requests from several threads run one after another on the
    // shared Keeper. The mutex is recursive, so code called below may lock it again.
    std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
    return detail::HandleDeviceRequest(K, DeviceHandle, ControlCode, static_cast<const uint8_t *>(Request),
                                       RequestSize, static_cast<uint8_t *>(Reply), ReplySize, BytesReturned);
  } catch (...) {
    if (BytesReturned != nullptr) {
      *BytesReturned = 0;
    }
    return false;
  }
}

uint32_t GetSystemFirmwareTable(uint32_t Provider, uint32_t TableId, void *Buffer, uint32_t BufferSize) {
  try {
    TableKind Kind;
    if (!TableForQuery(Provider, TableId, &Kind)) {
      return 0;
    }
    detail::Keeper &K = detail::State();
    std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
    if (detail::LoadedPlatform(K) == nullptr) {
      return 0;
    }
    // A reference into the Keeper's cache; the guard must stay held until the copy below is done.
    const std::vector<uint8_t> &Table = detail::CachedTable(K, Kind);
    if (Table.empty() || Table.size() > 0xFFFFFFFFu) {
      return 0;
    }
    // The size is returned even when nothing is copied, so a caller can ask first and allocate
    // then. For a table of 300 bytes, a buffer of 200 gets nothing written and the result is still
    // 300.
    const uint32_t Size = static_cast<uint32_t>(Table.size());
    if (Buffer != nullptr && BufferSize >= Size) {
      std::memcpy(Buffer, Table.data(), Size);
    }
    return Size;
  } catch (...) {
    return 0;
  }
}

const char *DriverVersion() {
  try {
    detail::Keeper &K = detail::State();
    std::lock_guard<std::recursive_mutex> Guard(K.Mutex);
    const Platform *P = detail::LoadedPlatform(K);
    // The text is copied into the Keeper so that the returned pointer does not depend on the
    // platform, which may be replaced later.
    K.DriverVersionText = P != nullptr ? P->Topo.DriverVersion : std::string("0.0.0.0");
    return K.DriverVersionText.c_str();
  } catch (...) {
    return "0.0.0.0";
  }
}

}  // namespace sim
