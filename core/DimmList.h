/** @file
  The driver data's lists as the module core sees them: the module list (the
  DIMM records of PMEMDev.Dimms), the interleave sets built from the
  modules' configuration data (PMEMDev.ISs) and the namespace records
  (PMEMDev.Namespaces), from binding start to binding stop. The driver data
  owns the heads and announces them here, so that the module core can reach
  them without depending on the driver.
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

/// The head of the configuration-data interleave-set list, or NULL.
LIST_ENTRY *
GetPcdISList (
  VOID
  );

/// Announces (or, with NULL, withdraws) the configuration-data interleave-set list.
VOID
SetPcdISList (
  IN LIST_ENTRY  *pISs OPTIONAL
  );

/// The head of the namespace list (NAMESPACE records by their NamespaceNode), or NULL.
LIST_ENTRY *
GetNamespaceList (
  VOID
  );

/// Announces (or, with NULL, withdraws) the namespace list.
VOID
SetNamespaceList (
  IN LIST_ENTRY  *pNamespaces OPTIONAL
  );

#endif // CORE_DIMM_LIST_H_
