/*
 * Implements numeric functions that scripts call by name and publishes them in one table of name,
 * handler and argument count. The handlers share one signature: they read args, convert through
 * RValue and write the answer to result. On an error they report a message through the runner and
 * leave result as the caller prepared it. The random functions all draw from the runner's single
 * generator, so seeding it affects the draws of the others, choose included.
 */
#include "code/math_functions.h"

#include <cmath>
#include <iterator>

#include "base/numbers.h"
#include "code/random_generator.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// Reals within this distance count as equal in the language.
constexpr double kEpsilon = 1e-13;
constexpr double kPi = 3.141592653589793;

void Fail(CInstance& self, const char* message) { self.runner().ShowRuntimeError(message, false); }

// The guarded functions: a result that is not a finite real (an invalid
// operation, a division by zero or an overflow) reports the function's
// message and gives 0.
void Guarded(CInstance& self, RValue& result, double value, const char* message) {
  // The test fails for NaN as well as for both infinities, so ln(-1), a NaN, and ln(0), minus
  // infinity, take the same error path.
  if (std::isfinite(value)) {
    result.SetReal(value);
  } else {
    Fail(self, message);
  }
}

// A real used as a whole number: floor, then the 32-bit range.
int32_t FloorToInt(double x) { return RoundToInt(std::floor(x)); }

CRandomGenerator& Random(CInstance& self) { return self.runner().Random(); }

// --- kinds and random numbers ---

void IsReal(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(args[0].IsReal() ? 1.0 : 0.0);
}

void IsString(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(args[0].IsString() ? 1.0 : 0.0);
}

void RandomReal(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(args[0].Real() * Random(self).RandomFraction());
}

void RandomRange(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  double x1 = args[0].Real(), x2 = args[1].Real();
  // The bounds may come in either order: from 10 to 2 with a fraction of 0.25 this gives 10 + (-8
  // * 0.25) = 8.
  result.SetReal(x1 + (x2 - x1) * Random(self).RandomFraction());
}

void IRandom(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  // The count wraps like the 32-bit integer it is; a negative x gives
  // values without meaning, but always the same ones for a seed.
  uint32_t n = static_cast<uint32_t>(FloorToInt(args[0].Real())) + 1u;
  // The count is one more than the floored argument so that the argument itself can be drawn:
  // irandom(5.7) floors to 5 and asks for a number below 6. The addition is done unsigned because
  // a signed one would overflow at the largest int32.
  result.SetReal(Random(self).RandomBelow(static_cast<int32_t>(n)));
}

void IRandomRange(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  int32_t low = FloorToInt(args[0].Real());
  int32_t high = FloorToInt(args[1].Real());
  // Unsigned arithmetic keeps the width defined even where high - low does not fit a signed int.
  // From -3 to 4 it gives 4 + 3 + 1 = 8 values.
  uint32_t n = static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u;
  if (high >= low) {
    // Read unsigned, so that ranges wider than 2^31 stay inside [low, high].
    result.SetReal(static_cast<double>(low) + Random(self).RandomBelowUnsigned(n));
  } else {
    // With reversed bounds n is negative once read as signed: low 5 and high 2 give 2 - 5 + 1 =
    // -2.
    result.SetReal(static_cast<double>(low) + Random(self).RandomBelow(static_cast<int32_t>(n)));
  }
}

void RandomSetSeed(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  // Only the low 32 bits of the rounded value are kept, so a seed of -1 becomes 4294967295.
  Random(self).SetRandomSeed(static_cast<uint32_t>(static_cast<uint64_t>(RoundToInt64(args[0].Real()))));
}

void RandomGetSeed(CInstance& self, CInstance&, int32_t, RValue& result, const RValue*) {
  // The seed is read as signed, so 4294967295 is returned as -1, the same number that
  // random_set_seed maps to it.
  result.SetReal(static_cast<int32_t>(Random(self).RandomSeed()));
}

void Randomize(CInstance& self, CInstance&, int32_t, RValue&, const RValue*) {
  Random(self).SeedFromClock();
}

// --- arithmetic ---

void Abs(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(std::fabs(args[0].Real()));
}

void Round(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  // The detour through 64 bits keeps whole numbers such as 3000000000, whereas floor and ceil
  // below go through the 32-bit conversion.
  result.SetReal(static_cast<double>(RoundToInt64(args[0].Real())));
}

void Floor(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(FloorToInt(args[0].Real()));
}

void Ceil(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(RoundToInt(std::ceil(args[0].Real())));
}

void Sign(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  double x = args[0].Real();
  // Values strictly between -kEpsilon and kEpsilon count as zero: 1e-14 gives 0, while exactly
  // 1e-13 gives 1.
  result.SetReal(x <= -kEpsilon ? -1.0 : x >= kEpsilon ? 1.0 : 0.0);
}

void Frac(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  double x = args[0].Real();
  // Truncation goes toward zero, so the fraction keeps the sign of x: -2.75 gives -0.75.
  result.SetReal(x - std::trunc(x));
}

void Sqrt(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  double x = args[0].Real();
  if (x < 0) {
    Fail(self, "Cannot apply sqrt to negative number.");
    return;
  }
  result.SetReal(std::sqrt(x));
}

void Sqr(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  double x = args[0].Real();
  result.SetReal(x * x);
}

void Exp(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  Guarded(self, result, std::exp(args[0].Real()), "Error in function exp().");
}

void Ln(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  Guarded(self, result, std::log(args[0].Real()), "Error in function ln().");
}

void Log2(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  Guarded(self, result, std::log2(args[0].Real()), "Error in function log2().");
}

void Log10(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  Guarded(self, result, std::log10(args[0].Real()), "Error in function log10().");
}

void Sin(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(std::sin(args[0].Real()));
}

void Cos(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(std::cos(args[0].Real()));
}

void Tan(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(std::tan(args[0].Real()));
}

void ArcSin(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  double x = args[0].Real();
  // This is 1 - x * x in factored form, which loses less precision when x is close to 1 or -1. It
  // turns negative outside [-1, 1]: x = 2 gives 3 * -1 = -3.
  double p = (1 + x) * (1 - x);
  // The negated comparison also catches NaN, which a plain p < 0 would let through.
  if (!(p >= 0)) {
    Fail(self, "Error in function arcsin().");
    return;
  }
  Guarded(self, result, std::atan2(x, std::sqrt(p)), "Error in function arcsin().");
}

void ArcCos(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  double x = args[0].Real();
  double p = (1 + x) * (1 - x);
  if (!(p >= 0)) {
    Fail(self, "Error in function arccos().");
    return;
  }
  // The operands are swapped compared with arcsin, so the angle runs from 0 to pi. For x = -1, p
  // is 0 and atan2(0, -1) gives pi.
  Guarded(self, result, std::atan2(std::sqrt(p), x), "Error in function arccos().");
}

void ArcTan(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  Guarded(self, result, std::atan2(args[0].Real(), 1.0), "Error in function arctan().");
}

void ArcTan2(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  Guarded(self, result, std::atan2(args[0].Real(), args[1].Real()), "Error in function arctan2().");
}

void DegToRad(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(args[0].Real() * 0.017453292519943295);
}

void RadToDeg(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(args[0].Real() * 57.29577951308232);
}

// x to the power n; false for an invalid operation, a division by zero or
// an overflow. Extended precision where the host has it, so that
// intermediate powers neither overflow nor lose bits early.
bool Power(double x, double n, double& out) {
  // The bound on n keeps the cast to uint32_t in range. A NaN exponent fails the equality and goes
  // on to the general path.
  if (n == std::floor(n) && std::fabs(n) <= 2147483647.0) {
    auto e = static_cast<uint32_t>(std::fabs(n));
    long double base = x, p = 1.0L;
    while (true) {
      // Repeated squaring: each set bit of the exponent multiplies in the current square. For 3 to
      // the power 5 (binary 101) p becomes 3, base goes through 9 to 81, and p ends as 3 * 81 =
      // 243. An exponent of 0 sets no bit and leaves p at 1, even for a zero base.
      if (e & 1u) p *= base;
      e >>= 1;
      if (e == 0) break;
      base *= base;
    }
    if (n < 0) {
      if (p == 0.0L) return false;  // 0 to a negative power divides by zero
      p = 1.0L / p;                 // an infinite power underflows to 0 here
    }
    out = static_cast<double>(p);
    return std::isfinite(out);
  }
  // Zero has to be answered before the logarithm below, where log2(0) would be minus infinity.
  if (x == 0) {
    out = 0.0;
    return true;
  }
  // A negative base has no real power for a fractional exponent. Written this way, the test
  // rejects a NaN base too.
  if (!(x > 0)) return false;
  // Uses x^n = 2^(n * log2(x)): 4 to the power 0.5 is 2^(0.5 * 2) = 2.
  out = static_cast<double>(std::exp2(static_cast<long double>(n) * std::log2(static_cast<long double>(x))));
  return std::isfinite(out);
}

void PowerFunction(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  // Left unset on purpose of the contract with Power, which may return false without writing it;
  // read it only after true.
  double out;
  if (Power(args[0].Real(), args[1].Real(), out)) {
    result.SetReal(out);
  } else {
    Fail(self, "Error in function power().");
  }
}

void LogN(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  // Both variables hold logarithms, and the base is the first argument: logn(4, 16) divides 4 by 2
  // and gives 2. A base of 1 has logarithm 0 and is refused before the division.
  double base = std::log2(args[0].Real());
  double value = std::log2(args[1].Real());
  if (!std::isfinite(base) || !std::isfinite(value) || base == 0) {
    Fail(self, "Error in function logn().");
    return;
  }
  Guarded(self, result, value / base, "Error in function logn().");
}

// --- choosing among the arguments ---

// Whether candidate replaces current: compared by current's kind, a string
// argument reading as 0 against a real and a real as "" against a string.
template <bool kGreater>
bool Beats(const RValue& candidate, const RValue& current) {
  if (current.IsReal()) {
    double a = candidate.Real(), b = current.RealUnchecked();
    return kGreater ? a > b : a < b;
  }
  // Strings are ordered character by character, not by numeric value, so "10" ranks below "9".
  int c = candidate.Str().compare(current.Str());
  return kGreater ? c > 0 : c < 0;
}

// Only a strictly better argument replaces the best one, so the earlier of two equals stays.
// Because the current best decides how to compare, mixed kinds depend on the order: max(1, "b")
// reads "b" as 0 and keeps 1, while max("b", 1) reads 1 as "" and keeps "b".
template <bool kGreater>
void Extreme(CInstance&, CInstance&, int32_t argc, RValue& result, const RValue* args) {
  if (argc <= 0) return;
  const RValue* best = &args[0];
  for (int32_t i = 1; i < argc; ++i)
    if (Beats<kGreater>(args[i], *best)) best = &args[i];
  result = *best;
}

void Min3(CInstance& self, CInstance& other, int32_t, RValue& result, const RValue* args) {
  Extreme<false>(self, other, 3, result, args);
}

void Max3(CInstance& self, CInstance& other, int32_t, RValue& result, const RValue* args) {
  Extreme<true>(self, other, 3, result, args);
}

void Mean(CInstance&, CInstance&, int32_t argc, RValue& result, const RValue* args) {
  if (argc <= 0) return;
  double sum = 0;
  for (int32_t i = 0; i < argc; ++i) sum += args[i].Real();
  result.SetReal(sum / argc);
}

// Finds the median without sorting or copying, at quadratic cost. It takes the first argument with
// fewer than half the values below it and at least half at or below it. For 1, 2, 3, 4 half is 2,
// and 2 qualifies with one below and two at or below, so an even count gives the lower middle
// value, not an average.
void Median(CInstance&, CInstance&, int32_t argc, RValue& result, const RValue* args) {
  const double half = argc / 2.0;
  for (int32_t i = 0; i < argc; ++i) {
    double x = args[i].Real();
    int32_t below = 0, atMost = 0;
    for (int32_t j = 0; j < argc; ++j) {
      double y = args[j].Real();
      if (y < x) ++below;
      if (y <= x) ++atMost;
    }
    if (below < half && atMost >= half) {
      result.SetReal(x);
      return;
    }
  }
}

void Choose(CInstance& self, CInstance&, int32_t argc, RValue& result, const RValue* args) {
  if (argc <= 0) return;
  // A whole RValue is copied, so the choice may be a string as well as a real.
  result = args[Random(self).RandomBelow(argc)];
}

// --- plane geometry ---

void PointDistance(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  double dx = args[2].Real() - args[0].Real();
  double dy = args[3].Real() - args[1].Real();
  result.SetReal(std::sqrt(dx * dx + dy * dy));
}

void PointDirection(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  double dx = args[2].Real() - args[0].Real();
  double dy = args[3].Real() - args[1].Real();
  // A vertical line is answered exactly, without going through atan2. Here y grows downward, so a
  // target with larger y lies at 270, and two equal points give 0.
  if (dx == 0) {
    result.SetReal(dy > 0 ? 270.0 : dy < 0 ? 90.0 : 0.0);
    return;
  }
  double a = std::atan2(dy, dx) * 180.0 / kPi;
  // Flips the angle to run counterclockwise and brings it into 0 to 360: dx = 1, dy = 1 has a = 45
  // and gives 315, while dy = -1 has a = -45 and gives 45.
  result.SetReal(a > 0 ? 360.0 - a : 0.0 - a);  // 0.0 - a: no negative zero
}

// Results this close to a whole number become that number, so that the
// cardinal directions give exact offsets.
double SnapToWhole(double r) {
  double whole = static_cast<double>(RoundToInt64(r));
  return std::fabs(r - whole) < 0.0001 ? whole : r;
}

void LengthDirX(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  double r = args[0].Real() * std::cos(args[1].Real() * kPi / 180.0);
  result.SetReal(SnapToWhole(r));
}

void LengthDirY(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  // The minus sign matches the downward y axis of PointDirection: length 10 at direction 90 gives
  // -10, which is upward.
  double r = -args[0].Real() * std::sin(args[1].Real() * kPi / 180.0);
  result.SetReal(SnapToWhole(r));
}

// The number is the argument count. Handlers with a fixed count ignore argc and index args
// directly, so a count set too low here would let them read past the arguments. Those marked
// kVariableArgCount go by argc instead.
const FunctionTableEntry kMathFunctions[] = {
    {"is_real", IsReal, 1},
    {"is_string", IsString, 1},
    {"random", RandomReal, 1},
    {"random_range", RandomRange, 2},
    {"irandom", IRandom, 1},
    {"irandom_range", IRandomRange, 2},
    {"random_set_seed", RandomSetSeed, 1},
    {"random_get_seed", RandomGetSeed, 0},
    {"randomize", Randomize, 0},
    {"abs", Abs, 1},
    {"round", Round, 1},
    {"floor", Floor, 1},
    {"ceil", Ceil, 1},
    {"sign", Sign, 1},
    {"frac", Frac, 1},
    {"sqrt", Sqrt, 1},
    {"sqr", Sqr, 1},
    {"exp", Exp, 1},
    {"ln", Ln, 1},
    {"log2", Log2, 1},
    {"log10", Log10, 1},
    {"sin", Sin, 1},
    {"cos", Cos, 1},
    {"tan", Tan, 1},
    {"arcsin", ArcSin, 1},
    {"arccos", ArcCos, 1},
    {"arctan", ArcTan, 1},
    {"arctan2", ArcTan2, 2},
    {"degtorad", DegToRad, 1},
    {"radtodeg", RadToDeg, 1},
    {"power", PowerFunction, 2},
    {"logn", LogN, 2},
    {"min", Extreme<false>, kVariableArgCount},
    {"max", Extreme<true>, kVariableArgCount},
    {"min3", Min3, 3},
    {"max3", Max3, 3},
    {"mean", Mean, kVariableArgCount},
    {"median", Median, kVariableArgCount},
    {"choose", Choose, kVariableArgCount},
    {"point_distance", PointDistance, 4},
    {"point_direction", PointDirection, 4},
    {"lengthdir_x", LengthDirX, 2},
    {"lengthdir_y", LengthDirY, 2},
};

}  // namespace

// The pointer refers to a static array, so it stays valid and the caller must not free it. Taking
// the size from the array keeps count right when entries are added.
const FunctionTableEntry* MathFunctionTable(size_t& count) {
  count = std::size(kMathFunctions);
  return kMathFunctions;
}

}  // namespace vorlan
