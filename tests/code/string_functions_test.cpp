/*
 * Evaluates script expressions that call the string functions and compares the results with
 * expected values. Every test but the last hands Check a table whose rows hold an expression, its
 * value and, where the call reports an error, the message as a third field. A failing call still
 * yields a value, 0 or the empty string, so its row states both. The last test runs a whole script
 * through Run, because it needs several variables alive at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "builtin_call_support.h"

namespace vorlan {
namespace {

using testing::BuiltinCallFixture;
using testing::Str;

class StringFunctionsTest : public BuiltinCallFixture {};

// Spaces around the number are dropped, but a tab or line feed beside it makes the text invalid.
// Digits may be missing on one side of the point, not on both, and an exponent needs at least one
// digit. The two ends of the range differ: 1e-400 quietly becomes 0, while 1e400 is an error.
TEST_F(StringFunctionsTest, RealReadsDecimalTextOnly) {
  const std::string bad = "Error in function real().";
  Check({
      {"real(7.25)", 7.25},
      {"real(\"  12.5 \")", 12.5},
      {"real(\"\")", 0.0},
      {"real(\"   \")", 0.0},
      {"real(chr(9) + chr(13) + chr(10))", 0.0},  // only control characters: 0, silently
      {"real(\"-3e2\")", -300.0},
      {"real(\"+.5\")", 0.5},
      {"real(\"5.\")", 5.0},
      {"real(\"  -0.5E+1  \")", -5.0},
      {"real(\"1e-2\")", 0.01},
      {"real(\"007\")", 7.0},
      {"real(\"1e-400\")", 0.0},  // too small for a real
      {"real(\"1,5\")", 0.0, bad},
      {"real(\".\")", 0.0, bad},
      {"real(\"-\")", 0.0, bad},
      {"real(\"1e\")", 0.0, bad},
      {"real(\"1e+\")", 0.0, bad},
      {"real(\"abc\")", 0.0, bad},
      {"real(\"12abc\")", 0.0, bad},
      {"real(\"1 2\")", 0.0, bad},
      {"real(\"- 5\")", 0.0, bad},
      {"real(\"0x10\")", 0.0, bad},
      {"real(\"inf\")", 0.0, bad},
      {"real(\"1e400\")", 0.0, bad},
      {"real(chr(9) + \"5\")", 0.0, bad},  // a control character around the number
      {"real(\"5\" + chr(10))", 0.0, bad},
      {"real(\"1.2.3\")", 0.0, bad},
  });
}

TEST_F(StringFunctionsTest, StringOfAReal) {
  Check({
      {"string(5)", Str("5")},
      {"string(-12)", Str("-12")},
      {"string(0)", Str("0")},
      {"string(1000000000000000)", Str("1000000000000000")},
      {"string(-1000000000000000)", Str("-1000000000000000")},
      {"string(100000000000000000000)", Str("100000000000000000000.00")},  // whole, but past the 64-bit range
      {"string(5.5)", Str("5.50")},
      {"string(0.5)", Str("0.50")},
      {"string(-2.333)", Str("-2.33")},
      {"string(1/3)", Str("0.33")},
      {"string(123456789.987)", Str("123456790.00")},  // ten significant digits
      {"string(1234567.891)", Str("1234567.89")},
      {"string(0.125)", Str("0.13")},   // a true half goes away from zero
      {"string(2.675)", Str("2.67")},   // just below a half as a real
      {"string(-0.001)", Str("0.00")},  // zero has no sign
      {"string(0.005)", Str("0.01")},
      {"string(9.999)", Str("10.00")},
      {"string(\"5\")", Str("5")},
      {"string(\"\")", Str("")},
  });
}

// The second argument is a least width, filled with spaces on the left, and the third is the
// number of decimals. A longer result is not cut: 1234.5678 with width 2 and 3 decimals takes 8
// characters. Negative decimals count as 0, and a string ignores both arguments. A width too large
// to allocate gives the empty string and an error.
TEST_F(StringFunctionsTest, StringFormatPadsFixedNotation) {
  Check({
      {"string_format(3.14159, 8, 2)", Str("    3.14")},
      {"string_format(\"ab\", 8, 2)", Str("ab")},
      {"string_format(-2.5, 0, 0)", Str("-3")},
      {"string_format(1234.5678, 2, 3)", Str("1234.568")},
      {"string_format(7, 5, 2)", Str(" 7.00")},
      {"string_format(7, 2.5, 0)", Str(" 7")},  // 2.5 rounds to 2
      {"string_format(5, 4, -1)", Str("   5")},
      {"string_format(0.1, 0, 20)", Str("0.100000000000000006")},  // 18 significant digits
      {"string_format(123456789012345678901, 0, 1)", Str("123456789012345684000.0")},
      {"string_format(-0.0004, 0, 3)", Str("0.000")},
      {"string_format(0.0005, 0, 3)", Str("0.001")},
      {"string_format(99.96, 6, 1)", Str(" 100.0")},
      {"string_format(5, 1000000000000, 0)", Str(""), "Out of memory."},
  });
}

// Codes wrap modulo 256: 321 is 256 + 65 and -191 is -256 + 65, so both give "A". Strings are
// counted in bytes and may hold a zero byte, so chr(0) has length 1.
TEST_F(StringFunctionsTest, CharactersAndCodes) {
  Check({
      {"chr(65)", Str("A")},
      {"chr(321)", Str("A")},   // the low 8 bits
      {"chr(-191)", Str("A")},
      {"chr(65.5)", Str("B")},  // rounds to even
      {"chr(0)", Str(std::string(1, '\0'))},
      {"string_length(chr(0))", 1.0},
      {"ord(\"A\")", 65.0},
      {"ord(\"\")", 0.0},
      {"ord(chr(233))", 233.0},
      {"ord(5)", 0.0},
      {"string_length(\"abc\" + chr(233))", 4.0},
      {"string_length(12)", 0.0},
  });
}

// Positions start at 1, and 0 from string_pos means not found. A start below 1 is treated
// differently by each function: string_copy moves it to 1 and keeps the full count, string_delete
// leaves the text alone, and string_insert puts the new text in front. Halves round to even, so a
// start of 2.5 is 2 and 3.5 is 4.
TEST_F(StringFunctionsTest, PositionsCopiesDeletionsAndInsertions) {
  Check({
      {"string_pos(\"\", \"abc\")", 0.0},
      {"string_pos(\"c\", \"abcabc\")", 3.0},
      {"string_pos(\"ca\", \"abcabc\")", 3.0},
      {"string_pos(\"B\", \"abc\")", 0.0},
      {"string_pos(\"abcd\", \"abc\")", 0.0},
      {"string_copy(\"abcdef\", 2, 3)", Str("bcd")},
      {"string_copy(\"abcdef\", 0, 3)", Str("abc")},
      {"string_copy(\"abcdef\", -5, 2)", Str("ab")},
      {"string_copy(\"abcdef\", 5, 10)", Str("ef")},
      {"string_copy(\"abcdef\", 7, 1)", Str("")},
      {"string_copy(\"abcdef\", 2, -1)", Str("")},
      {"string_copy(\"abcdef\", 2.5, 2)", Str("bc")},
      {"string_copy(\"abcdef\", 3.5, 2)", Str("de")},
      {"string_copy(5, 1, 1)", Str("")},
      {"string_char_at(\"abc\", 0)", Str("a")},
      {"string_char_at(\"abc\", 2)", Str("b")},
      {"string_char_at(\"abc\", 4)", Str("")},
      {"string_delete(\"abcdef\", 2, 3)", Str("aef")},
      {"string_delete(\"abcdef\", 5, 10)", Str("abcd")},
      {"string_delete(\"abcdef\", 0, 2)", Str("abcdef")},
      {"string_delete(\"abcdef\", 7, 1)", Str("abcdef")},
      {"string_delete(\"abcdef\", 2, 0)", Str("abcdef")},
      {"string_delete(\"abcdef\", 1, 6)", Str("")},
      {"string_delete(3, 1, 1)", Str("")},
      {"string_insert(\"XY\", \"abc\", 1)", Str("XYabc")},
      {"string_insert(\"XY\", \"abc\", 2)", Str("aXYbc")},
      {"string_insert(\"XY\", \"abc\", 0)", Str("XYabc")},
      {"string_insert(\"XY\", \"abc\", 4)", Str("abcXY")},
      {"string_insert(\"XY\", \"abc\", 99)", Str("abcXY")},
      {"string_insert(\"\", \"abc\", 2)", Str("abc")},
      {"string_insert(\"X\", \"\", 5)", Str("X")},
  });
}

// Bytes above 127 are neither letters nor digits here, whatever a code page makes of them. An
// empty string repeated a huge number of times is simply empty, with no error, while two bytes
// repeated 1000000000 times fail.
TEST_F(StringFunctionsTest, CaseLettersDigitsAndRepeats) {
  Check({
      {"string_lower(\"AbC-Z\" + chr(196))", Str("abc-z\xC4")},  // only A-Z change
      {"string_upper(\"aBc-z\" + chr(228))", Str("ABC-Z\xE4")},
      {"string_lower(5)", Str("")},
      {"string_letters(\"a1-B2 c\" + chr(233))", Str("aBc")},
      {"string_digits(\"a1-B2 c3.5\")", Str("1235")},
      {"string_lettersdigits(\"a1-B2 c_\" + chr(178))", Str("a1B2c")},
      {"string_repeat(\"ab\", 3)", Str("ababab")},
      {"string_repeat(\"ab\", 2.5)", Str("abab")},
      {"string_repeat(\"ab\", 0)", Str("")},
      {"string_repeat(\"ab\", -2)", Str("")},
      {"string_repeat(\"\", 1000000000000)", Str("")},
      {"string_repeat(\"ab\", 1000000000)", Str(""), "Out of memory."},
  });
}

// Matches are taken from left to right and do not overlap: in "aaa" the first "aa" becomes "b" and
// the single "a" left over stays. An empty search text matches nothing. Note that string_count
// takes the search text first, the replacing functions second.
TEST_F(StringFunctionsTest, ReplacingAndCounting) {
  Check({
      {"string_replace(\"abcabc\", \"b\", \"X\")", Str("aXcabc")},
      {"string_replace(\"ABC\", \"b\", \"x\")", Str("ABC")},  // case-sensitive
      {"string_replace(\"abc\", \"\", \"x\")", Str("abc")},
      {"string_replace(\"\", \"a\", \"x\")", Str("")},
      {"string_replace_all(\"abcabc\", \"b\", \"X\")", Str("aXcaXc")},
      {"string_replace_all(\"aaa\", \"aa\", \"b\")", Str("ba")},
      {"string_replace_all(\"aaa\", \"a\", \"aa\")", Str("aaaaaa")},  // inserted text is not searched
      {"string_replace_all(\"abab\", \"ab\", \"\")", Str("")},
      {"string_replace_all(\"abc\", \"\", \"x\")", Str("abc")},
      {"string_replace_all(\"xyz\", \"q\", \"r\")", Str("xyz")},
      {"string_count(\"aa\", \"aaaa\")", 2.0},
      {"string_count(\"aa\", \"aaa\")", 1.0},
      {"string_count(\"b\", \"abcb\")", 2.0},
      {"string_count(\"\", \"abc\")", 0.0},
      {"string_count(\"abcd\", \"abc\")", 0.0},
  });
}

TEST_F(StringFunctionsTest, ResultsAreValuesOfTheirOwn) {
  // A result that shares its bytes with a variable must not change with it.
  testing::Outcome out = Run("a = \"abc\"; b = string(a); a += \"d\"; c = string_delete(b, 9, 1);"
                             " c += \"e\"; return a + b + c");
  ASSERT_TRUE(out.ok) << out.error;
  // The pieces are "abcd", "abc" and "abce". Position 9 lies past the end of b, so string_delete
  // returns the text unchanged, which is the case where sharing the bytes is most tempting.
  EXPECT_EQ(out.result.StdString(), "abcdabcabce");
}

}  // namespace
}  // namespace vorlan
