/** @file
  The announced module list.
**/

#include <core/DimmList.h>

static LIST_ENTRY  *mpDimmList = NULL;

LIST_ENTRY *
GetDimmList (
  VOID
  )
{
  return mpDimmList;
}

VOID
SetDimmList (
  IN LIST_ENTRY  *pDimms OPTIONAL
  )
{
  mpDimmList = pDimms;
}
