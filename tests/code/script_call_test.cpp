/*
 * Registers small scripts, runs code that calls them and checks what crosses the call: arguments,
 * results, local variables and errors. Scripts must be added before the code that uses them is
 * run. Result reduces a run to one string, a described value or an error text, while tests that
 * look at a failure closely use Run and Var.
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

class ScriptCallTest : public CodeFixture {
 protected:
  std::string Result(const std::string& source) {
    Outcome out = Run(source);
    if (!out.compiled) return "compile error: " + out.error;
    if (!out.ok) return out.error;
    return Describe(out.result);
  }
};

TEST_F(ScriptCallTest, RecursionAndResults) {
  // A script that ends without a return value yields 0, so nothing() + 1 is 1. In early, exit
  // leaves before the return is reached.
  AddScript("fib", "if (argument0 < 2) return argument0; return fib(argument0 - 1) + fib(argument0 - 2);");
  AddScript("nothing", "a = 1;");
  AddScript("early", "exit; return 3;");
  EXPECT_EQ(Result("return fib(15)"), Describe(610.0));
  EXPECT_EQ(Result("return nothing() + 1"), Describe(1.0));
  EXPECT_EQ(Result("return early() + 1"), Describe(1.0));
}

TEST_F(ScriptCallTest, ArgumentSlotsAreFilledAndRestored) {
  state().Functions.RegisterFunction(
      "string_of",
      [](CInstance&, CInstance&, int32_t argc, RValue& result, const RValue* args) {
        std::string s;
        for (int32_t i = 0; i < argc; ++i)
          s += (args[i].IsString() ? args[i].StdString() : std::to_string(static_cast<int>(args[i].Real()))) + ",";
        result = RValue::String(s);
      },
      kVariableArgCount);
  // An index outside the slots reads slot 0, which is why the expected text ends in "a" again.
  // Slots without a passed value read as 0.
  AddScript("args", "return string_of(argument0, argument1, argument2, argument[1], argument[20]);");
  // The write to argument[1, 0] lands in slot 0, so setter returns 4.
  AddScript("setter", "argument5 = 9; argument[1, 0] = 4; return argument0;");
  EXPECT_EQ(Result("return args(\"a\", 2)"), Describe(RValue::String("a,2,0,2,a,")));
  EXPECT_EQ(Result("argument0 = 7; argument3 = 5; x = args(1); return string_of(argument0, argument3)"),
            Describe(RValue::String("7,5,")));
  // A script that writes slots leaves the caller's slots as they were.
  EXPECT_EQ(Result("argument5 = 1; argument0 = 2; x = setter(); return string_of(x, argument0, argument5)"),
            Describe(RValue::String("4,2,1,")));
  // What setter wrote must not leak into the next call, so args sees zeros in each slot it reads.
  EXPECT_EQ(Result("x = setter(); return args()"), Describe(RValue::String("0,0,0,0,0,")));
}

TEST_F(ScriptCallTest, LocalsBelongToEachCallSelfAndOtherAreShared) {
  // v is added after the recursive call, so a shared v would already have been overwritten with 0.
  // With a v per call the sum is 0 + 1 + 2 + 3 = 6 and x is 3, hence 6 * 10 + 3 = 63.
  AddScript("deep", "var v; v = argument0; if (argument0 > 0) deep(argument0 - 1); self.trace += v; return v;");
  EXPECT_EQ(Result("trace = 0; x = deep(3); return trace * 10 + x"), Describe(63.0));
}

TEST_F(ScriptCallTest, AFailingScriptStopsItsCallerWithAHeadedText) {
  AddScript("inner", "x = 1;\ry = missing_thing;");
  AddScript("outer", "return inner();");
  Outcome out = Run("a = outer(); b = 1;");
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.error, "In script outer:\rIn script inner:\rError in code at line 2:\r   y = missing_thing;\r      ^\rat position 5: Unknown variable missing_thing");
  EXPECT_EQ(Var("b"), "<missing>");

  CCode call(state(), "inner()", true);
  ASSERT_TRUE(call.Compile());
  RValue result;
  // Here the failure is not passed on as a message; the result becomes the string "ERROR".
  state().EvaluateOrError(&self(), &self(), call, result);
  EXPECT_EQ(Describe(result), Describe(RValue::String("ERROR")));
}

TEST_F(ScriptCallTest, EndlessRecursionIsAnErrorNotACrash) {
  AddScript("forever", "return forever(argument0 + 1);");
  Outcome out = Run("x = forever(0); after = 1");
  EXPECT_FALSE(out.ok);
  const std::string tail = "Recursion too deep.";
  // This check must come before the substr from the end: with a shorter text the subtraction would
  // wrap around and substr would throw. The middle of the text is not compared, as it depends on
  // how deep the calls went.
  ASSERT_GE(out.error.size(), tail.size());
  EXPECT_EQ(out.error.substr(0, 17), "In script forever");
  EXPECT_EQ(out.error.substr(out.error.size() - tail.size()), tail);
  EXPECT_EQ(Var("after"), "<missing>");
  // The argument slots are back as they were.
  EXPECT_EQ(Describe(state().Argument(0)), Describe(0.0));
  // Code runs normally afterwards.
  EXPECT_EQ(Result("return 4"), Describe(4.0));
}

}  // namespace
}  // namespace vorlan
