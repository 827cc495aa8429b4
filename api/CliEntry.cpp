#include "NvmApi.h"

#include <stdio.h>

// The command-line core lands in its own step; until then every run reports
// that nothing was done.
NVM_API int
nvm_run_cli (
  int   argc,
  char  *argv[]
  )
{
  (void)argc;
  (void)argv;
  fputs ("Error: the command line is not available in this build.\n", stderr);
  return 1;
}
