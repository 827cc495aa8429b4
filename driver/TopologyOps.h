/** @file
  The configuration-protocol operations that describe the platform rather
  than single modules: the sockets' mapped-memory limits (PCAT socket or die
  SKU tables), the memory topology of every module, DDR and persistent (PMTT
  and SMBIOS, or SMBIOS alone when the PMTT cannot be used), and what the
  platform firmware supports (PCAT and NFIT capabilities).
**/

#ifndef DRIVER_TOPOLOGY_OPS_H_
#define DRIVER_TOPOLOGY_OPS_H_

#include <Base.h>
#include <driver/NvmDimmConfig.h>

/// Records of a topology array.
#define MAX_TOPOLOGY_DIMMS  128

/// Characters of TOPOLOGY_DIMM_INFO.DeviceLocator, terminator included.
#define TOPOLOGY_DEVICE_LOCATOR_LENGTH  128
/// Characters of TOPOLOGY_DIMM_INFO.BankLabel, terminator included.
#define TOPOLOGY_BANK_LABEL_LENGTH      32

/// Namespace block sizes the driver offers.
#define SUPPORTED_BLOCK_SIZES_COUNT  8

#define PMTT_INFO_SIGNATURE  SIGNATURE_64 ('P', 'M', 'T', 'T', 'I', 'N', 'F', 'O')

/// One socket's (or, from PCAT revision 0x11 on, one die's) memory limits.
typedef struct _SOCKET_SKU_INFO {
  /// The SKU table's socket id, or the logical socket id of the die.
  UINT16  SocketId;
  /// Bytes.
  UINT64  MappedMemoryLimit;
  /// Bytes.
  UINT64  TotalMappedMemory;
} SOCKET_SKU_INFO;

/// One memory module of the platform, DDR or persistent.
typedef struct _TOPOLOGY_DIMM_INFO {
  /// 1 or 2: the PMTT revision it was built from; 0 from SMBIOS alone.
  UINT8   PmttRevision;
  /// MEMORYTYPE_ (common/NvmRecords.h).
  UINT8   MemoryType;
  /// SMBIOS handle (a persistent module's DimmID too).
  UINT16  PhysicalId;
  /// NFIT device handle of a persistent module; 0 otherwise.
  UINT32  DimmHandle;
  /// The PMTT socket id shifted right by 4; 0 from SMBIOS.
  UINT16  NodeControllerId;
  UINT16  SocketId;
  /// PMTT revision 2 only.
  UINT16  DieId;
  UINT16  ImcId;
  UINT16  ChannelId;
  UINT16  ChannelPos;
  /// Bytes, from SMBIOS.
  UINT64  Capacity;
  CHAR16  DeviceLocator[TOPOLOGY_DEVICE_LOCATOR_LENGTH];
  CHAR16  BankLabel[TOPOLOGY_BANK_LABEL_LENGTH];
} TOPOLOGY_DIMM_INFO;

/// One module of the PMTT, as MapSockets lists it.
typedef struct {
  LIST_ENTRY  PmttNode;
  UINT64      Signature;
  /// 1 or 2.
  UINT8       PmttVersion;
  /// Revision 2 only; 0 otherwise.
  UINT16      DieId;
  UINT16      ChannelId;
  UINT16      ChannelPos;
  UINT16      SmbiosHandle;
  UINT16      SocketId;
  UINT16      ImcId;
} PMTT_INFO;

#define PMTT_INFO_FROM_NODE(a)  BASE_CR (a, PMTT_INFO, PmttNode)

/// What the platform firmware supports. The caller clears it and releases
/// the two arrays it points to.
typedef struct _SYSTEM_CAPABILITIES_INFO {
  UINT8   PlatformConfigSupported;
  UINT8   Reserved;
  /// A power-of-two exponent.
  UINT16  InterleaveAlignmentSize;
  /// Bit 0 1LM, bit 1 2LM, bit 2 App Direct.
  UINT8   MemoryModesSupported;
  /// Bits 0-1 current volatile mode, 2-3 allowed App Direct mode, 4-5
  /// allowed volatile mode.
  UINT8   MemoryModesState;
  UINT16  InterleaveFormatsSupportedNum;
  /// Pool array of InterleaveFormatsSupportedNum format words, or NULL.
  UINT32  *pInterleaveFormatsSupported;
  /// Pool copy: low byte channel, high byte iMC interleave size; NULL for
  /// PCAT revisions 1-2.
  UINT16  *pInterleaveSize;
  UINT64  MinNsSize;
  UINT64  NsBlockSizes[SUPPORTED_BLOCK_SIZES_COUNT];
  UINT8   AppDirectMirrorSupported;
  UINT8   DimmSpareSupported;
  UINT8   AppDirectMigrationSupported;
  UINT8   RenameNsSupported;
  UINT8   GrowAppDirectNsSupported;
  UINT8   ShrinkAppDirectNsSupported;
  UINT8   Reserved1[2];
  UINT8   InitiateScrubSupported;
  UINT64  AlignmentA;
  UINT64  AlignmentB;
  /// The memory controller is flushed to the persistence domain on power loss.
  UINT8   AdrSupported;
  UINT8   EraseDeviceDataSupported;
  UINT8   EnableDeviceSecuritySupported;
  UINT8   DisableDeviceSecuritySupported;
  UINT8   UnlockDeviceSecuritySupported;
  UINT8   FreezeDeviceSecuritySupported;
  UINT8   ChangeDevicePassphraseSupported;
  UINT8   ChangeMasterPassphraseSupported;
  UINT8   MasterEraseDeviceDataSupported;
} SYSTEM_CAPABILITIES_INFO;

/**
  Slot 7. One record per socket SKU table (PCAT revisions 1-2) or die SKU
  table (revisions 0x11-0x13, 0x31-0x32). A platform without socket SKU
  tables (revisions 1-2) succeeds with both outputs untouched.

  @param[in]  pThis         The protocol instance.
  @param[out] pSocketCount  Records in *ppSockets.
  @param[out] ppSockets     A new pool array the caller releases.

  @retval EFI_SUCCESS            Done.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_FOUND          No parsed PCAT, or an unknown revision.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
  @retval EFI_DEVICE_ERROR       A table of the count is missing.
  @retval others                 A die's logical socket id could not be had.
  On failure *ppSockets is NULL: no half-filled array is handed out.
**/
EFI_STATUS
EFIAPI
GetSockets (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT UINT32                   *pSocketCount,
  OUT SOCKET_SKU_INFO          **ppSockets
  );

/**
  Slot 21. Fills what the platform firmware supports from the parsed PCAT
  and NFIT and the driver's alignments.

  @param[in]     pThis        The protocol instance.
  @param[in,out] pSysCapInfo  Cleared by the caller; the caller releases
                              pInterleaveFormatsSupported and pInterleaveSize.

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_STARTED        The PCAT or the NFIT is not parsed.
  @retval EFI_UNSUPPORTED        Not exactly one platform-capability table.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out; nothing is left allocated.
**/
EFI_STATUS
EFIAPI
GetSystemCapabilitiesInfo (
  IN     NVMDIMM_CONFIG_PROTOCOL   *pThis,
  IN OUT SYSTEM_CAPABILITIES_INFO  *pSysCapInfo
  );

/**
  Slot 40. Every memory module of the platform from the PMTT and SMBIOS, or
  from SMBIOS alone when the PMTT cannot be used; persistent modules first,
  then DDR5, DDR4 and unknown ones, each type in table order.

  @param[in]  pThis                 The protocol instance.
  @param[out] ppTopologyDimm        A new pool array of MAX_TOPOLOGY_DIMMS
                                    records the caller releases.
  @param[out] pTopologyDimmsNumber  Records filled.

  @retval EFI_SUCCESS           Done.
  @retval EFI_DEVICE_ERROR      A NULL argument, or no SMBIOS table.
  @retval EFI_OUT_OF_RESOURCES  Memory ran out.
  @retval others                The SMBIOS table could not be walked or
                                sorted; the records made so far stand.
**/
EFI_STATUS
EFIAPI
GetSystemTopology (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT TOPOLOGY_DIMM_INFO       **ppTopologyDimm,
  OUT UINT16                   *pTopologyDimmsNumber
  );

/**
  The topology from SMBIOS alone: one record per memory device of type
  DDR4, DDR5 or logical non-volatile. Arguments and results as
  GetSystemTopology.
**/
EFI_STATUS
GetSystemTopologyFromSmbios (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  OUT TOPOLOGY_DIMM_INFO       **ppTopologyDimm,
  OUT UINT16                   *pTopologyDimmsNumber
  );

/**
  Lists the PMTT's modules (at most MAX_TOPOLOGY_DIMMS) as PMTT_INFO nodes:
  revision 1 from a walk of a fresh copy of the table, revision 2 from the
  parsed PMTT, DDR modules before persistent ones.

  @param[in,out] pList  Made empty, then filled; the caller releases the
                        nodes, also on failure.

  @retval EFI_SUCCESS            Listed.
  @retval EFI_INVALID_PARAMETER  pList is NULL.
  @retval EFI_NOT_FOUND          Revision 2 without a parsed PMTT, or a
                                 revision-1 table whose modules are all
                                 unlisted in SMBIOS.
  @retval EFI_UNSUPPORTED        Another revision.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
  @retval others                 The PMTT could not be had.
**/
EFI_STATUS
MapSockets (
  IN OUT LIST_ENTRY  *pList
  );

/// Releases every PMTT_INFO node of the list and leaves it empty.
VOID
FreePmttInfoList (
  IN OUT LIST_ENTRY  *pList
  );

/**
  BubbleSort order of TOPOLOGY_DIMM_INFO records: persistent modules first,
  then by falling memory type.

  @retval 0   The types are equal.
  @retval 1   The two are to be swapped.
  @retval -1  They stay.
**/
INT32
TopologyMemoryTypeCompare (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  );

/// Ascending order of two UINT16 values: -1, 0 or 1.
INT32
Uint16Compare (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  );

#endif // DRIVER_TOPOLOGY_OPS_H_
