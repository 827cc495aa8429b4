#include <Library/BaseLib.h>

// The primitives behind the public helpers; the public ones would carry the
// caller-contract assertions, which are switched off in this system.

static UINT64
MathMulU64x32 (
  IN UINT64  Multiplicand,
  IN UINT32  Multiplier
  )
{
  return Multiplicand * Multiplier;
}

static UINT64
MathDivU64x32 (
  IN UINT64  Dividend,
  IN UINT32  Divisor
  )
{
  return Dividend / Divisor;
}

static UINT64
MathLShiftU64 (
  IN UINT64  Operand,
  IN UINTN   Count
  )
{
  return Operand << (Count & 0x3F);
}

static UINT64
MathRShiftU64 (
  IN UINT64  Operand,
  IN UINTN   Count
  )
{
  return Operand >> (Count & 0x3F);
}

UINT64
MulU64x32 (
  IN UINT64  Multiplicand,
  IN UINT32  Multiplier
  )
{
  return MathMulU64x32 (Multiplicand, Multiplier);
}

UINT64
DivU64x32 (
  IN UINT64  Dividend,
  IN UINT32  Divisor
  )
{
  return MathDivU64x32 (Dividend, Divisor);
}

UINT64
LShiftU64 (
  IN UINT64  Operand,
  IN UINTN   Count
  )
{
  return MathLShiftU64 (Operand, Count);
}

UINT64
RShiftU64 (
  IN UINT64  Operand,
  IN UINTN   Count
  )
{
  return MathRShiftU64 (Operand, Count);
}
