/** @file
  load -goal: goals created from a goal file, then shown with show -goal;
  and the reader of a whole goal file.
**/

#ifndef CLI_COMMANDS_LOAD_GOAL_COMMAND_H_
#define CLI_COMMANDS_LOAD_GOAL_COMMAND_H_

#include <Base.h>
#include <Protocol/DevicePath.h>
#include <cli/Command.h>

/**
  Reads a goal file of at most 1 MiB into a new NUL-terminated byte string.

  @param[in]  pFilePath     The file's path.
  @param[in]  pDevicePath   Not used.
  @param[out] ppFileString  Receives the text (the caller releases it); NULL
                            for an empty file.

  @retval EFI_SUCCESS            Read (or empty).
  @retval EFI_INVALID_PARAMETER  pFilePath or ppFileString is NULL.
  @retval EFI_OUT_OF_RESOURCES   The terminator could not be added.
  @retval others                 The file could not be read (missing, larger than 1 MiB).
**/
EFI_STATUS
ParseSourceDumpFile (
  IN  const CHAR16              *pFilePath,
  IN  EFI_DEVICE_PATH_PROTOCOL  *pDevicePath OPTIONAL,
  OUT CHAR8                     **ppFileString
  );

/**
  Run function: asks (unless "-force" or an XML form), creates the goals of
  the "-source" file and runs show -goal.

  @retval EFI_SUCCESS  Loaded, or the question was answered no.
  @retval others       A check failed, the file is unusable (status 141), or
                       the result of the load's general status.
**/
EFI_STATUS
LoadGoal (
  IN COMMAND  *pCmd
  );

/// Registers the template of load -goal.
EFI_STATUS
RegisterLoadGoalCommand (
  VOID
  );

#endif // CLI_COMMANDS_LOAD_GOAL_COMMAND_H_
