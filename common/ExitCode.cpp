#include <common/CommandStatus.h>

// The exit code of an invalid command line, also for a bare 2 that some
// paths hand back without the error bit.
#define EXIT_CODE_INVALID_PARAMETER  201
#define EXIT_CODE_ALREADY_STARTED    20
#define EXIT_CODE_FAILURE            1

UINT32
EfiStatusToExitCode (
  IN EFI_STATUS  Status
  )
{
  switch (Status) {
    case EFI_SUCCESS:
      return 0;
    case EFI_INVALID_PARAMETER:
    case 2:
      return EXIT_CODE_INVALID_PARAMETER;
    case EFI_ALREADY_STARTED:
      return EXIT_CODE_ALREADY_STARTED;
    default:
      return EXIT_CODE_FAILURE;
  }
}
