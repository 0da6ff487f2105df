// Running text as code, calling scripts by index and reaching variables by
// name: execute_string, execute_file, script_*, variable_*, show_error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "builtin_call_support.h"
#include "support/run_process.h"

namespace vorlan {
namespace {

using testing::BuiltinCallFixture;
using testing::CallCase;
using testing::Outcome;
using testing::Str;

// RunError supplies the text of a failure in a program run directly. Tests then expect the same
// text, word for word, when that failure is reached through execute_string or script_execute.
class CodeFunctionsTest : public BuiltinCallFixture {
 protected:
  // The runtime error text a program gives when run directly.
  std::string RunError(const std::string& source) { return Run(source).error; }
};

// The values after the text become argument0 onwards. A call takes at most sixteen arguments and
// the text uses one, so argument14 is the last that can be filled and argument15 reads 0. Text
// that ends without a return gives 0. In the nested case the inner call returns 5 * 2 = 10, and
// the outer argument0 adds 5 to make 15.
TEST_F(CodeFunctionsTest, ExecuteStringRunsTextWithItsOwnArguments) {
  Check({
      {"execute_string(\"return argument0 + argument1;\", 2, 3)", 5.0},
      {"execute_string(\"return argument0 + argument2\", \"a\", 1, \"b\")", Str("ab")},
      {"execute_string(\"\")", 0.0},
      {"execute_string()", 0.0},
      {"execute_string(\"a = 1\")", 0.0},
      {"execute_string(\"exit; return 1\")", 0.0},
      {"execute_string(\"return argument15\", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)", 0.0},
      {"execute_string(\"return argument14\", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)", 15.0},
      {"execute_string(\"return execute_string('return argument0 * 2', argument0) + argument0\", 5)", 15.0},
  });
}

TEST_F(CodeFunctionsTest, ExecutedTextLeavesTheCallersSlotsAndLocals) {
  // The executed text sets its own argument0 to 1 and adds its argument1, 5, which gives 6. Back
  // in the caller argument0 is still 7, argument1 is still 0 and the local v is still 3.
  Outcome out = Run(
      "argument0 = 7; var v; v = 3; "
      "r = execute_string(\"argument0 = 1; v = 4; return argument0 + argument1\", 4, 5); "
      "return string(r) + ',' + string(argument0) + ',' + string(argument1) + ',' + string(v)");
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(testing::Exact(out.result), "\"6,7,0,3\"");
  // v in the executed text was not a local of it: it is the instance's.
  EXPECT_EQ(Var("v"), testing::Describe(4.0));
  // The executed text returns 0, so the sum is the 8 it stored, provided the left operand runs
  // first.
  EXPECT_EQ(Value("execute_string(\"globalvar gv; gv = 8;\") + global.gv"), "8");
  // The globalvar declaration outlives the text that made it: a bare gv compiled afterwards still
  // means the global.
  EXPECT_EQ(Value("gv"), "8");
}

TEST_F(CodeFunctionsTest, ErrorsInExecutedTextAreReportedAndTheCallerGoesOn) {
  // The expected message comes from compiling the same text directly, so the check below pins the
  // heading that execute_string puts before it.
  const std::string compileError = CompileError("x = ");
  ASSERT_FALSE(compileError.empty());
  // A text that does not compile gives 0, and the caller's expression carries on to 0 + 1.
  EXPECT_EQ(Value("execute_string(\"x = \") + 1"), "1");
  EXPECT_EQ(Shown(), "COMPILATION ERROR in string to be executed\r" + compileError);

  // A failure while running is shown without the heading that compile errors get, and the call
  // again gives 0, so 0 + 2 is 2.
  const std::string runError = RunError("a = 0; return 1 / a");
  ASSERT_FALSE(runError.empty());
  EXPECT_EQ(Value("execute_string(\"a = 0; return 1 / a\") + 2"), "2");
  EXPECT_EQ(Shown(), runError);
  // The caller's own later error is recorded with its own text.
  Outcome out = Run("execute_string(\"a = 0; return 1 / a\"); y = missing_name");
  // The failure inside the executed text was only reported; it is the caller's own unknown
  // variable that ends the program.
  EXPECT_FALSE(out.ok);
  EXPECT_NE(out.error.find("Unknown variable missing_name"), std::string::npos) << out.error;
}

TEST_F(CodeFunctionsTest, ExecuteFileReadsLinesAsCode) {
  const std::string folder = test::MakeTestFolder("execute_file");
  struct FileCase {
    std::string bytes;
    std::string expected;
  };
  // The cases cover a line feed, a carriage return with a line feed, and a lone carriage return as
  // line ends. An empty file is valid code that gives 0.
  const std::vector<FileCase> cases = {
      {"a = 1\nreturn a;", "1"},
      {"b = 2\r\nreturn b;\r\n", "2"},
      {"c = 3\rreturn c", "3"},
      // The line ends keep a comment from running on.
      {"d = 4 // note\nreturn d + argument0", "4"},
      {"", "0"},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const std::string path = folder + "/code" + std::to_string(i) + ".txt";
    // Binary mode keeps the line ends exactly as listed on every platform. The stream is a
    // temporary, destroyed at the end of this statement, so the file is written and closed before
    // execute_file opens it.
    std::ofstream(path, std::ios::binary) << cases[i].bytes;
    EXPECT_EQ(Value("execute_file(\"" + path + "\")"), cases[i].expected) << cases[i].bytes;
    EXPECT_EQ(Shown(), "");
  }
  // As with execute_string, the first value after the path becomes argument0, so the file computes
  // 6 * 7.
  const std::string withArgs = folder + "/args.txt";
  std::ofstream(withArgs, std::ios::binary) << "return argument0 * argument1";
  EXPECT_EQ(Value("execute_file(\"" + withArgs + "\", 6, 7)"), "42");

  const std::string broken = folder + "/broken.txt";
  std::ofstream(broken, std::ios::binary) << "x = \n";
  EXPECT_EQ(Value("execute_file(\"" + broken + "\")"), "0");
  // Searching from position 0 only makes this a test for the prefix; the details of the compile
  // error follow it.
  EXPECT_EQ(Shown().rfind("COMPILATION ERROR in file to be executed\r", 0), 0u) << Shown();

  // A folder is treated like a missing file, while a call without arguments gives 0 and shows
  // nothing.
  Check({
      {"execute_file(\"" + folder + "/none.txt\")", 0.0, "Trying to execute non-existing file."},
      {"execute_file(\"" + folder + "\")", 0.0, "Trying to execute non-existing file."},
      {"execute_file()", 0.0},
  });
}

TEST_F(CodeFunctionsTest, ScriptExecuteCallsByIndex) {
  // The order of these calls fixes the indices: show is 0, bad is 1 and count is 2. The cases rely
  // on it, with 3 as the first index that has no script.
  AddScript("show", "return string(argument0) + ',' + string(argument1) + ',' + string(argument2);");
  AddScript("bad", "return 1 + missing_thing;");
  AddScript("count", "calls += 1; return calls;");
  const std::string badError = RunError("x = bad()");
  ASSERT_EQ(badError.rfind("In script bad:\r", 0), 0u) << badError;
  // The script adds to calls, so the variable must exist before its first run. Both calls run for
  // the same instance, so the later case sees 1 + 2 = 3.
  Run("calls = 0");
  // Fractions are rounded to an index: 0.5 picks script 0 and 2.4 picks script 2. With no
  // arguments at all script 0 runs. A script that fails while running yields the string "ERROR",
  // unlike execute_string, whose failure yields 0; an index without a script yields 0 as well.
  Check({
      {"script_execute(show, 1, 2)", Str("1,2,0")},
      {"script_execute(show)", Str("0,0,0")},
      {"script_execute(0.5, \"a\")", Str("a,0,0")},
      {"script_execute(-1)", 0.0, "Trying to execute non-existing script."},
      {"script_execute(3)", 0.0, "Trying to execute non-existing script."},
      {"script_execute()", Str("0,0,0")},
      {"script_execute(bad) + \"!\"", Str("ERROR!"), badError},
      {"script_execute(count) + script_execute(count)", 3.0},
      {"script_exists(show)", 1.0},
      {"script_exists(2.4)", 1.0},
      {"script_exists(3)", 0.0},
      {"script_exists(-1)", 0.0},
      {"script_name(bad)", Str("bad")},
      {"script_get_name(7)", Str("<undefined>")},
      {"script_get_text(count)", Str("calls += 1; return calls;")},
      {"script_get_text(-3)", Str("")},
  });
  // A failed script run through script_execute does not stop the caller,
  // and the slots are back afterwards.
  Outcome out = Run("argument1 = 9; r = script_execute(bad, 1, 2); after = argument1; return r");
  ASSERT_TRUE(out.ok) << out.error;
  EXPECT_EQ(Var("after"), testing::Describe(9.0));
}

TEST_F(CodeFunctionsTest, GlobalVariablesByName) {
  // A plain assignment to global.arr fills element 0, which the array reads below find as 10.
  // score is a built-in variable, set here so that the by-name lookups can be seen to miss it.
  Run("score = 5; global.known = 2; global.arr = 10; global.arr[3] = 13; global.m[2, 3] = 23;");
  // Halves round to the even index, so 2.5 reads element 2 and 3.5 reads element 4, both unset;
  // only 3 holds 13. Element [2, 3] sits at 2 * 32000 + 3 = 64003, and [3, -31997] reaches the
  // same place: 96000 - 31997. Writes are stricter than reads and refuse negative indices. When
  // one index is negative and the other too large, the message is the one about 32000.
  Check({
      {"variable_global_set(\"a b\", 1) + variable_global_get(\"a b\")", 1.0},
      {"variable_global_get(\"known\")", 2.0},
      {"variable_global_exists(\"known\")", 1.0},
      {"variable_global_exists(\"never_used\")", 0.0},
      {"variable_global_get(\"never_used\")", 0.0},
      // Built-in variables are not global variables here.
      {"variable_global_get(\"score\")", 0.0},
      {"variable_global_exists(\"score\")", 0.0},
      {"variable_global_array_get(\"arr\", 0)", 10.0},
      {"variable_global_array_get(\"arr\", 3)", 13.0},
      {"variable_global_array_get(\"arr\", 2.5)", 0.0},
      {"variable_global_array_get(\"arr\", 3.5)", 0.0},
      {"variable_global_array_get(\"arr\", 32000)", 0.0, "Array index >= 32000"},
      {"variable_global_array_get(\"arr\", -1)", 0.0},
      {"variable_global_array_get(\"arr\", -1000000000000)", 0.0},
      {"variable_global_array2_get(\"m\", 2, 3)", 23.0},
      {"variable_global_array2_get(\"m\", 0, 2 * 32000 + 3)", 0.0, "Array index >= 32000"},
      {"variable_global_array2_get(\"m\", 32000, 0)", 0.0, "Array index >= 32000"},
      // Reads use i * 32000 + j as it comes.
      {"variable_global_array2_get(\"m\", 3, -31997)", 23.0},
      {"variable_global_array2_get(\"m\", -1, 3)", 0.0},
      {"variable_global_array2_get(\"m\", -1000000000000000, 3)", 0.0},
      {"variable_global_array_set(\"arr\", -1, 5)", 0.0, "Negative array index"},
      {"variable_global_array_set(\"arr\", 32000, 5)", 0.0, "Array index >= 32000"},
      {"variable_global_array2_set(\"m\", 1, -1, 5)", 0.0, "Negative array index"},
      {"variable_global_array2_set(\"m\", -1, 40000, 5)", 0.0, "Array index >= 32000"},
      {"variable_global_array_set(\"arr\", 5, \"five\")", 0.0},
      {"global.arr[5]", Str("five")},
      {"variable_global_array2_set(\"m\", 4, 1, 41)", 0.0},
      {"global.m[4, 1]", 41.0},
  });
  // Nothing was written by the refused calls.
  EXPECT_EQ(Value("variable_global_array_get(\"arr\", 0)"), "10");
  EXPECT_EQ(Value("variable_global_array2_get(\"m\", 1, 31999)"), "0");

  // With this switch on, even a name that was never assigned counts as existing, while a negative
  // index still reads 0 without an error.
  state().TreatUninitializedAsZero = true;
  Check({
      {"variable_global_exists(\"never_used_either\")", 1.0},
      {"variable_global_array_get(\"arr\", -1)", 0.0},
  });
}

TEST_F(CodeFunctionsTest, LocalVariablesByNameBelongToTheRunningInstance) {
  // Unlike the global functions, the local ones also reach built-in variables such as x. The cases
  // run in order on one instance, so a value set in one is read by a later one. The set functions
  // return 0, which is why adding the variable to the call shows the stored value.
  Run("mine = 4; box[1, 2] = \"s\"; x = 10;");
  Check({
      {"variable_local_get(\"mine\")", 4.0},
      {"variable_local_exists(\"mine\")", 1.0},
      {"variable_local_exists(\"nope\")", 0.0},
      {"variable_local_exists(\"x\")", 1.0},
      {"variable_local_set(\"x\", 100) + x", 100.0},
      {"variable_local_get(\"x\")", 100.0},
      // Read-only built-in variables refuse silently.
      {"variable_local_set(\"id\", 5) + id", static_cast<double>(self().id)},
      {"variable_local_array_set(\"alarm\", 3, 9) + alarm[3]", 9.0},
      {"variable_local_array_get(\"alarm\", 3)", 9.0},
      {"variable_local_array2_get(\"box\", 1, 2)", Str("s")},
      {"variable_local_array2_set(\"box\", 0, 7, 1) + box[0, 7]", 1.0},
      {"variable_local_array_set(\"box\", -2, 1)", 0.0, "Negative array index"},
      {"variable_local_array_get(\"box\", 32001)", 0.0, "Array index >= 32000"},
  });
  // The running code's var locals are out of reach.
  EXPECT_EQ(Value("execute_string(\"var q; q = 3; return variable_local_exists('q')\")"), "0");
  EXPECT_EQ(Var("x"), testing::Describe(100.0));
}

TEST_F(CodeFunctionsTest, ShowErrorReportsAndRecords) {
  Check({
      {"show_error(\"boom\", 0)", 0.0, "boom"},
      {"error_occurred", 1.0},
  });
  // Value clears the fixture's list of shown errors but not the game's own record, so the text
  // from show_error can still be read here. It comes back in quotes, hence the closing quote in
  // the five characters compared.
  const std::string last = Value("error_last");
  EXPECT_EQ(last.substr(last.size() - 5), "boom\"");
  EXPECT_EQ(last.rfind("\"ERROR in\r\naction number 1\r\n", 0), 0u) << last;
  // Programs may write both variables. Clearing the flag first means that the 1 read at the end
  // must come from the error in sqrt(-1).
  ASSERT_TRUE(Run("error_occurred = 0; error_last = 'cleared';").ok);
  EXPECT_EQ(Value("error_occurred"), "0");
  EXPECT_EQ(Value("error_last"), "\"cleared\"");
  EXPECT_EQ(Value("sqrt(-1)"), "0");
  EXPECT_EQ(Value("error_occurred"), "1");
}

}  // namespace
}  // namespace vorlan
