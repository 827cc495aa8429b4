/** @file
  The simple-file-system protocol, which opens a volume, and the file
  protocol, through which every file of the volume is opened, read and
  written.
**/

#ifndef PROTOCOL_SIMPLE_FILE_SYSTEM_H_
#define PROTOCOL_SIMPLE_FILE_SYSTEM_H_

#include <Base.h>
#include <Guid/FileInfo.h>

#define EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID \
  { 0x964E5B22, 0x6459, 0x11D2, { 0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B } }

inline EFI_GUID  gEfiSimpleFileSystemProtocolGuid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;

typedef struct _EFI_SIMPLE_FILE_SYSTEM_PROTOCOL EFI_SIMPLE_FILE_SYSTEM_PROTOCOL;
typedef struct _EFI_FILE_PROTOCOL EFI_FILE_PROTOCOL;
typedef EFI_FILE_PROTOCOL *EFI_FILE_HANDLE;

//
// Open modes. Read alone, read and write, or all three with create.
//
#define EFI_FILE_MODE_READ    0x0000000000000001ull
#define EFI_FILE_MODE_WRITE   0x0000000000000002ull
#define EFI_FILE_MODE_CREATE  0x8000000000000000ull

#define EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_REVISION  0x00010000ull
#define EFI_FILE_PROTOCOL_REVISION                0x00010000ull
#define EFI_FILE_PROTOCOL_REVISION2               0x00020000ull

/**
  Opens the root directory of the volume.

  @param[in]  This  The file-system instance.
  @param[out] Root  Receives the root directory's handle.

  @retval EFI_SUCCESS            The root is open.
  @retval EFI_INVALID_PARAMETER  Root is NULL.
**/
typedef EFI_STATUS (EFIAPI *EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_OPEN_VOLUME)(
  IN  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL  *This,
  OUT EFI_FILE_PROTOCOL                **Root
  );

struct _EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
  UINT64                                       Revision;
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_OPEN_VOLUME  OpenVolume;
};

static_assert (sizeof (EFI_SIMPLE_FILE_SYSTEM_PROTOCOL) == 16, "revision and one operation");

/// An asynchronous request of the revision-2 operations.
typedef struct {
  EFI_EVENT   Event;
  EFI_STATUS  Status;
  UINTN       BufferSize;
  VOID        *Buffer;
} EFI_FILE_IO_TOKEN;

/**
  Opens a file relative to This.

  @param[in]  This        The directory handle the name is relative to.
  @param[out] NewHandle   Receives the new file's handle.
  @param[in]  FileName    The file's name.
  @param[in]  OpenMode    EFI_FILE_MODE_ bits.
  @param[in]  Attributes  Attributes of a file that is created.

  @retval EFI_SUCCESS            The file is open.
  @retval EFI_NOT_FOUND          The file does not exist.
  @retval EFI_ACCESS_DENIED      The file may not be opened in that mode.
  @retval EFI_OUT_OF_RESOURCES   Memory ran out.
**/
typedef EFI_STATUS (EFIAPI *EFI_FILE_OPEN)(
  IN  EFI_FILE_PROTOCOL  *This,
  OUT EFI_FILE_PROTOCOL  **NewHandle,
  IN  const CHAR16       *FileName,
  IN  UINT64             OpenMode,
  IN  UINT64             Attributes
  );

/// Closes the handle; always EFI_SUCCESS.
typedef EFI_STATUS (EFIAPI *EFI_FILE_CLOSE)(
  IN EFI_FILE_PROTOCOL  *This
  );

/// Closes the handle and deletes its file.
typedef EFI_STATUS (EFIAPI *EFI_FILE_DELETE)(
  IN EFI_FILE_PROTOCOL  *This
  );

/**
  Reads from the current position.

  @param[in]      This        The file.
  @param[in, out] BufferSize  In: bytes wanted. Out: bytes read (0 at the end).
  @param[out]     Buffer      Receives the bytes.

  @retval EFI_SUCCESS       The bytes were read.
  @retval EFI_DEVICE_ERROR  The read failed.
**/
typedef EFI_STATUS (EFIAPI *EFI_FILE_READ)(
  IN     EFI_FILE_PROTOCOL  *This,
  IN OUT UINTN              *BufferSize,
  OUT    VOID               *Buffer
  );

/**
  Writes at the current position.

  @param[in]      This        The file.
  @param[in, out] BufferSize  In: bytes to write. Out: bytes written.
  @param[in]      Buffer      The bytes.

  @retval EFI_SUCCESS       The bytes were written.
  @retval EFI_DEVICE_ERROR  The write failed.
**/
typedef EFI_STATUS (EFIAPI *EFI_FILE_WRITE)(
  IN     EFI_FILE_PROTOCOL  *This,
  IN OUT UINTN              *BufferSize,
  IN     const VOID         *Buffer
  );

/// The current byte offset from the start of the file.
typedef EFI_STATUS (EFIAPI *EFI_FILE_GET_POSITION)(
  IN  EFI_FILE_PROTOCOL  *This,
  OUT UINT64             *Position
  );

/// Moves to a byte offset from the start; all bits set means the end.
typedef EFI_STATUS (EFIAPI *EFI_FILE_SET_POSITION)(
  IN EFI_FILE_PROTOCOL  *This,
  IN UINT64             Position
  );

/**
  Returns information of the kind InformationType names.

  @param[in]      This             The file.
  @param[in]      InformationType  gEfiFileInfoGuid for an EFI_FILE_INFO.
  @param[in, out] BufferSize       In: size of Buffer. Out: size needed or used.
  @param[out]     Buffer           Receives the record.

  @retval EFI_SUCCESS           The record was written.
  @retval EFI_BUFFER_TOO_SMALL  Buffer is NULL or too small; BufferSize holds the size needed.
**/
typedef EFI_STATUS (EFIAPI *EFI_FILE_GET_INFO)(
  IN     EFI_FILE_PROTOCOL  *This,
  IN     const EFI_GUID     *InformationType,
  IN OUT UINTN              *BufferSize,
  OUT    VOID               *Buffer
  );

/// Changes information of the kind InformationType names.
typedef EFI_STATUS (EFIAPI *EFI_FILE_SET_INFO)(
  IN EFI_FILE_PROTOCOL  *This,
  IN const EFI_GUID     *InformationType,
  IN UINTN              BufferSize,
  IN VOID               *Buffer
  );

/// Writes buffered data of the file to the device.
typedef EFI_STATUS (EFIAPI *EFI_FILE_FLUSH)(
  IN EFI_FILE_PROTOCOL  *This
  );

/// Open with an asynchronous token.
typedef EFI_STATUS (EFIAPI *EFI_FILE_OPEN_EX)(
  IN     EFI_FILE_PROTOCOL  *This,
  OUT    EFI_FILE_PROTOCOL  **NewHandle,
  IN     const CHAR16       *FileName,
  IN     UINT64             OpenMode,
  IN     UINT64             Attributes,
  IN OUT EFI_FILE_IO_TOKEN  *Token
  );

/// Read, write or flush with an asynchronous token.
typedef EFI_STATUS (EFIAPI *EFI_FILE_READ_EX)(
  IN     EFI_FILE_PROTOCOL  *This,
  IN OUT EFI_FILE_IO_TOKEN  *Token
  );
typedef EFI_FILE_READ_EX EFI_FILE_WRITE_EX;
typedef EFI_FILE_READ_EX EFI_FILE_FLUSH_EX;

struct _EFI_FILE_PROTOCOL {
  UINT64                 Revision;
  EFI_FILE_OPEN          Open;
  EFI_FILE_CLOSE         Close;
  EFI_FILE_DELETE        Delete;
  EFI_FILE_READ          Read;
  EFI_FILE_WRITE         Write;
  EFI_FILE_GET_POSITION  GetPosition;
  EFI_FILE_SET_POSITION  SetPosition;
  EFI_FILE_GET_INFO      GetInfo;
  EFI_FILE_SET_INFO      SetInfo;
  EFI_FILE_FLUSH         Flush;
  EFI_FILE_OPEN_EX       OpenEx;
  EFI_FILE_READ_EX       ReadEx;
  EFI_FILE_WRITE_EX      WriteEx;
  EFI_FILE_FLUSH_EX      FlushEx;
};

static_assert (sizeof (EFI_FILE_PROTOCOL) == 120, "revision and fourteen operations");

#endif // PROTOCOL_SIMPLE_FILE_SYSTEM_H_
