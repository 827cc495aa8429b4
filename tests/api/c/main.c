/* Calls every family of exports through the installed public header, linked
   to the shared library alone, over a fresh simulated platform. Exits 0 when
   every check held. */

#include "checks.h"

int gFailures = 0;

static const struct {
  const char  *Name;
  void        (*Run) (void);
} mFamilies[] = {
#define FAMILY(Name)  { #Name, check_##Name },
#include "families.h"
#undef FAMILY
};

int
main (
  void
  )
{
  size_t  Index;
  int     Before;

  for (Index = 0; Index < sizeof (mFamilies) / sizeof (mFamilies[0]); Index++) {
    Before = gFailures;
    mFamilies[Index].Run ();
    printf ("%s: %s\n", mFamilies[Index].Name, gFailures == Before ? "ok" : "FAILED");
  }
  CHECK_INT (nvm_uninit (), NVM_RC_SUCCESS);
  printf ("%d failed check(s)\n", gFailures);
  return gFailures == 0 ? 0 : 1;
}
