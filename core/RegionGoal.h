/** @file
  A region goal: one interleave set that a goal asks the platform to build
  at the next boot. The module records' two goal slots (pRegionsGoal,
  indexed by SequenceIndex) own the goals; a goal shared by several modules
  is freed once.
**/

#ifndef CORE_REGION_GOAL_H_
#define CORE_REGION_GOAL_H_

#include <Base.h>
#include <core/Dimm.h>

/// Members one goal can hold.
#define MAX_DIMMS_PER_REGION_GOAL  24

//
// InterleaveSetType.
//
#define REGION_GOAL_INTERLEAVED      1
#define REGION_GOAL_NOT_INTERLEAVED  2

/// One goal interleave set; allocated zeroed.
struct _REGION_GOAL {
  /// The module slot the goal fills: 0 for the first App Direct part, 1 for the second.
  UINT32  SequenceIndex;
  /// Bytes of the whole set, all members together.
  UINT64  Size;
  UINT8   InterleaveSetType;
  /// iMC interleave size code; 0 until chosen.
  UINT8   ImcInterleaving;
  /// Channel interleave size code; 0 until chosen.
  UINT8   ChannelInterleaving;
  /// Channel-ways code of the number of members.
  UINT16  NumOfChannelWays;
  /// Unique among the goals.
  UINT16  InterleaveSetIndex;
  /// The members in match order (interleave order once written).
  DIMM    *pDimms[MAX_DIMMS_PER_REGION_GOAL];
  UINT32  DimmsNum;
};

#endif // CORE_REGION_GOAL_H_
