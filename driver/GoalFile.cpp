/** @file
  The goal configuration file: dump and load.
**/

#include <driver/GoalFile.h>

#include <Library/BaseLib.h>
#include <Library/MemoryAllocationLib.h>
#include <common/FileUtility.h>
#include <common/Utility.h>
#include <core/DimmList.h>
#include <core/GoalRequest.h>
#include <core/InterleaveSets.h>
#include <core/LabelStorage.h>
#include <core/SecurityState.h>
#include <driver/GoalOps.h>
#include <driver/NvmDimmDriver.h>
#include <driver/RegionOps.h>
#include <driver/TargetDimms.h>
#include <shim/DebugLog.h>
#include <shim/Format.h>

// Serves as the loader's line buffer and as the dump's space per line. GOAL_FILE_MAX_LINE must
// stay below it, because GetLoadDimmConfigData writes a terminator at Raw[Length].
#define GOAL_FILE_LINE_BUFFER   400
// DumpConfigToText writes this short form. The loader takes both forms and assumes label version
// 1.2 for the short one.
#define GOAL_FILE_FIELDS_SHORT  10
#define GOAL_FILE_FIELDS_LONG   12
#define GOAL_FILE_GIB_SHIFT     30
#define GOAL_FILE_GIB           (1ull << GOAL_FILE_GIB_SHIFT)
#define GOAL_FILE_MAX_SETS      256

#define GOAL_LOAD_REQUIRE  0x85

/// Current-configuration statuses of a configured module.
static BOOLEAN
IsConfiguredForDump (
  IN const DIMM  *pDimm
  )
{
  return pDimm->ConfigStatus == 1 || pDimm->ConfigStatus == 6 || pDimm->ConfigStatus == 13 ||
         pDimm->ConfigStatus == 15;
}

/// The module's part of a set: the region of the member with its serial number.
static UINT64
PartOfSet (
  IN INTERLEAVE_SET  *pSet,
  IN const DIMM      *pDimm
  )
{
  LIST_ENTRY  *pNode;

  LIST_FOR_EACH (pNode, &pSet->DimmRegionList) {
    const DIMM_REGION  *pRegion = DIMM_REGION_FROM_NODE (pNode);
    // Members are compared by serial number and the first match is returned; a set without the
    // module yields 0 as its part.
    if (pRegion->pDimm != NULL && pRegion->pDimm->SerialNumber == pDimm->SerialNumber) {
      return pRegion->PartitionSize;
    }
  }
  return 0;
}

/// The index of a set in the dump's numbering, numbered now when new; 0 when the numbering is full.
static UINT16
SetNumber (
  IN     INTERLEAVE_SET  *pSet,
  IN OUT INTERLEAVE_SET  **ppNumbered,
  IN OUT UINT32          *pNumberedNum
  )
{
  // Numbers start at 1 because 0 means no set in the file. The first set seen gets 1, the next new
  // one 2, and meeting the first again gives 1, so modules that share a set carry the same number.
  for (UINT32 Index = 0; Index < *pNumberedNum; Index++) {
    if (ppNumbered[Index] == pSet) {
      return (UINT16)(Index + 1);
    }
  }
  if (*pNumberedNum >= GOAL_FILE_MAX_SETS) {
    return 0;
  }
  ppNumbered[(*pNumberedNum)++] = pSet;
  return (UINT16)*pNumberedNum;
}

/// Lines of one set share a column: a later record that holds it in the other column swaps its parts.
static VOID
AlignSetColumns (
  IN OUT DIMM_CONFIG  *pConfigs,
  IN     UINT32       Count
  )
{
  // If record A holds sets (1, 2) and a later record B holds (2, 1), B's second column equals A's
  // first, so B becomes (1, 2). The loader compares only the first column when it decides whether
  // modules are interleaved, so a shared set left in different columns would not be seen there.
  for (UINT32 First = 0; First < Count; First++) {
    for (UINT32 Later = First + 1; Later < Count; Later++) {
      const DIMM_CONFIG  *pA = &pConfigs[First];
      DIMM_CONFIG        *pB = &pConfigs[Later];
      // An index of 0 names no set; without these tests two empty columns would count as a match.
      if ((pB->Persistent[1].PersistentIndex != 0 &&
           pA->Persistent[0].PersistentIndex == pB->Persistent[1].PersistentIndex) ||
          (pB->Persistent[0].PersistentIndex != 0 &&
           pA->Persistent[1].PersistentIndex == pB->Persistent[0].PersistentIndex))
      {
        const DIMM_CONFIG_PERSISTENT  Swap = pB->Persistent[0];
        pB->Persistent[0] = pB->Persistent[1];
        pB->Persistent[1] = Swap;
      }
    }
  }
}

/**
  The records of the manageable configured modules, in list order.

  @retval EFI_SUCCESS           *ppConfigs (NULL for none) and *pCount.
  @retval EFI_OUT_OF_RESOURCES  No pool.
**/
static EFI_STATUS
GetDimmConfigsForDump (
  OUT DIMM_CONFIG  **ppConfigs,
  OUT UINT32       *pCount
  )
{
  LIST_ENTRY      *pNode;
  UINT32          Count = 0;
  DIMM_CONFIG     *pConfigs;
  INTERLEAVE_SET  **ppNumbered;
  UINT32          NumberedNum = 0;

  *ppConfigs = NULL;
  *pCount    = 0;
  // The first pass only counts, so that the array can be allocated in one piece; the second fills
  // it using the same two tests.
  LIST_FOR_EACH (pNode, GetDimmList ()) {
    DIMM  *pDimm = DIMM_FROM_NODE (pNode);
    if (IsDimmManageable (pDimm) && IsConfiguredForDump (pDimm)) {
      Count++;
    }
  }
  if (Count == 0) {
    return EFI_SUCCESS;
  }
  pConfigs   = (DIMM_CONFIG *)AllocateZeroPool (sizeof (DIMM_CONFIG) * Count);
  ppNumbered = (INTERLEAVE_SET **)AllocateZeroPool (sizeof (INTERLEAVE_SET *) * GOAL_FILE_MAX_SETS);
  if (pConfigs == NULL || ppNumbered == NULL) {
    ReleasePool (pConfigs);
    ReleasePool (ppNumbered);
    return EFI_OUT_OF_RESOURCES;
  }

  UINT32  Next = 0;
  LIST_FOR_EACH (pNode, GetDimmList ()) {
    DIMM     *pDimm = DIMM_FROM_NODE (pNode);
    BOOLEAN  IsLsa1_2 = TRUE;
    // Next is bounded by Count, so the second pass cannot write past the array even if it finds
    // more modules than the first.
    if (!IsDimmManageable (pDimm) || !IsConfiguredForDump (pDimm) || Next >= Count) {
      continue;
    }
    DIMM_CONFIG  *pConfig = &pConfigs[Next++];
    pConfig->pDimm        = pDimm;
    pConfig->SocketId     = pDimm->SocketId;
    pConfig->DeviceHandle = pDimm->DeviceHandle;
    pConfig->Capacity     = pDimm->RawCapacity;
    pConfig->VolatileSize = pDimm->VolatileCapacity;
    if (!EFI_ERROR (IsDimmLsaVersion1_2 (pDimm, &IsLsa1_2)) && !IsLsa1_2) {
      pConfig->LabelVersionMajor = 1;
      pConfig->LabelVersionMinor = 1;
    } else {
      pConfig->LabelVersionMajor = 1;
      pConfig->LabelVersionMinor = 2;
    }
    // A record has GOAL_FILE_PARTS columns, so the module's own count is capped at that. A NULL
    // set leaves its column at zero, as the pool was zeroed.
    for (UINT32 Set = 0; Set < pDimm->PcdISetsNum && Set < GOAL_FILE_PARTS; Set++) {
      INTERLEAVE_SET  *pSet = pDimm->pPcdISets[Set];
      if (pSet == NULL) {
        continue;
      }
      pConfig->Persistent[Set].PersistentSize  = PartOfSet (pSet, pDimm);
      // ChannelInterleaveSize goes into bits 0 to 7, ImcInterleaveSize into bits 8 to 15 and
      // ChannelWays into bits 16 to 24. The values 0x01, 0x02 and 0x06 give 0x00060201. The masks
      // keep a larger value from spilling into its neighbour.
      pConfig->Persistent[Set].Format          = (UINT32)(pSet->ChannelInterleaveSize & 0xFF) |
                                                 ((UINT32)(pSet->ImcInterleaveSize & 0xFF) << 8) |
                                                 ((UINT32)(pSet->ChannelWays & 0x1FF) << 16);
      pConfig->Persistent[Set].PersistentIndex = SetNumber (pSet, ppNumbered, &NumberedNum);
    }
  }
  if (NumberedNum >= 2) {
    AlignSetColumns (pConfigs, Next);
  }
  // The numbering table is needed only while the records are built; the records themselves pass to
  // the caller, who releases them.
  ReleasePool (ppNumbered);
  *ppConfigs = pConfigs;
  *pCount    = Next;
  return EFI_SUCCESS;
}

/**
  Appends the module lines to the text. A part that is not a whole number
  of GiB stops it there.

  @retval EFI_SUCCESS  Every line appended.
  @retval EFI_ABORTED  A part is not aligned; the lines before it stay.
**/
static EFI_STATUS
DumpConfigToText (
  IN     const DIMM_CONFIG  *pConfigs,
  IN     UINT32             Count,
  IN OUT CHAR8              *pText,
  IN     UINTN              TextSize,
  IN OUT UINTN              *pLength
  )
{
  for (UINT32 Index = 0; Index < Count; Index++) {
    const DIMM_CONFIG  *pConfig = &pConfigs[Index];
    // The file holds whole GiB, so a part of 1.5 GiB would be cut to 1 by the shift below. Such a
    // part ends the text instead, while the capacity and the volatile size are not tested and are
    // rounded down.
    if ((pConfig->Persistent[0].PersistentSize % GOAL_FILE_GIB) != 0 ||
        (pConfig->Persistent[1].PersistentSize % GOAL_FILE_GIB) != 0)
    {
      NVDIMM_DBG ("Config sizes are not aligned to GiB.");
      return EFI_ABORTED;
    }
    // Each line starts where the last one ended, and the added length must not count the
    // terminator, or a zero byte would land in the file.
    const INTN  Written = AsciiSFormat (
                            pText + *pLength, TextSize - *pLength, "%d,%d,%lld,%lld,%lld,%lu,%d,%lld,%lu,%d\r\n",
                            (UINT32)pConfig->SocketId, pConfig->DeviceHandle,
                            pConfig->Capacity >> GOAL_FILE_GIB_SHIFT, pConfig->VolatileSize >> GOAL_FILE_GIB_SHIFT,
                            pConfig->Persistent[0].PersistentSize >> GOAL_FILE_GIB_SHIFT,
                            pConfig->Persistent[0].Format, (UINT32)pConfig->Persistent[0].PersistentIndex,
                            pConfig->Persistent[1].PersistentSize >> GOAL_FILE_GIB_SHIFT,
                            pConfig->Persistent[1].Format, (UINT32)pConfig->Persistent[1].PersistentIndex);
    if (Written < 0) {
      NVDIMM_DBG ("Failed in dump. DimmID 0x%04x.", pConfig->pDimm == NULL ? 0 : pConfig->pDimm->DimmID);
      return EFI_BUFFER_TOO_SMALL;
    }
    *pLength += (UINTN)Written;
  }
  return EFI_SUCCESS;
}

// Collects the records, turns them into text in memory and writes that text in one call. The file
// is written even when a line could not be produced, and then holds the header and the lines
// before the failing one, while the call still returns the error.
EFI_STATUS
EFIAPI
DumpGoalConfig (
  IN  NVMDIMM_CONFIG_PROTOCOL   *pThis,
  IN  CONST CHAR16              *pFilePath,
  IN  EFI_DEVICE_PATH_PROTOCOL  *pDevicePath OPTIONAL,
  OUT COMMAND_STATUS            *pCommandStatus
  )
{
  EFI_STATUS   ReturnCode;
  EFI_STATUS   WriteCode;
  DIMM_CONFIG  *pConfigs = NULL;
  UINT32       Count     = 0;
  CHAR8        *pText;
  UINTN        TextSize;
  UINTN        Length    = 0;

  (VOID)pDevicePath;
  if (pThis == NULL || pFilePath == NULL || pCommandStatus == NULL) {
    return EFI_INVALID_PARAMETER;
  }
  if (gNvmDimmData == NULL) {
    return EFI_NOT_READY;
  }
  InitializeInterleaveSets (FALSE);
  ReturnCode = GetDimmConfigsForDump (&pConfigs, &Count);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  if (Count == 0) {
    ResetCmdStatus (pCommandStatus, NVM_ERR_NO_CONFIGURED_DIMMS_TO_DUMP);
    return EFI_ABORTED;
  }
  // The whole text is made first and the file created or emptied with it,
  // so that no line of an older, longer file stays behind.
  TextSize = GOAL_FILE_LINE_BUFFER * ((UINTN)Count + 1);
  pText    = (CHAR8 *)AllocateZeroPool (TextSize);
  if (pText == NULL) {
    ReleasePool (pConfigs);
    return EFI_OUT_OF_RESOURCES;
  }
  // sizeof counts the string's terminator, which must not end up between the header and the first
  // line.
  Length = sizeof (GOAL_FILE_HEADER) - 1;
  CopyMem_S (pText, TextSize, GOAL_FILE_HEADER, Length);
  ReturnCode = DumpConfigToText (pConfigs, Count, pText, TextSize, &Length);
  WriteCode  = DumpToFile (pFilePath, Length, pText, TRUE);
  if (EFI_ERROR (WriteCode)) {
    NVDIMM_WARN ("Failed on write dump. (0x%x)", WriteCode);
    ResetCmdStatus (pCommandStatus, NVM_ERR_FILE_OPERATION_FAILED);
    ReturnCode = WriteCode;
  } else if (EFI_ERROR (ReturnCode)) {
    NVDIMM_WARN ("Failed on write dump. (0x%x)", ReturnCode);
    ResetCmdStatus (pCommandStatus, NVM_ERR_FILE_OPERATION_FAILED);
  } else {
    SetCmdStatus (pCommandStatus, NVM_SUCCESS);
  }
  ReleasePool (pText);
  ReleasePool (pConfigs);
  return ReturnCode;
}

/// A field's number when it fits Limit; FALSE for one that does not.
static BOOLEAN
ReadField (
  IN  const CHAR8  *pField,
  IN  UINT64       Limit,
  OUT UINT64       *pValue
  )
{
  // Text that is not a number reads as 0.
  if (*pField < '0' || *pField > '9') {
    *pValue = 0;
    return TRUE;
  }
  // A number too large for 64 bits is refused by the conversion, and one above the field's width
  // by the comparison: 70000 fits a UINT64 but not a field limited to MAX_UINT16.
  if (AsciiStrDecimalToUint64S (pField, NULL, pValue) != RETURN_SUCCESS) {
    return FALSE;
  }
  return *pValue <= Limit;
}

// Parses one line into a record without its module pointer, which SetUpGoalStructures adds. FALSE
// covers blank lines and comments as well as malformed ones, so the caller simply moves to the
// next line. *pConfig is written only once all fields have been accepted.
BOOLEAN
GetLoadDimmConfigData (
  IN  const CHAR8  *pLine,
  IN  UINTN        Length,
  OUT DIMM_CONFIG  *pConfig
  )
{
  CHAR8        Raw[GOAL_FILE_LINE_BUFFER];
  CHAR8        Line[GOAL_FILE_LINE_BUFFER];
  UINT64       Stripped = sizeof (Line);
  const CHAR8  *pFields[GOAL_FILE_FIELDS_LONG + 1];
  UINT32       FieldsNum = 0;
  UINT64       Values[GOAL_FILE_FIELDS_LONG] = {};
  // The widths of the fields, in file order.
  static const UINT64  Limits[GOAL_FILE_FIELDS_LONG] = {
    MAX_UINT16, MAX_UINT32, MAX_UINT64, MAX_UINT64, MAX_UINT64, MAX_UINT32, MAX_UINT16,
    MAX_UINT64, MAX_UINT32, MAX_UINT16, MAX_UINT16, MAX_UINT16
  };

  if (pLine == NULL || pConfig == NULL || Length > GOAL_FILE_MAX_LINE) {
    return FALSE;
  }
  // The source line ends at a newline and not at a zero, and the parser cuts it at its commas, so
  // it works on copies.
  CopyMem_S (Raw, sizeof (Raw), pLine, Length);
  Raw[Length] = '\0';
  if (Length == 0 || EFI_ERROR (RemoveWhiteSpaces (Raw, Line, &Stripped)) || Stripped == 0) {
    return FALSE;
  }
  Line[Stripped] = '\0';
  if (Line[0] == '#') {
    NVDIMM_DBG ("Comment skipped.");
    return FALSE;
  }
  pFields[FieldsNum++] = Line;
  // Writing a zero over a comma does not end the loop, because pChar has moved on before the next
  // test.
  for (CHAR8 *pChar = Line; *pChar != '\0'; pChar++) {
    if (*pChar == ',') {
      *pChar = '\0';
      // pFields has room for 13 pointers. A thirteenth field is still stored at index 12 and
      // refused by the count test below; one more comma would write past the array, so it is
      // refused here.
      if (FieldsNum > GOAL_FILE_FIELDS_LONG) {
        return FALSE;
      }
      pFields[FieldsNum++] = pChar + 1;
    }
  }
  if (FieldsNum != GOAL_FILE_FIELDS_SHORT && FieldsNum != GOAL_FILE_FIELDS_LONG) {
    return FALSE;
  }
  // With every value inside its limit, the narrowing casts below lose nothing.
  for (UINT32 Index = 0; Index < FieldsNum; Index++) {
    if (!ReadField (pFields[Index], Limits[Index], &Values[Index])) {
      NVDIMM_DBG ("Number out of range in a goal file line.");
      return FALSE;
    }
  }
  *pConfig = {};
  pConfig->SocketId                      = (UINT16)Values[0];
  pConfig->DeviceHandle                  = (UINT32)Values[1];
  // The dump writes sizes in GiB and they are not scaled back to bytes here. That is enough, as
  // the loader only adds and compares them and takes their ratios, where the unit cancels out.
  pConfig->Capacity                      = Values[2];
  pConfig->VolatileSize                  = Values[3];
  pConfig->Persistent[0].PersistentSize  = Values[4];
  pConfig->Persistent[0].Format          = (UINT32)Values[5];
  pConfig->Persistent[0].PersistentIndex = (UINT16)Values[6];
  pConfig->Persistent[1].PersistentSize  = Values[7];
  pConfig->Persistent[1].Format          = (UINT32)Values[8];
  pConfig->Persistent[1].PersistentIndex = (UINT16)Values[9];
  if (FieldsNum == GOAL_FILE_FIELDS_LONG) {
    pConfig->LabelVersionMajor = (UINT16)Values[10];
    pConfig->LabelVersionMinor = (UINT16)Values[11];
  } else {
    pConfig->LabelVersionMajor = 1;
    pConfig->LabelVersionMinor = 2;
  }
  return TRUE;
}

/**
  Gives each target the first module line after the header that names its
  socket and device handle.

  @retval EFI_SUCCESS  Every target has its record.
  @retval EFI_ABORTED  A target has no line (status 141).
**/
static EFI_STATUS
SetUpGoalStructures (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  OUT    DIMM_CONFIG     *pConfigs,
  IN     const CHAR8     *pFileString,
  IN OUT COMMAND_STATUS  *pCommandStatus
  )
{
  const CHAR8  *pSecond = pFileString;

  // The first line is skipped without being checked. A text with no newline leaves pSecond at the
  // terminator, so a target finds no line and the load fails with NVM_ERR_INVALID_FILE.
  while (*pSecond != '\0' && *pSecond != '\n') {
    pSecond++;
  }
  if (*pSecond == '\n') {
    pSecond++;
  }
  // Each target searches again from the second line, so the file may list modules in any order and
  // pConfigs ends up in the order of ppDimms.
  for (UINT32 Index = 0; Index < DimmsNum; Index++) {
    BOOLEAN      Matched = FALSE;
    const CHAR8  *pLine  = pSecond;

    while (!Matched && *pLine != '\0') {
      const CHAR8  *pEnd = pLine;
      DIMM_CONFIG  Config;
      while (*pEnd != '\0' && *pEnd != '\n') {
        pEnd++;
      }
      if (GetLoadDimmConfigData (pLine, (UINTN)(pEnd - pLine), &Config) &&
          Config.DeviceHandle == ppDimms[Index]->DeviceHandle && Config.SocketId == ppDimms[Index]->SocketId)
      {
        Config.pDimm    = ppDimms[Index];
        pConfigs[Index] = Config;
        Matched         = TRUE;
      }
      // Stepping over the newline gives the next line; at the end of the text pLine lands on the
      // terminator, which ends the loop.
      pLine = (*pEnd == '\n') ? pEnd + 1 : pEnd;
    }
    if (!Matched) {
      NVDIMM_WARN ("Specified DIMM has no match in the file.");
      ResetCmdStatus (pCommandStatus, NVM_ERR_INVALID_FILE);
      return EFI_ABORTED;
    }
  }
  return EFI_SUCCESS;
}

/// A + B, FALSE when it overflows.
static BOOLEAN
AddChecked (
  IN OUT UINT64  *pSum,
  IN     UINT64  Value
  )
{
  // The test comes before the addition because an unsigned sum would wrap silently; on FALSE *pSum
  // is unchanged.
  if (*pSum > MAX_UINT64 - Value) {
    return FALSE;
  }
  *pSum += Value;
  return TRUE;
}

/// (Part x 100 + Whole / 2) / Whole, FALSE when it overflows.
static BOOLEAN
RoundedPercent (
  IN  UINT64  Part,
  IN  UINT64  Whole,
  OUT UINT32  *pPercent
  )
{
  UINT64  Scaled;

  // Whole must not be 0; the caller checks that. Adding half of Whole rounds to the nearest
  // percent: 1 of 3 gives (100 + 1) / 3 = 33 and 2 of 3 gives (200 + 1) / 3 = 67.
  if (Part > MAX_UINT64 / 100) {
    return FALSE;
  }
  Scaled = Part * 100;
  if (!AddChecked (&Scaled, Whole / 2)) {
    return FALSE;
  }
  *pPercent = (UINT32)(Scaled / Whole);
  return TRUE;
}

/// What the socket's records ask for.
typedef struct {
  UINT16  DimmIds[GOAL_FILE_MAX_DIMMS_PER_SOCKET];
  UINT32  DimmIdsNum;
  UINT8   PersistentMemType;
  UINT32  VolatilePercent;
  UINT32  ReservedPercent;
  UINT16  LabelVersionMajor;
  UINT16  LabelVersionMinor;
} SOCKET_LOAD_REQUEST;

/**
  The request of one socket from its records.

  @retval EFI_SUCCESS  *pRequest holds it (no modules: a count of 0).
  @retval EFI_ABORTED  More than 24 records, or an improper configuration
                       (status 142: no capacity, more volatile than
                       capacity, or sums that overflow).
**/
static EFI_STATUS
ValidAndPrepareLoadConfig (
  IN     UINT16               SocketId,
  IN     const DIMM_CONFIG    *pConfigs,
  IN     UINT32               Count,
  OUT    SOCKET_LOAD_REQUEST  *pRequest,
  IN OUT COMMAND_STATUS       *pCommandStatus
  )
{
  UINT64   VolatileSum = 0;
  UINT64   CapacitySum = 0;
  UINT64   ReservedSum = 0;
  BOOLEAN  Interleaved = FALSE;
  BOOLEAN  AppDirect   = FALSE;
  BOOLEAN  Sound       = TRUE;

  pRequest->DimmIdsNum = 0;
  for (UINT32 Index = 0; Index < Count; Index++) {
    const DIMM_CONFIG  *pConfig = &pConfigs[Index];
    if (pConfig->pDimm == NULL || pConfig->pDimm->SocketId != SocketId) {
      continue;
    }
    if (pRequest->DimmIdsNum >= GOAL_FILE_MAX_DIMMS_PER_SOCKET) {
      return EFI_ABORTED;
    }
    pRequest->DimmIds[pRequest->DimmIdsNum++] = pConfig->pDimm->DimmID;
    // Sound never returns to TRUE once a sum has overflowed, and the whole socket is refused after
    // the loop.
    Sound = Sound && AddChecked (&VolatileSum, pConfig->VolatileSize) && AddChecked (&CapacitySum, pConfig->Capacity);
    UINT64  Used = pConfig->VolatileSize;
    BOOLEAN Fits = AddChecked (&Used, pConfig->Persistent[0].PersistentSize) &&
                   AddChecked (&Used, pConfig->Persistent[1].PersistentSize);
    // A module with capacity 128, volatile 32 and one part of 90 leaves 128 - 122 = 6 as reserve.
    // One that uses its whole capacity, or more, adds nothing.
    if (Fits && Used < pConfig->Capacity) {
      Sound = Sound && AddChecked (&ReservedSum, pConfig->Capacity - Used);
    }
    AppDirect = AppDirect || pConfig->Persistent[0].PersistentSize != 0;
    // Index 0 names no set: two lines without one share nothing.
    for (UINT32 Other = 0; Other < Index && !Interleaved && pConfig->Persistent[0].PersistentIndex != 0; Other++) {
      Interleaved = pConfigs[Other].pDimm != NULL && pConfigs[Other].pDimm->SocketId == SocketId &&
                    pConfigs[Other].Persistent[0].PersistentIndex == pConfig->Persistent[0].PersistentIndex;
    }
  }
  if (pRequest->DimmIdsNum == 0) {
    return EFI_SUCCESS;
  }
  if (Sound && CapacitySum != 0 && CapacitySum >= VolatileSum) {
    // Two modules of capacity 128, each with 32 volatile and 6 in reserve, give (6400 + 128) / 256
    // = 25 percent volatile and (1200 + 128) / 256 = 5 percent reserved.
    Sound = RoundedPercent (VolatileSum, CapacitySum, &pRequest->VolatilePercent) &&
            RoundedPercent (ReservedSum, CapacitySum, &pRequest->ReservedPercent);
  } else {
    Sound = FALSE;
  }
  if (!Sound) {
    ResetCmdStatus (pCommandStatus, NVM_ERR_IMPROPER_CONFIGURATION);
    pRequest->DimmIdsNum = 0;
    return EFI_ABORTED;
  }
  // Both shares rounded up could pass the whole; the reserve gives way.
  if (pRequest->VolatilePercent + pRequest->ReservedPercent > 100) {
    pRequest->ReservedPercent = 100 - pRequest->VolatilePercent;
  }
  pRequest->PersistentMemType = !AppDirect ? PM_TYPE_NONE
                                : (Interleaved ? PM_TYPE_APPDIRECT : PM_TYPE_APPDIRECT_NOT_INTERLEAVED);

  // The label version of the first record of all, unless others differ in both numbers.
  pRequest->LabelVersionMajor = 1;
  pRequest->LabelVersionMinor = 2;
  // pConfigs holds the records of all sockets, so each socket's request ends up with the same
  // label version.
  if (Count > 0 && pConfigs[0].LabelVersionMajor == 1 &&
      (pConfigs[0].LabelVersionMinor == 1 || pConfigs[0].LabelVersionMinor == 2))
  {
    BOOLEAN  Agree = TRUE;
    for (UINT32 Index = 1; Index < Count && Agree; Index++) {
      Agree = pConfigs[Index].LabelVersionMajor == pConfigs[0].LabelVersionMajor ||
              pConfigs[Index].LabelVersionMinor == pConfigs[0].LabelVersionMinor;
    }
    if (Agree) {
      pRequest->LabelVersionMinor = pConfigs[0].LabelVersionMinor;
    }
  }
  return EFI_SUCCESS;
}

/// One object for the socket with the given code.
static VOID
SetSocketStatus (
  IN OUT COMMAND_STATUS  *pCommandStatus,
  IN     UINT16          SocketId,
  IN     NVM_STATUS      Status
  )
{
  SetObjStatus (pCommandStatus, SocketId, NULL, 0, Status, OBJECT_TYPE_SOCKET);
}

// Creates the goals socket by socket and stops at the first failure; goals already created for
// lower sockets are not taken back here. Each socket gets a COMMAND_STATUS of its own, from which
// only the general status is carried over to the caller's.
static EFI_STATUS
LoadGoals (
  IN     NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN     DIMM                     **ppDimms,
  IN     UINT32                   DimmsNum,
  IN     DIMM_CONFIG              *pConfigs,
  IN OUT COMMAND_STATUS           *pCommandStatus
  )
{
  EFI_STATUS           ReturnCode;
  SOCKET_LOAD_REQUEST  Request;

  (VOID)ppDimms;
  for (UINT16 Socket = 0; Socket < MAX_SOCKETS; Socket++) {
    COMMAND_STATUS  *pSocketStatus = NULL;

    ReturnCode = InitializeCommandStatus (&pSocketStatus);
    if (EFI_ERROR (ReturnCode)) {
      return ReturnCode;
    }
    Request = {};
    ReturnCode = ValidAndPrepareLoadConfig (Socket, pConfigs, DimmsNum, &Request, pSocketStatus);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("ValidAndPrepareLoadConfig failed. (0x%x)", ReturnCode);
      SetSocketStatus (pCommandStatus, Socket, pSocketStatus->GeneralStatus);
      FreeCommandStatus (&pSocketStatus);
      return ReturnCode;
    }
    if (Request.DimmIdsNum == 0) {
      FreeCommandStatus (&pSocketStatus);
      continue;
    }
    ReturnCode = CreateGoalConfig (pThis, FALSE, Request.DimmIds, Request.DimmIdsNum, NULL, 0,
                                   Request.PersistentMemType, Request.VolatilePercent, Request.ReservedPercent, 0,
                                   Request.LabelVersionMajor, Request.LabelVersionMinor, NULL, pSocketStatus);
    if (EFI_ERROR (ReturnCode)) {
      NVDIMM_DBG ("CreateGoalConfig failed. (0x%x)", ReturnCode);
      SetSocketStatus (pCommandStatus, Socket, pSocketStatus->GeneralStatus);
      FreeCommandStatus (&pSocketStatus);
      return ReturnCode;
    }
    if (pSocketStatus->GeneralStatus == NVM_WARN_GOAL_SECURITY_ENABLED) {
      SetSocketStatus (pCommandStatus, Socket, NVM_WARN_GOAL_SECURITY_ENABLED);
    }
    // Once the general status is the security warning, later sockets are no longer recorded as
    // successful.
    if (pCommandStatus->GeneralStatus != NVM_WARN_GOAL_SECURITY_ENABLED) {
      SetSocketStatus (pCommandStatus, Socket, NVM_SUCCESS);
    }
    FreeCommandStatus (&pSocketStatus);
  }
  return EFI_SUCCESS;
}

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
  )
{
  EFI_STATUS   ReturnCode;
  DIMM         *pDimms[MAX_DIMMS];
  UINT32       DimmsNum  = 0;
  DIMM_CONFIG  *pConfigs;

  if (pThis == NULL || pCommandStatus == NULL || pFileString == NULL || (pDimmIds == NULL && DimmIdsCount != 0) ||
      (pSocketIds == NULL && SocketIdsCount != 0))
  {
    return EFI_INVALID_PARAMETER;
  }
  if (gNvmDimmData == NULL) {
    return EFI_NOT_READY;
  }
  ReturnCode = BlockMixedSku (pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  ReturnCode = ResolveGoalTargets (pDimmIds, DimmIdsCount, pSocketIds, SocketIdsCount, GOAL_LOAD_REQUIRE, pDimms,
                                   &DimmsNum, pCommandStatus);
  if (!EFI_ERROR (ReturnCode)) {
    // Runs only on targets that were resolved; either failure ends the call before the records are
    // allocated or any goal is created.
    ReturnCode = CheckGoalTargetsSecurity (pDimms, DimmsNum, NULL, pCommandStatus);
  }
  if (EFI_ERROR (ReturnCode)) {
    return ReturnCode;
  }
  pConfigs = (DIMM_CONFIG *)AllocateZeroPool (sizeof (DIMM_CONFIG) * DimmsNum);
  if (pConfigs == NULL) {
    NVDIMM_DBG ("Failed to allocate memory for Dimm Config array.");
    ResetCmdStatus (pCommandStatus, NVM_ERR_COMMAND_FAILED);
    return EFI_OUT_OF_RESOURCES;
  }
  // All targets must have found their line before the first goal is created, so a file that lacks
  // one of the modules changes no goal.
  ReturnCode = SetUpGoalStructures (pDimms, DimmsNum, pConfigs, pFileString, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_DBG ("SetUpGoalStructures failed. (0x%x)", ReturnCode);
  } else {
    ReturnCode = LoadGoals (pThis, pDimms, DimmsNum, pConfigs, pCommandStatus);
  }
  ReleasePool (pConfigs);
  return ReturnCode;
}
