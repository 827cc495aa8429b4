/** @file
  The formatting engine for ASCII and CHAR16 text.

  Formats follow the runtime's printf conventions as 64-bit Windows has them:
  no length modifier and "l" mean 32 bits, "h" 16 and "hh" 8, "ll" (and "I64",
  "j", "z", "t") 64 bits; a value is cut to that width, so a 64-bit value under
  "%d" prints its low 32 bits as signed. In a CHAR16 format a bare "%c" takes a
  CHAR16 character, in an ASCII format an 8-bit one. A string argument prints
  by its real type under any string conversion ("%s", "%ls", "%hs", "%S",
  "%a"); CHAR16 text in ASCII output keeps the low 8 bits of each unit, ASCII
  text in CHAR16 output widens each byte, so UTF-8 passes through unchanged.
  "%p" prints sixteen upper-case hex digits; "%g" with a GUID prints it as
  8-4-4-4-12 lower-case hex, with a double as the runtime prints "%g". Widths
  and precisions are capped at 4,096.

  The variadic front ends take each argument by its real type, so a value is
  never read at a width it was not passed with. A conversion for which no
  argument remains, an unknown conversion, and a string, character, GUID or
  floating conversion given an argument of another kind are copied literally
  (the last consuming the argument); a number conversion given a pointer
  prints the pointer's value. The VA_LIST forms take that same argument list.
**/

#ifndef SHIM_FORMAT_H_
#define SHIM_FORMAT_H_

#include <Base.h>

#include <type_traits>

typedef enum {
  FORMAT_ARG_SIGNED,
  FORMAT_ARG_UNSIGNED,
  FORMAT_ARG_POINTER,
  FORMAT_ARG_ASCII,
  FORMAT_ARG_UNICODE,
  FORMAT_ARG_DOUBLE,
  FORMAT_ARG_GUID
} FORMAT_ARG_KIND;

typedef struct {
  FORMAT_ARG_KIND  Kind;
  union {
    INT64           Signed;
    UINT64          Unsigned;
    const VOID      *Pointer;
    const CHAR8     *Ascii;
    const CHAR16    *Unicode;
    double          Double;
    const EFI_GUID  *Guid;
  } Value;
} FORMAT_ARG;

/// The arguments of one formatting call, in order.
typedef struct {
  const FORMAT_ARG  *Args;
  UINTN             Count;
} VA_LIST;

/// An empty argument list.
#define VA_LIST_NONE  (VA_LIST{ NULL, 0 })

template <typename T>
inline FORMAT_ARG
MakeFormatArg (
  T  Value
  )
{
  FORMAT_ARG  Arg{};

  if constexpr (std::is_same_v<T, std::nullptr_t>) {
    Arg.Kind          = FORMAT_ARG_POINTER;
    Arg.Value.Pointer = NULL;
  } else if constexpr (std::is_enum_v<T>) {
    return MakeFormatArg (static_cast<std::underlying_type_t<T>>(Value));
  } else if constexpr (std::is_floating_point_v<T>) {
    Arg.Kind         = FORMAT_ARG_DOUBLE;
    Arg.Value.Double = static_cast<double>(Value);
  } else if constexpr (std::is_same_v<T, bool>) {
    Arg.Kind           = FORMAT_ARG_UNSIGNED;
    Arg.Value.Unsigned = Value ? 1 : 0;
  } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
    Arg.Kind         = FORMAT_ARG_SIGNED;
    Arg.Value.Signed = static_cast<INT64>(Value);
  } else if constexpr (std::is_integral_v<T>) {
    Arg.Kind           = FORMAT_ARG_UNSIGNED;
    Arg.Value.Unsigned = static_cast<UINT64>(Value);
  } else if constexpr (std::is_pointer_v<T>) {
    using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
    if constexpr (std::is_same_v<Pointee, CHAR8>) {
      Arg.Kind        = FORMAT_ARG_ASCII;
      Arg.Value.Ascii = Value;
    } else if constexpr (std::is_same_v<Pointee, CHAR16>) {
      Arg.Kind          = FORMAT_ARG_UNICODE;
      Arg.Value.Unicode = Value;
    } else if constexpr (std::is_same_v<Pointee, EFI_GUID>) {
      Arg.Kind       = FORMAT_ARG_GUID;
      Arg.Value.Guid = Value;
    } else {
      Arg.Kind          = FORMAT_ARG_POINTER;
      Arg.Value.Pointer = reinterpret_cast<const VOID *>(Value);
    }
  } else {
    static_assert (std::is_pointer_v<T>, "this type cannot be formatted");
  }

  return Arg;
}

// A GUID passed by value prints like one passed by address; the argument
// lives until the formatting call returns.
inline FORMAT_ARG
MakeFormatArgRef (
  const EFI_GUID  &Guid
  )
{
  return MakeFormatArg (&Guid);
}

template <typename T>
inline FORMAT_ARG
MakeFormatArgRef (
  const T  &Value
  )
{
  // A text array keeps its const when it decays: "abc" is a const CHAR8 *.
  return MakeFormatArg<std::decay_t<const T>>(Value);
}

/// Builds a FORMAT_ARG array named Name from a parameter pack.
#define FORMAT_ARGS_FROM_PACK(Name, Pack) \
  const FORMAT_ARG Name[sizeof...(Pack) + 1] = { MakeFormatArgRef (Pack)..., FORMAT_ARG{} }

/**
  Formats into an ASCII buffer.

  @param[out] Buffer      Receives the NUL-terminated text.
  @param[in]  BufferSize  Size of Buffer in bytes.
  @param[in]  Format      ASCII format.
  @param[in]  Args        The arguments.

  @retval >=0  Characters written, without the terminator.
  @retval -1   The text did not fit (Buffer holds as much as fits, terminated),
               or Buffer or Format is NULL.
  @retval 0    BufferSize is 0; nothing is written.
**/
INTN
AsciiVSFormat (
  OUT CHAR8        *Buffer,
  IN  UINTN        BufferSize,
  IN  const CHAR8  *Format,
  IN  VA_LIST      Args
  );

/**
  Formats into a CHAR16 buffer of BufferSize bytes (BufferSize / 2 characters).
  Results as AsciiVSFormat.
**/
INTN
UnicodeVSFormat (
  OUT CHAR16        *Buffer,
  IN  UINTN         BufferSize,
  IN  const CHAR16  *Format,
  IN  VA_LIST       Args
  );

/**
  Number of characters the formatted text has, measured in a shared scratch
  of 1,024 characters; -1 when it does not fit there. Not reentrant.
**/
INTN
UnicodeFormatLength (
  IN const CHAR16  *Format,
  IN VA_LIST       Args
  );

/**
  New pool string: String (empty when NULL) followed by the formatted text.

  @retval NULL  The formatted text needs more than 16,383 characters, or
                memory ran out. String is never released; the caller keeps it.
**/
CHAR16 *
CatSPrintV (
  IN const CHAR16  *String OPTIONAL,
  IN const CHAR16  *Format,
  IN VA_LIST       Args
  );

template <typename... A>
inline INTN
AsciiSFormat (
  OUT CHAR8        *Buffer,
  IN  UINTN        BufferSize,
  IN  const CHAR8  *Format,
  IN  const A &... Args
  )
{
  FORMAT_ARGS_FROM_PACK (List, Args);
  return AsciiVSFormat (Buffer, BufferSize, Format, VA_LIST{ List, sizeof...(A) });
}

template <typename... A>
inline INTN
UnicodeSFormat (
  OUT CHAR16        *Buffer,
  IN  UINTN         BufferSize,
  IN  const CHAR16  *Format,
  IN  const A &...  Args
  )
{
  FORMAT_ARGS_FROM_PACK (List, Args);
  return UnicodeVSFormat (Buffer, BufferSize, Format, VA_LIST{ List, sizeof...(A) });
}

template <typename... A>
inline CHAR16 *
CatSPrint (
  IN const CHAR16  *String OPTIONAL,
  IN const CHAR16  *Format,
  IN const A &...  Args
  )
{
  FORMAT_ARGS_FROM_PACK (List, Args);
  return CatSPrintV (String, Format, VA_LIST{ List, sizeof...(A) });
}

#endif // SHIM_FORMAT_H_
