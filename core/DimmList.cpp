/** @file
  The announced driver lists.
**/

#include <core/DimmList.h>

static LIST_ENTRY  *mpDimmList      = NULL;
static LIST_ENTRY  *mpPcdISList     = NULL;
static LIST_ENTRY  *mpNamespaceList = NULL;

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

LIST_ENTRY *
GetPcdISList (
  VOID
  )
{
  return mpPcdISList;
}

VOID
SetPcdISList (
  IN LIST_ENTRY  *pISs OPTIONAL
  )
{
  mpPcdISList = pISs;
}

LIST_ENTRY *
GetNamespaceList (
  VOID
  )
{
  return mpNamespaceList;
}

VOID
SetNamespaceList (
  IN LIST_ENTRY  *pNamespaces OPTIONAL
  )
{
  mpNamespaceList = pNamespaces;
}
