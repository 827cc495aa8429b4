/** @file
  The operating-system boundary: everything the system asks of the operating
  system, and the logic of our own that sits right on it.

  Each entry says what it does on every system. The files that implement it:
  - the files in os/ itself: logic of our own, the same on every system: the
    pass-through framing and its large-payload sequence, the firmware-table
    fetch and the SMBIOS cache, the operating-system name and edition tables,
    the bounded ASCII string helpers, OsParseDecimalU16, OsMakeDirs, the
    chunked descriptor reads and writes.
  - the files in os/linux/ and os/windows/: each system's services (registry,
    mutex, administrator check, identity, host name, sleep, directories,
    owner-only directories and private files, descriptor I/O, hidden console
    input).
  - the platform: the module device (OsDeviceIoctl), the firmware tables
    (OsGetSystemFirmwareTable) and the driver version (OsGetDriverVersion).
    os/windows/platform/ calls the Win32 device, firmware-table and
    device-setup services; os/simplatform/ hands the same calls to the
    simulated platform (sim/SimPlatform.h).

  Which platform a build gets is the CMake option DIMCFG_SIM_PLATFORM. Linux
  has only the simulated one. On Windows the option follows DIMCFG_TESTS: a
  build with tests (the windows preset) runs the DLL, the program and every
  test program on the simulated platform, under Wine, while a product build
  (-DDIMCFG_TESTS=OFF) gets the Win32 platform. The Win32 platform is built
  and run under Wine in the test build too, in a test program of its own.

  The portable logic reaches the module device and the firmware tables
  through gOsDeviceIoctl and gOsGetSystemFirmwareTable, which hold the
  platform's OsDeviceIoctl and OsGetSystemFirmwareTable; tests put a scripted
  device or firmware there.

  Failures are reported as -1, FALSE, a registry error code, a status or a
  check's result; nothing here writes a log message.
**/

#ifndef OS_OS_H_
#define OS_OS_H_

#include <Base.h>
#include <core/FwCmdRecord.h>

#include <stdio.h>

//
// NVM status codes that these services return.
//
#define OS_NVM_SUCCESS                  ((UINT16)0)
/// NVM_ERR_INVALID_PERMISSIONS.
#define OS_NVM_ERR_INVALID_PERMISSIONS  ((UINT16)268)
/// The SMBIOS table cannot be had (a code without a message).
#define OS_NVM_ERR_SMBIOS_UNAVAILABLE   ((UINT16)324)

//
// Registry error codes: the values of the Win32 error codes, on every system.
//
#define OS_REGISTRY_SUCCESS            0
#define OS_REGISTRY_NOT_FOUND          2
#define OS_REGISTRY_ACCESS_DENIED      5
#define OS_REGISTRY_INVALID_DATA       13
#define OS_REGISTRY_INVALID_PARAMETER  87

// ---------------------------------------------------------------------------
// Bounded ASCII strings
// ---------------------------------------------------------------------------

/**
  Copies at most Size - 1 characters of pSource and terminates.

  @return The terminator written; pDestination unchanged for a NULL argument
          or Size 0.
**/
CHAR8 *
OsStrCopy (
  OUT CHAR8        *pDestination,
  IN  const CHAR8  *pSource,
  IN  UINT64       Size
  );

/**
  Appends as much of pSource as fits into the Size bytes of pBuffer, keeping
  the terminator. A full buffer, and NULL arguments, leave it unchanged.

  @return pBuffer.
**/
CHAR8 *
OsStrAppend (
  IN OUT CHAR8        *pBuffer,
  IN     UINT64       Size,
  IN     const CHAR8  *pSource
  );

/**
  Compares up to N characters without regard to case. Callers pass the length
  of a constant with its terminator, so 0 means the whole word matched.

  @retval 0   All N characters are equal.
  @retval >0  The position of the first difference plus 1.
  @retval -1  A NULL argument or N 0.
**/
INT32
OsStrNCaseCompare (
  IN const CHAR8  *pA,
  IN const CHAR8  *pB,
  IN UINT64       N
  );

/**
  Reads one decimal number of at most 65,535 from at most Length characters:
  skips characters that are neither digits nor the terminator, then reads
  digits while the value stays at most 65,535 (the digit that would exceed it
  is not consumed).

  @param[in]  pText    The text.
  @param[in]  Length   Characters of pText that may be read.
  @param[out] ppRest   Behind the number, or NULL when Length was used up.
  @param[out] pValue   The number (0 when no digit was read).

  @return Characters consumed.
**/
UINT64
OsParseDecimalU16 (
  IN  const CHAR8  *pText,
  IN  UINT64       Length,
  OUT const CHAR8  **ppRest,
  OUT UINT16       *pValue
  );

// ---------------------------------------------------------------------------
// System identity and capabilities
// ---------------------------------------------------------------------------

/**
  The three numbers of the system's kernel version.
  Windows: the "ProductVersion" of kernel32.dll's version resource. Linux:
  the release that uname reports.

  @retval 0   Read; numbers that are not there are 0.
  @retval -1  The version cannot be read; the outputs are unchanged.
**/
INT32
OsGetKernelVersion (
  OUT UINT16  *pMajor,
  OUT UINT16  *pMinor,
  OUT UINT16  *pBuild
  );

/**
  The operating system's version text.
  Windows: the "ProductVersion" of kernel32.dll's version resource (first
  translation). Linux: the release that uname reports.

  @retval 0   Copied (cut to Size), or empty when the version resource has a
              translation but no "ProductVersion" entry.
  @retval -1  NULL buffer, Size 0, or the version cannot be read.
**/
INT32
OsGetOsVersion (
  OUT CHAR8   *pBuffer,
  IN  UINT32  Size
  );

/**
  The Windows name for a version ("Microsoft Windows ..."); for a major
  version above 5 followed by the edition, the build and the native processor
  width. Reads the edition and the processor from the running system (Linux
  has no edition and counts as a workstation).

  @retval 0  Always.
**/
INT32
OsFormatOsName (
  IN  UINT16  Major,
  IN  UINT16  Minor,
  IN  UINT16  Build,
  OUT CHAR8   *pBuffer,
  IN  UINT32  Size
  );

/**
  The operating system's name.
  Windows: the kernel version (0.0.0 when it cannot be read) named by
  OsFormatOsName. Linux: PRETTY_NAME of os-release, else the kernel's name
  and release.

  @retval 0   Written (cut to Size).
  @retval -1  NULL buffer or Size not above 0.
**/
INT32
OsGetOsName (
  OUT CHAR8  *pBuffer,
  IN  INT32  Size
  );

/// The host's system type for the management interface: always 1.
INT32 OsGetOsType (VOID);

/**
  The host name (Windows: through Winsock 2.2, started and cleaned up here).

  @retval 0   Written and terminated.
  @retval -1  NULL buffer, Size 0, or the name cannot be had or does not fit.
**/
INT32
OsGetHostName (
  OUT CHAR8   *pBuffer,
  IN  UINT32  Size
  );

/**
  Whether the process runs with administrator rights.
  Windows: membership of the built-in Administrators group. Linux: effective
  user id 0.

  @retval OS_NVM_SUCCESS                  Administrator.
  @retval OS_NVM_ERR_INVALID_PERMISSIONS  Not, or it cannot be determined.
**/
UINT16 OsCheckAdmin (VOID);

typedef struct {
  UINT64  Alignment;
  UINT32  Reserved;
  UINT32  Capabilities;
} OS_PLATFORM_CAPABILITIES;

/**
  The fixed platform capability values: alignment 1 GiB, 0, capability bits
  0x01483935.

  @retval EFI_SUCCESS            Filled.
  @retval EFI_INVALID_PARAMETER  pCapabilities is NULL.
**/
EFI_STATUS
OsGetPlatformCapabilities (
  OUT OS_PLATFORM_CAPABILITIES  *pCapabilities
  );

/**
  The version text of the installed module driver.
  Windows: the driver version of the first device of the driver's device-setup
  class, printing the failing call's error to standard output. Simulated
  platform: the simulated driver's version.

  @retval 0   Written.
  @retval -1  No such driver, NULL buffer, Size not above 0, or the text does
              not fit.
**/
INT32
OsGetDriverVersion (
  OUT CHAR8  *pBuffer,
  IN  INT32  Size
  );

// ---------------------------------------------------------------------------
// Files, directories, sleep
// ---------------------------------------------------------------------------

/**
  TRUE when the path exists and is a symbolic link (Windows: carries the
  reparse-point attribute).
**/
BOOLEAN
OsIsSymlink (
  IN const CHAR8  *pPath
  );

/**
  Creates every directory prefix of pPath that ends at a separator; the part
  behind the last separator is not created. The separator is "/" when the
  path holds one after its first character, else "\" when it holds one, else
  "/". A prefix that exists is no error.

  @retval 0   Every prefix exists.
  @retval -1  NULL path, or a prefix could not be created.
**/
INT32
OsMakeDirs (
  IN const CHAR8  *pPath
  );

/**
  The per-user application-data directory, without a trailing separator.
  Windows: APPDATA. Linux: APPDATA when set, else XDG_CONFIG_HOME, else
  HOME/.config.

  @retval 0   Written.
  @retval -1  NULL buffer, none of them set, or it does not fit.
**/
INT32
OsGetAppDataDirectory (
  OUT CHAR8   *pBuffer,
  IN  UINT32  Size
  );

/// The separator of the system's own paths.
#if defined(_WIN32)
#define OS_PATH_SEPARATOR  '\\'
// Windows takes "/" between names as well.
#define OS_IS_PATH_SEPARATOR(Char)  ((Char) == '\\' || (Char) == '/')
#else
#define OS_PATH_SEPARATOR  '/'
#define OS_IS_PATH_SEPARATOR(Char)  ((Char) == '/')
#endif

typedef enum {
  OsFileAccessRead,
  OsFileAccessWrite,
  OsFileAccessReadWrite
} OS_FILE_ACCESS;

/// The origins of OsFileSeek, with the runtime's values on every system.
typedef enum {
  OsFileSeekSet     = SEEK_SET,
  OsFileSeekCurrent = SEEK_CUR,
  OsFileSeekEnd     = SEEK_END
} OS_FILE_SEEK;

//
// Descriptor I/O through the runtime library, with 64-bit sizes and offsets.
// Failures return -1 (or FALSE) with the runtime's errno set.
//

/**
  Opens a file. A created file is readable and writable by its owner only.
  Binary FALSE opens it in the runtime's text mode (Windows translates line
  ends; Linux makes no difference).

  @return The descriptor, or -1.
**/
INT32
OsFileOpen (
  IN const CHAR8     *pPath,
  IN OS_FILE_ACCESS  Access,
  IN BOOLEAN         Create,
  IN BOOLEAN         Binary
  );

/// Reads until Size bytes or the end of the file; the count read, or -1.
INT64 OsFileRead (IN INT32 Fd, OUT VOID *pBuffer, IN UINT64 Size);

/// Writes all Size bytes; Size, or -1 (errno ENOSPC when the device takes no more).
INT64 OsFileWrite (IN INT32 Fd, IN const VOID *pBuffer, IN UINT64 Size);

/// Moves the file position; the new offset from the start, or -1.
INT64 OsFileSeek (IN INT32 Fd, IN INT64 Offset, IN OS_FILE_SEEK Whence);

/// 0, or -1.
INT32 OsFileClose (IN INT32 Fd);

/// The file's current size; 0, or -1.
INT32 OsFileSize (IN INT32 Fd, OUT UINT64 *pSize);

/// TRUE when something of that name exists (Linux: a dangling link counts).
BOOLEAN OsPathExists (IN const CHAR8 *pPath);

/// Removes a file or link; 0, or -1.
INT32 OsRemoveFile (IN const CHAR8 *pPath);

//
// Owner-only directories and the files in them, for directories in places
// that every user can write to.
//

/// How OsMakeOwnerOnlyDirectory found the directory.
typedef enum {
  /// It is a real directory of this user, closed to everyone else.
  OsDirectoryReady = 0,
  /// It was missing and could not be created.
  OsDirectoryNotMade,
  /// Nothing of that name can be looked at (it is missing, say).
  OsDirectoryMissing,
  /// Something of that name is a link, or no directory.
  OsDirectoryNotADirectory,
  /// It belongs to another user.
  OsDirectoryOtherOwner,
  /// Others may enter it, and it was not (or could not be) closed to them.
  OsDirectoryNotPrivate
} OS_DIRECTORY_CHECK;

/// Flags of OsMakeOwnerOnlyDirectory.
/// Create it when it is missing: Linux mode 0700; Windows with an access
/// list that only this user is on.
#define OS_DIRECTORY_CREATE  0x1u
/// Linux: close one of this user's directories that others may enter to
/// them (mode 0700) instead of refusing it.
#define OS_DIRECTORY_CLOSE   0x2u

/**
  Makes sure pPath is a directory that only this user can use. Linux: a real
  directory (not a link) owned by the effective user, with no group or other
  permission bits. Windows: a directory that is not a reparse point and whose
  owner, when the file system has owners, is this user or the owner this
  user's new objects get; its access list is the one it was created with.

  On Linux, OsDirectoryNotMade and OsDirectoryMissing leave errno as the
  failing call set it (ENOENT when the directory is missing).

  @param[in] pPath  The directory, without a trailing separator.
  @param[in] Flags  OS_DIRECTORY_CREATE, OS_DIRECTORY_CLOSE.

  @return How the directory was found.
**/
OS_DIRECTORY_CHECK
OsMakeOwnerOnlyDirectory (
  IN const CHAR8  *pPath,
  IN UINT32       Flags
  );

/**
  Opens a regular file for reading, or creates or opens one for writing and
  empties it, never through a link: a link, a directory or a device in its
  place is refused. Linux: the file must also belong to the effective user
  (a created one gets mode 0600), and a pipe is refused without waiting on
  it; it is emptied only once it is known to be ours. Windows: the file must
  be a disk file.

  @param[in]  pPath  The file.
  @param[in]  Write  TRUE to write, FALSE to read.
  @param[out] pFd    Receives a descriptor for OsFileRead, OsFileWrite and
                     OsFileClose.

  @retval EFI_SUCCESS        *pFd holds the descriptor.
  @retval EFI_NOT_FOUND      Reading, and there is no such file.
  @retval EFI_ACCESS_DENIED  It cannot be opened, or it is refused.
**/
EFI_STATUS
OsOpenPrivateFile (
  IN  const CHAR8  *pPath,
  IN  BOOLEAN      Write,
  OUT INT32        *pFd
  );

/**
  Puts a file written beside another in that one's place in one step, so
  that a reader finds the old file or the new one whole, never a part of
  either, also when the writer stops half-way. A link in either place is
  replaced, not followed.

  @param[in] pWritten  The file just written (by OsOpenPrivateFile).
  @param[in] pPath     The file it replaces, or takes the name of.

  @retval EFI_SUCCESS        pPath names the written file's contents.
  @retval EFI_ACCESS_DENIED  Nothing was replaced.
**/
EFI_STATUS
OsReplacePrivateFile (
  IN const CHAR8  *pWritten,
  IN const CHAR8  *pPath
  );

/// Waits at least Microseconds; every stall of the shim ends here.
VOID
OsSleepMicroseconds (
  IN UINT64  Microseconds
  );

/// Milliseconds of a clock that only moves forward (its start is arbitrary).
UINT64 OsMonotonicMilliseconds (VOID);

// ---------------------------------------------------------------------------
// Console input
// ---------------------------------------------------------------------------

/// Room for the system's terminal settings that OsHideInput saves.
#define OS_TERMINAL_STATE_SIZE  128

/// What OsHideInput changed, for OsRestoreInput.
typedef struct {
  BOOLEAN  Changed;
  INT32    Descriptor;
  UINT64   Saved[OS_TERMINAL_STATE_SIZE / sizeof (UINT64)];
} OS_HIDDEN_INPUT;

/**
  Stops the echo of what is typed on pIn. Linux: when pIn is a terminal, its
  echo (the line ends' too) is turned off. Windows: nothing changes, since
  OsReadHiddenKey takes a console's keys unechoed.

  @param[in]  pIn     The input stream.
  @param[out] pState  What was changed; always set.
**/
VOID
OsHideInput (
  IN  FILE             *pIn,
  OUT OS_HIDDEN_INPUT  *pState
  );

/// Puts back what OsHideInput changed; nothing when it changed nothing.
VOID
OsRestoreInput (
  IN OUT OS_HIDDEN_INPUT  *pState
  );

/**
  One key of hidden input. Windows: straight from the console, unechoed, when
  pIn is the standard input and a console; else as getc reads it. Linux: as
  getc reads it.

  @return The key, or EOF.
**/
INT32
OsReadHiddenKey (
  IN FILE  *pIn
  );

// ---------------------------------------------------------------------------
// Named mutex
// ---------------------------------------------------------------------------

/**
  A handle of the named mutex, created or opened, not owned.
  Windows: a named mutex object. Linux: a lock file of that name in the
  per-boot directory (see the registry), held with flock, and a lock of the
  handle that keeps the threads of this process apart; a thread may take it
  again while it holds it, as on Windows.

  @return The handle, or NULL on failure (NULL name too).
**/
VOID *
OsCreateMutex (
  IN const CHAR8  *pName
  );

/// Waits without time limit. TRUE when held; FALSE for NULL or a failed wait.
BOOLEAN OsLockMutex (IN VOID *pMutex);

/// TRUE when released; FALSE for NULL or a mutex this thread does not hold.
BOOLEAN OsUnlockMutex (IN VOID *pMutex);

/// Closes the handle. TRUE for NULL or a successful close.
BOOLEAN OsCloseMutex (IN VOID *pMutex, IN const CHAR8 *pName);

// ---------------------------------------------------------------------------
// Registry DWORD values
// ---------------------------------------------------------------------------

/**
  Reads one DWORD value of the system's key.
  Windows: HKEY_LOCAL_MACHINE "Software\dimcfg". Linux: a file store in a
  per-boot directory, $TMPDIR (or /tmp) "/dimcfg-<uid>-<boot id>", of mode
  0700; a directory there that is not ours or not private is refused.

  @param[in]  pName    Value name (Linux: letters, digits, "_", "-", ".",
                       not starting with ".", at most 64 characters).
  @param[out] pValue   The value, or Default when it cannot be read.
  @param[in]  Default  See pValue.

  @return OS_REGISTRY_SUCCESS or the registry's error code.
**/
INT32
OsReadRegistryDword (
  IN  const CHAR8  *pName,
  OUT UINT32       *pValue,
  IN  UINT32       Default
  );

/**
  Stores one DWORD value, creating the key (volatile: gone when the system
  restarts) when it is missing.

  @return OS_REGISTRY_SUCCESS or the registry's error code.
**/
INT32
OsWriteRegistryDword (
  IN const CHAR8  *pName,
  IN UINT32       Value
  );

// ---------------------------------------------------------------------------
// Firmware tables
// ---------------------------------------------------------------------------

/// Providers as big-endian four-character codes.
#define OS_FIRMWARE_PROVIDER_ACPI  0x41435049u
#define OS_FIRMWARE_PROVIDER_RSMB  0x52534D42u
/// ACPI table ids: the signature read as a little-endian u32.
#define OS_ACPI_TABLE_NFIT  0x5449464Eu
#define OS_ACPI_TABLE_PCAT  0x54414350u
#define OS_ACPI_TABLE_PMTT  0x54544D50u
/// The largest ACPI table that is fetched.
#define OS_ACPI_TABLE_MAX_SIZE  0x1000000u

/**
  Platform: one firmware-table query. Returns the table's size and copies it
  only when BufferSize is at least that; 0 when there is no such table.
**/
UINT32
OsGetSystemFirmwareTable (
  IN  UINT32  Provider,
  IN  UINT32  TableId,
  OUT VOID    *pBuffer OPTIONAL,
  IN  UINT32  BufferSize
  );

typedef UINT32 (*OS_GET_SYSTEM_FIRMWARE_TABLE)(UINT32 Provider, UINT32 TableId, VOID *pBuffer,
                                              UINT32 BufferSize);

/// The query that the fetch below makes: OsGetSystemFirmwareTable, or a
/// test's scripted firmware.
extern OS_GET_SYSTEM_FIRMWARE_TABLE  gOsGetSystemFirmwareTable;

/**
  Fetches one firmware table into a new pool buffer that the caller releases.

  @retval EFI_SUCCESS            *ppTable and *pSize hold the table.
  @retval EFI_END_OF_FILE        No such table, out of memory, or the second
                                 query did not return the size the first one
                                 reported.
  @retval EFI_BAD_BUFFER_SIZE    The table is larger than 16 MiB.
  @retval EFI_INVALID_PARAMETER  A NULL output.
**/
EFI_STATUS
OsGetAcpiTable (
  IN  UINT32  Provider,
  IN  UINT32  TableId,
  OUT VOID    **ppTable,
  OUT UINT32  *pSize
  );

/// OsGetAcpiTable of the 'ACPI' provider's "NFIT".
EFI_STATUS OsGetAcpiNfit (OUT VOID **ppTable, OUT UINT32 *pSize);
/// OsGetAcpiTable of the 'ACPI' provider's "PCAT".
EFI_STATUS OsGetAcpiPcat (OUT VOID **ppTable, OUT UINT32 *pSize);
/// OsGetAcpiTable of the 'ACPI' provider's "PMTT".
EFI_STATUS OsGetAcpiPmtt (OUT VOID **ppTable, OUT UINT32 *pSize);

/// The process-wide SMBIOS cache: the structure table and its version.
typedef struct {
  UINT8   *pTable;
  UINT32  Length;
  UINT8   MajorVersion;
  UINT8   MinorVersion;
} OS_SMBIOS_TABLE;

/// Empty (pTable NULL) until filled; kept for the process.
extern OS_SMBIOS_TABLE  gOsSmbiosTable;

/**
  Reads the SMBIOS data (provider 'RSMB', table 0) into gOsSmbiosTable.

  @retval OS_NVM_SUCCESS                 Filled.
  @retval OS_NVM_ERR_SMBIOS_UNAVAILABLE  No data, out of memory, the second
                                         query returned another size, or the
                                         table length is 0 or larger than the
                                         data returned. The cache is unchanged.
**/
UINT32 OsLoadSmbiosTable (VOID);

// ---------------------------------------------------------------------------
// Module pass-through
// ---------------------------------------------------------------------------

/// The storage-class-memory physical-device pass-through request.
#define OS_PASS_THRU_IOCTL  0x59D80Cu
/// Opcode of the large-payload service and its sub-opcodes.
#define OS_LARGE_PAYLOAD_OPCODE        0xFDu
#define OS_LARGE_PAYLOAD_SUBOP_INFO    0x00u
#define OS_LARGE_PAYLOAD_SUBOP_WRITE   0x01u
#define OS_LARGE_PAYLOAD_SUBOP_READ    0x02u

/// One control request: the request and reply buffers and the error code of a
/// failed request.
typedef struct {
  UINT32  ErrorCode;
  UINT32  RequestSize;
  UINT32  ReplySize;
  VOID    *pRequest;
  VOID    *pReply;
} OS_IOCTL_REQUEST;

/**
  Platform: sends one control request to the module device of DeviceHandle
  (Windows: "\\.\PhysicalNvdimm%x", opened and closed around the request).

  @retval 0   The reply buffer holds the reply.
  @retval -1  The device cannot be opened, the request failed (its error code
              is in pRequest), or the reply was larger than the reply buffer.
**/
INT32
OsDeviceIoctl (
  IN     UINT16            DeviceHandle,
  IN OUT OS_IOCTL_REQUEST  *pRequest,
  IN     UINT32            ControlCode
  );

typedef INT32 (*OS_DEVICE_IOCTL)(UINT16 DeviceHandle, OS_IOCTL_REQUEST *pRequest, UINT32 ControlCode);

/// The request that the framing below sends: OsDeviceIoctl, or a test's
/// scripted device.
extern OS_DEVICE_IOCTL  gOsDeviceIoctl;

#pragma pack(push, 1)

/// Head of a pass-through request; the input payload follows it.
typedef struct {
  UINT32    HeadLength;          ///< 32
  UINT32    Size;                ///< the whole request: 28 + DataSize
  EFI_GUID  Family;              ///< the command family
  UINT32    DataSize;            ///< max (InputLength + 8, 12)
  UINT32    Command;             ///< opcode in bits 0-7, sub-opcode in bits 8-15
  UINT32    InputLength;
} OS_PASS_THRU_REQUEST;

/// Head of a pass-through reply; the output data follows it.
typedef struct {
  UINT8     Head[28];
  UINT16    GeneralStatus;
  UINT16    ExtendedStatus;
  UINT32    OutputLength;
} OS_PASS_THRU_REPLY;

/// The module's large-payload limits (the first 12 bytes of the info reply).
typedef struct {
  UINT32  MaxLargePayloadSize;   ///< largest large payload the module takes
  UINT32  Reserved;
  UINT32  ChunkSize;             ///< bytes of one chunk
} OS_LARGE_PAYLOAD_INFO;

#pragma pack(pop)

static_assert (sizeof (OS_PASS_THRU_REQUEST) == 36, "pass-through request head is 36 bytes");
static_assert (sizeof (OS_PASS_THRU_REPLY) == 36, "pass-through reply head is 36 bytes");
static_assert (sizeof (OS_LARGE_PAYLOAD_INFO) == 12, "large-payload limits are 12 bytes");

/// The command family {4309AC30-0D11-11E4-9191-0800200C9A66}.
extern const EFI_GUID  gOsPassThruFamilyGuid;

/**
  One framed request. The status word is set to 0 first, and to
  (extended status << 16) | general status when the module reports a general
  status other than 0; then nothing is copied. Otherwise up to OutputCapacity
  bytes of the output data are copied to pOutput.

  @retval 0   The module answered (see the status word).
  @retval -1  Out of memory, a size that does not fit the framing, or the
              request failed.
**/
INT32
OsScmPassThru (
  IN  UINT16       DeviceHandle,
  IN  UINT16       Opcode,
  IN  UINT16       SubOpcode,
  IN  const VOID   *pInput OPTIONAL,
  IN  UINT32       InputLength,
  OUT VOID         *pOutput OPTIONAL,
  IN  UINT32       OutputCapacity,
  OUT UINT32       *pStatusWord
  );

/**
  The limits query (0xFD:0x00). Does nothing and returns Result when Result
  or the status word is not 0.

  @retval 0   Sent (see the status word); pInfo holds the limits.
  @retval -1  The request failed, or a NULL argument.
**/
INT32
OsQueryLargePayloadInfo (
  IN  INT32                  Result,
  IN  UINT32                 *pStatusWord,
  IN  UINT16                 DeviceHandle,
  OUT OS_LARGE_PAYLOAD_INFO  *pInfo
  );

/**
  The whole sequence of one command for the module whose device handle is in
  the low 16 bits of pCmd->DimmID: the large input in chunks, the command,
  the large output in chunks. The first failure ends it.

  @retval 0   Done, or stopped by a module failure (status word not 0).
  @retval -1  A payload size beyond its area, a large payload above the
              module's limit, unusable limits, out of memory, or a failed
              request.
**/
INT32
OsRunPassThruSequence (
  IN OUT FW_CMD  *pCmd,
  OUT    UINT32  *pStatusWord
  );

/**
  Sends one command. On a failure the general status lands in DsmStatus and
  the extended status in Status (both 0 when the module was not reached).

  @param[in]     pUnused  Ignored.
  @param[in,out] pCmd     The command.

  @retval EFI_SUCCESS            The module carried it out.
  @retval EFI_DEVICE_ERROR       It failed.
  @retval EFI_INVALID_PARAMETER  pCmd is NULL.
**/
EFI_STATUS
OsPassThru (
  IN     VOID    *pUnused OPTIONAL,
  IN OUT FW_CMD  *pCmd
  );

#endif // OS_OS_H_
