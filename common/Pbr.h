/** @file
  Playback and record: a session of recorded device traffic, held in up to
  MAX_PARTITIONS partitions of data records, with tags that mark where every
  partition stood when a recorded command line began; the session image that
  is dumped to and loaded from files; and the protocol through which the
  command line drives it.

  There is one session per process, gPbrContext. The firmware-command and
  table records and the keeping of the context between processes are in
  common/PbrRecords.h.
**/

#ifndef COMMON_PBR_H_
#define COMMON_PBR_H_

#include <Base.h>

#define PBR_PROTOCOL_GUID \
  { 0x8761C5CC, 0x5DFC, 0x40CC, { 0x89, 0xC9, 0xB6, 0x35, 0xEA, 0x99, 0x23, 0x9F } }

inline EFI_GUID  gPbrProtocolGuid = PBR_PROTOCOL_GUID;

typedef UINT32 PBR_MODE;

/// Nothing is recorded or played back.
#define PBR_MODE_NORMAL    0u
#define PBR_MODE_RECORD    1u
#define PBR_MODE_PLAYBACK  2u

//
// Signatures: four ASCII characters in memory order.
//
#define PBR_MAIN_HEADER_SIG  SIGNATURE_32 ('P', 'B', 'R', 'H')
#define PBR_RECORD_SIG       SIGNATURE_32 ('P', 'B', 'L', 'D')
#define PBR_TAG_SIG          SIGNATURE_32 ('P', 'B', 'T', 'I')
#define PBR_PASS_THRU_SIG    SIGNATURE_32 ('P', 'B', 'C', 'L')
#define PBR_SMBIOS_SIG       SIGNATURE_32 ('P', 'B', 'S', 'M')
#define PBR_NFIT_SIG         SIGNATURE_32 ('P', 'B', 'N', 'F')
#define PBR_PCAT_SIG         SIGNATURE_32 ('P', 'B', 'P', 'C')
#define PBR_PMTT_SIG         SIGNATURE_32 ('P', 'B', 'P', 'M')

/// The tag id that the command line gives every recorded command line.
#define PBR_COMMAND_TAG_ID   SIGNATURE_32 ('P', 'B', 'D', 'C')

#define MAX_PARTITIONS  100

/// Size of the text fields of the main header.
#define PBR_SW_VERSION_SIZE  25
#define PBR_OS_VERSION_SIZE  100
#define PBR_OS_NAME_SIZE     100

#pragma pack(push, 1)

/// One growing buffer of data records of one kind.
typedef struct {
  /// 0 marks an unused slot.
  UINT32  Signature;
  /// Bytes allocated for pBuffer, not the bytes in use.
  UINT32  Size;
  UINT32  RecordCount;
  /// Recording: the end of the records. Playback: the next record to read.
  UINT32  CurrentOffset;
  UINT32  Reserved;
  UINT8   *pBuffer;
} PBR_PARTITION;

/// Where one partition lies in a session image.
typedef struct {
  /// 0: the slot is unused.
  UINT32  Signature;
  UINT32  Size;
  /// From the start of the image.
  UINT32  Offset;
  UINT32  RecordCount;
} PBR_PARTITION_DESC;

/// The start of every session image.
typedef struct {
  UINT32              Signature;
  /// Descriptor i for partition slot i.
  PBR_PARTITION_DESC  Descriptors[MAX_PARTITIONS];
  /// The three texts are written only into a dumped image; ASCII, NUL-padded.
  CHAR8               SwVersion[PBR_SW_VERSION_SIZE];
  CHAR8               OsVersion[PBR_OS_VERSION_SIZE];
  CHAR8               OsName[PBR_OS_NAME_SIZE];
  UINT8               Reserved[1024];
} PBR_MAIN_HEADER;

/// The session of a process. Its raw bytes are also the context file.
typedef struct {
  PBR_MODE         Mode;
  /// NULL when there is no session.
  PBR_MAIN_HEADER  *pMainHeader;
  PBR_PARTITION    Partitions[MAX_PARTITIONS];
} PBR_CONTEXT;

/// Head of every data record; DataSize bytes of data follow it.
typedef struct {
  UINT32  Signature;
  UINT32  DataSize;
  /// Position of the record in its partition, from 0.
  UINT32  RecordIndex;
} PBR_DATA_RECORD;

/// Where one partition stood when a tag was set.
typedef struct {
  UINT32  Signature;
  UINT32  Offset;
} PBR_TAG_ENTRY;

/**
  Head of the data of a tag record. EntryCount PBR_TAG_ENTRY follow it, then
  the name and the description, ASCII, each NUL-terminated.
**/
typedef struct {
  UINT32  Signature;
  UINT32  TagId;
  UINT32  RecordIndex;
  /// The whole tag record: 22 + 8 x EntryCount + both text lengths.
  UINT32  Size;
  UINT32  EntryCount;
} PBR_TAG_RECORD;

#pragma pack(pop)

static_assert (sizeof (PBR_PARTITION) == 28, "a partition is 28 bytes");
static_assert (sizeof (PBR_PARTITION_DESC) == 16, "a partition descriptor is 16 bytes");
static_assert (sizeof (PBR_MAIN_HEADER) == 2853, "the main header is 2,853 bytes");
static_assert (OFFSET_OF (PBR_MAIN_HEADER, SwVersion) == 1604, "software version at 1,604");
static_assert (OFFSET_OF (PBR_MAIN_HEADER, Reserved) == 1829, "reserved bytes at 1,829");
static_assert (sizeof (PBR_CONTEXT) == 2812, "the context is 2,812 bytes");
static_assert (sizeof (PBR_DATA_RECORD) == 12, "a data record head is 12 bytes");
static_assert (sizeof (PBR_TAG_ENTRY) == 8, "a tag entry is 8 bytes");
static_assert (sizeof (PBR_TAG_RECORD) == 20, "a tag record head is 20 bytes");

/// The session of this process.
extern PBR_CONTEXT  gPbrContext;

// ---------------------------------------------------------------------------
// The protocol. Its operations act on gPbrContext and take no protocol
// pointer; the table has no version word.
// ---------------------------------------------------------------------------

/**
  Sets the mode. Normal frees the session and zeroes the whole context first;
  other values than the three modes are stored as they are. Nothing is saved.

  @retval EFI_SUCCESS    Stored.
  @retval EFI_NOT_READY  Playback without a session; the mode is unchanged.
**/
typedef EFI_STATUS (EFIAPI *PBR_SET_MODE) (IN PBR_MODE Mode);

/**
  The current mode.

  @retval EFI_SUCCESS            *pMode holds it.
  @retval EFI_INVALID_PARAMETER  pMode is NULL.
**/
typedef EFI_STATUS (EFIAPI *PBR_GET_MODE) (OUT PBR_MODE *pMode);

/**
  Replaces the session by a session image, or by a new empty session when
  pImage is NULL, checks it and saves the context (forced). An image that is
  shorter than its main header or than a partition it describes is refused
  before the old session is touched.

  @retval EFI_SUCCESS           Replaced and saved.
  @retval EFI_BAD_BUFFER_SIZE   The image does not hold its main header or a
                                partition it describes; the session is unchanged.
  @retval EFI_INVALID_PARAMETER The image does not start with "PBRH".
  @retval EFI_OUT_OF_RESOURCES  Memory ran out.
  @retval others                The failure of saving.
  On the failures but the first the old session is gone already.
**/
typedef EFI_STATUS (EFIAPI *PBR_SET_SESSION) (IN const VOID *pImage OPTIONAL, IN UINT32 ImageSize);

/**
  The session image, composed into a new pool buffer that the caller releases.

  @retval EFI_SUCCESS            *ppImage and *pImageSize hold it.
  @retval EFI_INVALID_PARAMETER  A NULL output.
  @retval EFI_NOT_FOUND          There is no session.
  @retval EFI_BAD_BUFFER_SIZE    The image would exceed 4 GiB.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
**/
typedef EFI_STATUS (EFIAPI *PBR_GET_SESSION) (OUT VOID **ppImage, OUT UINT32 *pImageSize);

/**
  Frees every partition and the main header; the mode stays.

  @retval EFI_SUCCESS  Always.
**/
typedef EFI_STATUS (EFIAPI *PBR_FREE_SESSION) (VOID);

/**
  Moves every partition to where tag number TagIndex found it; a partition
  that the tag does not name goes to its start.

  @retval EFI_SUCCESS          Moved.
  @retval EFI_NOT_FOUND        There is no such tag.
  @retval EFI_COMPROMISED_DATA The tag record is damaged; nothing moved.
  @retval others               As PBR_GET_DATA.
**/
typedef EFI_STATUS (EFIAPI *PBR_RESET_SESSION) (IN UINT32 TagIndex);

/**
  In record mode appends a tag: where every partition stands now, with a name
  and a description (their characters are kept as 8-bit ones). In other modes
  nothing happens.

  @retval EFI_SUCCESS            Appended, or not in record mode.
  @retval EFI_INVALID_PARAMETER  pName or pDescription is NULL (record mode).
  @retval others                 As PBR_SET_DATA.
**/
typedef EFI_STATUS (EFIAPI *PBR_SET_TAG) (
  IN  UINT32        TagId,
  IN  const CHAR16  *pName,
  IN  const CHAR16  *pDescription,
  OUT UINT32        *pTagIndex OPTIONAL
  );

/**
  The number of tags; 0 without a tag partition.

  @retval EFI_SUCCESS            *pCount holds it.
  @retval EFI_INVALID_PARAMETER  pCount is NULL.
**/
typedef EFI_STATUS (EFIAPI *PBR_GET_TAG_COUNT) (OUT UINT32 *pCount);

/**
  One tag. Name, description and the copy of the entries are new pool
  allocations for the caller (*ppEntries is NULL for a tag without entries).

  @retval EFI_SUCCESS            The outputs are given.
  @retval EFI_INVALID_PARAMETER  pTagId, ppName or ppDescription is NULL.
  @retval EFI_NOT_FOUND          There is no such tag.
  @retval EFI_COMPROMISED_DATA   The tag record is damaged.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out; nothing is left allocated.
**/
typedef EFI_STATUS (EFIAPI *PBR_GET_TAG) (
  IN  UINT32         Index,
  OUT UINT32         *pTagId,
  OUT CHAR16         **ppName,
  OUT CHAR16         **ppDescription,
  OUT PBR_TAG_ENTRY  **ppEntries OPTIONAL,
  OUT UINT32         *pEntryCount OPTIONAL
  );

/**
  The numbers of the partition with Signature.

  @retval EFI_SUCCESS    The outputs that are given are filled.
  @retval EFI_NOT_FOUND  No partition has the signature.
**/
typedef EFI_STATUS (EFIAPI *PBR_GET_PARTITION_INFO) (
  IN  UINT32  Signature,
  OUT UINT32  *pRecordCount OPTIONAL,
  OUT UINT32  *pSize OPTIONAL,
  OUT UINT32  *pCurrentOffset OPTIONAL
  );

/**
  A new pool copy of one record's data. Index -1 reads the record at the
  partition's current offset and moves the offset past it; an index from 0
  reads that record and leaves the offset.

  @retval EFI_SUCCESS            *ppData and *pSize hold the copy.
  @retval EFI_INVALID_PARAMETER  A NULL output, or Index below -1.
  @retval EFI_NOT_FOUND          No such partition or record.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
**/
typedef EFI_STATUS (EFIAPI *PBR_GET_DATA) (
  IN  UINT32  Signature,
  IN  INT32   Index,
  OUT VOID    **ppData,
  OUT UINT32  *pSize,
  OUT INT32   *pRecordIndex OPTIONAL
  );

/**
  Appends a record of Size data bytes to the partition with Signature, made
  when it is missing; with Overwrite the partition keeps one record, at its
  start. Without pData the data is left for the caller to fill through
  *ppRecordData, which stays valid until the partition changes again.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  Signature is 0.
  @retval EFI_OUT_OF_RESOURCES   Every slot is taken, memory ran out or the
                                 partition would exceed 4 GiB; the partition
                                 is unchanged.
**/
typedef EFI_STATUS (EFIAPI *PBR_SET_DATA) (
  IN  UINT32      Signature,
  IN  const VOID  *pData OPTIONAL,
  IN  UINT32      Size,
  IN  BOOLEAN     Overwrite,
  OUT VOID        **ppRecordData OPTIONAL,
  OUT INT32       *pRecordIndex OPTIONAL
  );

typedef struct {
  PBR_SET_MODE            PbrSetMode;
  PBR_GET_MODE            PbrGetMode;
  PBR_SET_SESSION         PbrSetSession;
  PBR_GET_SESSION         PbrGetSession;
  PBR_FREE_SESSION        PbrFreeSession;
  PBR_RESET_SESSION       PbrResetSession;
  PBR_SET_TAG             PbrSetTag;
  PBR_GET_TAG_COUNT       PbrGetTagCount;
  PBR_GET_TAG             PbrGetTag;
  PBR_GET_PARTITION_INFO  PbrGetPartitionInfo;
  PBR_GET_DATA            PbrGetData;
  PBR_SET_DATA            PbrSetData;
} PBR_PROTOCOL;

/// The instance served under gPbrProtocolGuid.
extern PBR_PROTOCOL  gPbrProtocol;

// Its operations, as described at their types above.

EFI_STATUS EFIAPI PbrSetMode (IN PBR_MODE Mode);
EFI_STATUS EFIAPI PbrGetMode (OUT PBR_MODE *pMode);
EFI_STATUS EFIAPI PbrSetSession (IN const VOID *pImage OPTIONAL, IN UINT32 ImageSize);
EFI_STATUS EFIAPI PbrGetSession (OUT VOID **ppImage, OUT UINT32 *pImageSize);
EFI_STATUS EFIAPI PbrFreeSession (VOID);
EFI_STATUS EFIAPI PbrResetSession (IN UINT32 TagIndex);
EFI_STATUS EFIAPI PbrSetTag (IN UINT32 TagId, IN const CHAR16 *pName, IN const CHAR16 *pDescription,
                             OUT UINT32 *pTagIndex OPTIONAL);
EFI_STATUS EFIAPI PbrGetTagCount (OUT UINT32 *pCount);
EFI_STATUS EFIAPI PbrGetTag (IN UINT32 Index, OUT UINT32 *pTagId, OUT CHAR16 **ppName,
                             OUT CHAR16 **ppDescription, OUT PBR_TAG_ENTRY **ppEntries OPTIONAL,
                             OUT UINT32 *pEntryCount OPTIONAL);
EFI_STATUS EFIAPI PbrGetPartitionInfo (IN UINT32 Signature, OUT UINT32 *pRecordCount OPTIONAL,
                                       OUT UINT32 *pSize OPTIONAL, OUT UINT32 *pCurrentOffset OPTIONAL);
EFI_STATUS EFIAPI PbrGetData (IN UINT32 Signature, IN INT32 Index, OUT VOID **ppData, OUT UINT32 *pSize,
                              OUT INT32 *pRecordIndex OPTIONAL);
EFI_STATUS EFIAPI PbrSetData (IN UINT32 Signature, IN const VOID *pData OPTIONAL, IN UINT32 Size,
                              IN BOOLEAN Overwrite, OUT VOID **ppRecordData OPTIONAL,
                              OUT INT32 *pRecordIndex OPTIONAL);

// ---------------------------------------------------------------------------
// Life cycle and images
// ---------------------------------------------------------------------------

/**
  Driver entry: makes the protocol findable and loads the context that an
  earlier process saved.

  @retval EFI_SUCCESS  Loaded, or there was nothing to load.
  @retval others       The failure of registering or of loading.
**/
EFI_STATUS
PbrInit (
  VOID
  );

/**
  Driver unload: saves the context (not forced), frees the session, zeroes
  the context and withdraws the protocol.

  @return The status of saving.
**/
EFI_STATUS
PbrUninit (
  VOID
  );

/**
  Checks that an image holds its main header and every partition that its
  descriptors name. Nothing else of the image is read.

  @retval EFI_SUCCESS            It does.
  @retval EFI_INVALID_PARAMETER  pImage is NULL.
  @retval EFI_BAD_BUFFER_SIZE    It does not; the reason is logged.
**/
EFI_STATUS
PbrCheckImageLayout (
  IN const VOID  *pImage,
  IN UINT32      ImageSize
  );

/**
  Takes a session image apart into the context: the main header and a copy of
  every partition the image describes, each at offset 0. The context must
  hold no session.

  @retval EFI_SUCCESS            Done.
  @retval EFI_INVALID_PARAMETER  A NULL argument, or no "PBRH" at the start.
  @retval EFI_BAD_BUFFER_SIZE    As PbrCheckImageLayout; nothing changed.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out; what was copied stays.
**/
EFI_STATUS
PbrDecomposeSession (
  IN OUT PBR_CONTEXT  *pContext,
  IN     const VOID   *pImage,
  IN     UINT32       ImageSize
  );

/**
  Composes the session image of the context into a new pool buffer, after
  filling the descriptors of the context's own main header.

  @retval EFI_SUCCESS            *ppImage and *pImageSize hold it.
  @retval EFI_NOT_READY          pContext is NULL.
  @retval EFI_INVALID_PARAMETER  A NULL output.
  @retval EFI_NOT_FOUND          There is no main header.
  @retval EFI_BAD_BUFFER_SIZE    The image would exceed 4 GiB.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
**/
EFI_STATUS
PbrComposeSession (
  IN  PBR_CONTEXT  *pContext,
  OUT VOID         **ppImage,
  OUT UINT32       *pImageSize
  );

#endif // COMMON_PBR_H_
