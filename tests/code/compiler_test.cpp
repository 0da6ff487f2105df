/*
 * Compiles source text and checks what the compiler makes of it: folded constants, exact error
 * texts and the shape of the finished tree. Most tests stop after compiling, so they look at the
 * code object or the last error text; a few also run the result. Functions, scripts, constants and
 * resource names are registered on the fixture's state first, because the compiler resolves names
 * against what is there at that moment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "code/lexer.h"
#include "code_test_support.h"

namespace vorlan {
namespace {

using testing::CodeFixture;
using testing::LineError;
using testing::Outcome;

// Leaves result untouched when there are no arguments, so args is read only when it has an
// element.
void ReturnFirst(CInstance&, CInstance&, int32_t argc, RValue& result, const RValue* args) {
  if (argc > 0) result = args[0];
}

class CompilerTest : public CodeFixture {
 protected:
  // test_two has a fixed count and test_any a variable one, which lets the tests reach both kinds
  // of argument check.
  CompilerTest() {
    state().Functions.RegisterFunction("test_two", ReturnFirst, 2);
    state().Functions.RegisterFunction("test_any", ReturnFirst, kVariableArgCount);
  }
  // The folded value of an expression, or a note of what went wrong.
  std::string Folded(const std::string& source) {
    // The code is never run. An expression that would give the right value only at run time is
    // therefore reported as not folded.
    CCode code(state(), source, true);
    if (!code.Compile()) return "error: " + state().LastErrorText();
    if (code.CodeKind != code_kind::kConstant) return "not folded";
    return testing::Describe(code.ConstValue);
  }
};

// Bitwise operators bind tighter than comparisons, so 1 | 2 == 3 is 3 == 3. Comparisons allow a
// small tolerance, which makes 0.1 + 0.2 equal 0.3. Numbers count as true from 0.5 up. Bitwise
// operators round first, halves to even: ~2.5 is ~2, or -3, and 2.5 copies of a string are 2. div
// cuts toward zero and mod takes the sign of the left operand, so -7 gives -3 and -1. Text after a
// complete expression is ignored, as in "1 2".
TEST_F(CompilerTest, ConstantExpressionsFold) {
  // Shifts work on 64 bits, and >> fills with zeros, so -1 >> 1 is 2^63 - 1 before it becomes a
  // real. Counts of 64 and 127 give 0, yet -31 and 200 act by their low five bits: 200 mod 32 is
  // 8, giving 256, and -31 acts as 1, giving 2. Large operands of mod need whole 64-bit arithmetic
  // to keep their last digits.
  struct Case {
    const char* source;
    RValue value;
  } cases[] = {
      {"3 * 4 + 1", 13.0},
      {"1 2", 1.0},
      {"", 0.0},
      {"4 - 2 - 1", 1.0},
      {"2 + 3 * 4", 14.0},
      {"1 | 2 == 3", 1.0},
      {"1 < 2 < 3", 1.0},
      {"-1 mod 2", -1.0},
      {"\"ab\" + \"c\"", RValue::String("abc")},
      {"3 * \"ab\"", RValue::String("ababab")},
      {"-1 * \"ab\"", RValue::String("")},
      {"2.5 * \"ab\"", RValue::String("abab")},
      {"0.1 + 0.2 == 0.3", 1.0},
      {"0.1 + 0.2 != 0.3", 0.0},
      {"1 = 1", 1.0},
      {"\"a\" < \"b\"", 1.0},
      {"\"ab\" < \"a\"", 0.0},
      {"\"a\" <= \"ab\"", 1.0},
      {"\"b\" >= \"ab\"", 1.0},
      {"\"\xE9\" > \"a\"", 1.0},
      {"7 mod -2", 1.0},
      {"-7 mod 2", -1.0},
      {"5.5 mod 2", 1.5},
      {"-7 div 2", -3.0},
      {"10000000000 div 3", 3333333333.0},
      {"10000000000000000 mod 7", 4.0},
      {"1000000000000000000 mod 7", 1.0},
      {"-1000000000000000000 mod 7", -1.0},
      {"!0.4", 1.0},
      {"!0.5", 0.0},
      {"not 0", 1.0},
      {"~0", -1.0},
      {"~2.5", -3.0},
      {"+5", 5.0},
      {"5 & 3", 1.0},
      {"5 | 3", 7.0},
      {"5 ^ 3", 6.0},
      {"2.5 | 0", 2.0},
      {"1 and 0.5", 1.0},
      {"1 && 0.4", 0.0},
      {"0 or 0.5", 1.0},
      {"1 xor 1", 0.0},
      {"1 ^^ 0", 1.0},
      {"1 << 63", -9223372036854775808.0},
      {"-1 >> 1", 9223372036854775807.0},
      {"1 << 64", 0.0},
      {"1 << 127", 0.0},
      {"1 << -31", 2.0},
      {"1 << 200", 256.0},
      {"-8 >> 1", 9223372036854775804.0},
      {"$ff + .5", 255.5},
  };
  // Both sides are compared as text with six decimals, so smaller differences do not show.
  for (const auto& c : cases) EXPECT_EQ(Folded(c.source), testing::Describe(c.value)) << c.source;
}

// Columns count from 1. An error in a folded operation points at the token that ends the right
// operand: in x = 1/0 that is the 0, at 7. When the text runs out, the column is the length of the
// source, so "a = " gives 4. A wrong argument count is reported at the closing parenthesis.
TEST_F(CompilerTest, ProgramErrorsGiveLineCaretAndPosition) {
  struct Case {
    const char* source;
    int column;
    const char* message;
  } cases[] = {
      {"x = -\"a\"", 6, "Wrong type of arguments to unary operator."},
      {"x = \"a\" + 1", 11, "Wrong type of arguments to +."},
      {"x = \"ab\" * 3", 12, "Wrong type of arguments to *."},
      {"x = \"a\" == 1", 12, "Cannot compare arguments."},
      {"x = 1/0", 7, "Division by 0."},
      {"x = 1 mod 0", 11, "Modulo by 0."},
      {"x = 1 div 0", 11, "Division by 0."},
      {"x = \"a\" - \"b\"", 11, "Wrong type of arguments to -."},
      {"x = \"a\" and 1", 13, "Wrong type of arguments for &&."},
      {"x = 1 << \"a\"", 10, "Wrong type of arguments for <<."},
      {"{ a = 1 } b = 2", 11, "Program ends before end of the code."},
      {"x;", 2, "Assignment operator expected."},
      {"test_two(x, 1) = 1", 16, "Variable name expected."},
      {"5 = x", 1, "Variable name expected."},
      {"a = other.", 10, "Variable name expected."},
      {"a[1,2,3] = 1", 7, "Only 1- and 2-dimensional arrays are supported."},
      {"\"abc\".x = 1", 1, "Left hand side must be a real value."},
      {"var x;", 5, "Cannot redeclare a builtin variable."},
      {"globalvar a, speed;", 14, "Cannot redeclare a builtin variable."},
      {"foo(1)", 1, "Unknown function or script: foo"},
      {"a = 1 #", 7, "Unexpected symbol."},
      {"do a = 1 b = 2", 10, "Keyword until expected."},
      {"do a = 1", 8, "Keyword until expected."},
      {"{ a = 1", 7, "Symbol } expected."},
      {"for i = 0", 5, "Symbol ( expected."},
      {"for (i = 0; i < 1; i += 1 a = 1", 27, "Symbol ) expected."},
      {"a = (1 + 2", 10, "Symbol ) expected."},
      {"a = test_two(1 2)", 16, "Symbol , or ) expected."},
      {"a = test_two(1, 2", 17, "Symbol ) expected."},
      {"a = b[1 2]", 9, "Symbol , or ] expected."},
      {"a = b[1", 7, "Symbol ] expected."},
      {"switch a b = 1", 10, "Symbol { expected."},
      {"switch (a) { case 1 b = 1 }", 21, "Symbol : expected."},
      {"switch (a) { default b = 1 }", 22, "Symbol : expected."},
      {"switch (a) { case 1: b = 1", 26, "Symbol } expected."},
      {"a = ", 4, "Unexpected symbol in expression."},
      {"a = --1", 6, "Unexpected symbol in expression."},
      {"a = 1; if (a)", 13, "Unexpected end of code reached."},
      {"a = test_two(1)", 15, "Wrong number of arguments to function or script."},
      {"a = test_any(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)", 55,
       "Wrong number of arguments to function or script."},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompileError(c.source), LineError(c.source, c.column, c.message)) << c.source;
}

// Sixteen matches the slots argument0 to argument15. The limit holds for scripts too, although
// they declare no count, and it is checked at the closing parenthesis, column 46 here.
TEST_F(CompilerTest, SixteenArgumentsAreAcceptedAndSeventeenRejectedEvenForScripts) {
  AddScript("scr", "return argument15;");
  EXPECT_EQ(CompileError("a = test_any(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16)"), "");
  EXPECT_EQ(CompileError("a = test_any()"), "");
  EXPECT_EQ(CompileError("scr(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)"),
            LineError("scr(1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17)", 46,
                      "Wrong number of arguments to function or script."));
}

TEST_F(CompilerTest, ErrorLinesCountCarriageReturnsAndLoneLineFeeds) {
  // A line feed after a carriage return is a character of the next line.
  EXPECT_EQ(CompileError("a = 1;\r\nb = 1/0;"),
            "Error in code at line 2:\r   \nb = 1/0;\r" + std::string(9, ' ') +
                "^\rat position 8: Division by 0.");
  // A lone line feed raises the line number and restarts the position, so the 0 is at 7. The
  // quoted text is cut at carriage returns only and therefore still holds both statements.
  EXPECT_EQ(CompileError("a = 1;\nb = 1/0;\rc = 1"),
            "Error in code at line 2:\r   a = 1;\nb = 1/0;\r" + std::string(8, ' ') +
                "^\rat position 7: Division by 0.");
}

// Expressions get neither a line number nor a caret, just the source and the position.
TEST_F(CompilerTest, ExpressionErrorsQuoteTheWholeSource) {
  EXPECT_EQ(CompileError("1 +", true),
            "Error in expression:1 +\r position 3: Unexpected symbol in expression.");
  EXPECT_EQ(CompileError("\"a\" * 2", true),
            "Error in expression:\"a\" * 2\r position 7: Wrong type of arguments to *.");
}

// A CCode compiles once. A second call fails and records an error even though the source is valid,
// so changed code needs a new object.
TEST_F(CompilerTest, RecompilingFails) {
  CCode code(state(), "a = 1", false);
  ASSERT_TRUE(code.Compile());
  EXPECT_FALSE(code.Compile());
  EXPECT_EQ(state().LastErrorText(),
            LineError("a = 1", 1, "Internal Error: Recompiling compiled code."));
}

// The tree after the last phase.
class TreeTest : public CompilerTest {
 protected:
  // Needs a program that has compiled. A missing statement makes at() throw instead of reading
  // past the end, and the reference lives only as long as code does.
  const RToken& Statement(CCode& code, size_t i) { return code.Root->Children.at(i); }
};

// var takes effect from where it stands: the i before it keeps owner -6, and later ones get -7,
// the value of the constant local. The declaration is itself statement 1, so the block is 2 and
// the last assignment is 3.
TEST_F(TreeTest, VarMarksLaterUsesLocalAcrossBlocks) {
  CCode code(state(), "i = 0; var i; { i = 1; } j = i[2];", false);
  ASSERT_TRUE(code.Compile()) << state().LastErrorText();
  const RToken& before = Statement(code, 0).Children[0];
  EXPECT_EQ(before.Kind, tok::kVariableFixed);
  EXPECT_EQ(before.Owner, -6);
  const RToken& inBlock = Statement(code, 2).Children[0].Children[0];
  EXPECT_EQ(inBlock.Kind, tok::kVariableFixed);
  EXPECT_EQ(inBlock.Owner, -7);
  // An indexed use keeps kind 7 with the owner constant changed to local.
  const RToken& indexed = Statement(code, 3).Children[1];
  EXPECT_EQ(indexed.Kind, tok::kVariable);
  EXPECT_EQ(indexed.Children[0].Value.Real(), -7.0);
}

// In an assignment child 0 is the target and child 1 the value. A fixed owner such as other is
// stored in the node, while an owner that must be computed becomes child 0 of a general variable
// node. Chains therefore nest from the right: c is outermost and b lies inside it.
TEST_F(TreeTest, ShapesOfStatementsAndReferences) {
  CCode code(state(), "x = 3 * 4 + 1; other.y = a.b.c; a[] = 1; if a b = 1 else b = 2", false);
  ASSERT_TRUE(code.Compile()) << state().LastErrorText();
  const RToken& folded = Statement(code, 0).Children[1];
  EXPECT_EQ(folded.Kind, tok::kConstant);
  EXPECT_EQ(folded.Value.Real(), 13.0);
  const RToken& otherY = Statement(code, 1).Children[0];
  EXPECT_EQ(otherY.Kind, tok::kVariableFixed);
  EXPECT_EQ(otherY.Owner, -2);
  // a.b.c is c owned by the value of a.b.
  const RToken& abc = Statement(code, 1).Children[1];
  EXPECT_EQ(abc.Kind, tok::kVariable);
  EXPECT_EQ(abc.Id, state().VariableIdOf("c"));
  EXPECT_EQ(abc.Children[0].Kind, tok::kVariable);
  EXPECT_EQ(abc.Children[0].Id, state().VariableIdOf("b"));
  // Empty brackets count as no index, so a[] takes the same fixed form as a plain variable.
  const RToken& plain = Statement(code, 2).Children[0];
  EXPECT_EQ(plain.Kind, tok::kVariableFixed);
  EXPECT_EQ(plain.ChildCount(), 1);
  const RToken& ifNode = Statement(code, 3);
  EXPECT_EQ(ifNode.Kind, tok::kIf);
  // The three children are the condition, the branch taken and the else branch.
  EXPECT_EQ(ifNode.ChildCount(), 3);
}

// The second assignment starts where the first expression can go no further, so no semicolon is
// needed. Source with nothing but a comment gets its own root kind, not a block without children.
TEST_F(TreeTest, StatementsWithoutSeparatorsAndEmptyPrograms) {
  CCode two(state(), "a = 1 b = 2", false);
  ASSERT_TRUE(two.Compile());
  EXPECT_EQ(two.Root->Kind, node::kBlock);
  EXPECT_EQ(two.Root->ChildCount(), 2);
  CCode empty(state(), "  // nothing\r\n", false);
  ASSERT_TRUE(empty.Compile());
  EXPECT_EQ(empty.Root->Kind, node::kEmptyProgram);
}

// Names are looked up when code is compiled, so the script hides the function only in code
// compiled after it was added. Script ids start at 100000, which keeps them apart from function
// ids: script 0 is called as 100000.
TEST_F(TreeTest, ScriptsHideBuiltinFunctionsAndResourcesHideVariables) {
  state().Functions.RegisterFunction("abs", ReturnFirst, 1);
  CCode before(state(), "x = abs(1)", false);
  ASSERT_TRUE(before.Compile());
  EXPECT_EQ(Statement(before, 0).Children[1].Id, state().Functions.Find("abs"));
  int32_t index = AddScript("abs", "return 2;");
  CCode after(state(), "x = abs(1)", false);
  ASSERT_TRUE(after.Compile());
  EXPECT_EQ(Statement(after, 0).Children[1].Id, 100000 + index);

  // Returning true claims the name. The compiler then stores the value as a constant, so obj_ball
  // never becomes a variable.
  state().ResourceNames = [](std::string_view name, double& value) {
    if (name != "obj_ball") return false;
    value = 4;
    return true;
  };
  CCode object(state(), "x = obj_ball", false);
  ASSERT_TRUE(object.Compile());
  EXPECT_EQ(Statement(object, 0).Children[1].Kind, tok::kConstant);
  EXPECT_EQ(Statement(object, 0).Children[1].Value.Real(), 4.0);
}

TEST_F(TreeTest, NewerConstantsHideOlderOnes) {
  state().Constants.AddConstant("c_red", 255.0);
  state().Constants.AddConstant("c_red", 5.0);
  Outcome out = Eval("c_red");
  ASSERT_TRUE(out.ok);
  EXPECT_EQ(out.result.Real(), 5.0);
}

}  // namespace
}  // namespace vorlan

namespace vorlan {
namespace {

// The limit must stop both the recursive descent into brackets and blocks and the building of very
// deep trees. Each source here goes far past it and must end in an ordinary compile error.
TEST_F(CompilerTest, DeepNestingIsAnErrorNotAStackOverflow) {
  std::string parens = "x = " + std::string(5000, '(') + "1" + std::string(5000, ')');
  EXPECT_NE(CompileError(parens).find("Code nested too deeply."), std::string::npos);
  std::string blocks = std::string(5000, '{') + std::string(5000, '}');
  EXPECT_NE(CompileError(blocks).find("Code nested too deeply."), std::string::npos);
  // No brackets are needed to go deep: each +1 takes the whole sum before it as its left operand,
  // so the tree grows one level per term.
  std::string chain = "x = 1";
  for (int i = 0; i < 20000; ++i) chain += "+1";
  EXPECT_NE(CompileError(chain).find("Code nested too deeply."), std::string::npos);
  // Ordinary depths compile and run.
  std::string fine = "x = " + std::string(100, '(') + "2" + std::string(100, ')');
  // 2 plus 500 ones gives the 502 expected below.
  for (int i = 0; i < 500; ++i) fine += "+1";
  Outcome out = Run(fine + "; return x");
  EXPECT_TRUE(out.ok) << out.error;
  EXPECT_EQ(out.result.Real(), 502.0);
  // Each if sits in the else branch of the one before, so the last is 300 levels down. x is 0, so
  // the first test matches and the rest are skipped at run time; what counts is that the chain
  // compiles and runs.
  std::string elseIfs = "x = 0;";
  for (int i = 0; i < 300; ++i) elseIfs += " if (x == " + std::to_string(i) + ") x = -1 else";
  elseIfs += " x = 7; return x";
  out = Run(elseIfs);
  EXPECT_TRUE(out.ok) << out.error;
}

}  // namespace
}  // namespace vorlan
