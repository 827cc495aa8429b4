#include <shim/ConfigFile.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <os/Os.h>
#include <shim/Console.h>
#include <shim/DebugLog.h>
#include <shim/Format.h>

#include <stdio.h>
#include <string.h>

INI_ENTRY  *gIniDictionary;
CHAR8      gIniFileName[INI_MAX_PATH_SIZE];

// The text that serves when no configuration file is found, line by line.
static const CHAR8 *const  mDefaultIniText[] = {
  "# dimcfg configuration file\n",
  "\n",
  "# 0 - Use SMBIOS Type 17 handle\n",
  "# 1 - Use DIMM UID\n",
  "CLI_DEFAULT_DIMM_ID = 0\n",
  "\n",
  "# 0 - Automatically use the best format for each capacity in binary format\n",
  "# 1 - Automatically use the best format for each capacity in decimal multiples of bytes\n",
  "# 2 - Display all capacities in bytes\n",
  "# 3 - Display all capacities in megabytes\n",
  "# 4 - Display all capacities in mebibytes\n",
  "# 5 - Display all capacities in gigabytes\n",
  "# 6 - Display all capacities in gibibytes\n",
  "# 7 - Display all capacities in terabytes\n",
  "# 8 - Display all capacities in tebibytes\n",
  "CLI_DEFAULT_SIZE = 6\n",
  "\n",
  "# RECOMMENDED - BIOS Recommended App Direct settings\n",
  "# IMCSize_ChannelSize - iMC Size & Channel Size manually specified\n",
  "APPDIRECT_SETTINGS = RECOMMENDED\n",
  "# 0 - Disabled\n",
  "# 1 - Enabled\n",
  "CHANNEL_INTERLEAVE_SIZE = RECOMMENDED\n",
  "IMC_INTERLEAVE_SIZE = RECOMMENDED\n",
  "# The interleave settings to use when creating App Direct capacity in the\n",
  "# format: (IMCSize_ChannelSize).Must be one of the BIOS supported\n",
  "#  AppDirect settings returned by the command Show System Capabilities\n",
  "\n",
  "# DIMM Mailbox protocol configuration\n",
  "# If the value equals 1 the DDRT protocol access to the dimm is disabled\n",
  "# If the value equals 0 the DDRT protocol access is allowed\n",
  "# The other values will be ignored and won't affect the large payload access\n",
  "DDRT_PROTOCOL_DISABLED = 0\n",
  "\n",
  "# DIMM Mailbox payload size configuration\n",
  "# If the value equals 1 the large payload access to the dimm is disabled\n",
  "# If the value equals 0 the large payload access is allowed\n",
  "# The other values will be ignored and won't affect the large payload access\n",
  "LARGE_PAYLOAD_DISABLED = 1\n",
  "\n",
  "# Application temporary files path configuration\n",
  "# The app is going to use the path to store various files required\n",
  "# during the execution\n",
  "TEMP_FILE_PATH = %APPDATA%\\Tavix\\dimcfg\\\n",
  "\n",
  "# 0 - Disabled\n",
  "# 1 - Enabled\n",
  "DBG_LOG_STDOUT_ENABLED = 0\n",
  "# 0 - Debug Logger Off\n",
  "# 1 - Log ERRORs only\n",
  "# 2 - Log WARNINGs and above\n",
  "# 3 - Log INFOs and above\n",
  "# 4 - Verbose mode On\n",
  "DBG_LOG_LEVEL = 0\n",
};

// A new string of the text between pStart and pEnd, less one blank or tab at
// each end.
static CHAR8 *
CopyTrimmed (
  IN const CHAR8  *pStart,
  IN const CHAR8  *pEnd
  )
{
  CHAR8  *pCopy;
  UINTN  Length;

  if (pStart < pEnd && (*pStart == ' ' || *pStart == '\t')) {
    pStart++;
  }

  if (pStart < pEnd && (pEnd[-1] == ' ' || pEnd[-1] == '\t')) {
    pEnd--;
  }

  Length = (UINTN)(pEnd - pStart);
  pCopy  = (CHAR8 *)AllocateZeroPool (Length + 1);
  if (pCopy != NULL && Length != 0) {
    CopyBytes (pCopy, pStart, Length);
  }

  return pCopy;
}

static const CHAR8 *
FindChar (
  IN const CHAR8  *pStart,
  IN const CHAR8  *pEnd,
  IN CHAR8        Character
  )
{
  for ( ; pStart < pEnd; pStart++) {
    if (*pStart == Character) {
      return pStart;
    }
  }

  return NULL;
}

// Splits one line (terminated, its line end already removed) into the
// entry's key, value and comment.
static EFI_STATUS
SplitLine (
  IN     const CHAR8  *pLine,
  IN OUT INI_ENTRY    *pEntry
  )
{
  const CHAR8  *pEnd;
  const CHAR8  *pKeyEnd;
  const CHAR8  *pValue;
  const CHAR8  *pValueEnd;
  const CHAR8  *pHash;
  const CHAR8  *pComment;
  const CHAR8  *pCommentEnd;

  while (*pLine == '=') {
    pLine++;
  }

  pEnd    = pLine + strlen (pLine);
  pKeyEnd = FindChar (pLine, pEnd, '=');
  if (pKeyEnd != NULL) {
    pEntry->pKey = CopyTrimmed (pLine, pKeyEnd);
    if (pEntry->pKey == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }

    pValue = pKeyEnd;
    while (*pValue == '=') {
      pValue++;
    }

    // Text behind a further "=" is not part of the value.
    pValueEnd = FindChar (pValue, pEnd, '=');
    if (pValueEnd == NULL) {
      pValueEnd = pEnd;
    }
  } else {
    pValue    = pLine;
    pValueEnd = pEnd;
  }

  pHash = FindChar (pValue, pValueEnd, '#');
  if (pHash != NULL) {
    pComment = pHash;
    while (pComment < pValueEnd && *pComment == '#') {
      pComment++;
    }

    pCommentEnd = FindChar (pComment, pValueEnd, '#');
    if (pCommentEnd == NULL) {
      pCommentEnd = pValueEnd;
    }

    if (pComment < pCommentEnd) {
      pEntry->pComment = CopyTrimmed (pComment, pCommentEnd);
      if (pEntry->pComment == NULL) {
        return EFI_OUT_OF_RESOURCES;
      }
    }

    pValueEnd = pHash;
  }

  if (pValue < pValueEnd) {
    pEntry->pValue = CopyTrimmed (pValue, pValueEnd);
    if (pEntry->pValue == NULL) {
      return EFI_OUT_OF_RESOURCES;
    }
  }

  return EFI_SUCCESS;
}

// Builds the dictionary of a loader: appends one entry per line.
typedef struct {
  INI_ENTRY  *pFirst;
  INI_ENTRY  *pLast;
} INI_BUILDER;

static EFI_STATUS
AppendLine (
  IN OUT INI_BUILDER  *pBuilder,
  IN     const CHAR8  *pStart,
  IN     UINTN        Length
  )
{
  CHAR8       Line[INI_MAX_LINE_LENGTH + 1];
  INI_ENTRY   *pEntry;
  EFI_STATUS  Status;

  if (Length > INI_MAX_LINE_LENGTH) {
    Length = INI_MAX_LINE_LENGTH;
  }

  CopyBytes (Line, pStart, Length);
  Line[Length] = '\0';

  // A NUL byte ends the line's text; a line end, with a carriage return
  // before it, is not part of it.
  Length = strlen (Line);
  while (Length > 0 && (Line[Length - 1] == '\n' || Line[Length - 1] == '\r')) {
    Line[--Length] = '\0';
  }

  pEntry = (INI_ENTRY *)AllocateZeroPool (sizeof (*pEntry));
  if (pEntry == NULL) {
    return EFI_OUT_OF_RESOURCES;
  }

  if (pBuilder->pFirst == NULL) {
    pBuilder->pFirst = pEntry;
  } else {
    pBuilder->pLast->pNext = pEntry;
  }

  pBuilder->pLast = pEntry;
  pBuilder->pFirst->Count++;

  Status = SplitLine (Line, pEntry);
  return Status;
}

// Cuts the text into lines as a line reader with a buffer of
// INI_MAX_LINE_LENGTH + 1 bytes would: a longer line goes on in the next.
static EFI_STATUS
AppendText (
  IN OUT INI_BUILDER  *pBuilder,
  IN     const CHAR8  *pText,
  IN     UINTN        Size
  )
{
  UINTN        Offset;
  UINTN        Length;
  const CHAR8  *pNewline;
  EFI_STATUS   Status;

  Offset = 0;
  while (Offset < Size) {
    Length = Size - Offset;
    if (Length > INI_MAX_LINE_LENGTH) {
      Length = INI_MAX_LINE_LENGTH;
    }

    pNewline = FindChar (pText + Offset, pText + Offset + Length, '\n');
    if (pNewline != NULL) {
      Length = (UINTN)(pNewline - (pText + Offset)) + 1;
    }

    Status = AppendLine (pBuilder, pText + Offset, Length);
    if (EFI_ERROR (Status)) {
      return Status;
    }

    Offset += Length;
  }

  return EFI_SUCCESS;
}

// Reads a whole file of at most INI_MAX_FILE_SIZE bytes. EFI_NOT_FOUND when
// it cannot be opened.
static EFI_STATUS
ReadWholeFile (
  IN  const CHAR8  *pPath,
  OUT CHAR8        **ppText,
  OUT UINTN        *pSize
  )
{
  FILE        *pFile;
  CHAR8       *pText;
  UINTN       Size;
  EFI_STATUS  Status;

  *ppText = NULL;
  *pSize  = 0;

  pFile = fopen (pPath, "rb");
  if (pFile == NULL) {
    return EFI_NOT_FOUND;
  }

  // One byte more than allowed tells a file that is too large.
  pText = (CHAR8 *)AllocateRawPool (INI_MAX_FILE_SIZE + 1);
  if (pText == NULL) {
    fclose (pFile);
    return EFI_OUT_OF_RESOURCES;
  }

  Size   = fread (pText, 1, INI_MAX_FILE_SIZE + 1, pFile);
  Status = EFI_SUCCESS;
  if (ferror (pFile)) {
    NVDIMM_ERR ("Failed to read the configuration file %s", pPath);
    Status = EFI_DEVICE_ERROR;
  } else if (Size > INI_MAX_FILE_SIZE) {
    NVDIMM_ERR ("The configuration file %s is larger than %d bytes", pPath, (INT32)INI_MAX_FILE_SIZE);
    Status = EFI_BAD_BUFFER_SIZE;
  }

  fclose (pFile);
  if (EFI_ERROR (Status)) {
    ReleasePool (pText);
    return Status;
  }

  *ppText = pText;
  *pSize  = Size;
  return EFI_SUCCESS;
}

static EFI_STATUS
AppendPath (
  IN OUT CHAR8        *pBuffer,
  IN     UINTN        BufferSize,
  IN     const CHAR8  *pText
  )
{
  UINTN  Used;
  UINTN  Length;

  Used   = strlen (pBuffer);
  Length = strlen (pText);
  if (Used + Length >= BufferSize) {
    return EFI_BUFFER_TOO_SMALL;
  }

  CopyBytes (pBuffer + Used, pText, Length + 1);
  return EFI_SUCCESS;
}

EFI_STATUS
IniGetUserDirectory (
  OUT CHAR8  *pBuffer,
  IN  UINTN  BufferSize
  )
{
  static const CHAR8  Separator[] = { OS_PATH_SEPARATOR, '\0' };
  static const CHAR8  *const  Parts[] = { "Tavix", Separator, "dimcfg", Separator };
  EFI_STATUS          Status;
  UINTN               Length;
  UINTN               Index;

  if (pBuffer == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  if (BufferSize == 0 || BufferSize > MAX_UINT32) {
    return EFI_BUFFER_TOO_SMALL;
  }

  if (OsGetAppDataDirectory (pBuffer, (UINT32)BufferSize) != 0) {
    pBuffer[0] = '\0';
    return EFI_NOT_FOUND;
  }

  Status = EFI_SUCCESS;
  Length = strlen (pBuffer);
  if (Length == 0 || !OS_IS_PATH_SEPARATOR (pBuffer[Length - 1])) {
    Status = AppendPath (pBuffer, BufferSize, Separator);
  }

  for (Index = 0; Index < ARRAY_SIZE (Parts) && !EFI_ERROR (Status); Index++) {
    Status = AppendPath (pBuffer, BufferSize, Parts[Index]);
  }

  if (EFI_ERROR (Status)) {
    pBuffer[0] = '\0';
  }

  return Status;
}

// The per-user file of the given name.
static EFI_STATUS
GetUserFilePath (
  IN  const CHAR8  *pFileName,
  OUT CHAR8        *pBuffer,
  IN  UINTN        BufferSize
  )
{
  EFI_STATUS  Status;

  Status = IniGetUserDirectory (pBuffer, BufferSize);
  if (!EFI_ERROR (Status)) {
    Status = AppendPath (pBuffer, BufferSize, pFileName);
  }

  return Status;
}

EFI_STATUS
IniLoadDictionary (
  IN  const CHAR8  *pFileName,
  OUT INI_ENTRY    **ppDictionary
  )
{
  CHAR8        UserPath[INI_MAX_PATH_SIZE];
  CHAR8        *pText;
  UINTN        Size;
  UINTN        Index;
  INI_BUILDER  Builder;
  EFI_STATUS   Status;

  if (pFileName == NULL || ppDictionary == NULL) {
    return EFI_INVALID_PARAMETER;
  }

  *ppDictionary = NULL;

  Status = ReadWholeFile (pFileName, &pText, &Size);
  if (Status == EFI_NOT_FOUND) {
    Status = GetUserFilePath (pFileName, UserPath, sizeof (UserPath));
    if (Status == EFI_BUFFER_TOO_SMALL) {
      return EFI_INVALID_PARAMETER;
    }

    Status = EFI_ERROR (Status) ? EFI_NOT_FOUND : ReadWholeFile (UserPath, &pText, &Size);
  }

  if (EFI_ERROR (Status) && Status != EFI_NOT_FOUND) {
    return Status;
  }

  Builder.pFirst = NULL;
  Builder.pLast  = NULL;
  if (Status == EFI_SUCCESS && Size != 0) {
    Status = AppendText (&Builder, pText, Size);
  } else {
    Status = EFI_SUCCESS;
    for (Index = 0; Index < ARRAY_SIZE (mDefaultIniText) && !EFI_ERROR (Status); Index++) {
      Status = AppendText (&Builder, mDefaultIniText[Index], strlen (mDefaultIniText[Index]));
    }
  }

  ReleasePool (pText);
  if (EFI_ERROR (Status)) {
    nvm_ini_free_dictionary (Builder.pFirst);
    return Status;
  }

  *ppDictionary = Builder.pFirst;
  return EFI_SUCCESS;
}

static INI_ENTRY *
FindEntry (
  IN INI_ENTRY    *pDictionary,
  IN const CHAR8  *pKey
  )
{
  INI_ENTRY  *pEntry;
  UINTN      Length;

  if (pKey == NULL) {
    return NULL;
  }

  Length = strlen (pKey);
  for (pEntry = pDictionary; pEntry != NULL; pEntry = pEntry->pNext) {
    if (pEntry->pKey != NULL && AsciiStrnCompare (pEntry->pKey, pKey, Length) == 0) {
      return pEntry;
    }
  }

  return NULL;
}

NVM_API const CHAR8 *
nvm_ini_get_string (
  INI_ENTRY    *pDictionary,
  const CHAR8  *pKey
  )
{
  INI_ENTRY  *pEntry;

  pEntry = FindEntry (pDictionary, pKey);
  return pEntry == NULL ? NULL : pEntry->pValue;
}

NVM_API INT32
nvm_ini_get_int_value (
  INI_ENTRY    *pDictionary,
  const CHAR8  *pKey,
  INT32        Default
  )
{
  const CHAR8  *pValue;
  BOOLEAN      Negative;
  UINTN        Number;

  pValue = nvm_ini_get_string (pDictionary, pKey);
  if (pValue == NULL) {
    return Default;
  }

  Negative = (*pValue == '-');
  if (Negative) {
    pValue++;
  }

  if (!IsAsciiDecimalDigit (*pValue)) {
    return Default;
  }

  if (pValue[0] == '0' && (pValue[1] == 'x' || pValue[1] == 'X')) {
    return (INT32)(UINT32)AsciiHexStrToUintn (pValue);
  }

  Number = AsciiDecimalStrToUintn (pValue);
  if (Negative) {
    Number = 0 - Number;
  }

  return (INT32)(UINT32)Number;
}

NVM_API INT32
nvm_ini_set_value (
  INI_ENTRY    *pDictionary,
  const CHAR8  *pKey,
  const CHAR8  *pValue
  )
{
  INI_ENTRY  *pEntry;
  CHAR8      *pCopy;

  pEntry = FindEntry (pDictionary, pKey);
  pCopy  = NULL;
  if (pEntry != NULL && pValue != NULL) {
    pCopy = CopyTrimmed (pValue, pValue + strlen (pValue));
  }

  // An empty value would leave the entry without one, and the write-back
  // would then drop its key from the file: refused before anything changes.
  if (pCopy == NULL || pCopy[0] == '\0') {
    ReleasePool (pCopy);
    PrintToStdout (u"Error: Could not find preference in configuration file\n");
    return -1;
  }

  ReleasePool (pEntry->pValue);
  pEntry->pValue = pCopy;
  return 0;
}

NVM_API VOID
nvm_ini_free_dictionary (
  INI_ENTRY  *pDictionary
  )
{
  INI_ENTRY  *pNext;

  while (pDictionary != NULL) {
    pNext = pDictionary->pNext;
    ReleasePool (pDictionary->pKey);
    ReleasePool (pDictionary->pValue);
    ReleasePool (pDictionary->pComment);
    ReleasePool (pDictionary);
    pDictionary = pNext;
  }
}

// Writes one entry as its line.
static BOOLEAN
WriteEntry (
  IN FILE             *pFile,
  IN const INI_ENTRY  *pEntry
  )
{
  CHAR8    *pLine;
  UINTN    Size;
  INTN     Written;
  BOOLEAN  Ok;

  Size = 8;
  if (pEntry->pKey != NULL) {
    Size += strlen (pEntry->pKey);
  }

  if (pEntry->pValue != NULL) {
    Size += strlen (pEntry->pValue);
  }

  if (pEntry->pComment != NULL) {
    Size += strlen (pEntry->pComment);
  }

  pLine = (CHAR8 *)AllocateZeroPool (Size);
  if (pLine == NULL) {
    return FALSE;
  }

  // A key without a value keeps its line, so that a later set finds it.
  if (pEntry->pKey == NULL) {
    if (pEntry->pComment != NULL) {
      Written = AsciiSFormat (pLine, Size, "# %s\n", pEntry->pComment);
    } else {
      Written = AsciiSFormat (pLine, Size, "\n");
    }
  } else if (pEntry->pValue == NULL || pEntry->pValue[0] == '\0') {
    if (pEntry->pComment != NULL) {
      Written = AsciiSFormat (pLine, Size, "%s = # %s\n", pEntry->pKey, pEntry->pComment);
    } else {
      Written = AsciiSFormat (pLine, Size, "%s =\n", pEntry->pKey);
    }
  } else if (pEntry->pComment != NULL) {
    Written = AsciiSFormat (pLine, Size, "%s = %s # %s\n", pEntry->pKey, pEntry->pValue, pEntry->pComment);
  } else {
    Written = AsciiSFormat (pLine, Size, "%s = %s\n", pEntry->pKey, pEntry->pValue);
  }

  Ok = Written >= 0 && fputs (pLine, pFile) >= 0;
  ReleasePool (pLine);
  return Ok;
}

NVM_API INT32
nvm_ini_dump_to_file (
  INI_ENTRY    *pDictionary,
  const CHAR8  *pFileName,
  BOOLEAN      CreateDirectory
  )
{
  CHAR8            UserPath[INI_MAX_PATH_SIZE];
  const CHAR8      *pTarget;
  FILE             *pFile;
  const INI_ENTRY  *pEntry;
  BOOLEAN          Ok;

  if (pDictionary == NULL || pFileName == NULL) {
    return -1;
  }

  if (pDictionary->Count == 0) {
    return 0;
  }

  // A link in place of the file is not followed: it goes, and the write
  // lands in the per-user file.
  if (OsIsSymlink (pFileName) && OsRemoveFile (pFileName) != 0) {
    NVDIMM_ERR ("Failed to remove the link %s", pFileName);
    return -1;
  }

  if (OsPathExists (pFileName)) {
    pTarget = pFileName;
  } else {
    if (EFI_ERROR (GetUserFilePath (pFileName, UserPath, sizeof (UserPath)))) {
      return -1;
    }

    if (CreateDirectory && OsMakeDirs (UserPath) != 0) {
      NVDIMM_ERR ("Failed to create the directory of %s", UserPath);
      return -1;
    }

    pTarget = UserPath;
  }

  pFile = fopen (pTarget, "w");
  if (pFile == NULL) {
    NVDIMM_ERR ("Failed to open %s for writing", pTarget);
    return -1;
  }

  Ok = TRUE;
  for (pEntry = pDictionary; pEntry != NULL && Ok; pEntry = pEntry->pNext) {
    Ok = WriteEntry (pFile, pEntry);
  }

  // Data still buffered can fail on flush or close: that too is a failed write.
  if (fflush (pFile) != 0) {
    Ok = FALSE;
  }

  if (fclose (pFile) != 0) {
    Ok = FALSE;
  }

  if (!Ok) {
    NVDIMM_ERR ("Failed to write %s", pTarget);
    return -1;
  }

  return 0;
}

EFI_STATUS
ConfFileInit (
  IN const CHAR8  *pFileName OPTIONAL
  )
{
  UINTN  Length;

  if (gIniFileName[0] == '\0') {
    if (pFileName == NULL) {
      pFileName = INI_DEFAULT_FILE_NAME;
    }

    Length = strlen (pFileName);
    if (Length == 0 || Length >= sizeof (gIniFileName)) {
      NVDIMM_ERR ("Unusable configuration file name");
      return EFI_LOAD_ERROR;
    }

    CopyBytes (gIniFileName, pFileName, Length + 1);
  }

  if (gIniDictionary == NULL) {
    IniLoadDictionary (gIniFileName, &gIniDictionary);
  }

  return gIniDictionary != NULL ? EFI_SUCCESS : EFI_LOAD_ERROR;
}

EFI_STATUS
ConfFileFlush (
  VOID
  )
{
  if (gIniDictionary == NULL) {
    return EFI_SUCCESS;
  }

  return nvm_ini_dump_to_file (gIniDictionary, gIniFileName, TRUE) == 0 ? EFI_SUCCESS : EFI_DEVICE_ERROR;
}

EFI_STATUS
ConfFileClose (
  VOID
  )
{
  EFI_STATUS  Status;

  if (gIniDictionary == NULL) {
    return EFI_SUCCESS;
  }

  Status = nvm_ini_dump_to_file (gIniDictionary, gIniFileName, FALSE) == 0 ? EFI_SUCCESS : EFI_DEVICE_ERROR;
  nvm_ini_free_dictionary (gIniDictionary);
  gIniDictionary = NULL;
  return Status;
}
