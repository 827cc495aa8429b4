/** @file
  Command access policy and command effect log.
**/

#include <driver/CommandPolicyOps.h>

#include <common/CommandStatus.h>
#include <common/ModuleChecks.h>
#include <core/Dimm.h>
#include <core/FwCmdTransport.h>
#include <core/MailboxCommands.h>
#include <driver/NvmDimmDriver.h>
#include <driver/TargetDimms.h>
#include <shim/DebugLog.h>

/// One command whose policy is asked.
typedef struct {
  UINT8  Opcode;
  UINT8  SubOpcode;
} POLICY_COMMAND;

// The commands asked about, in the order they are sent. Interface 2.1 adds
// 03:F5 to the older list; 2.3 adds 09:03 at the end.
static const POLICY_COMMAND  mPolicyCommandsBeforeFis21[COMMAND_ACCESS_POLICY_COUNT_BEFORE_FIS_2_1] = {
  { 0x03, 0x01 }, { 0x03, 0xF0 }, { 0x03, 0xF1 }, { 0x03, 0xF6 }, { 0x05, 0x01 },
  { 0x05, 0x06 }, { 0x05, 0x04 }, { 0x07, 0x01 }, { 0x07, 0x09 }, { 0x09, 0x00 },
};

/// From interface 2.1 on: 2.1 and 2.2 ask the first COMMAND_ACCESS_POLICY_COUNT_FIS_2_1.
static const POLICY_COMMAND  mPolicyCommandsFis2x[COMMAND_ACCESS_POLICY_COUNT_FIS_2_3] = {
  { 0x03, 0x01 }, { 0x03, 0xF0 }, { 0x03, 0xF1 }, { 0x03, 0xF5 }, { 0x03, 0xF6 }, { 0x05, 0x01 },
  { 0x05, 0x06 }, { 0x05, 0x04 }, { 0x07, 0x01 }, { 0x07, 0x09 }, { 0x09, 0x00 }, { 0x09, 0x03 },
};

/// The commands asked of a module of one interface version range.
typedef struct {
  // Points at one of the constant tables above and is never released.
  const POLICY_COMMAND  *pCommands;
  // May be smaller than the table it belongs to, so loops must stop at this value and not at the
  // array's size.
  UINT32                Count;
} POLICY_TABLE;

/// The table of the module's interface version.
static POLICY_TABLE
PolicyTableOf (
  IN const DIMM  *pDimm
  )
{
  const UINT8  Major = pDimm->FwVer.FwApiMajor;
  const UINT8  Minor = pDimm->FwVer.FwApiMinor;

  // The tests run from the newest version down, because a 2.3 module would also satisfy the 2.1
  // test and then lose its last command.
  if (IsFisVersionAtLeast (Major, Minor, 2, 3)) {
    return { mPolicyCommandsFis2x, COMMAND_ACCESS_POLICY_COUNT_FIS_2_3 };
  }
  // Version 2.2 fails the test above and passes this one. It gets 11 commands, the shared table
  // without its final 09:03.
  if (IsFisVersionAtLeast (Major, Minor, 2, 1)) {
    return { mPolicyCommandsFis2x, COMMAND_ACCESS_POLICY_COUNT_FIS_2_1 };
  }
  // The older list needs its own table: 03:F5 sits in fourth place in the newer one, so the old
  // order is not simply its beginning.
  return { mPolicyCommandsBeforeFis21, COMMAND_ACCESS_POLICY_COUNT_BEFORE_FIS_2_1 };
}

/// Logs a count that is not the table's, naming the table's interface range.
static VOID
LogCountMismatch (
  IN UINT32  Expected,
  IN UINT32  Received
  )
{
  // The three counts 10, 11 and 12 differ, so the expected count alone identifies the interface
  // range.
  switch (Expected) {
    case COMMAND_ACCESS_POLICY_COUNT_FIS_2_3:
      NVDIMM_DBG ("Parameter pCount should be %d for FIS2.3+ DIMM.  Received pCount = %d.", Expected, Received);
      break;
    case COMMAND_ACCESS_POLICY_COUNT_FIS_2_1:
      NVDIMM_DBG ("Parameter pCount should be %d for FIS2.1-2 DIMM.  Received pCount = %d.", Expected, Received);
      break;
    default:
      NVDIMM_DBG ("Parameter pCount should be %d for pre-FIS2.1 DIMM.  Received pCount = %d.", Expected, Received);
      break;
  }
}

// Meant to be called twice: first without pEntries to learn the count, then with an array of
// exactly that many entries. The count comes from the module's interface version, so the first
// call sends nothing to the module.
EFI_STATUS
EFIAPI
GetCommandAccessPolicy (
  IN     NVMDIMM_CONFIG_PROTOCOL      *pThis,
  IN     UINT16                       DimmID,
  IN OUT UINT32                       *pCount,
  OUT    COMMAND_ACCESS_POLICY_ENTRY  *pEntries OPTIONAL
  )
{
  DIMM          *pDimm;
  POLICY_TABLE  Table;
  UINT32        Index;
  UINT8         Restriction;
  EFI_STATUS    ReturnCode;

  if (pThis == NULL || pCount == NULL) {
    NVDIMM_DBG ("One or more parameters are NULL");
    return EFI_INVALID_PARAMETER;
  }

  // Missing driver data is handled like an unknown module, and both give EFI_INVALID_PARAMETER.
  pDimm = (gNvmDimmData == NULL) ? NULL : GetDimmByPid (DimmID, &gNvmDimmData->PMEMDev.Dimms);
  if (pDimm == NULL || !IsDimmManageable (pDimm)) {
    return EFI_INVALID_PARAMETER;
  }

  Table = PolicyTableOf (pDimm);
  if (pEntries == NULL) {
    *pCount = Table.Count;
    NVDIMM_DBG ("Setting pCount to %d.", *pCount);
    return EFI_SUCCESS;
  }
  // The match must be exact, so a larger array is refused as well: passing 12 for a 2.1 module,
  // which has 11 commands, fails.
  if (*pCount != Table.Count) {
    LogCountMismatch (Table.Count, *pCount);
    return EFI_INVALID_PARAMETER;
  }

  // A command the module cannot tell about does not end the walk.
  for (Index = 0; Index < Table.Count; Index++) {
    // Reset for each command so that no value from the previous one can carry over.
    Restriction = 0;
    ReturnCode  = FwCmdGetCommandAccessPolicy (pDimm, Table.pCommands[Index].Opcode, Table.pCommands[Index].SubOpcode,
                                               &Restriction);
    // The two failure values lie outside the module's own range of 0 to 7, so a caller can tell a
    // reported restriction from a failed query.
    if (ReturnCode == EFI_UNSUPPORTED) {
      Restriction = COMMAND_ACCESS_POLICY_RESTRICTION_UNSUPPORTED;
    } else if (EFI_ERROR (ReturnCode)) {
      Restriction = COMMAND_ACCESS_POLICY_RESTRICTION_FAILED;
    }
    // The opcodes come from the table and not from the reply, so even an entry whose query failed
    // names its command.
    pEntries[Index].Opcode      = Table.pCommands[Index].Opcode;
    pEntries[Index].SubOpcode   = Table.pCommands[Index].SubOpcode;
    pEntries[Index].Restriction = Restriction;
    NVDIMM_DBG ("Retrieved Command Access Policy for 0x%x:0x%x. ReturnCode=0x%x.", pEntries[Index].Opcode,
                pEntries[Index].SubOpcode, ReturnCode);
  }
  // Success means that every entry was filled, not that every query worked. Callers must look at
  // each Restriction for 254 or 255.
  return EFI_SUCCESS;
}

// Resolves the one module through VerifyTargetDimms and passes on the array that the transport
// call allocates. Both outputs are cleared up front, so a failure before the read leaves them
// empty.
EFI_STATUS
EFIAPI
GetCommandEffectLog (
  IN  NVMDIMM_CONFIG_PROTOCOL  *pThis,
  IN  UINT16                   DimmID,
  OUT UINT64                   **ppEntries,
  OUT UINT32                   *pCount
  )
{
  COMMAND_STATUS  *pCommandStatus;
  DIMM            *pDimms[MAX_DIMMS];
  UINT32          DimmsNum;
  EFI_STATUS      ReturnCode;

  if (pThis == NULL || ppEntries == NULL || pCount == NULL) {
    NVDIMM_DBG ("One or more parameters are NULL");
    return EFI_INVALID_PARAMETER;
  }
  *ppEntries = NULL;
  *pCount    = 0;

  pCommandStatus = NULL;
  // VerifyTargetDimms reports through a command status, but this operation has no such output. A
  // private one is created here and dropped at the end, so the caller sees only the return code.
  ReturnCode     = InitializeCommandStatus (&pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("InitializeCommandStatus(&pCommandStatus)", ReturnCode);
    return ReturnCode;
  }

  // The by-value DimmID serves as an array of one id, which is why the module is taken from slot 0
  // afterwards.
  ReturnCode = VerifyTargetDimms (&DimmID, 1, NULL, 0, REQUIRE_KOLVMS_MANAGEABLE, pDimms, &DimmsNum, pCommandStatus);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("VerifyTargetDimms(&DimmID, 1, NULL, 0, REQUIRE_KOLVMS_MANAGEABLE, pDimms, &DimmsNum, "
                        "pCommandStatus)", ReturnCode);
    goto Finish;
  }

  ReturnCode = FwCmdGetCommandEffectLog (pDimms[0], ppEntries, pCount);
  if (EFI_ERROR (ReturnCode)) {
    NVDIMM_ERR_FAILURE ("FwCmdGetCommandEffectLog(pDimms[0], ppLogEntry, pEntryCount)", ReturnCode);
    // The module core may have taken the count before the entries failed.
    *pCount = 0;
  }

Finish:
  // Success and failure both pass here once the status exists. The returns further up happen
  // before there is anything to release.
  FreeCommandStatus (&pCommandStatus);
  return ReturnCode;
}
