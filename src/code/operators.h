#pragma once
// The operators of the language, shared by constant folding and the
// interpreter so that both give the same results and messages.
#include <cstdint>

#include "code/value.h"

namespace vorlan {

// Reals closer than this compare equal.
inline constexpr double kCompareEpsilon = 1e-13;

// Applies a binary operator of the given token kind; left holds the left
// operand and receives the result. Returns null on success, else the error
// message (left is then unchanged).
const char* ApplyBinary(int32_t op, RValue& left, const RValue& right);

// Applies a unary operator (!, -, +, ~) in place; null or the error message.
const char* ApplyUnary(int32_t op, RValue& value);

// Both-real forms, for code that already knows the kinds.
double DivReals(double left, double right);
double ModReals(double left, double right);
double ShiftLeft(double left, double right);
double ShiftRight(double left, double right);

}  // namespace vorlan
