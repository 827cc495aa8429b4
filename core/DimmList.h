/** @file
  The module list: the DIMM records of the driver data (its PMEMDev.Dimms)
  from binding start to binding stop. The driver data owns the head and
  announces it here, so that the module core can find a module by id
  without depending on the driver.
**/

#ifndef CORE_DIMM_LIST_H_
#define CORE_DIMM_LIST_H_

#include <Base.h>

/// The head of the module list, or NULL while no driver data exists.
LIST_ENTRY *
GetDimmList (
  VOID
  );

/**
  Announces the module list (binding start) or withdraws it (NULL, binding
  stop). The head stays the caller's.
**/
VOID
SetDimmList (
  IN LIST_ENTRY  *pDimms OPTIONAL
  );

#endif // CORE_DIMM_LIST_H_
