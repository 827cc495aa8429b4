/** @file
  Hidden console input on Windows: a console's key presses are read straight
  from it, unechoed, so nothing needs to be turned off; any other input is
  read as it stands.
**/

#include <os/Os.h>

#include <conio.h>
#include <io.h>

VOID
OsHideInput (
  IN  FILE             *pIn,
  OUT OS_HIDDEN_INPUT  *pState
  )
{
  (VOID)pIn;
  pState->Changed    = FALSE;
  pState->Descriptor = -1;
}

VOID
OsRestoreInput (
  IN OUT OS_HIDDEN_INPUT  *pState
  )
{
  (VOID)pState;
}

INT32
OsReadHiddenKey (
  IN FILE  *pIn
  )
{
  return (pIn == stdin && _isatty (_fileno (stdin))) ? _getch () : getc (pIn);
}
