// The external_* functions against a small library built with the tests:
// definitions, calls with each argument form, the limits and their
// messages, freeing, and secure mode.
#include <gtest/gtest.h>

#include "code/builtin_call_support.h"
#include "extensions/extensions.h"
#include "library/library_state.h"

namespace vorlan::testing {
namespace {

const std::string kLib = VORLAN_TEST_LIBRARY;

// The library's name inside game code.
std::string Lib() { return "\"" + kLib + "\""; }

class ExternalFunctions : public BuiltinCallFixture {
 protected:
  // Runs a program and returns the real of `what` afterwards.
  std::string After(const std::string& program, const std::string& what) {
    Outcome run = Run(program);
    EXPECT_TRUE(run.compiled && run.ok) << run.error;
    return Value(what);
  }
};

TEST_F(ExternalFunctions, DefineAndCallEveryForm) {
  Outcome run = Run("global.c = external_define(" + Lib() + ", \"tl_count\", 0, 0, 0);"
                    "global.j = external_define(" + Lib() + ", \"tl_join4\", 1, 1, 4, 1, 1, 1, 1);"
                    "global.m = external_define2(" + Lib() + ", \"tl_mixed\", 0, 1, 0);"
                    "global.n = external_define0(" + Lib() + ", \"tl_null\", 1);"
                    "global.e = external_define8(" + Lib() + ", \"tl_sum8\", 0);"
                    "global.j4 = external_define4(" + Lib() + ", \"tl_join4\", 1, 1, 1, 1, 1);");
  ASSERT_TRUE(run.ok) << run.error;
  ASSERT_EQ(Shown(), "");
  Check({
      {"external_call(global.c)", 1.0},
      {"external_call0(global.c)", 2.0},
      {"external_call(global.j, \"a\", \"bc\", \"\", \"d\")", Str("a|bc||d")},
      {"external_call4(global.j4, \"w\", \"x\", \"y\", \"z\")", Str("w|x|y|z")},
      // A real where a text is expected passes the empty text, and back.
      {"external_call2(global.m, 1.5, \"abc\")", 4.5},
      {"external_call2(global.m, \"7\", 8)", 0.0},
      // A null text comes back as the empty text.
      {"external_call0(global.n)", Str("")},
      {"external_call8(global.e, 1, 2, 3, 4, 5, 6, 7, 8)", 204.0},
      // Another number of arguments than defined, or no definition: nothing
      // is called.
      {"external_call(global.c, 5)", 0.0},
      {"external_call1(global.c, 5)", 0.0},
      {"external_call(999)", 0.0},
      {"external_call(-1)", 0.0},
      {"external_call0(global.c)", 3.0},
  });
}

TEST_F(ExternalFunctions, FreeingALibraryEndsAllItsDefinitions) {
  // Two definitions share the loaded library; freeing it under another
  // letter case ends both.
  EXPECT_EQ(After("global.a = external_define0(" + Lib() + ", \"tl_count\", 0);"
                  "global.b = external_define4(" + Lib() + ", \"tl_join4\", 1, 1, 1, 1, 1);"
                  "global.x = external_call(global.a);"
                  "external_free(string_upper(" + Lib() + "));",
                  "global.x"),
            "1");
  Check({{"external_call(global.a)", 0.0}, {"external_call(global.b, \"a\", \"b\", \"c\", \"d\")", 0.0}});
  // Defining again loads the library anew.
  EXPECT_EQ(After("global.c = external_define0(" + Lib() + ", \"tl_count\", 0);", "external_call(global.c) > 0"), "1");
}

TEST_F(ExternalFunctions, LimitsAndFailuresHaveTheirMessages) {
  const std::string define = "Error defining an external function.";
  Check({
      {"external_define(" + Lib() + ", \"tl_count\", 0, 0, 2)", 0.0, "Wrong number of arguments to external_define()"},
      {"external_define(" + Lib() + ", \"tl_count\", 0, 0)", 0.0, "Wrong number of arguments to external_define()"},
      {"external_define(" + Lib() + ", \"tl_sum8\", 0, 0, 5, 0, 0, 0, 0, 1)", 0.0,
       "DLL functions with more than 4 arguments cannot have string arguments"},
      {"external_define(" + Lib() + ", \"tl_no_such\", 0, 0, 0)", -1.0, define},
      {"external_define(\"no_such_library_here.so\", \"f\", 0, 0, 0)", -1.0, define},
      {"external_define1(" + Lib() + ", \"tl_no_such\", 0, 0)", -1.0, define},
  });
  // More than 16 arguments cannot be written in code (a call takes at most
  // 16), so the limit is checked with the function called directly.
  const int32_t id = state().Functions.Find("external_define");
  ASSERT_GE(id, 0);
  RValue args[22];
  args[0] = RValue::String(kLib);
  args[1] = RValue::String("tl_sum16");
  args[4] = 17.0;
  RValue result;
  shown_.clear();
  state().Functions.At(id).Implementation(self(), self(), 22, result, args);
  EXPECT_EQ(Shown(), "DLL functions can have at most 16 arguments");
  EXPECT_EQ(result.Real(), 0.0);
}

TEST_F(ExternalFunctions, SecureModeRefusesEveryOne) {
  EXPECT_EQ(After("global.c = external_define0(" + Lib() + ", \"tl_count\", 0);", "external_call(global.c)"), "1");
  runner_.Library().SecureMode = true;
  const std::string refused = "In secure mode you cannot use DLLs";
  Check({
      {"external_define(" + Lib() + ", \"tl_count\", 0, 0, 0)", 0.0, refused},
      {"external_define0(" + Lib() + ", \"tl_count\", 0)", 0.0, refused},
      {"external_define8(" + Lib() + ", \"tl_sum8\", 0)", 0.0, refused},
      {"external_call(global.c)", 0.0, refused},
      {"external_call0(global.c)", 0.0, refused},
      {"external_free(" + Lib() + ")", 0.0, refused},
  });
  // The refused call did not run, and the refused free left the library.
  runner_.Library().SecureMode = false;
  Check({{"external_call(global.c)", 2.0}});
}

}  // namespace
}  // namespace vorlan::testing
