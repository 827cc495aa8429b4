#include <api/NvmApi.h>
#include <api/NvmApiInternal.h>
#include <api/NvmApiRecords.h>

#include <Library/BaseLib.h>
#include <common/CommandStatus.h>
#include <shim/ConfigFile.h>
#include <shim/DebugLog.h>
#include <shim/Format.h>
#include <shim/Preferences.h>
#include <shim/ShellParameters.h>

#include <stdio.h>

/// Characters of a preference's key and of its value, terminator included.
#define PREFERENCE_TEXT_LENGTH  1024

/// Characters of the preference command line, terminator included.
#define PREFERENCE_COMMAND_LENGTH  4096

RUN_CLI_COMMAND_LINE  gNvmApiRunCliCommandLine = RunCliCommandLine;

/// The command lines of a support snapshot, in the order they run.
static const CHAR16  *const  mSupportCommandLines[] = {
  u"version",
  u"show -memoryresources",
  u"show -a -dimm",
  u"show -a -system -capabilities",
  u"show -a -topology",
  u"show -a -sensor",
  u"show -performance",
  u"show -system -host",
  u"start -diagnostic",
  u"show -event",
};

/// The plain value RunCliCommandLine gives when no command could be registered.
static BOOLEAN
IsRegistrationFailure (
  IN EFI_STATUS  Status
  )
{
  return Status == (EFI_STATUS)NVM_ERR_UNKNOWN;
}

NVM_API int
nvm_gather_support (
  const char  *pPath,
  uint64_t    PathLength
  )
{
  FILE   *pFile;
  FILE   *pPrevious;
  UINTN  Index;
  INT32  Result;

  if (PathLength > NVM_API_MAX_PATH_LENGTH) {
    return NVM_ERR_UNKNOWN;
  }

  NVM_API_INIT_OR_RETURN ();

  pFile = pPath == NULL ? NULL : fopen (pPath, "w+");
  if (pFile == NULL) {
    NVDIMM_ERR ("Failed to open the support file\n");
    return NVM_ERR_UNKNOWN;
  }

  pPrevious                = gShellParameters->StdOut;
  gShellParameters->StdOut = pFile;

  // A command's own failure is part of the snapshot; commands that cannot
  // be registered give no snapshot at all.
  Result = NVM_SUCCESS;
  for (Index = 0; Index < ARRAY_SIZE (mSupportCommandLines); Index++) {
    if (IsRegistrationFailure (gNvmApiRunCliCommandLine (mSupportCommandLines[Index]))) {
      NVDIMM_ERR ("Failed to register the commands\n");
      Result = NVM_ERR_UNKNOWN;
      break;
    }
  }

  fclose (pFile);
  gShellParameters->StdOut = pPrevious;
  return Result;
}

/// The command line takes a blank as the end of a word: a text with one would change the command.
static BOOLEAN
IsOneWord (
  IN const CHAR8  *pText
  )
{
  for (; *pText != '\0'; pText++) {
    if (*pText == ' ') {
      return FALSE;
    }
  }

  return TRUE;
}

NVM_API int
nvm_set_user_preference (
  const char  *pKey,
  const char  *pValue
  )
{
  CHAR16      Key[PREFERENCE_TEXT_LENGTH];
  CHAR16      Value[PREFERENCE_TEXT_LENGTH];
  CHAR16      CommandLine[PREFERENCE_COMMAND_LENGTH];
  EFI_STATUS  Status;

  if (pKey == NULL || pValue == NULL || !IsOneWord (pKey) || !IsOneWord (pValue)) {
    return NVM_ERR_INVALID_PARAMETER;
  }

  NVM_API_INIT_OR_RETURN ();

  Status = AsciiStrToUnicodeStrS (pKey, Key, ARRAY_SIZE (Key));
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed while converting Key to Unicode (%d)\n", (INT32)Status);
    return NVM_ERR_UNKNOWN;
  }

  Status = AsciiStrToUnicodeStrS (pValue, Value, ARRAY_SIZE (Value));
  if (EFI_ERROR (Status)) {
    NVDIMM_ERR ("Failed while converting value to Unicode (%d)\n", (INT32)Status);
    return NVM_ERR_UNKNOWN;
  }

  UnicodeSFormat (CommandLine, sizeof (CommandLine), u"set -preferences %ls=%ls", Key, Value);
  Status = gNvmApiRunCliCommandLine (CommandLine);
  if (EFI_ERROR (Status) || IsRegistrationFailure (Status)) {
    NVDIMM_ERR ("Set Preference CMD failed (%d)\n", (INT32)Status);
    return NVM_ERR_UNKNOWN;
  }

  ConfFileFlush ();
  return NVM_SUCCESS;
}

NVM_API int
nvm_get_config_int (
  const char  *pKey,
  int32_t     Default
  )
{
  INT32  Value;

  NVM_API_INIT_OR_RETURN ();
  if (pKey == NULL || EFI_ERROR (GetPreferenceIntAscii (pKey, NULL, &Value, sizeof (Value)))) {
    return Default;
  }

  return Value;
}

NVM_API int
nvm_debug_logging_enabled (
  void
  )
{
  NVM_API_INIT_OR_RETURN ();
  return IsDebugLoggingEnabled () ? 1 : 0;
}

NVM_API int
nvm_toggle_debug_logging (
  uint8_t  Enable
  )
{
  NVM_API_INIT_OR_RETURN ();
  return SetDebugLoggingState (Enable != 0);
}
