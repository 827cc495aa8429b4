/** @file
  Walking the SMBIOS structure table: from one structure to the next, the
  strings of a structure, the memory-device (type 17) structure of a handle,
  and a memory device's size in bytes.

  Every walk is bounded by the end of the table: a structure whose formatted
  area or string set runs past it ends the walk.
**/

#ifndef CORE_SMBIOS_H_
#define CORE_SMBIOS_H_

#include <Base.h>
#include <shim/AcpiTables.h>

#define SMBIOS_TYPE_MEMORY_DEVICE  17
#define SMBIOS_TYPE_END_OF_TABLE   127

/// Offset of the memory type in a memory-device structure.
#define SMBIOS_MEMORY_DEVICE_MEMORY_TYPE_OFFSET  0x12

/// Strings a structure may carry before the walk gives up on it.
#define SMBIOS_MAX_STRINGS  255

/**
  Moves to the structure after the current one.

  @param[in,out] pStruct  The current structure; the next one on success.
  @param[in]     pBound   Just past the table.

  @retval EFI_SUCCESS            *pStruct is the next structure (pBound at
                                 the end of the table).
  @retval EFI_INVALID_PARAMETER  A NULL argument or structure.
  @retval EFI_NOT_FOUND          More than 255 strings; unchanged.
  @retval EFI_VOLUME_CORRUPTED   The structure runs past pBound, or its
                                 formatted area is shorter than its head;
                                 unchanged.
**/
EFI_STATUS
GetNextSmbiosStruct (
  IN OUT SMBIOS_STRUCTURE_POINTER  *pStruct,
  IN     const UINT8               *pBound
  );

/**
  Copies string StringNumber (from 1) of a structure as CHAR16 text.

  @param[in]  pStruct       The structure.
  @param[in]  pBound        Just past the table.
  @param[in]  StringNumber  Number of the string.
  @param[out] pBuffer       Buffer of BufferLength characters.
  @param[in]  BufferLength  Its capacity in characters.

  @retval EFI_SUCCESS            pBuffer holds the string.
  @retval EFI_INVALID_PARAMETER  A NULL argument, a buffer length of 0 for a
                                 string number other than 0, or a string more
                                 than twice the buffer length.
  @retval EFI_BUFFER_TOO_SMALL   The string and its terminator do not fit;
                                 the buffer is unmodified.
  @retval EFI_NOT_FOUND          String number 0, or no such string.
  @retval EFI_VOLUME_CORRUPTED   The structure runs past pBound.
**/
EFI_STATUS
GetSmbiosString (
  IN  const SMBIOS_STRUCTURE_POINTER  *pStruct,
  IN  const UINT8                     *pBound,
  IN  UINT16                          StringNumber,
  OUT CHAR16                          *pBuffer,
  IN  UINT16                          BufferLength
  );

/**
  A memory device's size in bytes from its Size and Extended Size fields.

  @param[in]  Size           The Size field.
  @param[in]  ExtendedSize   The Extended Size field (MiB).
  @param[in]  SmbiosVersion  Major version in the low byte, minor in the high.
  @param[out] pCapacity      Receives the size; untouched below SMBIOS 2.

  @retval EFI_SUCCESS            Done.
  @retval EFI_INVALID_PARAMETER  pCapacity is NULL.
**/
EFI_STATUS
GetSmbiosCapacity (
  IN  UINT16  Size,
  IN  UINT32  ExtendedSize,
  IN  UINT16  SmbiosVersion,
  OUT UINT64  *pCapacity
  );

/**
  The memory-device structure of a handle in the process's SMBIOS table.

  @param[in]  Handle   The structure's handle.
  @param[out] pStruct  Receives the structure.
  @param[out] pBound   Receives the end of the table, for reading its strings.

  @retval EFI_SUCCESS            Found.
  @retval EFI_INVALID_PARAMETER  A NULL argument.
  @retval EFI_NOT_FOUND          No such structure.
  @retval others                 The table cannot be had or walked.
**/
EFI_STATUS
FindSmbiosMemoryDevice (
  IN  UINT16                    Handle,
  OUT SMBIOS_STRUCTURE_POINTER  *pStruct,
  OUT const UINT8               **pBound
  );

/**
  The memory type of the memory-device structure of a handle.

  @retval EFI_SUCCESS            *pMemoryType holds it.
  @retval EFI_INVALID_PARAMETER  pMemoryType is NULL.
  @retval EFI_NOT_FOUND          No such structure, or one too short to say.
  @retval others                 The table cannot be had or walked.
**/
EFI_STATUS
GetSmbiosMemoryDeviceType (
  IN  UINT16  Handle,
  OUT UINT8   *pMemoryType
  );

#endif // CORE_SMBIOS_H_
