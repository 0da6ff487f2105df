/*
 * Evaluates short expressions through the script engine and compares both the value and any error
 * message with a table. Most tests hand their rows to the fixture's Check, where an optional third
 * field is the expected message. Tests that need a tolerance or a computed expected value use Eval
 * or Value instead. A constant used in an expression has to be registered before that expression
 * is evaluated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "builtin_call_support.h"

namespace vorlan {
namespace {

using testing::BuiltinCallFixture;
using testing::CallCase;
using testing::Str;

class MathFunctionsTest : public BuiltinCallFixture {};

TEST_F(MathFunctionsTest, EveryFunctionOfTheGroupIsBuilt) {
  // The group follows the 135 action functions and holds 63 functions.
  const FunctionRegistry& functions = state().Functions;
  EXPECT_EQ(functions.At(135).Name, "is_real");
  EXPECT_EQ(functions.At(197).Name, "lengthdir_y");
  // Both ends are included: 197 - 135 + 1 = 63 functions. Adding or moving a function in the
  // registry shifts these ids.
  for (int32_t id = 135; id <= 197; ++id)
    EXPECT_NE(functions.At(id).Implementation, nullptr) << functions.At(id).Name;
}

TEST_F(MathFunctionsTest, KindsAndRounding) {
  // A named constant is used because script numbers have no exponent form. It brackets the
  // tolerance of sign: 1e-13 still has a sign, while a tenth of it, 1e-14, counts as zero.
  state().Constants.AddConstant("tiny", 1e-13);
  // Halves round to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. floor and
  // ceil stop at the limits of a signed 32-bit integer, but round does not: 123456789012.7 becomes
  // 123456789013. frac keeps the sign of its argument.
  Check({
      {"is_real(1)", 1.0},
      {"is_real(\"1\")", 0.0},
      {"is_string(\"\")", 1.0},
      {"is_string(0)", 0.0},
      {"abs(-3.5)", 3.5},
      {"abs(\"-3\")", 0.0},  // a string where a real is meant reads as 0, silently
      {"round(0.5)", 0.0},
      {"round(1.5)", 2.0},
      {"round(2.5)", 2.0},
      {"round(-1.5)", -2.0},
      {"round(-0.5)", 0.0},
      {"round(123456789012.7)", 123456789013.0},
      {"floor(-2.5)", -3.0},
      {"floor(2.99)", 2.0},
      {"floor(30000000000)", 2147483647.0},
      {"ceil(2.01)", 3.0},
      {"ceil(-2.9)", -2.0},
      {"ceil(-30000000000)", -2147483648.0},
      {"sign(tiny / 10)", 0.0},
      {"sign(-tiny / 10)", 0.0},
      {"sign(-tiny)", -1.0},
      {"sign(tiny)", 1.0},
      {"sign(-7)", -1.0},
      {"frac(-2.25)", -0.25},
      {"frac(3.75)", 0.75},
      {"frac(-3)", 0.0},
      {"sqr(-3)", 9.0},
      {"degtorad(90) * 2", 180 * 0.017453292519943295},
      {"radtodeg(1)", 57.29577951308232},
  });
}

TEST_F(MathFunctionsTest, GuardedFunctionsReportAndGiveZero) {
  // Overflow is an error with result 0, while underflow gives 0 without a message. A negative base
  // needs a whole exponent: power(-2, -3) is -0.125, but power(-8, 1/3) is refused. In logn the
  // base comes first, and base 1 is refused because its logarithm, the divisor, is 0.
  Check({
      {"sqrt(16)", 4.0},
      {"sqrt(-1)", 0.0, "Cannot apply sqrt to negative number."},
      {"sqrt(\"x\")", 0.0},
      {"exp(0)", 1.0},
      {"exp(1000)", 0.0, "Error in function exp()."},
      {"exp(-1000)", 0.0},  // underflow is not an error
      {"ln(1)", 0.0},
      {"ln(0)", 0.0, "Error in function ln()."},
      {"ln(-1)", 0.0, "Error in function ln()."},
      {"log2(8)", 3.0},
      {"log2(0)", 0.0, "Error in function log2()."},
      {"log10(1000)", 3.0},
      {"log10(-5)", 0.0, "Error in function log10()."},
      {"arcsin(1.5)", 0.0, "Error in function arcsin()."},
      {"arcsin(-1.0001)", 0.0, "Error in function arcsin()."},
      {"arcsin(0)", 0.0},
      {"arccos(2)", 0.0, "Error in function arccos()."},
      {"arccos(1)", 0.0},
      {"arctan(0)", 0.0},
      {"arctan2(0, 0)", 0.0},
      {"power(-2, 3)", -8.0},
      {"power(0, 0)", 1.0},
      {"power(-3, 0)", 1.0},
      {"power(2, -2)", 0.25},
      {"power(-2, -3)", -0.125},
      {"power(4, 0.5)", 2.0},
      {"power(0, 0.5)", 0.0},
      {"power(0, -1)", 0.0, "Error in function power()."},
      {"power(-8, 1/3)", 0.0, "Error in function power()."},
      {"power(10, 400)", 0.0, "Error in function power()."},
      {"power(10, -400)", 0.0},  // underflow
      {"power(2, 10000000000)", 0.0, "Error in function power()."},
      {"power(0.5, 10000000000)", 0.0},
      {"power(1.0000001, 2147483647) > 1", 1.0},
      {"logn(2, 8)", 3.0},
      {"logn(2, 0.125)", -3.0},
      {"logn(1, 5)", 0.0, "Error in function logn()."},
      {"logn(10, 0)", 0.0, "Error in function logn()."},
      {"logn(-2, 4)", 0.0, "Error in function logn()."},
      // The calling code goes on after the error.
      {"sqrt(-4) + 1", 1.0, "Cannot apply sqrt to negative number."},
  });
}

TEST_F(MathFunctionsTest, TrigonometryInRadiansAndDegrees) {
  struct Case {
    const char* source;
    double expected;
  } cases[] = {
      {"sin(pi_half)", 1.0},
      {"cos(pi_half * 2)", -1.0},
      {"tan(pi_half / 2)", 1.0},
      {"arcsin(1)", M_PI / 2},
      {"arcsin(-0.5)", -M_PI / 6},
      {"arccos(-1)", M_PI},
      {"arccos(0.5)", M_PI / 3},
      {"arctan(1)", M_PI / 4},
      {"arctan2(1, 0)", M_PI / 2},  // y first
      {"arctan2(0, -1)", M_PI},
      {"arctan2(-1, -1)", -3 * M_PI / 4},
      {"degtorad(180)", M_PI},
      {"radtodeg(pi_half)", 90.0},
  };
  // The table above holds only text, so it is enough to register pi_half before the first Eval.
  state().Constants.AddConstant("pi_half", M_PI / 2);
  for (const auto& c : cases) {
    testing::Outcome out = Eval(c.source);
    // A failed evaluation ends the test here, before its result is read as a number.
    ASSERT_TRUE(out.ok) << c.source << ": " << out.error;
    EXPECT_NEAR(out.result.Real(), c.expected, 1e-12) << c.source;
  }
  EXPECT_TRUE(shown_.empty());
}

TEST_F(MathFunctionsTest, MinAndMaxCompareByTheKindOfTheCurrentResult) {
  // The arguments are taken from left to right, and each one is converted to the kind of the value
  // held so far. In min3(3, "a", 1) the string reads as 0 and replaces 3, then 1 reads as "" and
  // replaces "a". The order of mixed arguments can therefore change the answer.
  Check({
      {"min()", 0.0},
      {"max()", 0.0},
      {"min(4)", 4.0},
      {"max(\"z\")", Str("z")},
      {"min(3, 1, 2)", 1.0},
      {"max(3, 7, 2)", 7.0},
      {"min(3, \"a\")", Str("a")},  // the string reads as 0, which beats 3
      {"min(\"a\", 3)", 3.0},       // 3 reads as "", which is below "a"
      {"max(\"a\", 3)", Str("a")},
      {"max(0, \"a\")", 0.0},  // a tie keeps the earlier argument
      {"min(-1, \"a\")", -1.0},
      {"max(\"b\", \"abc\", \"c\", \"bb\")", Str("c")},
      {"min(\"b\", \"abc\", \"B\")", Str("B")},
      {"min(\"a\" + chr(200), \"a\" + chr(100))", Str("a\x64")},  // bytes compare unsigned
      {"min(5, \"x\", -2)", -2.0},  // "x" took over; then -2, read as "", is below it
      {"min3(5, 2, 9)", 2.0},
      {"max3(5, 2, 9)", 9.0},
      {"max3(\"a\", \"c\", \"b\")", Str("c")},
      {"min3(3, \"a\", 1)", 1.0},
      {"min(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1)", 1.0},
  });
  // The last row above passes with 16 arguments; one more has to be refused at compile time.
  EXPECT_NE(CompileError("min(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17)", true), "");
}

TEST_F(MathFunctionsTest, MeanAndMedian) {
  // The median is the element at index (n - 1) / 2 of the sorted values, rounded down, and is not
  // averaged: 1, 2, 3, 4 gives index 1, the value 2. Strings count as 0 but still add to the
  // count, so mean(1, "x") is 1 / 2.
  Check({
      {"mean()", 0.0},
      {"mean(5)", 5.0},
      {"mean(1, 2, 3, 4)", 2.5},
      {"mean(1, \"x\")", 0.5},
      {"median()", 0.0},
      {"median(7)", 7.0},
      {"median(4, 1, 3, 2)", 2.0},  // the lower of the two middle values
      {"median(3, 1, 2)", 2.0},
      {"median(2, 2, 1, 1)", 1.0},
      {"median(5, 5, 5, 1)", 5.0},
      {"median(-1, 10, \"s\")", 0.0},  // the string counts as 0
  });
}

TEST_F(MathFunctionsTest, PlaneGeometry) {
  // The y axis points down and angles run counterclockwise from 0 up to 360, so a target with a
  // larger y lies at 270. lengthdir_x and lengthdir_y snap results near a whole number, which
  // turns the tiny remainder of cos(90 degrees) into 0.
  Check({
      {"point_distance(0, 0, 3, 4)", 5.0},
      {"point_distance(1, 1, -2, -3)", 5.0},
      {"point_direction(0, 0, 0, 10)", 270.0},
      {"point_direction(0, 0, 0, -10)", 90.0},
      {"point_direction(5, 5, 5, 5)", 0.0},
      {"point_direction(0, 0, 10, 0)", 0.0},
      {"point_direction(0, 0, -10, 0)", 180.0},
      {"point_direction(0, 0, 10, -10)", 45.0},
      {"point_direction(0, 0, -10, 10)", 225.0},
      {"point_direction(0, 0, 10, 10)", 315.0},
      {"lengthdir_x(10, 90)", 0.0},
      {"lengthdir_y(10, 90)", -10.0},
      {"lengthdir_x(10, 180)", -10.0},
      {"lengthdir_y(10, 270)", 10.0},
      {"lengthdir_y(10, 0)", 0.0},
      {"lengthdir_x(7.5, 0)", 7.5},
      {"lengthdir_x(2.00005, 0)", 2.0},  // closer than 0.0001 to a whole number
  });
  // About 7.07 is too far from a whole number to be snapped, so the plain product must come
  // through unchanged.
  EXPECT_EQ(Value("lengthdir_x(10, 45)"), testing::Exact(10 * std::cos(45 * M_PI / 180)));
  EXPECT_EQ(Value("lengthdir_y(10, 45)"), testing::Exact(-10 * std::sin(45 * M_PI / 180)));
  // atan2 gives about -18.43 degrees with y pointing down; subtracting it from 0 turns this into
  // 18.43.
  EXPECT_EQ(Value("point_direction(0, 0, 3, -1)"),
            testing::Exact(0.0 - std::atan2(-1.0, 3.0) * 180 / M_PI));
}

}  // namespace
}  // namespace vorlan
