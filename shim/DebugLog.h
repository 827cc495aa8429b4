/** @file
  The debug logger: one function through which every debug and error message
  goes, written to the current output stream when the settings let it out.
**/

#ifndef SHIM_DEBUG_LOG_H_
#define SHIM_DEBUG_LOG_H_

#include <Base.h>
#include <shim/Format.h>

#define LOG_LEVEL_ERROR    0x80000000u
#define LOG_LEVEL_WARN     0x00000002u
#define LOG_LEVEL_DEBUG    0x00000040u
#define LOG_LEVEL_VERBOSE  0x00400000u
/// Failures of output buffering and allocation: written whatever the settings.
#define LOG_LEVEL_ALWAYS   0x80000001u

/**
  Formats and writes one message when the settings let its level through.
  The format is ASCII; the argument list is the engine's.
**/
VOID
DebugLogPrintV (
  IN UINT32       Mask,
  IN const CHAR8  *Format,
  IN VA_LIST      Args
  );

template <typename... A>
inline VOID
DebugLogPrint (
  IN UINT32       Mask,
  IN const CHAR8  *Format,
  IN const A &... Args
  )
{
  FORMAT_ARGS_FROM_PACK (List, Args);
  DebugLogPrintV (Mask, Format, VA_LIST{ List, sizeof...(A) });
}

/**
  The base name of a source path: the text behind its last separator. Both
  "\" and "/" separate, since our own source paths use "/".
**/
const CHAR8 *
FileFromPath (
  IN const CHAR8  *Path
  );

/// 0 on success, -1 while the logger is not configured.
INT32 SetDebugLoggingState (IN BOOLEAN Enable);

/// TRUE when configured, the level is non-zero and the output flag is exactly 1.
BOOLEAN IsDebugLoggingEnabled (VOID);

/// Writes "<Source> <Message>" and a newline to the current output.
VOID write_system_event_to_stdout (IN const CHAR8 *Source, IN const CHAR8 *Message);

/// The library's own assertions and constraint messages are always off.
inline BOOLEAN IsLibraryDebugEnabled (VOID) { return FALSE; }
inline BOOLEAN IsDebugLevelEnabled (VOID) { return TRUE; }

#define NVDIMM_LOG_(Mask, Prefix, Format, ...)                                   \
  DebugLogPrint ((Mask), Prefix "%s::%s:%d: " Format "\n", FileFromPath (__FILE__), \
                 __func__, (INT32)__LINE__ __VA_OPT__(,) __VA_ARGS__)

#define NVDIMM_ERR(Format, ...)   NVDIMM_LOG_ (LOG_LEVEL_ERROR, "NVDIMM-ERR:", Format __VA_OPT__(,) __VA_ARGS__)
#define NVDIMM_WARN(Format, ...)  NVDIMM_LOG_ (LOG_LEVEL_WARN, "NVDIMM-WARN:", Format __VA_OPT__(,) __VA_ARGS__)
#define NVDIMM_DBG(Format, ...)   NVDIMM_LOG_ (LOG_LEVEL_DEBUG, "NVDIMM-DBG:", Format __VA_OPT__(,) __VA_ARGS__)
#define NVDIMM_VERB(Format, ...)  NVDIMM_LOG_ (LOG_LEVEL_VERBOSE, "NVDIMM-VERB:", Format __VA_OPT__(,) __VA_ARGS__)
/// Written whatever the settings: failures of output buffering and allocation.
#define NVDIMM_CRIT(Format, ...)  NVDIMM_LOG_ (LOG_LEVEL_ALWAYS, "NVDIMM-ERR:", Format __VA_OPT__(,) __VA_ARGS__)
/// A debug line without the prefix (entry addresses, hex dumps).
#define NVDIMM_DBG_CLEAN(Format, ...)  DebugLogPrint (LOG_LEVEL_DEBUG, Format __VA_OPT__(,) __VA_ARGS__)

/// The recurring messages, one wording everywhere.
#define NVDIMM_ERR_NULL_ARG(Name)  NVDIMM_ERR ("Argument %s is NULL. Exiting", (Name))
#define NVDIMM_ERR_FAILURE(Expr, Rc) NVDIMM_ERR ("Failure with %s. RC: %d", (Expr), (Rc))

/// Logs and returns when Status is an error.
#define CHECK_RESULT(Call, Label)                                \
  do {                                                           \
    ReturnCode = (Call);                                         \
    if (EFI_ERROR (ReturnCode)) {                                \
      NVDIMM_ERR ("Failure with %s. RC: %d", #Call, ReturnCode); \
      goto Label;                                                \
    }                                                            \
  } while (0)

#endif // SHIM_DEBUG_LOG_H_
