/*
 * Reports the platform's socket limits, its memory devices and its capabilities as fixed-layout
 * records. Sockets and memory devices each have one reader that fetches a pool array from the
 * driver, and a counting export and a filling export share it, so the count a caller gets is the
 * one the filling export later expects. The readers set their outputs to NULL and 0 first, which
 * lets the exports release the array on a single path after success or failure. Capabilities come
 * from the operating system layer instead and are spread over flag bytes.
 */
#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <Library/MemoryAllocationLib.h>
#include <common/CommandStatus.h>
#include <driver/NvmDimmConfig.h>
#include <driver/TopologyOps.h>
#include <os/Os.h>
#include <shim/DebugLog.h>

/// UTF-16 units of the device locator and of the bank label that a topology record takes.
#define TOPOLOGY_LOCATOR_UNITS  64
// The record's bank_label has room for 64 units; the 48 behind these stay as the caller left them.
#define TOPOLOGY_LABEL_UNITS    16

/// The smallest alignment the capabilities report.
#define NVM_CAPABILITIES_MIN_ALIGNMENT  SIZE_1GB

/**
  The socket limits. A platform without them (no table) is a failure here,
  logged under pExport.

  @return 0 with *ppSockets a pool array the caller releases; 267.
**/
static INT32
ReadSocketTable (
  IN  const CHAR8      *pExport,
  OUT SOCKET_SKU_INFO  **ppSockets,
  OUT UINT32           *pSocketCount
  )
{
  EFI_STATUS  Status;

  *ppSockets    = NULL;
  *pSocketCount = 0;
  Status        = gNvmDimmConfigProtocol.GetSockets (&gNvmDimmConfigProtocol, pSocketCount, ppSockets);
  if (EFI_ERROR (Status)) {
    NVM_API_ERR (pExport, "Failed to get the sockets. Return code %d\n", (INT32)Status);
    return NVM_ERR_UNKNOWN;
  }

  // The driver can succeed and still give no table; that case gets its own message but the same
  // return code as a failed call.
  if (*ppSockets == NULL) {
    NVM_API_ERR (pExport, "Platform does not support socket SKU limits.\n");
    *pSocketCount = 0;
    return NVM_ERR_UNKNOWN;
  }

  return NVM_SUCCESS;
}

static VOID
FillSocket (
  IN  const SOCKET_SKU_INFO  *pInfo,
  OUT NVM_SOCKET             *pSocket
  )
{
  pSocket->socket_id          = pInfo->SocketId;
  pSocket->mapped_memory_limit = pInfo->MappedMemoryLimit;
  pSocket->total_mapped_memory = pInfo->TotalMappedMemory;
}

NVM_API int
nvm_get_number_of_sockets (
  uint32_t  *pCount
  )
{
  SOCKET_SKU_INFO  *pSockets;
  UINT32           SocketCount;
  INT32            Result;

  // Initialisation comes before the NULL test here, so its failure wins over a NULL pCount;
  // nvm_get_sockets and nvm_get_socket test the pointer first.
  NVM_API_INIT_OR_RETURN ();
  if (pCount == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  Result = ReadSocketTable (__func__, &pSockets, &SocketCount);
  // The caller's count is written on success only; on failure it keeps its old value.
  if (Result == NVM_SUCCESS) {
    *pCount = SocketCount;
  }

  ReleasePool (pSockets);
  return Result;
}

NVM_API int
nvm_get_sockets (
  NVM_SOCKET  *pSockets,
  uint16_t    Count
  )
{
  SOCKET_SKU_INFO  *pInfos;
  UINT32           SocketCount;
  UINT32           Index;
  INT32            Result;

  if (pSockets == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  NVM_API_INIT_OR_RETURN ();
  Result = ReadSocketTable (__func__, &pInfos, &SocketCount);
  // A differing Count is refused before any record is written, and the loop below then does not
  // run because it also tests Result.
  if (Result == NVM_SUCCESS && SocketCount != Count) {
    Result = NVM_ERR_BAD_SIZE;
  }

  for (Index = 0; Result == NVM_SUCCESS && Index < SocketCount && Index < Count; Index++) {
    FillSocket (&pInfos[Index], &pSockets[Index]);
  }

  ReleasePool (pInfos);
  return Result;
}

NVM_API int
nvm_get_socket (
  uint16_t    SocketId,
  NVM_SOCKET  *pSocket
  )
{
  SOCKET_SKU_INFO  *pInfos;
  UINT32           SocketCount;
  UINT32           Index;
  INT32            Result;

  if (pSocket == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  NVM_API_INIT_OR_RETURN ();
  Result = ReadSocketTable (__func__, &pInfos, &SocketCount);
  // The scan does not stop at a match, so if two entries shared an id the later one would stay in
  // the record. An id that no entry has leaves the record untouched and still returns success.
  for (Index = 0; Result == NVM_SUCCESS && Index < SocketCount; Index++) {
    if (pInfos[Index].SocketId == SocketId) {
      FillSocket (&pInfos[Index], pSocket);
    }
  }

  ReleasePool (pInfos);
  return Result;
}

/**
  The platform's memory devices; failures are logged under pExport.

  @return 0 with *ppTopology a pool array the caller releases; 267.
**/
static INT32
ReadTopology (
  IN  const CHAR8         *pExport,
  OUT TOPOLOGY_DIMM_INFO  **ppTopology,
  OUT UINT16              *pTopologyCount
  )
{
  EFI_STATUS  Status;

  *ppTopology     = NULL;
  *pTopologyCount = 0;
  Status          = gNvmDimmConfigProtocol.GetSystemTopology (&gNvmDimmConfigProtocol, ppTopology, pTopologyCount);
  if (EFI_ERROR (Status)) {
    NVM_API_ERR (pExport, "Failed to get the system topology. Return code %d\n", (INT32)Status);
    // Clearing the pointer after this release matters: the callers release the array again on
    // every outcome, and a stale pointer would be freed twice.
    ReleasePool (*ppTopology);
    *ppTopology = NULL;
    return NVM_ERR_UNKNOWN;
  }

  if (*ppTopology == NULL) {
    NVM_API_ERR (pExport, "Could not read the system topology.\n");
    return NVM_ERR_UNKNOWN;
  }

  // The cap sits in the shared reader, so the counting and the filling export see the same number.
  if (*pTopologyCount > MAX_TOPOLOGY_DIMMS) {
    *pTopologyCount = MAX_TOPOLOGY_DIMMS;
  }

  return NVM_SUCCESS;
}

static VOID
FillTopology (
  IN  UINT16               PhysicalId,
  IN  UINT8                MemoryType,
  IN  const CHAR16         *pDeviceLocator,
  IN  const CHAR16         *pBankLabel,
  OUT NVM_MEMORY_TOPOLOGY  *pRecord
  )
{
  pRecord->physical_id = PhysicalId;
  pRecord->memory_type = MemoryType;
  // Copies a fixed 128 bytes, and 32 for the label, without looking for a terminator; both sources
  // must be at least that long, and none is added.
  CopyBytes (pRecord->device_locator, pDeviceLocator, TOPOLOGY_LOCATOR_UNITS * sizeof (CHAR16));
  CopyBytes (pRecord->bank_label, pBankLabel, TOPOLOGY_LABEL_UNITS * sizeof (CHAR16));
}

NVM_API int
nvm_get_number_of_memory_topology_devices (
  uint32_t  *pCount
  )
{
  TOPOLOGY_DIMM_INFO  *pTopology;
  UINT16              TopologyCount;
  UINT32              DimmCount;
  INT32               Result;

  NVM_API_INIT_OR_RETURN ();
  if (pCount == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  Result = ReadTopology (__func__, &pTopology, &TopologyCount);
  // Only the count is needed, so the array goes back at once, before the exits below.
  ReleasePool (pTopology);
  if (Result != NVM_SUCCESS) {
    return Result;
  }

  if (nvm_get_number_of_devices (&DimmCount) != NVM_SUCCESS) {
    NVDIMM_ERR ("Failed to get number of PM devices\n");
    return NVM_ERR_UNKNOWN;
  }

  *pCount = TopologyCount + DimmCount;
  return NVM_SUCCESS;
}

NVM_API int
nvm_get_memory_topology (
  NVM_MEMORY_TOPOLOGY  *pRecords,
  uint8_t              Count
  )
{
  TOPOLOGY_DIMM_INFO  *pTopology;
  DIMM_INFO           *pDimms;
  UINT16              TopologyCount;
  UINT32              DimmCount;
  UINT32              Index;
  INT32               Result;
  EFI_STATUS          Status;

  if (pRecords == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  NVM_API_INIT_OR_RETURN ();
  // The module count's own failure code is passed on here, while
  // nvm_get_number_of_memory_topology_devices turns it into NVM_ERR_UNKNOWN.
  Result = nvm_get_number_of_devices (&DimmCount);
  if (Result != NVM_SUCCESS) {
    NVDIMM_ERR ("Failed to get number of PM devices\n");
    return Result;
  }

  // Set before the first step that can fail, since the release at the end also runs when nothing
  // was allocated.
  pDimms = NULL;
  Result = ReadTopology (__func__, &pTopology, &TopologyCount);
  // With 12 platform devices and 6 modules Count must be 18; any other value returns
  // NVM_ERR_BAD_SIZE with no record written.
  if (Result == NVM_SUCCESS && (UINT32)TopologyCount + DimmCount != Count) {
    Result = NVM_ERR_BAD_SIZE;
  }

  if (Result == NVM_SUCCESS) {
    // Without modules one record is still allocated, so a NULL result means that memory ran out
    // and not that the size was zero.
    pDimms = (DIMM_INFO *)AllocateZeroPool (sizeof (DIMM_INFO) * (DimmCount == 0 ? 1 : DimmCount));
    // Preset so that a failed allocation takes the same error branch as a failed driver call.
    Status = EFI_OUT_OF_RESOURCES;
    if (pDimms != NULL) {
      Status = gNvmDimmConfigProtocol.GetDimms (&gNvmDimmConfigProtocol, DimmCount, 0, pDimms);
    }

    if (EFI_ERROR (Status)) {
      NVDIMM_ERR ("Failed to get DIMMs information. Return code %d\n", (INT32)Status);
      Result = NVM_ERR_UNKNOWN;
    }
  }

  if (Result == NVM_SUCCESS) {
    for (Index = 0; Index < TopologyCount; Index++) {
      FillTopology (pTopology[Index].PhysicalId, pTopology[Index].MemoryType, pTopology[Index].DeviceLocator,
                    pTopology[Index].BankLabel, &pRecords[Index]);
    }

    // Modules follow the platform's devices: with 12 devices, module 0 goes to record 12. Their
    // type is fixed, not read from the driver.
    for (Index = 0; Index < DimmCount; Index++) {
      FillTopology (pDimms[Index].DimmID, MEMORYTYPE_KOLVM, pDimms[Index].DeviceLocator, pDimms[Index].BankLabel,
                    &pRecords[TopologyCount + Index]);
    }
  }

  ReleasePool (pDimms);
  ReleasePool (pTopology);
  return Result;
}

NVM_API int
nvm_get_nvm_capabilities (
  NVM_CAPABILITIES  *pCapabilities
  )
{
  OS_PLATFORM_CAPABILITIES  Platform;
  UINT32                    Word;
  UINT8                     Feature;
  // Offsets of the flag bytes that all take the same value, the state of bit 22.
  static const UINT8        FeatureBytes[] = { 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 23, 24, 27, 28, 31 };
  UINTN                     Index;

  if (pCapabilities == NULL) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  NVM_API_INIT_OR_RETURN ();

  pCapabilities->features[0] = 1;
  pCapabilities->features[1] = 1;
  pCapabilities->features[2] = 1;
  // Clears everything behind the three fixed flags, 1,981 of 1,984 bytes. It must run before the
  // flags below are set; bytes 7, 16 to 21 and 29 get no later value and stay 0.
  ZeroBytes ((UINT8 *)pCapabilities + 3, sizeof (*pCapabilities) - 3);

  // The query's outcome is not examined, so whatever it leaves unfilled has to read as 0: flags
  // off and the smallest alignment.
  ZeroBytes (&Platform, sizeof (Platform));
  OsGetPlatformCapabilities (&Platform);
  Word    = Platform.Capabilities;
  // The comparison yields 0 or 1; storing the masked word itself in a byte would lose bit 22.
  Feature = (Word & BIT22) != 0;
  for (Index = 0; Index < ARRAY_SIZE (FeatureBytes); Index++) {
    pCapabilities->features[FeatureBytes[Index]] = Feature;
  }

  // Bytes 15 and 25 need bit 22 as well as their own bit, while 22, 26 and 30 depend on their own
  // bit alone. A word of 0x400004 sets byte 15 and leaves 25 at 0.
  pCapabilities->features[15] = ((Word & BIT2) != 0) && Feature;
  pCapabilities->features[22] = (Word & BIT6) != 0;
  pCapabilities->features[25] = ((Word & BIT0) != 0) && Feature;
  pCapabilities->features[26] = (Word & BIT20) != 0;
  pCapabilities->features[30] = (Word & BIT24) != 0;
  // Smaller values are raised to the floor: 0 or 2 MiB becomes 1 GiB, while 4 GiB is kept.
  pCapabilities->alignment    = Platform.Alignment < NVM_CAPABILITIES_MIN_ALIGNMENT ? NVM_CAPABILITIES_MIN_ALIGNMENT
                                                                                    : Platform.Alignment;
  // Only the low eight bits fit the record's byte.
  pCapabilities->platform_byte = (UINT8)Platform.Reserved;
  return NVM_SUCCESS;
}
