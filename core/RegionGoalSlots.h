/** @file
  Private to the region-goal files: the release of goals that module slots
  may still point to.
**/

#ifndef CORE_REGION_GOAL_SLOTS_H_
#define CORE_REGION_GOAL_SLOTS_H_

#include <Base.h>
#include <core/RegionGoal.h>

/**
  Frees goals and clears every slot of the module list that still points to
  one of them, so that no record keeps a freed goal.

  @param[in,out] ppGoals   The goals; each entry is NULL on return.
  @param[in]     GoalsNum  Their number.
**/
VOID
FreeGoalsAndForgetSlots (
  IN OUT REGION_GOAL  **ppGoals,
  IN     UINT32       GoalsNum
  );

#endif // CORE_REGION_GOAL_SLOTS_H_
