/*
 * Carries out the language's binary and unary operators on RValue operands. ApplyBinary switches
 * on the token kind, checks the operand kinds for that operator and writes the result over the
 * left operand, or returns a message before anything has been stored. Bitwise and shift operators
 * go through a rounded 64-bit integer and back to a real. Comparisons of reals and of strings are
 * both reduced to one signed difference, which a shared helper turns into 1 or 0.
 */
#include "code/operators.h"

#include <cmath>
#include <string>

#include "base/numbers.h"
#include "code/lexer.h"

namespace vorlan {

namespace {

// The shift count: the low 8 bits of the rounded count as a signed byte.
// 0..63 shift, 64..127 clear everything, negative counts use their low five
// bits.
int ShiftCount(double right, bool& clear) {
  // Whole multiples of 256 vanish here: a count of 300 keeps 44, and 256 shifts by nothing. A
  // count of 200 becomes -56 and so takes the negative path.
  auto c = static_cast<int8_t>(static_cast<uint8_t>(RoundToInt64(right) & 0xFF));
  clear = false;
  if (c >= 64) {
    clear = true;
    return 0;
  }
  // In two's complement -1 & 31 is 31 and -56 & 31 is 8, so the result stays a valid shift for 64
  // bits.
  if (c < 0) return c & 31;
  return c;
}

// d is left minus right for reals and -1, 0 or 1 for strings. The tolerance absorbs rounding
// noise: 0.1 + 0.2 and 0.3 differ by about 6e-17 and count as equal, so < is false for them and <=
// true. kAssign compares just as kEqual does.
double Compare(int32_t op, double d) {
  switch (op) {
    case tok::kLess: return d < -kCompareEpsilon ? 1.0 : 0.0;
    case tok::kLessEqual: return d <= kCompareEpsilon ? 1.0 : 0.0;
    case tok::kAssign:
    case tok::kEqual: return (-kCompareEpsilon < d && d < kCompareEpsilon) ? 1.0 : 0.0;
    case tok::kNotEqual: return (d < -kCompareEpsilon || d > kCompareEpsilon) ? 1.0 : 0.0;
    case tok::kGreaterEqual: return d >= -kCompareEpsilon ? 1.0 : 0.0;
    default: return d > kCompareEpsilon ? 1.0 : 0.0;  // tok::kGreater
  }
}

}  // namespace

double DivReals(double left, double right) {
  // The quotient truncated towards zero, also when it does not fit 32 bits.
  double q = left / right;
  // From 2^52 on a double has no fraction bits, so only smaller quotients need truncating, and
  // those fit int64_t. -7 div 2 gives -3.5 and then -3. A NaN fails both tests and is returned as
  // it is.
  if (q > -4503599627370496.0 && q < 4503599627370496.0)
    return static_cast<double>(static_cast<int64_t>(q));
  return q;  // already whole (or not a number)
}

double ModReals(double left, double right) {
  // The result takes the sign of left: for -7 mod 3 the quotient truncates to -2, and -7 - (-2 *
  // 3) is -1. Both bounds are exclusive, so that -2147483648.5, which truncates to the lowest
  // 32-bit value, still counts as fitting.
  double q = left / right;
  // Where the truncated quotient fits 32 bits the result is exactly
  // left - t * right, as games expect; beyond, where that product loses
  // precision, the exact remainder.
  if (q > -2147483649.0 && q < 2147483648.0)
    return left - static_cast<double>(static_cast<int64_t>(q)) * right;
  return std::fmod(left, right);
}

double ShiftLeft(double left, double right) {
  bool clear;
  int c = ShiftCount(right, clear);
  if (clear) return 0.0;
  // Shifting as unsigned lets bits pushed past bit 63 drop out without signed overflow; the cast
  // back makes bit 63 the sign again.
  auto v = static_cast<uint64_t>(RoundToInt64(left));
  return static_cast<double>(static_cast<int64_t>(v << c));
}

double ShiftRight(double left, double right) {
  bool clear;
  int c = ShiftCount(right, clear);
  if (clear) return 0.0;
  // Unsigned, so zeros come in from the left and a negative value turns positive for any count
  // above 0: -1 >> 1 gives 2^63 - 1 before the conversion to a real.
  auto v = static_cast<uint64_t>(RoundToInt64(left));
  return static_cast<double>(static_cast<int64_t>(v >> c));
}

const char* ApplyBinary(int32_t op, RValue& left, const RValue& right) {
  const bool reals = left.IsReal() && right.IsReal();
  // Both operands are read up front because SetReal overwrites left. Real() gives 0 for a string,
  // so this does no harm before the kinds are checked.
  const double a = left.Real();
  const double b = right.Real();
  switch (op) {
    case tok::kPlus:
      if (reals) {
        left.SetReal(a + b);
        return nullptr;
      }
      if (left.IsString() && right.IsString()) {
        if (!left.Append(right.Str())) return "Out of memory.";
        return nullptr;
      }
      return "Wrong type of arguments to +.";
    case tok::kMinus:
      if (!reals) return "Wrong type of arguments to -.";
      left.SetReal(a - b);
      return nullptr;
    case tok::kTimes:
      if (reals) {
        left.SetReal(a * b);
        return nullptr;
      }
      // Only real * string repeats; string * real falls through to the error. 3 * "ab" gives
      // "ababab", and a count that rounds to 0 or less gives the empty string.
      if (left.IsReal() && right.IsString()) {
        int64_t n = RoundToInt64(a);
        std::string_view s = right.Str();
        if (n <= 0 || s.empty()) {
          left.SetString({});
          return nullptr;
        }
        // Dividing the limit avoids an overflowing product; the test above has ruled out a size of
        // 0.
        if (static_cast<uint64_t>(n) > kMaxStringLength / s.size()) return "Out of memory.";
        std::string out;
        out.reserve(static_cast<size_t>(n) * s.size());
        for (int64_t i = 0; i < n; ++i) out.append(s);
        left.SetString(out);
        return nullptr;
      }
      return "Wrong type of arguments to *.";
    case tok::kSlash:
      if (!reals) return "Wrong type of arguments to /.";
      if (b == 0.0) return "Division by 0.";
      left.SetReal(a / b);
      return nullptr;
    case tok::kDiv:
      if (!reals) return "Wrong type of arguments to div.";
      if (b == 0.0) return "Division by 0.";
      left.SetReal(DivReals(a, b));
      return nullptr;
    case tok::kMod:
      if (!reals) return "Wrong type of arguments to mod.";
      if (b == 0.0) return "Modulo by 0.";
      left.SetReal(ModReals(a, b));
      return nullptr;
    case tok::kAnd:
      if (!reals) return "Wrong type of arguments for &&.";
      // Both operands are already values here, so nothing is short-circuited. The 0.5 threshold
      // matches RValue::Truth: 0.4 counts as false.
      left.SetReal(a >= 0.5 && b >= 0.5 ? 1.0 : 0.0);
      return nullptr;
    case tok::kOr:
      if (!reals) return "Wrong type of arguments for ||.";
      left.SetReal(a >= 0.5 || b >= 0.5 ? 1.0 : 0.0);
      return nullptr;
    case tok::kXor:
      if (!reals) return "Wrong type of arguments for ^^.";
      left.SetReal((a >= 0.5) != (b >= 0.5) ? 1.0 : 0.0);
      return nullptr;
    case tok::kBitOr:
      if (!reals) return "Wrong type of arguments for |.";
      left.SetReal(static_cast<double>(RoundToInt64(a) | RoundToInt64(b)));
      return nullptr;
    case tok::kBitAnd:
      if (!reals) return "Wrong type of arguments for &.";
      left.SetReal(static_cast<double>(RoundToInt64(a) & RoundToInt64(b)));
      return nullptr;
    case tok::kBitXor:
      if (!reals) return "Wrong type of arguments for ^.";
      left.SetReal(static_cast<double>(RoundToInt64(a) ^ RoundToInt64(b)));
      return nullptr;
    case tok::kShiftLeft:
      if (!reals) return "Wrong type of arguments for <<.";
      left.SetReal(ShiftLeft(a, b));
      return nullptr;
    case tok::kShiftRight:
      if (!reals) return "Wrong type of arguments for >>.";
      left.SetReal(ShiftRight(a, b));
      return nullptr;
    case tok::kAssign:
    case tok::kEqual:
    case tok::kNotEqual:
    case tok::kLess:
    case tok::kLessEqual:
    case tok::kGreater:
    case tok::kGreaterEqual: {
      // Even an equality test between a real and a string is an error rather than false.
      if (left.Kind() != right.Kind()) return "Cannot compare arguments.";
      double d;
      if (reals) {
        d = a - b;
      } else {
        // Strings order by unsigned byte value, so "Z" comes before "a". The steps of 1 lie far
        // outside the tolerance, which lets Compare serve both kinds.
        int c = left.Str().compare(right.Str());
        d = c < 0 ? -1.0 : (c > 0 ? 1.0 : 0.0);
      }
      left.SetReal(Compare(op, d));
      return nullptr;
    }
    default:
      return "Internal error: unknown binary operator.";
  }
}

const char* ApplyUnary(int32_t op, RValue& value) {
  if (!value.IsReal()) return "Wrong type of arguments to unary operator.";
  double v = value.RealUnchecked();
  switch (op) {
    case tok::kNot: value.SetReal(v < 0.5 ? 1.0 : 0.0); return nullptr;
    case tok::kMinus: value.SetReal(-v); return nullptr;
    case tok::kPlus: return nullptr;
    // ~5 is -6: flipping all 64 bits of n gives -n - 1.
    case tok::kBitNot: value.SetReal(static_cast<double>(~RoundToInt64(v))); return nullptr;
    default: return "Internal error: unknown unary operator.";
  }
}

}  // namespace vorlan
