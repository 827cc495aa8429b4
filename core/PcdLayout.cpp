/** @file
  Partition 1 as an on-media format: checksums, the header and table checks,
  the bounded location of the tables and their extension tables, and the
  member order of a goal's modules.
**/

#include <core/PcdLayout.h>

#include <Library/MemoryAllocationLib.h>
#include <shim/DebugLog.h>

/// What tells one kind of table from the others, and its messages.
typedef struct {
  UINT32       Signature;
  UINT32       FixedSize;
  /// The revision is checked before the checksum.
  BOOLEAN      RevisionFirst;
  const CHAR8  *pName;
  const CHAR8  *pNullMessage;
  const CHAR8  *pSignatureMessage;
  const CHAR8  *pLengthMessage;
  const CHAR8  *pChecksumMessage;
  const CHAR8  *pRevisionMessage;
  const CHAR8  *pValidMessage;
} PCD_TABLE_KIND;

static const PCD_TABLE_KIND  mConfInputKind = {
  PCD_CONF_INPUT_SIG,
  sizeof (PCD_CONFIG_INPUT),
  FALSE,
  "Config Input",
  "DIMM Config Input table is NULL",
  "Incorrect signature of the DIMM Config Input table",
  "Length of PCD Config Input header is greater than max PCD OEM partition size",
  "The checksum of Config Input table is invalid.",
  "Revision of PCD Config Input table is invalid",
  "The data in Config Input table is valid.",
};

static const PCD_TABLE_KIND  mConfOutputKind = {
  PCD_CONF_OUTPUT_SIG,
  sizeof (PCD_CONFIG_OUTPUT),
  FALSE,
  "Config Output",
  "DIMM Config Output table is NULL",
  "Incorrect signature of the DIMM Config Output table",
  "Length of PCD Config Output header is greater than max PCD OEM partition size",
  "The checksum of Config Output table is invalid.",
  "Revision of PCD Config Output table is invalid",
  "The data in Config Output table is valid.",
};

static const PCD_TABLE_KIND  mCurrentConfigKind = {
  PCD_CURRENT_CONFIG_SIG,
  sizeof (PCD_CURRENT_CONFIG),
  TRUE,
  "Current Config",
  "DIMM Current Config table is NULL",
  "Incorrect signature of the DIMM Current Config table",
  "Length of PCD Current Config header is greater than max PCD OEM partition size",
  "The Current Config table checksum is invalid.",
  "Revision of PCD Current Config table is invalid",
  "The data in Current Config table is valid.",
};

/// The byte sum of Length bytes.
static UINT8
SumBytes (
  IN const UINT8  *pBytes,
  IN UINT32       Length
  )
{
  UINT8   Sum;
  UINT32  Index;

  Sum = 0;
  for (Index = 0; Index < Length; Index++) {
    Sum = (UINT8)(Sum + pBytes[Index]);
  }
  return Sum;
}

VOID
GenerateChecksum (
  IN OUT VOID    *pBuffer,
  IN     UINT32  Length,
  IN     UINT32  ChecksumOffset
  )
{
  UINT8  *pBytes;

  if (pBuffer == NULL) {
    NVDIMM_DBG ("One or more parameters are NULL");
    return;
  }
  // The checksum byte is one of the bytes it covers.
  if (ChecksumOffset >= Length) {
    NVDIMM_DBG ("Checksum position %d outside the %d bytes it covers", ChecksumOffset, Length);
    return;
  }

  pBytes                 = (UINT8 *)pBuffer;
  pBytes[ChecksumOffset] = 0;
  pBytes[ChecksumOffset] = (UINT8)(0u - SumBytes (pBytes, Length));
}

BOOLEAN
IsChecksumValid (
  IN const VOID  *pBuffer,
  IN UINT32      Length,
  IN UINT8       StoredChecksum
  )
{
  UINT8  Sum;

  if (pBuffer == NULL) {
    NVDIMM_DBG ("One or more parameters are NULL");
    return FALSE;
  }

  Sum = SumBytes ((const UINT8 *)pBuffer, Length);
  if (Sum != 0) {
    NVDIMM_DBG ("Checksum(%d) missed by %d", StoredChecksum, Sum);
    return FALSE;
  }
  return TRUE;
}

EFI_STATUS
ValidatePcdOemHeader (
  IN const PCD_CONFIGURATION_HEADER  *pHeader,
  IN UINT32                          DataSize
  )
{
  UINT32  Length;

  if (pHeader == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (DataSize < sizeof (PCD_CONFIGURATION_HEADER)) {
    NVDIMM_WARN ("Only %d bytes of the DIMM Configuration Header table were read", DataSize);
    return EFI_VOLUME_CORRUPTED;
  }

  if (pHeader->Header.Signature != PCD_HEADER_SIG) {
    NVDIMM_WARN ("Incorrect signature of the DIMM Configuration Header table");
    return EFI_VOLUME_CORRUPTED;
  }

  // The checksum runs over Length bytes: they must all be there, and the
  // size and offset fields must be among them.
  Length = pHeader->Header.Length;
  if (Length > PCD_OEM_PARTITION_MAX_DATA_SIZE || Length > DataSize) {
    NVDIMM_WARN ("Length of PCD header is greater than PCD OEM partition size");
    return EFI_VOLUME_CORRUPTED;
  }
  if (Length < sizeof (PCD_CONFIGURATION_HEADER)) {
    NVDIMM_WARN ("Length of PCD header is below the header's %d bytes", (UINT32)sizeof (PCD_CONFIGURATION_HEADER));
    return EFI_VOLUME_CORRUPTED;
  }

  if (!IsChecksumValid (pHeader, Length, pHeader->Header.Checksum)) {
    NVDIMM_WARN ("The DIMM Configuration table checksum is invalid.");
    return EFI_VOLUME_CORRUPTED;
  }

  if (!IS_PCD_REVISION_SUPPORTED (pHeader->Header.Revision)) {
    NVDIMM_WARN ("Unsupported revision of the DIMM Configuration Header table");
    return EFI_VOLUME_CORRUPTED;
  }

  return EFI_SUCCESS;
}

/**
  The checks every table of partition 1 passes, in the kind's order. Nothing
  is read when MaxLength cannot hold the table's fixed part.
**/
static BOOLEAN
IsPcdTableValid (
  IN const PCD_TABLE_HEADER  *pTable,
  IN UINT32                  MaxLength,
  IN const PCD_TABLE_KIND    *pKind
  )
{
  UINT32  Length;

  if (pTable == NULL) {
    NVDIMM_DBG ("%s", pKind->pNullMessage);
    return FALSE;
  }
  if (MaxLength < pKind->FixedSize) {
    NVDIMM_DBG ("Only %d bytes of the %s table were read", MaxLength, pKind->pName);
    return FALSE;
  }

  if (pTable->Signature != pKind->Signature) {
    NVDIMM_DBG ("%s", pKind->pSignatureMessage);
    return FALSE;
  }

  Length = pTable->Length;
  if (Length > MaxLength) {
    NVDIMM_DBG ("%s", pKind->pLengthMessage);
    return FALSE;
  }
  if (Length < pKind->FixedSize) {
    NVDIMM_DBG ("Length %d of the %s table is below its %d fixed bytes", Length, pKind->pName, pKind->FixedSize);
    return FALSE;
  }

  if (pKind->RevisionFirst && !IS_PCD_REVISION_SUPPORTED (pTable->Revision)) {
    NVDIMM_DBG ("%s", pKind->pRevisionMessage);
    return FALSE;
  }
  if (!IsChecksumValid (pTable, Length, pTable->Checksum)) {
    NVDIMM_DBG ("%s", pKind->pChecksumMessage);
    return FALSE;
  }
  if (!pKind->RevisionFirst && !IS_PCD_REVISION_SUPPORTED (pTable->Revision)) {
    NVDIMM_DBG ("%s", pKind->pRevisionMessage);
    return FALSE;
  }

  NVDIMM_DBG ("%s", pKind->pValidMessage);
  return TRUE;
}

BOOLEAN
IsPcdConfInputHeaderValid (
  IN const PCD_CONFIG_INPUT  *pTable,
  IN UINT32                  MaxLength
  )
{
  return IsPcdTableValid ((pTable == NULL) ? NULL : &pTable->Header, MaxLength, &mConfInputKind);
}

BOOLEAN
IsPcdConfOutputHeaderValid (
  IN const PCD_CONFIG_OUTPUT  *pTable,
  IN UINT32                   MaxLength
  )
{
  return IsPcdTableValid ((pTable == NULL) ? NULL : &pTable->Header, MaxLength, &mConfOutputKind);
}

BOOLEAN
IsPcdCurrentConfHeaderValid (
  IN const PCD_CURRENT_CONFIG  *pTable,
  IN UINT32                    MaxLength
  )
{
  return IsPcdTableValid ((pTable == NULL) ? NULL : &pTable->Header, MaxLength, &mCurrentConfigKind);
}

UINT64
GetPcdOemDataSize (
  IN const PCD_CONFIGURATION_HEADER  *pHeader
  )
{
  UINT64  MaxOemDataSize;
  UINT64  End;

  MaxOemDataSize = sizeof (PCD_CONFIGURATION_HEADER);
  if (pHeader == NULL) {
    return MaxOemDataSize;
  }

  // 64-bit sums: a 32-bit one could wrap to a small end past which a table lies.
  End = (UINT64)pHeader->CurrentConfStartOffset + pHeader->CurrentConfDataSize;
  if (End > MaxOemDataSize) {
    MaxOemDataSize = End;
  }
  End = (UINT64)pHeader->ConfInputDataOffset + pHeader->ConfInputDataSize;
  if (End > MaxOemDataSize) {
    MaxOemDataSize = End;
  }
  End = (UINT64)pHeader->ConfOutputDataOffset + pHeader->ConfOutputDataSize;
  if (End > MaxOemDataSize) {
    MaxOemDataSize = End;
  }
  return MaxOemDataSize;
}

/**
  A table the header names and the bytes of data from it to the end.

  @retval EFI_NOT_FOUND         Its size or offset is 0.
  @retval EFI_VOLUME_CORRUPTED  It starts past the data.
**/
static EFI_STATUS
LocatePcdTable (
  IN  const PCD_CONFIGURATION_HEADER  *pHeader,
  IN  UINT32                          DataSize,
  IN  UINT32                          Offset,
  IN  UINT32                          Size,
  IN  const PCD_TABLE_KIND            *pKind,
  OUT const PCD_TABLE_HEADER          **ppTable,
  OUT UINT32                          *pMaxLength
  )
{
  if (Offset == 0 || Size == 0) {
    return EFI_NOT_FOUND;
  }
  if (Offset >= DataSize) {
    NVDIMM_DBG ("The %s table at offset %d starts past the %d bytes read", pKind->pName, Offset, DataSize);
    return EFI_VOLUME_CORRUPTED;
  }

  *ppTable    = (const PCD_TABLE_HEADER *)((const UINT8 *)pHeader + Offset);
  *pMaxLength = DataSize - Offset;
  return EFI_SUCCESS;
}

/// Locates a table and checks it against the bytes from it to the end of the data.
static EFI_STATUS
GetPcdTable (
  IN  const PCD_CONFIGURATION_HEADER  *pHeader,
  IN  UINT32                          DataSize,
  IN  UINT32                          Offset,
  IN  UINT32                          Size,
  IN  const PCD_TABLE_KIND            *pKind,
  OUT VOID                            **ppTable
  )
{
  EFI_STATUS              ReturnCode;
  const PCD_TABLE_HEADER  *pTable;
  UINT32                  MaxLength;

  if (pHeader == NULL || ppTable == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *ppTable = NULL;

  pTable     = NULL;
  MaxLength  = 0;
  ReturnCode = LocatePcdTable (pHeader, DataSize, Offset, Size, pKind, &pTable, &MaxLength);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  if (!IsPcdTableValid (pTable, MaxLength, pKind)) {
    return EFI_VOLUME_CORRUPTED;
  }

  *ppTable = (VOID *)pTable;
  return EFI_SUCCESS;
}

EFI_STATUS
GetPcdCurrentConfig (
  IN  const PCD_CONFIGURATION_HEADER  *pHeader,
  IN  UINT32                          DataSize,
  OUT PCD_CURRENT_CONFIG              **ppTable
  )
{
  if (pHeader == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  return GetPcdTable (pHeader, DataSize, pHeader->CurrentConfStartOffset, pHeader->CurrentConfDataSize,
                      &mCurrentConfigKind, (VOID **)ppTable);
}

EFI_STATUS
GetPcdConfInput (
  IN  const PCD_CONFIGURATION_HEADER  *pHeader,
  IN  UINT32                          DataSize,
  OUT PCD_CONFIG_INPUT                **ppTable
  )
{
  if (pHeader == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  return GetPcdTable (pHeader, DataSize, pHeader->ConfInputDataOffset, pHeader->ConfInputDataSize, &mConfInputKind,
                      (VOID **)ppTable);
}

EFI_STATUS
GetPcdConfOutput (
  IN  const PCD_CONFIGURATION_HEADER  *pHeader,
  IN  UINT32                          DataSize,
  OUT PCD_CONFIG_OUTPUT               **ppTable
  )
{
  if (pHeader == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  return GetPcdTable (pHeader, DataSize, pHeader->ConfOutputDataOffset, pHeader->ConfOutputDataSize, &mConfOutputKind,
                      (VOID **)ppTable);
}

EFI_STATUS
GetPcdExtensionTable (
  IN  const VOID         *pTable,
  IN  UINT32             Limit,
  IN  UINT32             Offset,
  OUT PCAT_TABLE_HEADER  **ppExtension
  )
{
  const PCAT_TABLE_HEADER             *pExtension;
  const INTERLEAVE_INFORMATION_TABLE  *pInterleave;
  UINT32                              Remaining;
  UINT32                              Length;
  UINT32                              Needed;

  if (pTable == NULL || ppExtension == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  *ppExtension = NULL;
  if (Offset >= Limit) {
    return EFI_NOT_FOUND;
  }

  Remaining = Limit - Offset;
  if (Remaining < sizeof (PCAT_TABLE_HEADER)) {
    NVDIMM_DBG ("Extension table at offset %d runs past the end of the table.", Offset);
    return EFI_VOLUME_CORRUPTED;
  }
  pExtension = (const PCAT_TABLE_HEADER *)((const UINT8 *)pTable + Offset);
  Length     = pExtension->Length;
  if (Length < sizeof (PCAT_TABLE_HEADER) || Length > Remaining) {
    NVDIMM_DBG ("Extension table at offset %d has a bad length %d.", Offset, Length);
    return EFI_VOLUME_CORRUPTED;
  }

  Needed = sizeof (PCAT_TABLE_HEADER);
  switch (pExtension->Type) {
    case PCAT_TYPE_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE:
      Needed = sizeof (CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE);
      break;
    case PCAT_TYPE_PARTITION_SIZE_CHANGE_TABLE:
      Needed = sizeof (PARTITION_SIZE_CHANGE_TABLE);
      break;
    case PCAT_TYPE_INTERLEAVE_INFORMATION_TABLE:
      Needed = sizeof (INTERLEAVE_INFORMATION_TABLE);
      if (Length >= Needed) {
        pInterleave = (const INTERLEAVE_INFORMATION_TABLE *)pExtension;
        Needed      = INTERLEAVE_INFORMATION_TABLE_SIZE (pInterleave->NumOfDimmsInInterleaveSet);
      }
      break;
    default:
      break;
  }
  if (Length < Needed) {
    NVDIMM_DBG ("Extension table of type %d at offset %d is %d bytes, needs %d.", pExtension->Type, Offset, Length,
                Needed);
    return EFI_VOLUME_CORRUPTED;
  }

  *ppExtension = (PCAT_TABLE_HEADER *)pExtension;
  return EFI_SUCCESS;
}

/// The two modules a member-order comparison gets; FALSE (logged) for a NULL one.
static BOOLEAN
GetComparedDimms (
  IN  const VOID  *pFirst,
  IN  const VOID  *pSecond,
  OUT const DIMM  **ppFirst,
  OUT const DIMM  **ppSecond
  )
{
  if (pFirst == NULL || pSecond == NULL) {
    NVDIMM_DBG ("NULL pointer found.");
    return FALSE;
  }
  *ppFirst  = *(DIMM *const *)pFirst;
  *ppSecond = *(DIMM *const *)pSecond;
  if (*ppFirst == NULL || *ppSecond == NULL) {
    NVDIMM_DBG ("NULL pointer found.");
    return FALSE;
  }
  return TRUE;
}

/// -1, 0 or 1 as First is below, equal to or above Second.
static INT32
CompareValues (
  IN UINT32  First,
  IN UINT32  Second
  )
{
  if (First < Second) {
    return -1;
  }
  return (First > Second) ? 1 : 0;
}

INT32
CompareDimmOrderInInterleaveSet (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  )
{
  const DIMM  *pDimm1;
  const DIMM  *pDimm2;
  INT32       Order;

  pDimm1 = NULL;
  pDimm2 = NULL;
  if (!GetComparedDimms (pFirst, pSecond, &pDimm1, &pDimm2)) {
    return 0;
  }

  Order = CompareValues (pDimm1->ChannelId, pDimm2->ChannelId);
  if (Order == 0) {
    Order = CompareValues (pDimm1->ImcId, pDimm2->ImcId);
  }
  return Order;
}

INT32
CompareDimmOrderInInterleaveSet6Way (
  IN const VOID  *pFirst,
  IN const VOID  *pSecond
  )
{
  const DIMM  *pDimm1;
  const DIMM  *pDimm2;
  INT32       Order;

  pDimm1 = NULL;
  pDimm2 = NULL;
  if (!GetComparedDimms (pFirst, pSecond, &pDimm1, &pDimm2)) {
    return 0;
  }

  Order = CompareValues (((UINT32)pDimm1->ChannelId + pDimm1->ImcId) % 2,
                         ((UINT32)pDimm2->ChannelId + pDimm2->ImcId) % 2);
  if (Order == 0) {
    Order = CompareValues (pDimm1->ChannelId, pDimm2->ChannelId);
  }
  return Order;
}
