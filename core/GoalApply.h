/** @file
  Goals as they stand in the modules' partition 1: the mapped goals of a
  request written to every module of it (all or none), a module's
  configuration input replaced or dropped, and the goals that the inputs
  describe read back into the module records with their status.

  The inputs are read from the modules and untrusted: their extension
  tables are only walked through GetPcdExtensionTable, and a table that
  names more members than a goal holds, more goals than a module has slots
  or more goals than all modules can hold is refused as malformed.
**/

#ifndef CORE_GOAL_APPLY_H_
#define CORE_GOAL_APPLY_H_

#include <Base.h>
#include <common/CommandStatus.h>
#include <core/Dimm.h>
#include <core/PcdLayout.h>
#include <core/RegionGoal.h>

/// GoalConfigStatus: the platform has not processed the goal yet.
#define GOAL_CONFIG_STATUS_NEW  2

/**
  Rewrites a module's partition 1 with its header, its current
  configuration and the given input; the output table is dropped.

  @param[in] pDimm         The module.
  @param[in] pConfigInput  The new input (its Length bytes), or NULL for none.

  @retval EFI_SUCCESS            Written.
  @retval EFI_INVALID_PARAMETER  pDimm is NULL, or the input's Length is
                                 below its fixed part.
  @retval EFI_BAD_BUFFER_SIZE    The tables together exceed the partition.
  @retval EFI_OUT_OF_RESOURCES   No pool.
  @retval others                 The partition could not be read or written.
**/
EFI_STATUS
SendConfigInputToDimm (
  IN DIMM                    *pDimm,
  IN const PCD_CONFIG_INPUT  *pConfigInput OPTIONAL
  );

/**
  Writes the goals of the listed modules: first every module's old input
  is cleared, then each module with a goal gets its new input. Once a write
  has been tried, any failure clears the input of every listed module that
  was not synchronised before, so that no partial goal reaches the next boot.

  @param[in]     ppDimms           The modules.
  @param[in]     DimmsNum          Their number.
  @param[in]     SetPartitionSize  Passed to GeneratePcdConfInput.
  @param[in,out] pCommandStatus    NVM_ERR_CONFIG_SEND_FAILED names the module
                                   that failed; NVM_SUCCESS when all went through.

  @retval EFI_SUCCESS            Every module holds its goal (GoalConfigSent).
  @retval EFI_INVALID_PARAMETER  ppDimms or pCommandStatus is NULL, or an input
                                 could not be made or written.
  @retval others                 The first failure of a write.
**/
EFI_STATUS
ApplyGoalConfigsToDimms (
  IN     DIMM            **ppDimms,
  IN     UINT32          DimmsNum,
  IN     BOOLEAN         SetPartitionSize,
  IN OUT COMMAND_STATUS  *pCommandStatus
  );

/**
  The goal of one interleave information table of an input: one read
  before with its InterleaveSetIndex, or a new one attached to every member
  module (in entry order, each in its next free slot).

  @param[in]  pDimmList    The module list the members are looked up in.
  @param[in]  ppGoals      The goals read so far.
  @param[in]  GoalsNum     Their number.
  @param[in]  pTable       The table, with its NumOfDimmsInInterleaveSet
                           entries (as GetPcdExtensionTable gives it).
  @param[in]  Revision     The input's revision.
  @param[out] ppGoal       Receives the goal.
  @param[out] pNewGoal     TRUE when the goal was made now.

  @retval EFI_SUCCESS            *ppGoal holds the goal.
  @retval EFI_INVALID_PARAMETER  A NULL argument or an unknown revision.
  @retval EFI_NOT_FOUND          A member is not in the module list; nothing made.
  @retval EFI_VOLUME_CORRUPTED   No members, more than MAX_DIMMS_PER_REGION_GOAL,
                                 or a member without a free goal slot; nothing made.
  @retval EFI_OUT_OF_RESOURCES   No pool.
**/
EFI_STATUS
RetrieveRegionGoalFromInterleaveInformationTable (
  IN  LIST_ENTRY                          *pDimmList,
  IN  REGION_GOAL                         **ppGoals,
  IN  UINT32                              GoalsNum,
  IN  const INTERLEAVE_INFORMATION_TABLE  *pTable,
  IN  UINT8                               Revision,
  OUT REGION_GOAL                         **ppGoal,
  OUT BOOLEAN                             *pNewGoal
  );

/**
  Forgets all goal records, then reads every module's input and output
  tables: a module whose input is not yet answered by an output of the same
  sequence number gets the input's goals with GoalConfigStatus 2.

  @param[in] pDimmList          The module list.
  @param[in] RestoreCorruptPcd  Passed to GetPlatformConfigDataOemPartition.

  @retval EFI_SUCCESS            Read (modules that could not be read are skipped).
  @retval EFI_INVALID_PARAMETER  pDimmList is NULL, or an input has an unknown revision.
  @retval EFI_NO_RESPONSE        A module did not answer; the others were read.
  @retval EFI_VOLUME_CORRUPTED   An input's tables are malformed.
  @retval EFI_ABORTED            An input holds a table of another type, or the
                                 output of its sequence number fails its checks.
  @retval others                 The records could not be forgotten, or no pool.
  In every failure but EFI_NO_RESPONSE all goal records are forgotten.
**/
EFI_STATUS
RetrieveGoalConfigsFromPlatformConfigData (
  IN LIST_ENTRY  *pDimmList,
  IN BOOLEAN     RestoreCorruptPcd
  );

#endif // CORE_GOAL_APPLY_H_
