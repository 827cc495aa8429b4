#include <cli/commands/PcdPrinter.h>

#include <Library/MemoryAllocationLib.h>
#include <cli/CommandHelpers.h>
#include <cli/commands/PcdPrinterKeys.h>
#include <common/Convert.h>
#include <common/Utility.h>
#include <shim/Format.h>

/// The PcatTable node of each extension table type: one node per type.
#define PCAT_NODE_PARTITION_SIZE_CHANGE  0
#define PCAT_NODE_INTERLEAVE_INFORMATION 1
#define PCAT_NODE_MANAGEMENT_ATTRIBUTES  2

static const EFI_GUID  mConfigManagementAttributesGuid = PCD_CONFIG_MANAGEMENT_ATTRIBUTES_GUID;

/// The fixed keys of one kind of configuration table, after its head.
typedef VOID (*PRINT_PCD_FIXED_KEYS) (
  IN const VOID       *pTable,
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pPath
  );

/// What tells the three configuration tables apart in their walk and messages.
typedef struct {
  const CHAR16          *pName;
  const CHAR16          *pRevisionError;
  const CHAR16          *pSizeError;
  /// Where the extension tables begin.
  UINT32                FixedSize;
  /// Only the configuration input prints its management attributes.
  BOOLEAN               PrintsManagementAttributes;
  PRINT_PCD_FIXED_KEYS  PrintFixedKeys;
} PCD_TABLE_KIND;

/// pPath followed by "/Name[Index]".
static VOID
ChildPath (
  OUT CHAR16        *pChild,
  IN  const CHAR16  *pPath,
  IN  const CHAR16  *pName,
  IN  UINT32        Index
  )
{
  UnicodeSFormat (pChild, PCD_PATH_SIZE * sizeof (CHAR16), u"%ls/%ls[%d]", pPath, pName, Index);
}

VOID
PrintPcdTableHeader (
  IN const PCD_TABLE_HEADER  *pTable,
  IN PRINTER_CONTEXT         *pPrinterCtx,
  IN const CHAR16            *pPath
  )
{
  PCD_TABLE_HEADER  Head;
  CHAR16            OemId[sizeof (Head.OemId) + 1];
  CHAR16            OemTableId[sizeof (Head.OemTableId) + 1];

  CopyBytes (&Head, pTable, sizeof (Head));
  SafeAsciiToUnicodeStr ((const CHAR8 *)Head.OemId, sizeof (Head.OemId), OemId);
  SafeAsciiToUnicodeStr ((const CHAR8 *)Head.OemTableId, sizeof (Head.OemTableId), OemTableId);
  SetPcdKey (pPrinterCtx, pPath, u"Signature                 ", u"%c%c%c%c", (CHAR16)(Head.Signature & 0xFF),
             (CHAR16)((Head.Signature >> 8) & 0xFF), (CHAR16)((Head.Signature >> 16) & 0xFF),
             (CHAR16)((Head.Signature >> 24) & 0xFF));
  SetPcdKey (pPrinterCtx, pPath, u"Length                    ", u"0x%x", Head.Length);
  SetPcdKey (pPrinterCtx, pPath, u"Revision                  ", u"0x%x", Head.Revision);
  SetPcdKey (pPrinterCtx, pPath, u"Checksum                  ", u"0x%x", Head.Checksum);
  SetPcdKey (pPrinterCtx, pPath, u"OemId                     ", u"%ls", (const CHAR16 *)OemId);
  SetPcdKey (pPrinterCtx, pPath, u"OemTableId                ", u"%ls", (const CHAR16 *)OemTableId);
  SetPcdKey (pPrinterCtx, pPath, u"OemRevision               ", u"0x%x", Head.OemRevision);
  SetPcdKey (pPrinterCtx, pPath, u"CreatorId                 ", u"%c%c%c%c", (CHAR16)Head.CreatorId[0],
             (CHAR16)Head.CreatorId[1], (CHAR16)Head.CreatorId[2], (CHAR16)Head.CreatorId[3]);
  SetPcdKey (pPrinterCtx, pPath, u"CreatorRevision           ", u"0x%x", Head.CreatorRevision);
}

VOID
PrintPcdPcatTableHeader (
  IN const PCAT_TABLE_HEADER  *pExt,
  IN PRINTER_CONTEXT          *pPrinterCtx,
  IN const CHAR16             *pPath
  )
{
  SetPcdKey (pPrinterCtx, pPath, u"Type                      ", u"0x%x", pExt->Type);
  SetPcdKey (pPrinterCtx, pPath, u"Length                    ", u"0x%x", pExt->Length);
}

VOID
PrintPcdPartitionSizeChange (
  IN const PARTITION_SIZE_CHANGE_TABLE  *pExt,
  IN PRINTER_CONTEXT                    *pPrinterCtx,
  IN const CHAR16                       *pPath
  )
{
  SetPcdKey (pPrinterCtx, pPath, u"PcatTable", u"%ls", (const CHAR16 *)u"PCD Partition Size Change");
  PrintPcdPcatTableHeader (&pExt->Header, pPrinterCtx, pPath);
  SetPcdKey (pPrinterCtx, pPath, u"PartitionSizeChangeStatus ", u"0x%x", pExt->PartitionSizeChangeStatus);
  SetPcdKey (pPrinterCtx, pPath, u"PartitionSize             ", u"0x%llx\n", pExt->PartitionSize);
}

/// "%04x-%02x-%04x-%08x" of the nine bytes of a unique identifier.
static VOID
UniqueIdentifierText (
  IN  const DIMM_UNIQUE_IDENTIFIER  *pId,
  OUT CHAR16                        *pText,
  IN  UINTN                         TextSize
  )
{
  DIMM_UNIQUE_IDENTIFIER  Id;

  CopyBytes (&Id, pId, sizeof (Id));
  UnicodeSFormat (pText, TextSize, u"%04x-%02x-%04x-%08x", ReverseBytes16 (Id.VendorId),
                  Id.ManufacturingLocation, ReverseBytes16 (Id.ManufacturingDate), ReverseBytes32 (Id.SerialNumber));
}

VOID
PrintPcdIdentificationInformation (
  IN const DIMM_IDENTIFICATION_INFORMATION  *pRecord,
  IN UINT8                                  Revision,
  IN PRINTER_CONTEXT                        *pPrinterCtx,
  IN const CHAR16                           *pPath
  )
{
  DIMM_IDENTIFICATION_INFORMATION  Record;
  CHAR16                           Text[32];
  UINT64                           Location;

  CopyBytes (&Record, pRecord, sizeof (Record));
  SetPcdKey (pPrinterCtx, pPath, u"IdentificationInfoTable", u"%ls", (const CHAR16 *)u"PCD Identification Info");
  if (Revision == PCD_REVISION_1) {
    SetPcdKey (pPrinterCtx, pPath, u"DimmManufacturerId        ", u"0x%x",
               ReverseBytes16 (Record.DimmIdentification.Version1.DimmManufacturerId));
    SetPcdKey (pPrinterCtx, pPath, u"DimmSerialNumber          ", u"0x%x",
               ReverseBytes32 (Record.DimmIdentification.Version1.DimmSerialNumber));
    SafeAsciiToUnicodeStr (Record.DimmIdentification.Version1.DimmPartNumber, DIMM_PART_NUMBER_LEN, Text);
    SetPcdKey (pPrinterCtx, pPath, u"DimmPartNumber            ", u"%ls", (const CHAR16 *)Text);
  } else if (Revision == PCD_REVISION_2) {
    UniqueIdentifierText (&Record.DimmIdentification.Version2.DimmUniqueIdentifer, Text, sizeof (Text));
    SetPcdKey (pPrinterCtx, pPath, u"DimmUniqueIdentifer       ", u"%ls", (const CHAR16 *)Text);
  } else if (IS_PCD_REVISION_WITH_LOCATION (Revision)) {
    UniqueIdentifierText (&Record.DimmIdentification.Version3.DimmUniqueIdentifer, Text, sizeof (Text));
    SetPcdKey (pPrinterCtx, pPath, u"DimmUniqueIdentifer       ", u"%ls", (const CHAR16 *)Text);
    CopyBytes (&Location, &Record.DimmIdentification.Version3.DimmLocation, sizeof (Location));
    SetPcdKey (pPrinterCtx, pPath, u"DimmLocation              ", u"0x%llx", Location);
  } else {
    return;
  }
  SetPcdKey (pPrinterCtx, pPath, u"PartitionOffset           ", u"0x%llx", Record.PartitionOffset);
  SetPcdKey (pPrinterCtx, pPath, u"PmPartitionSize           ", u"0x%llx\n", Record.PmPartitionSize);
}

VOID
PrintPcdInterleaveInformation (
  IN const INTERLEAVE_INFORMATION_TABLE  *pExt,
  IN UINT8                               Revision,
  IN PRINTER_CONTEXT                     *pPrinterCtx,
  IN const CHAR16                        *pPath
  )
{
  INTERLEAVE_INFORMATION_TABLE  Table;
  CHAR16                        MemberPath[PCD_PATH_SIZE];
  UINT32                        Member;

  CopyBytes (&Table, pExt, sizeof (Table));
  SetPcdKey (pPrinterCtx, pPath, u"PcatTable", u"%ls", (const CHAR16 *)u"PCD Interleave Info");
  if (IS_PCD_REVISION_1_OR_2 (Revision)) {
    PrintPcdPcatTableHeader (&Table.Header, pPrinterCtx, pPath);
    SetPcdKey (pPrinterCtx, pPath, u"InterleaveSetIndex        ", u"0x%x", Table.InterleaveSetIndex);
    SetPcdKey (pPrinterCtx, pPath, u"NumOfDimmsInInterleaveSet ", u"0x%x", Table.NumOfDimmsInInterleaveSet);
    SetPcdKey (pPrinterCtx, pPath, u"InterleaveMemoryType      ", u"0x%x", Table.InterleaveMemoryType);
    SetPcdKey (pPrinterCtx, pPath, u"InterleaveFormatChannel   ", u"0x%x", Table.Interleave.Format.InterleaveFormatChannel);
    SetPcdKey (pPrinterCtx, pPath, u"InterleaveFormatImc       ", u"0x%x", Table.Interleave.Format.InterleaveFormatImc);
    SetPcdKey (pPrinterCtx, pPath, u"InterleaveFormatWays      ", u"0x%x", Table.Interleave.Format.InterleaveFormatWays);
    SetPcdKey (pPrinterCtx, pPath, u"InterleaveChangeStatus    ", u"0x%x\n", Table.InterleaveChangeStatus);
  } else if (IS_PCD_REVISION_WITH_LOCATION (Revision)) {
    PrintPcdPcatTableHeader (&Table.Header, pPrinterCtx, pPath);
    SetPcdKey (pPrinterCtx, pPath, u"InterleaveSetIndex        ", u"0x%x", Table.InterleaveSetIndex);
    SetPcdKey (pPrinterCtx, pPath, u"NumOfDimmsInInterleaveSet ", u"0x%x", Table.NumOfDimmsInInterleaveSet);
    SetPcdKey (pPrinterCtx, pPath, u"InterleaveMemoryType      ", u"0x%x", Table.InterleaveMemoryType);
    SetPcdKey (pPrinterCtx, pPath, u"InterleaveSizeChannel     ", u"0x%x", Table.Interleave.Size.InterleaveSizeChannel);
    SetPcdKey (pPrinterCtx, pPath, u"InterleaveSizeImc         ", u"0x%x", Table.Interleave.Size.InterleaveSizeImc);
    SetPcdKey (pPrinterCtx, pPath, u"InterleaveChangeStatus    ", u"0x%x", Table.InterleaveChangeStatus);
  }

  // The caller has checked that the table holds all its members.
  for (Member = 0; Member < Table.NumOfDimmsInInterleaveSet; Member++) {
    ChildPath (MemberPath, pPath, u"IdentificationInfoTable", Member);
    PrintPcdIdentificationInformation (&INTERLEAVE_INFORMATION_ENTRIES (pExt)[Member], Revision, pPrinterCtx,
                                       MemberPath);
  }
}

VOID
PrintPcdConfigManagementAttributesInformation (
  IN const CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE  *pExt,
  IN PRINTER_CONTEXT                                     *pPrinterCtx,
  IN const CHAR16                                        *pPath
  )
{
  CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE  Head;
  PCD_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE        Table;
  EFI_GUID                                      Guid;
  CHAR16                                        *pGuidText;
  CHAR16                                        *pValue;

  CopyBytes (&Head, pExt, sizeof (Head));
  CopyBytes (&Guid, Head.Guid, sizeof (Guid));
  SetPcdKey (pPrinterCtx, pPath, u"Mngmt Table            ", u"%ls", (const CHAR16 *)u"PCD Cfg Mngmt Attr Extension");
  PrintPcdPcatTableHeader (&Head.Header, pPrinterCtx, pPath);
  SetPcdKey (pPrinterCtx, pPath, u"VendorID               ", u"0x%x", Head.VendorID);
  pGuidText = GuidToString (&Guid);
  pValue    = CatSPrintNew (u"%ls\n", (const CHAR16 *)((pGuidText != NULL) ? pGuidText : u""));
  SetPcdKey (pPrinterCtx, pPath, u"GUID                   ", u"%ls", (const CHAR16 *)((pValue != NULL) ? pValue : u""));
  ReleasePool (pValue);
  ReleasePool (pGuidText);

  // The fields of the known GUID, when the table is long enough to hold them.
  if (CompareBytes (&Guid, &mConfigManagementAttributesGuid, sizeof (Guid)) != 0 || Head.Header.Length < sizeof (Table)) {
    return;
  }
  CopyBytes (&Table, pExt, sizeof (Table));
  SetPcdKey (pPrinterCtx, pPath, u"Revision                ", u"%d", Table.Revision);
  SetPcdKey (pPrinterCtx, pPath, u"ProvisionCapacityMode   ", u"%d", Table.ProvisionCapacityMode);
  SetPcdKey (pPrinterCtx, pPath, u"MemorySize              ", u"%d", Table.MemorySize);
  SetPcdKey (pPrinterCtx, pPath, u"PMType                  ", u"%d", Table.PMType);
  SetPcdKey (pPrinterCtx, pPath, u"ProvisionNamespaceMode  ", u"%d", Table.ProvisionNamespaceMode);
  SetPcdKey (pPrinterCtx, pPath, u"NamespaceFlags          ", u"%d", Table.NamespaceFlags);
  SetPcdKey (pPrinterCtx, pPath, u"NamespaceLabelVersion   ", u"%d", Table.NamespaceLabelVersion);
}

/**
  Walks the extension tables of a configuration table from Start up to
  Limit. Each must lie whole within Limit: a damaged one is reported and
  ends the walk, as does an unknown type.
**/
static VOID
PrintPcdExtensionTables (
  IN const VOID            *pTable,
  IN UINT32                Limit,
  IN UINT32                Start,
  IN UINT8                 Revision,
  IN const PCD_TABLE_KIND  *pKind,
  IN PRINTER_CONTEXT       *pPrinterCtx,
  IN const CHAR16          *pPath
  )
{
  PCAT_TABLE_HEADER  *pExt;
  CHAR16             ExtPath[PCD_PATH_SIZE];
  UINT32             Offset;
  EFI_STATUS         Status;

  for (Offset = Start; Offset < Limit; Offset += pExt->Length) {
    Status = GetPcdExtensionTable (pTable, Limit, Offset, &pExt);
    if (Status == EFI_NOT_FOUND) {
      break;
    }
    if (EFI_ERROR (Status)) {
      QueueMessage (pPrinterCtx, EFI_INVALID_PARAMETER, u"Error: wrong PCAT table length");
      break;
    }

    switch (pExt->Type) {
      case PCAT_TYPE_PARTITION_SIZE_CHANGE_TABLE:
        ChildPath (ExtPath, pPath, u"PcatTable", PCAT_NODE_PARTITION_SIZE_CHANGE);
        PrintPcdPartitionSizeChange ((const PARTITION_SIZE_CHANGE_TABLE *)pExt, pPrinterCtx, ExtPath);
        break;
      case PCAT_TYPE_INTERLEAVE_INFORMATION_TABLE:
        ChildPath (ExtPath, pPath, u"PcatTable", PCAT_NODE_INTERLEAVE_INFORMATION);
        PrintPcdInterleaveInformation ((const INTERLEAVE_INFORMATION_TABLE *)pExt, Revision, pPrinterCtx, ExtPath);
        break;
      case PCAT_TYPE_CONFIG_MANAGEMENT_ATTRIBUTES_TABLE:
        if (pKind->PrintsManagementAttributes) {
          ChildPath (ExtPath, pPath, u"PcatTable", PCAT_NODE_MANAGEMENT_ATTRIBUTES);
          PrintPcdConfigManagementAttributesInformation ((const CONFIG_MANAGEMENT_ATTRIBUTES_EXTENSION_TABLE *)pExt,
                                                         pPrinterCtx, ExtPath);
        }
        break;
      default:
        QueueMessage (pPrinterCtx, EFI_INVALID_PARAMETER, u"Error: wrong PCAT table type");
        return;
    }
  }
}

static VOID
PrintCurrentConfigKeys (
  IN const VOID       *pTable,
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pPath
  )
{
  PCD_CURRENT_CONFIG  Table;

  CopyBytes (&Table, pTable, sizeof (Table));
  SetPcdKey (pPrinterCtx, pPath, u"ConfigStatus              ", u"0x%x", Table.ConfigStatus);
  SetPcdKey (pPrinterCtx, pPath, u"VolatileMemSizeIntoSpa    ", u"0x%llx", Table.VolatileMemSizeIntoSpa);
  SetPcdKey (pPrinterCtx, pPath, u"PersistentMemSizeIntoSpa  ", u"0x%llx\n", Table.PersistentMemSizeIntoSpa);
}

static VOID
PrintConfInputKeys (
  IN const VOID       *pTable,
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pPath
  )
{
  PCD_CONFIG_INPUT  Table;

  CopyBytes (&Table, pTable, sizeof (Table));
  SetPcdKey (pPrinterCtx, pPath, u"SequenceNumber             ", u"0x%x\n", Table.SequenceNumber);
}

static VOID
PrintConfOutputKeys (
  IN const VOID       *pTable,
  IN PRINTER_CONTEXT  *pPrinterCtx,
  IN const CHAR16     *pPath
  )
{
  PCD_CONFIG_OUTPUT  Table;

  CopyBytes (&Table, pTable, sizeof (Table));
  SetPcdKey (pPrinterCtx, pPath, u"SequenceNumber             ", u"0x%x", Table.SequenceNumber);
  SetPcdKey (pPrinterCtx, pPath, u"ValidationStatus           ", u"0x%x\n", Table.ValidationStatus);
}

static const PCD_TABLE_KIND  mCurrentConfigKind = {
  u"PCD Current Config",
  u"Error: Invalid revision value %d for PCD current config table.",
  u"Error: Invalid size %d for PCD current config table.",
  PCD_CURRENT_CONFIG_EXTENSIONS_OFFSET,
  FALSE,
  PrintCurrentConfigKeys,
};

static const PCD_TABLE_KIND  mConfInputKind = {
  u"Platform Config Data Conf Input table",
  u"Error: Invalid revision value %d for PCD config input table.",
  u"Error: Invalid size %d for PCD config input table.",
  PCD_CONF_INPUT_EXTENSIONS_OFFSET,
  TRUE,
  PrintConfInputKeys,
};

static const PCD_TABLE_KIND  mConfOutputKind = {
  u"Platform Config Data Conf Output table",
  u"Error: Invalid revision value %d for PCD config output table.",
  u"Error: Invalid size %d for PCD config output table.",
  PCD_CONF_OUTPUT_EXTENSIONS_OFFSET,
  FALSE,
  PrintConfOutputKeys,
};

/**
  Prints one configuration table of Size bytes: a table shorter than its
  fixed part or of a revision not accepted is reported and nothing is
  printed; else its head, its fixed keys and its extension tables, walked
  within its Length held to Size.
**/
static VOID
PrintPcdConfigTable (
  IN const PCD_TABLE_HEADER  *pHead,
  IN UINT32                  Size,
  IN const PCD_TABLE_KIND    *pKind,
  IN PRINTER_CONTEXT         *pPrinterCtx,
  IN const CHAR16            *pPath
  )
{
  PCD_TABLE_HEADER  Head;

  if (Size < pKind->FixedSize) {
    QueueMessage (pPrinterCtx, EFI_INVALID_PARAMETER, pKind->pSizeError, Size);
    return;
  }
  CopyBytes (&Head, pHead, sizeof (Head));
  if (!IS_PCD_REVISION_SUPPORTED (Head.Revision)) {
    QueueMessage (pPrinterCtx, EFI_INVALID_PARAMETER, pKind->pRevisionError, Head.Revision);
    return;
  }
  SetPcdKey (pPrinterCtx, pPath, u"Table", u"%ls", pKind->pName);
  PrintPcdTableHeader (&Head, pPrinterCtx, pPath);
  pKind->PrintFixedKeys (pHead, pPrinterCtx, pPath);
  PrintPcdExtensionTables (pHead, (Head.Length < Size) ? Head.Length : Size, pKind->FixedSize, Head.Revision, pKind,
                           pPrinterCtx, pPath);
}

VOID
PrintPcdCurrentConfig (
  IN const PCD_CURRENT_CONFIG  *pTable,
  IN UINT32                    Size,
  IN PRINTER_CONTEXT           *pPrinterCtx,
  IN const CHAR16              *pPath
  )
{
  PrintPcdConfigTable (&pTable->Header, Size, &mCurrentConfigKind, pPrinterCtx, pPath);
}

VOID
PrintPcdConfInput (
  IN const PCD_CONFIG_INPUT  *pTable,
  IN UINT32                  Size,
  IN PRINTER_CONTEXT         *pPrinterCtx,
  IN const CHAR16            *pPath
  )
{
  PrintPcdConfigTable (&pTable->Header, Size, &mConfInputKind, pPrinterCtx, pPath);
}

VOID
PrintPcdConfOutput (
  IN const PCD_CONFIG_OUTPUT  *pTable,
  IN UINT32                   Size,
  IN PRINTER_CONTEXT          *pPrinterCtx,
  IN const CHAR16             *pPath
  )
{
  PrintPcdConfigTable (&pTable->Header, Size, &mConfOutputKind, pPrinterCtx, pPath);
}

/// Where a table the header names starts; the image itself when it starts past the image (it then has no bytes).
static const VOID *
PcdTableAt (
  IN const UINT8  *pImage,
  IN UINT32       Offset,
  IN UINT32       DataSize
  )
{
  return (Offset < DataSize) ? pImage + Offset : pImage;
}

/**
  The bytes of a table the header names: its size, held to the image. 0
  when the table starts past the image.
**/
static UINT32
PcdTableSpan (
  IN UINT32  Offset,
  IN UINT32  Size,
  IN UINT32  DataSize
  )
{
  if (Offset >= DataSize) {
    return 0;
  }
  return (Size < DataSize - Offset) ? Size : DataSize - Offset;
}

VOID
PrintPcdConfigurationHeader (
  IN const PCD_CONFIGURATION_HEADER  *pHeader,
  IN UINT32                          DataSize,
  IN PRINTER_CONTEXT                 *pPrinterCtx,
  IN const CHAR16                    *pPath
  )
{
  PCD_CONFIGURATION_HEADER  Header;
  CHAR16                    TablePath[PCD_PATH_SIZE];
  const UINT8               *pImage;
  UINT32                    TableIndex;

  if (pHeader == NULL || DataSize < sizeof (Header)) {
    return;
  }
  CopyBytes (&Header, pHeader, sizeof (Header));
  pImage = (const UINT8 *)pHeader;

  SetPcdKey (pPrinterCtx, pPath, u"Table                     ", u"%ls", (const CHAR16 *)u"PCD Config Header");
  PrintPcdTableHeader (&Header.Header, pPrinterCtx, pPath);
  SetPcdKey (pPrinterCtx, pPath, u"CurrentConfDataSize       ", u"0x%x", Header.CurrentConfDataSize);
  SetPcdKey (pPrinterCtx, pPath, u"CurrentConfStartOffset    ", u"0x%x", Header.CurrentConfStartOffset);
  SetPcdKey (pPrinterCtx, pPath, u"ConfInputDataSize         ", u"0x%x", Header.ConfInputDataSize);
  SetPcdKey (pPrinterCtx, pPath, u"ConfInputDataOffset       ", u"0x%x", Header.ConfInputDataOffset);
  SetPcdKey (pPrinterCtx, pPath, u"ConfOutputDataSize        ", u"0x%x", Header.ConfOutputDataSize);
  SetPcdKey (pPrinterCtx, pPath, u"ConfOutputDataOffset      ", u"0x%x\n", Header.ConfOutputDataOffset);

  TableIndex = 0;
  if (Header.CurrentConfStartOffset != 0 && Header.CurrentConfDataSize != 0) {
    ChildPath (TablePath, pPath, u"Table", TableIndex++);
    PrintPcdCurrentConfig ((const PCD_CURRENT_CONFIG *)PcdTableAt (pImage, Header.CurrentConfStartOffset, DataSize),
                           PcdTableSpan (Header.CurrentConfStartOffset, Header.CurrentConfDataSize, DataSize),
                           pPrinterCtx, TablePath);
  }
  if (Header.ConfInputDataOffset != 0 && Header.ConfInputDataSize != 0) {
    ChildPath (TablePath, pPath, u"Table", TableIndex++);
    PrintPcdConfInput ((const PCD_CONFIG_INPUT *)PcdTableAt (pImage, Header.ConfInputDataOffset, DataSize),
                       PcdTableSpan (Header.ConfInputDataOffset, Header.ConfInputDataSize, DataSize),
                       pPrinterCtx, TablePath);
  }
  if (Header.ConfOutputDataOffset != 0 && Header.ConfOutputDataSize != 0) {
    ChildPath (TablePath, pPath, u"Table", TableIndex++);
    PrintPcdConfOutput ((const PCD_CONFIG_OUTPUT *)PcdTableAt (pImage, Header.ConfOutputDataOffset, DataSize),
                        PcdTableSpan (Header.ConfOutputDataOffset, Header.ConfOutputDataSize, DataSize),
                        pPrinterCtx, TablePath);
  }
}
