/* The checks of the C program: one function per family of exports, a
   counter of failed checks, and the default simulated platform's values the
   checks expect. */

#ifndef DIMCFG_API_C_CHECKS_H_
#define DIMCFG_API_C_CHECKS_H_

#include <dimcfg.h>

#include <stdio.h>
#include <string.h>

/* Checks that failed so far. */
extern int gFailures;

#define CHECK(Condition)                                                         \
  do {                                                                           \
    if (!(Condition)) {                                                          \
      fprintf (stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #Condition); \
      gFailures++;                                                               \
    }                                                                            \
  } while (0)

#define CHECK_INT(Actual, Expected)                                              \
  do {                                                                           \
    long long Actual_   = (long long)(Actual);                                   \
    long long Expected_ = (long long)(Expected);                                 \
    if (Actual_ != Expected_) {                                                  \
      fprintf (stderr, "%s:%d: %s is %lld, expected %lld\n", __FILE__, __LINE__, #Actual, \
               Actual_, Expected_);                                              \
      gFailures++;                                                               \
    }                                                                            \
  } while (0)

#define CHECK_TEXT(Actual, Expected)                                             \
  do {                                                                           \
    if (strcmp ((Actual), (Expected)) != 0) {                                    \
      fprintf (stderr, "%s:%d: %s is \"%s\", expected \"%s\"\n", __FILE__, __LINE__, #Actual, \
               (Actual), (Expected));                                            \
      gFailures++;                                                               \
    }                                                                            \
  } while (0)

/* The default simulated platform: twelve modules of 128 GiB; the first has
   module id 0x0021, device handle 0x0001 and this UID. */
#define SIM_MODULE_COUNT        12
#define SIM_FIRST_UID           "1f3c-01-1921-0100005a"
#define SIM_FIRST_ID            0x0021
#define SIM_FIRST_HANDLE        0x0001
#define SIM_MODULE_CAPACITY     (128ull << 30)
#define SIM_UNKNOWN_UID         "1f3c-01-1921-ffffffff"

/* The families' checks (families.h lists them). */
#define FAMILY(Name)  void check_##Name (void);
#include "families.h"
#undef FAMILY

#endif /* DIMCFG_API_C_CHECKS_H_ */
