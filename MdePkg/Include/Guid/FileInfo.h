/** @file
  The file-information record that a file handle's GetInfo returns for the
  file-information GUID, and the time stamp it carries.
**/

#ifndef GUID_FILE_INFO_H_
#define GUID_FILE_INFO_H_

#include <Base.h>

#define EFI_FILE_INFO_ID \
  { 0x09576E92, 0x6D3F, 0x11D2, { 0x8E, 0x39, 0x00, 0xA0, 0xC9, 0x69, 0x72, 0x3B } }

inline EFI_GUID  gEfiFileInfoGuid = EFI_FILE_INFO_ID;

typedef struct {
  UINT16  Year;
  UINT8   Month;
  UINT8   Day;
  UINT8   Hour;
  UINT8   Minute;
  UINT8   Second;
  UINT8   Pad1;
  UINT32  Nanosecond;
  INT16   TimeZone;
  UINT8   Daylight;
  UINT8   Pad2;
} EFI_TIME;

static_assert (sizeof (EFI_TIME) == 16, "EFI_TIME is 16 bytes");

// File attribute bits.
#define EFI_FILE_READ_ONLY   0x0000000000000001ull
#define EFI_FILE_HIDDEN      0x0000000000000002ull
#define EFI_FILE_SYSTEM      0x0000000000000004ull
#define EFI_FILE_RESERVED    0x0000000000000008ull
#define EFI_FILE_DIRECTORY   0x0000000000000010ull
#define EFI_FILE_ARCHIVE     0x0000000000000020ull
#define EFI_FILE_VALID_ATTR  0x0000000000000037ull

typedef struct {
  /// Size of the whole record, the file name's terminator included.
  UINT64    Size;
  UINT64    FileSize;
  UINT64    PhysicalSize;
  EFI_TIME  CreateTime;
  EFI_TIME  LastAccessTime;
  EFI_TIME  ModificationTime;
  UINT64    Attribute;
  /// The file name, NUL-terminated, running past the end of the structure.
  CHAR16    FileName[1];
} EFI_FILE_INFO;

static_assert (OFFSET_OF (EFI_FILE_INFO, FileName) == 80, "file name follows the 80-byte head");
static_assert (sizeof (EFI_FILE_INFO) == 88, "EFI_FILE_INFO with its first name character is 88 bytes");

#endif // GUID_FILE_INFO_H_
