/*
 * Runs small programs through the compiler and interpreter and compares the returned value, or the
 * exact error text with its column, with what the language demands. The table-driven tests go
 * through Result, which gives each program a new instance; tests that look at variables afterwards
 * use Run and Var, which share one instance over several runs. Functions registered by the fixture
 * make calls visible by counting them or by joining their arguments into a text.
 */
#include <gtest/gtest.h>

#include <string>

#include "code_test_support.h"

namespace vorlan {
namespace {

using testing::CodeFixture;
using testing::Describe;
using testing::LineError;
using testing::Outcome;

int g_calls = 0;
void CountCall(CInstance&, CInstance&, int32_t, RValue& result, const RValue*) {
  ++g_calls;
  result = RValue(1.0);
}
// Joins strings as they are and writes # for any other value, so the order and kind of the
// arguments show in one text: "a", 1, "b" gives a#b.
void Concat(CInstance&, CInstance&, int32_t argc, RValue& result, const RValue* args) {
  std::string s;
  for (int32_t i = 0; i < argc; ++i) s += args[i].IsString() ? args[i].StdString() : "#";
  s += "|" + std::to_string(args[argc].Real());  // the slot past the last argument is 0
  result = RValue::String(s);
}

class InterpreterTest : public CodeFixture {
 protected:
  InterpreterTest() {
    state().Functions.RegisterFunction("test_count", CountCall, 0);
    state().Functions.RegisterFunction("test_concat", Concat, kVariableArgCount);
    // With a null implementation the name is known and code that calls it compiles; the call is
    // reported when it runs.
    state().Functions.RegisterFunction("test_missing", nullptr, 1);
    g_calls = 0;
  }
  // The returned value as text, or the error text, of a run for a new instance.
  std::string Result(const std::string& source) {
    // A new instance for each program keeps variables such as a and n of one case from being read
    // by the next. It serves as both self and other.
    CInstance& fresh = runner_.Instances().Create(0);
    Outcome out = RunFor(fresh, fresh, source);
    // The prefix keeps a message raised while compiling from passing for the same message expected
    // at run time.
    if (!out.compiled) return "compile error: " + out.error;
    if (!out.ok) return out.error;
    return Describe(out.result);
  }
};

struct ValueCase {
  const char* source;
  RValue expected;
};

TEST_F(InterpreterTest, OperatorsOnVariables) {
  // The operands come from variables, since literals alone can be folded while compiling. div cuts
  // toward zero and mod takes the sign of the left side: -7 div 2 is -3, -7 mod 2 is -1. Shifts
  // work on 64 bits without sign extension, so -1 >> 1 is 9223372036854775807, and a shift by 64
  // gives 0. For ~2.5 the value is first rounded to 2, which gives -3. A value counts as true from
  // 0.5, so !0.4 is 1 and !0.5 is 0.
  const ValueCase cases[] = {
      {"a = 7; return a mod -2", 1.0},
      {"a = -7; return a mod 2", -1.0},
      {"a = 5.5; return a mod 2", 1.5},
      {"a = -7; return a div 2", -3.0},
      {"a = 1000000000000000000; return a mod 7", 1.0},
      {"a = 10000000000; return a div 3", 3333333333.0},
      {"a = \"ab\"; return a + \"c\"", RValue::String("abc")},
      {"a = 3; return a * \"ab\"", RValue::String("ababab")},
      {"a = \"a\"; return a < \"b\"", 1.0},
      {"a = 0.1; return a + 0.2 == 0.3", 1.0},
      {"a = 0.4; return !a", 1.0},
      {"a = 0.5; return !a", 0.0},
      {"a = -1; return a >> 1", 9223372036854775807.0},
      {"a = 1; return a << 64", 0.0},
      {"a = 1; return a << 63", -9223372036854775808.0},
      {"a = 2.5; return ~a", -3.0},
      {"a = 6; return a & 3 | 8 ^ 1", 11.0},
      {"a = 3; return -a", -3.0},
      {"a = 2; return a * 3 + a / 4 - 1", 5.5},
      {"a = 1; b = 2; return a >= b || a <= b && a != b", 1.0},
  };
  for (const auto& c : cases) EXPECT_EQ(Result(c.source), Describe(c.expected)) << c.source;
}

// Columns count from 1. For a binary operator the column is that of the right operand: in a = 0; x
// = 1 / a it is 16, the last a. For a bad index it is the index. The order of evaluation shows
// too: in a[b] = c the index fails before c is read, and of two missing arguments the first is
// reported.
TEST_F(InterpreterTest, RuntimeErrorsAtTheirPositions) {
  struct Case {
    const char* source;
    int column;
    const char* message;
  } cases[] = {
      {"a = 0; x = 1 / a", 16, "Division by 0."},
      {"a = 0; x = 1 mod a", 18, "Modulo by 0."},
      {"a = \"ab\"; x = a * 3", 19, "Wrong type of arguments to *."},
      {"a = \"a\"; x = a == 1", 19, "Cannot compare arguments."},
      {"a = \"s\"; x = -a", 15, "Wrong type of arguments to unary operator."},
      {"a = \"s\"; x = a | 1", 18, "Wrong type of arguments for |."},
      {"if (\"x\") a = 1", 5, "Expression expected"},
      {"while (\"x\") a = 1", 8, "Boolean expression expected"},
      {"do a = 1 until \"x\"", 16, "Boolean expression expected"},
      {"for (i = 0; \"x\"; i += 1) a = 1", 13, "Expression expected"},
      {"repeat (\"x\") a = 1", 9, "Repeat count must be a number"},
      {"with (\"x\") a = 1", 7, "Object id expected"},
      {"with (global) a = 1", 7, "Cannot use global in with statement."},
      {"with (local) a = 1", 7, "Cannot use local in with statement."},
      {"if (1) case 1: a = 1", 8, "Case statement only allowed inside switch statement."},
      {"switch (1) { case 1: { default: } }", 24,
       "Default statement only allowed inside switch statement."},
      {"; a = 1", 1, "Statement expected."},
      {"if (1) ; else a = 1", 8, "Statement expected."},
      {"x = undefined_one", 5, "Unknown variable undefined_one"},
      {"var v; x = v", 12, "Unknown variable v"},
      {"a[3] = 7; x = a[4]", 15, "Unknown variable a or array index out of bounds"},
      {"a[2,3] = 1; x = a[1,0]", 17, "Unknown variable a or array index out of bounds"},
      {"a[2,3] = 1; x = a[0,3]", 17, "Unknown variable a or array index out of bounds"},
      {"a[32000] = 1", 3, "Array index >= 32000"},
      {"a[1, 32000] = 1", 6, "Array index >= 32000"},
      {"a[-0.6] = 1", 3, "Negative array index"},
      {"a = 1; x = a[-1]", 14, "Negative array index"},
      {"a[\"x\"] = 1", 3, "Wrong type of array index"},
      {"o = \"s\"; o.x = 1", 10, "Wrong type of variable index"},
      {"id = 5", 1, "Cannot assign to the variable"},
      {"noone.x = 1", 1, "Cannot assign to the variable"},
      {"x = noone.x", 11, "Unknown variable x"},
      {"q += 1", 1, "Unknown variable q"},
      {"a = 1; a += \"x\"", 13, "Wrong type of arguments to +."},
      {"a[b] = c", 3, "Unknown variable b"},
      {"x = test_concat(first_missing, second_missing)", 17, "Unknown variable first_missing"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Result(c.source), LineError(c.source, c.column, c.message)) << c.source;
}

// The result is worked out before anything is stored, so a failed += or -= keeps the old value.
// Run and Var use the same instance, which is why a can be read after the failed run.
TEST_F(InterpreterTest, FailedCompoundAssignmentLeavesTheVariable) {
  EXPECT_FALSE(Run("a = 1; a += \"x\"").ok);
  EXPECT_EQ(Var("a"), Describe(1.0));
  EXPECT_FALSE(Run("s = \"a\"; s -= 1").ok);
  EXPECT_EQ(Var("s"), Describe(RValue::String("a")));
}

TEST_F(InterpreterTest, Arrays) {
  // Indexes are rounded, halves to the even number: 2.5 is 2, 3.5 is 4, and -0.4 is 0 and so not
  // negative. One index means row 0, so a[5] and a[0,5] are the same cell, and a alone is a[0].
  // Writing a[3] makes the cells below it 0, which is why a[1] can be read. A row that was not
  // written stays empty: a[1,0] after a[2,3] = 1 is an error.
  const ValueCase cases[] = {
      {"a[3] = 7; return a[1]", 0.0},
      {"a[3] = 7; return a", 0.0},
      {"a[3] = 7; return a[3]", 7.0},
      {"a[0] = 5; return a[0,0]", 5.0},
      {"a = 5; return a[0]", 5.0},
      {"a[0,5] = 2; return a[5]", 2.0},
      {"a[1,5] = 3; return a[1,5] + a[1,0]", 3.0},
      {"a[31999] = 1; return a[31999]", 1.0},
      {"a[31999, 31999] = 4; return a[31999, 31999]", 4.0},
      {"a[-0.4] = 2; return a", 2.0},
      {"a[2.5] = 1; return a[2]", 1.0},
      {"a[3.5] = 1; return a[4]", 1.0},
      {"var v; v[2] = 3; return v[2] + v[1]", 3.0},
      {"global.g[1, 2] = 6; return global.g[1, 2]", 6.0},
      {"a[] = 4; return a", 4.0},
  };
  for (const auto& c : cases) EXPECT_EQ(Result(c.source), Describe(c.expected)) << c.source;
}

TEST_F(InterpreterTest, StringsAreValuesAndAppendsGrowInPlace) {
  // Growing a string in place must not change a copy: after t = s, adding c to s leaves t as ab,
  // so t + s is ababc. In s += s the text being read is also the one that grows, and the result
  // must still be abab. A string assigned to x is not kept; x reads 0.
  const ValueCase cases[] = {
      {"s = \"\"; repeat (5) s += \"ab\"; return s", RValue::String("ababababab")},
      {"s = \"x\"; repeat (3) s = s + \"y\"; return s", RValue::String("xyyy")},
      {"var s; s = \"x\"; t = \"z\"; repeat (2) s = s + t; return s", RValue::String("xzz")},
      {"a = \"x\"; b = a; b += \"y\"; return a", RValue::String("x")},
      {"s = \"ab\"; t = s; s = s + \"c\"; return t + s", RValue::String("ababc")},
      {"s = \"ab\"; s += s; return s", RValue::String("abab")},
      {"x = \"abc\"; return x", 0.0},
      {"return \"a\" + \"b\" + \"c\"", RValue::String("abc")},
  };
  for (const auto& c : cases) EXPECT_EQ(Result(c.source), Describe(c.expected)) << c.source;
}

TEST_F(InterpreterTest, ControlFlow) {
  // repeat rounds like an index: 2.5 runs twice, 3.5 four times, a negative count not at all.
  // switch enters at the first label, in written order, that matches or is default, so with
  // default before case 2 the value 2 runs both and gives 11. Labels are compared exactly, unlike
  // ==, so 0.1 + 0.2 misses case 0.3. break and continue inside with leave the loop around it
  // running, while continue in a switch goes on with the enclosing loop.
  const ValueCase cases[] = {
      {"if (0.49) return 1 else return 2", 2.0},
      {"if 0.5 then return 1", 1.0},
      {"n = 0; repeat (2.5) n += 1; return n", 2.0},
      {"n = 0; repeat (3.5) n += 1; return n", 4.0},
      {"n = 0; repeat (-1) n += 1; return n", 0.0},
      {"n = 0; repeat (5) { n += 1; if (n == 2) break; } return n", 2.0},
      {"n = 0; m = 0; repeat (4) { n += 1; if (n mod 2) continue; m += 1 } return m", 2.0},
      {"i = 0; do i += 1 until i >= 3; return i", 3.0},
      {"i = 0; do { i += 1; if (i < 5) continue; break; } until false; return i", 5.0},
      {"i = 0; while (i < 10) { i += 1; if (i == 4) break; } return i", 4.0},
      {"s = 0; for (i = 0; i < 5; i += 1) { if (i == 1) continue; s += i } return s", 9.0},
      {"x = 0; for (return 5; 0; x = 1) {} return 7", 0.0},
      {"x = 2; a = 0; b = 0; switch (x) { default: a = 1; case 2: b = 1; } return a * 10 + b",
       11.0},
      {"r = 0; switch (\"\") { case 0: r = 1; } return r", 0.0},
      {"a = 0.1; r = 0; switch (a + 0.2) { case 0.3: r = 1; } return r", 0.0},
      {"r = 0; switch (\"b\") { case \"a\": r = 1; case \"b\": r += 2; case \"c\": r += 4; break; "
       "case \"d\": r += 8; } return r",
       6.0},
      {"r = 0; switch (3) { case 1: r = 1; default: r += 2; case 3: r += 4; } return r", 6.0},
      {"n = 0; for (i = 0; i < 3; i += 1) { switch (i) { case 1: continue; } n += 1; } return n",
       2.0},
      {"n = 0; while (true) { n += 1; with (other) break; } return n", 1.0},
      {"n = 0; repeat (3) { with (self) continue; n += 1; } return n", 3.0},
      {"n = 0; repeat (3) { with (all) break; n += 1 } return n", 3.0},
      {"globalvar g; return g", 0.0},
      {"globalvar g; g = 5; return global.g", 5.0},
      {"global.h = 2; globalvar h; h += 1; return global.h", 3.0},
      {"var v; v = 3; return v", 3.0},
      {"local.w = 3; return local.w", 3.0},
  };
  for (const auto& c : cases) EXPECT_EQ(Result(c.source), Describe(c.expected)) << c.source;
}

// Loops that count with a `var` local run the test and the step on the
// slot itself; each program runs again with the test written the other way
// round (same length, so the same error positions), which the general loop
// runs, and both must give the same.
TEST_F(InterpreterTest, CountingLoopsOverLocalsBehaveAsGeneralLoops) {
  struct Case {
    const char* before;
    const char* test;
    const char* mirrored;
    const char* after;
    const char* expected;  // a number, or empty for an error
  };
  // From 10 in steps of -3 the counter is 10, 7, 4, 1, together 22. With i += 2 in the body,
  // rounds start at 0, 3, 6 and 9, so n is 4. The counter may hold a string for a while: i = 'a';
  // i = n ends normally with 2, but a string left for the step i += 1 is an error, marked by an
  // empty expected text.
  const Case cases[] = {
      {"var i, s; s = 0; for (i = 0; ", "i < 5", "5 > i", "; i += 1) s += i; return s", "10"},
      {"var i, s; s = 0; for (i = 10; ", "i > 0", "0 < i", "; i -= 3) s += i; return s", "22"},
      {"var i, n; n = 0; for (i = 0; ", "i <= 1", "1 >= i", "; i += 0.25) n += 1; return n", "5"},
      {"var i, n; n = 0; for (i = 9; ", "i >= 0.5", "0.5 <= i", "; i -= 1) n += 1; return n", "9"},
      {"var i, n; n = 0; for (i = 0; ", "i != 6", "6 != i", "; i += 2) n += 1; return n", "3"},
      // The body moves the counter, breaks, continues, or makes it a string.
      {"var i, n; n = 0; for (i = 0; ", "i < 10", "10 > i", "; i += 1) { i += 2; n += 1 } return n", "4"},
      {"var i, n; n = 0; for (i = 0; ", "i < 10", "10 > i", "; i += 1) { if (i == 3) break; n += 1 } return n", "3"},
      {"var i, n; n = 0; for (i = 0; ", "i < 10", "10 > i",
       "; i += 1) { if (i mod 2) continue; n += 1 } return n", "5"},
      {"var i, n; n = 0; for (i = 0; ", "i < 10", "10 > i", "; i += 1) { n += 1; if (n == 2) i = 'a'; } return n", ""},
      {"var i, n; n = 0; for (i = 0; ", "i < 3", "3 > i", "; i += 1) { n += 1; i = 'a'; i = n; } return n", "2"},
      // More locals than the frame holds inline.
      {"var a, b, c, d, e, i; a = 1; b = 2; c = 3; d = 4; e = 5; for (i = 0; ", "i < 2", "2 > i",
       "; i += 1) e += a + b + c + d; return e", "25"},
  };
  // An error text quotes the line; what follows it must be the same.
  auto afterLine = [](const std::string& text) {
    // A plain value has no such part and is returned whole, so one comparison serves both
    // outcomes.
    const size_t at = text.find("\rat position");
    return at == std::string::npos ? text : text.substr(at);
  };
  for (const Case& c : cases) {
    const std::string counting = std::string(c.before) + c.test + c.after;
    const std::string general = std::string(c.before) + c.mirrored + c.after;
    const std::string result = Result(counting);
    EXPECT_EQ(afterLine(result), afterLine(Result(general))) << counting;
    // The empty text is handled apart, because std::stod throws when there is no number to read.
    if (*c.expected != '\0')
      EXPECT_EQ(result, Describe(std::stod(c.expected))) << counting;
    else
      EXPECT_NE(result.find("Error"), std::string::npos) << counting << ": " << result;
  }
  // A counter never set fails where the test reads it.
  const std::string unset = "var i, n; n = 0; for (j = 0; i < 3; i += 1) n += 1; return n";
  // find counts from 0 and columns from 1, hence the 1 added. The loop sets j, so i is declared
  // but has no value at the first test.
  EXPECT_EQ(Result(unset), LineError(unset, static_cast<int>(unset.find("i < 3")) + 1, "Unknown variable i"));
}

// Outside a loop break and continue act like exit: the run is ok and gives 0. The last program
// shows that an assignment made before the exit is kept.
TEST_F(InterpreterTest, ExitBreakAndContinueEndTheCodeWithoutError) {
  for (const char* source : {"exit; a = 1", "break; a = 1", "continue; a = 1", "{ a = 2; exit }"}) {
    Outcome out = Run(source);
    EXPECT_TRUE(out.ok) << source;
    EXPECT_EQ(out.result.Real(), 0.0) << source;
  }
  EXPECT_EQ(Var("a"), Describe(2.0));
}

TEST_F(InterpreterTest, VarLocalsLiveForOneExecution) {
  // w is not declared, so it lands on the instance and outlives the run, while v goes with the
  // run; Var finds w but not v.
  EXPECT_EQ(Describe(Run("var v; v = 3; w = v; return w").result), Describe(3.0));
  // The next run has its own locals, and instance variables are untouched.
  EXPECT_EQ(Run("var v; return v").error, LineError("var v; return v", 15, "Unknown variable v"));
  EXPECT_EQ(Var("v"), "<missing>");
  EXPECT_EQ(Var("w"), Describe(3.0));
}

// Reads of this kind are errors in RuntimeErrorsAtTheirPositions, which leaves the setting alone.
// With it on, q += 2 starts from 0 and gives 2, and a read through noone gives 0 too.
TEST_F(InterpreterTest, UninitializedVariablesReadAsZeroWhenTheGameSaysSo) {
  state().TreatUninitializedAsZero = true;
  const ValueCase cases[] = {
      {"return never_set", 0.0},
      {"q += 2; return q", 2.0},
      {"a[3] = 1; return a[7] + a[5, 5]", 0.0},
      {"var v; return v", 0.0},
      {"return noone.x + all.x + (123456).x + global.nothing", 0.0},
  };
  for (const auto& c : cases) EXPECT_EQ(Result(c.source), Describe(c.expected)) << c.source;
}

// The left side already settles both results, so g_calls reaches 2 because the right side is run
// anyway, side effects included.
TEST_F(InterpreterTest, BothOperandsOfLogicalOperatorsAreEvaluated) {
  EXPECT_EQ(Result("return 0 and test_count()"), Describe(0.0));
  EXPECT_EQ(Result("return 1 or test_count()"), Describe(1.0));
  EXPECT_EQ(g_calls, 2);
}

TEST_F(InterpreterTest, CallsPassArgumentsInOrderWithZeroSlotsBeyond) {
  EXPECT_EQ(Result("return test_concat(\"a\", 1, \"b\")"), Describe(RValue::String("a#b|0.000000")));
  EXPECT_EQ(Result("test_count(); return 4"), Describe(4.0));
  EXPECT_EQ(g_calls, 1);
}

// The call gives 0 after the message, so x + 1 is 1 and the statements after it still run.
TEST_F(InterpreterTest, UnbuiltFunctionsSayNotImplementedAndCodeGoesOn) {
  EXPECT_EQ(Result("x = test_missing(1); return x + 1"), Describe(1.0));
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], "Function test_missing is not implemented yet.");
}

TEST_F(InterpreterTest, ExpressionsAndTheEntryPoints) {
  Outcome sum = Eval("self.x + 2");
  EXPECT_TRUE(sum.ok);
  EXPECT_EQ(sum.result.Real(), 2.0);
  Outcome failed = Eval("1 + \"a\" + nothing");
  EXPECT_EQ(failed.error, "Error in expression:1 + \"a\" + nothing\r position 5: Wrong type of arguments to +.");

  CCode raw(state(), "a = 1", false);
  RValue result;
  // Execute refuses code that was not compiled. Compiling raw afterwards removes that ground, so
  // the next failure comes from the null instance.
  EXPECT_FALSE(state().Execute(&self(), &self(), raw, result));
  EXPECT_EQ(state().LastErrorText(), LineError("a = 1", 1, "Internal Error: Executing non-compiled code."));
  ASSERT_TRUE(raw.Compile());
  EXPECT_FALSE(state().Execute(nullptr, &self(), raw, result));
  EXPECT_EQ(state().LastErrorText(), LineError("a = 1", 1, "Internal Error: Executing code for nil instance."));

  CCode bad(state(), "return nothing_here", false);
  ASSERT_TRUE(bad.Compile());
  // EvaluateOrError turns the failure into the string ERROR and shows nothing; the single entry in
  // shown_ comes from ExecuteOrReport, after which no error is left recorded.
  state().EvaluateOrError(&self(), &self(), bad, result);
  EXPECT_EQ(Describe(result), Describe(RValue::String("ERROR")));
  state().ExecuteOrReport(&self(), &self(), bad, result);
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0], LineError("return nothing_here", 8, "Unknown variable nothing_here"));
  EXPECT_FALSE(state().ErrorRecorded());
}

TEST_F(InterpreterTest, OnlyTheFirstErrorIsRecorded) {
  CCode code(state(), "a = 1", false);
  // A recorded error keeps later ones out until it is cleared, so the test starts by clearing.
  state().ClearError();
  state().ReportCodeError(code, 1, "first");
  state().ReportCodeError(code, 1, "second");
  EXPECT_EQ(state().LastErrorText(), LineError("a = 1", 1, "first"));
}

}  // namespace
}  // namespace vorlan
