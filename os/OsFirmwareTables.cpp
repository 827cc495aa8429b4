/** @file
  The firmware tables from the operating system: ACPI tables by signature,
  and the SMBIOS structure table, kept once read.
**/

#include <Library/MemoryAllocationLib.h>
#include <os/Os.h>

/// The operating system's SMBIOS data: calling method, major, minor, DMI
/// revision, the u32 table length, then the structure table.
#define SMBIOS_DATA_MAJOR_OFFSET   1u
#define SMBIOS_DATA_MINOR_OFFSET   2u
#define SMBIOS_DATA_LENGTH_OFFSET  4u
#define SMBIOS_DATA_TABLE_OFFSET   8u

OS_GET_SYSTEM_FIRMWARE_TABLE  gOsGetSystemFirmwareTable = OsGetSystemFirmwareTable;

OS_SMBIOS_TABLE  gOsSmbiosTable = { NULL, 0, 0, 0 };

/**
  One firmware table into a new pool buffer: its size first, then the table.
  A table that changed size between the two queries is not taken, since the
  buffer would hold something else than the size says.
**/
static EFI_STATUS
FetchFirmwareTable (
  IN  UINT32  Provider,
  IN  UINT32  TableId,
  IN  UINT32  MaxSize,
  OUT UINT8   **ppTable,
  OUT UINT32  *pSize
  )
{
  UINT8   *pTable;
  UINT32  Size;

  Size = gOsGetSystemFirmwareTable (Provider, TableId, NULL, 0);
  if (Size == 0) {
    return EFI_END_OF_FILE;
  }
  if (Size > MaxSize) {
    return EFI_BAD_BUFFER_SIZE;
  }
  pTable = (UINT8 *)AllocateZeroPool (Size);
  if (pTable == NULL) {
    return EFI_END_OF_FILE;
  }
  if (gOsGetSystemFirmwareTable (Provider, TableId, pTable, Size) != Size) {
    ReleasePool (pTable);
    return EFI_END_OF_FILE;
  }
  *ppTable = pTable;
  *pSize   = Size;
  return EFI_SUCCESS;
}

EFI_STATUS
OsGetAcpiTable (
  IN  UINT32  Provider,
  IN  UINT32  TableId,
  OUT VOID    **ppTable,
  OUT UINT32  *pSize
  )
{
  UINT8       *pTable;
  UINT32      Size;
  EFI_STATUS  Status;

  if (ppTable == NULL || pSize == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  Status = FetchFirmwareTable (Provider, TableId, OS_ACPI_TABLE_MAX_SIZE, &pTable, &Size);
  if (EFI_ERROR (Status)) {
    return Status;
  }
  *ppTable = pTable;
  *pSize   = Size;
  return EFI_SUCCESS;
}

EFI_STATUS
OsGetAcpiNfit (
  OUT VOID    **ppTable,
  OUT UINT32  *pSize
  )
{
  return OsGetAcpiTable (OS_FIRMWARE_PROVIDER_ACPI, OS_ACPI_TABLE_NFIT, ppTable, pSize);
}

EFI_STATUS
OsGetAcpiPcat (
  OUT VOID    **ppTable,
  OUT UINT32  *pSize
  )
{
  return OsGetAcpiTable (OS_FIRMWARE_PROVIDER_ACPI, OS_ACPI_TABLE_PCAT, ppTable, pSize);
}

EFI_STATUS
OsGetAcpiPmtt (
  OUT VOID    **ppTable,
  OUT UINT32  *pSize
  )
{
  return OsGetAcpiTable (OS_FIRMWARE_PROVIDER_ACPI, OS_ACPI_TABLE_PMTT, ppTable, pSize);
}

UINT32
OsLoadSmbiosTable (
  VOID
  )
{
  UINT8       *pData;
  UINT8       *pTable;
  UINT32      Size;
  UINT32      Length;
  EFI_STATUS  Status;

  Status = FetchFirmwareTable (OS_FIRMWARE_PROVIDER_RSMB, 0, MAX_UINT32, &pData, &Size);
  if (EFI_ERROR (Status)) {
    return OS_NVM_ERR_SMBIOS_UNAVAILABLE;
  }

  // The table length comes from the firmware: it must lie within the data.
  Length = 0;
  if (Size >= SMBIOS_DATA_TABLE_OFFSET) {
    CopyBytes (&Length, pData + SMBIOS_DATA_LENGTH_OFFSET, sizeof (Length));
  }
  if (Length == 0 || Length > Size - SMBIOS_DATA_TABLE_OFFSET) {
    ReleasePool (pData);
    return OS_NVM_ERR_SMBIOS_UNAVAILABLE;
  }

  pTable = (UINT8 *)AllocateCopyOfPool (Length, pData + SMBIOS_DATA_TABLE_OFFSET);
  if (pTable == NULL) {
    ReleasePool (pData);
    return OS_NVM_ERR_SMBIOS_UNAVAILABLE;
  }

  ReleasePool (gOsSmbiosTable.pTable);
  gOsSmbiosTable.pTable       = pTable;
  gOsSmbiosTable.Length       = Length;
  gOsSmbiosTable.MajorVersion = pData[SMBIOS_DATA_MAJOR_OFFSET];
  gOsSmbiosTable.MinorVersion = pData[SMBIOS_DATA_MINOR_OFFSET];
  ReleasePool (pData);
  return OS_NVM_SUCCESS;
}
