/** @file
  Hidden console input on Linux: the terminal's echo is turned off while a
  hidden line is read, and put back after.
**/

#include <os/Os.h>

#include <string.h>
#include <termios.h>
#include <unistd.h>

static_assert (sizeof (struct termios) <= sizeof (OS_HIDDEN_INPUT::Saved), "the terminal settings fit the saved state");

VOID
OsHideInput (
  IN  FILE             *pIn,
  OUT OS_HIDDEN_INPUT  *pState
  )
{
  struct termios  Saved;
  struct termios  Quiet;

  pState->Changed    = FALSE;
  pState->Descriptor = fileno (pIn);
  if (pState->Descriptor < 0 || !isatty (pState->Descriptor) || tcgetattr (pState->Descriptor, &Saved) != 0) {
    return;
  }

  memcpy (pState->Saved, &Saved, sizeof (Saved));
  Quiet          = Saved;
  Quiet.c_lflag &= ~(tcflag_t)(ECHO | ECHONL);
  pState->Changed = (BOOLEAN)(tcsetattr (pState->Descriptor, TCSANOW, &Quiet) == 0);
}

VOID
OsRestoreInput (
  IN OUT OS_HIDDEN_INPUT  *pState
  )
{
  struct termios  Saved;

  if (pState->Changed) {
    memcpy (&Saved, pState->Saved, sizeof (Saved));
    (VOID)tcsetattr (pState->Descriptor, TCSANOW, &Saved);
    pState->Changed = FALSE;
  }
}

INT32
OsReadHiddenKey (
  IN FILE  *pIn
  )
{
  return getc (pIn);
}
