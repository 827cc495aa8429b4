/** @file
  The goal configuration file: the current configuration dumped as one
  line per configured module, and such a file loaded back as one goal per
  socket.

  The file is ASCII with CR LF line ends; its first line is a header that
  the reader never interprets, every other line (blanks and tabs
  anywhere, "#" starts a comment) holds ten or twelve decimal fields:
  SocketID, DimmHandle, Capacity, MemorySize, then per App Direct part its
  size, format word and set index, then optionally the label version.
  The file comes from outside: a number that does not fit its field makes
  its line unusable, and sums that overflow make the socket's configuration
  improper.
**/

#ifndef DRIVER_GOAL_FILE_H_
#define DRIVER_GOAL_FILE_H_

#include <Base.h>
#include <core/Dimm.h>
#include <driver/NvmDimmConfig.h>

/// Characters of one line read back, its CR included.
#define GOAL_FILE_MAX_LINE  399

/// The header line, written exactly so.
#define GOAL_FILE_HEADER \
  "#SocketID,DimmHandle,Capacity,MemorySize,AppDirect1Size,AppDirect1Format,AppDirect1Index," \
  "AppDirect2Size,AppDirect2Format,AppDirect2Index\r\n"

/// Modules one socket's lines may name.
#define GOAL_FILE_MAX_DIMMS_PER_SOCKET  24

/// App Direct parts of one line.
#define GOAL_FILE_PARTS  2

typedef struct {
  UINT64  PersistentSize;
  /// Channel size code (bits 0-7), iMC size code (8-15), channel-ways code (16-24).
  UINT32  Format;
  UINT16  PersistentIndex;
} DIMM_CONFIG_PERSISTENT;

/// One module's line.
typedef struct {
  DIMM                    *pDimm;
  UINT16                  SocketId;
  UINT32                  DeviceHandle;
  /// Bytes while dumping, the file's number while loading.
  UINT64                  Capacity;
  UINT64                  VolatileSize;
  DIMM_CONFIG_PERSISTENT  Persistent[GOAL_FILE_PARTS];
  UINT16                  LabelVersionMajor;
  UINT16                  LabelVersionMinor;
} DIMM_CONFIG;

/**
  Reads one line of a goal file (without its LF).

  @param[in]  pLine   The line's characters.
  @param[in]  Length  Their number.
  @param[out] pConfig The line's fields; the label version 1.2 for ten fields.

  @retval TRUE   A module line.
  @retval FALSE  Too long, blank, a comment, not 10 or 12 fields, or a number
                 too large for its field.
**/
BOOLEAN
GetLoadDimmConfigData (
  IN  const CHAR8  *pLine,
  IN  UINTN        Length,
  OUT DIMM_CONFIG  *pConfig
  );

/**
  Slot 30. Writes the current configuration of the configured modules to
  the file, which is created or emptied first.

  @retval EFI_SUCCESS            Written; general status 0.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_ABORTED            No configured module (status 131, no file),
                                 or a part not a whole number of GiB (the
                                 lines before it are written).
  @retval others                 The file could not be written (status 132).
**/
EFI_STATUS
EFIAPI
DumpGoalConfig (
  IN  NVMDIMM_CONFIG_PROTOCOL   *pThis,
  IN  CONST CHAR16              *pFilePath,
  IN  EFI_DEVICE_PATH_PROTOCOL  *pDevicePath OPTIONAL,
  OUT COMMAND_STATUS            *pCommandStatus
  );

/**
  Slot 31. Matches the file's lines to the targets and creates one goal
  per socket (CreateGoalConfig); the caller's status gets one object per
  socket handled.

  @retval EFI_SUCCESS  Every socket's goal was created.
  @retval others       The first failure; goals of lower sockets stay.
**/
EFI_STATUS
EFIAPI
LoadGoalConfig (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   *pDimmIds OPTIONAL,
  IN  UINT32                   DimmIdsCount,
  IN  UINT16                   *pSocketIds OPTIONAL,
  IN  UINT32                   SocketIdsCount,
  IN  CONST CHAR8              *pFileString,
  OUT COMMAND_STATUS           *pCommandStatus
  );

#endif // DRIVER_GOAL_FILE_H_
