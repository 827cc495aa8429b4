/*
 * Hands the process arguments to nvm_run_cli and returns its result.
 */
#include <api/NvmApi.h>

int
main (
  int   argc,
  char  *argv[]
  )
{
  return nvm_run_cli (argc, argv);
}
