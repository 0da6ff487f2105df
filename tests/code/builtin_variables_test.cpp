/*
 * Runs short programs against the table of built-in variables and checks their ids, index
 * handling, refused writes and storage per instance. Source passes through the fixture's compile
 * and run steps, and the outcome is compared as text or read back from an instance through the
 * state. One test replaces a variable's accessors, after which code reads and writes through the
 * new pair.
 */
#include <gtest/gtest.h>

#include <string>

#include "code/builtin_variables.h"
#include "code_test_support.h"

namespace vorlan {
namespace {

using testing::CodeFixture;
using testing::Describe;
using testing::LineError;
using testing::Outcome;

class BuiltinVariablesTest : public CodeFixture {
 protected:
  // Gives the error text in place of the value when a program fails, so one comparison covers both
  // outcomes.
  std::string Result(const std::string& source) {
    Outcome out = Run(source);
    if (!out.ok) return out.error;
    return Describe(out.result);
  }
};

// Ids are positions in a fixed list: argument0 is 2, so argument15 is 2 + 15 = 17.
TEST_F(BuiltinVariablesTest, IdsFollowTheFixedOrder) {
  const BuiltinVariableTable& t = state().Builtins;
  EXPECT_EQ(t.Count(), 155);
  struct Case {
    const char* name;
    int32_t id;
  } cases[] = {{"argument_relative", 0}, {"argument", 1},      {"argument0", 2},
               {"argument15", 17},       {"room", 18},         {"instance_id", 31},
               {"error_last", 102},      {"vorlan_version", 103}, {"x", 104},
               {"alarm", 119},           {"timeline_loop", 154}};
  for (const auto& c : cases) EXPECT_EQ(t.Find(c.name), c.id) << c.name;
  EXPECT_EQ(state().VariableIdOf("x"), 104);
  EXPECT_EQ(state().VariableNameOf(104), "x");
  // 400 is past the 155 entries but still gets the built-in wording; 999999 gets the general one.
  EXPECT_EQ(state().VariableNameOf(400), "<unknown built-in variable>");
  EXPECT_EQ(state().VariableNameOf(999999), "<unknown variable>");
}

// argument[20] writes slot 0, and so does alarm[12]. instance_id is the exception: one past its
// last entry it gives -4, the value of noone.
TEST_F(BuiltinVariablesTest, ArraysMapIndicesOutsideTheirRangeToZero) {
  const char* cases[][2] = {
      {"argument[20] = 5; return argument0", "5"},
      {"argument0 = 6; return argument[1, 0]", "6"},
      {"argument[3] = 2; return argument3", "2"},
      {"view_xview[0] = 4; return view_xview[9]", "4"},
      {"alarm[12] = 3; return alarm[0]", "3"},
      {"return alarm[5]", "-1"},
      {"return instance_id[0] == id", "1"},
      {"return instance_id[instance_count]", "-4"},
      {"other.score = 5; return score", "5"},
      {"x = \"abc\"; return x", "0"},
      {"room_caption = 5; return room_caption", "\"\""},
      {"room_caption = \"t\"; return room_caption", "\"t\""},
      {"return vorlan_version", "800"},
  };
  for (const auto& c : cases) {
    Outcome out = Run(c[0]);
    ASSERT_TRUE(out.ok) << c[0] << " " << out.error;
    std::string got = out.result.IsString() ? "\"" + out.result.StdString() + "\""
                                            : std::to_string(static_cast<int64_t>(out.result.Real()));
    EXPECT_EQ(got, c[1]) << c[0];
  }
}

TEST_F(BuiltinVariablesTest, ReadOnlyVariablesRefuseWrites) {
  for (const char* source : {"id = 1", "instance_count = 2", "bbox_left = 1", "fps = 3"})
    EXPECT_EQ(Result(source), LineError(source, 1, "Cannot assign to the variable")) << source;
}

TEST_F(BuiltinVariablesTest, InstanceVariablesBelongToTheirInstance) {
  CInstance& other = runner_.Instances().Create(7);
  ASSERT_TRUE(Run("x = 10; with (7) x = 20").ok);
  EXPECT_EQ(Var("x"), Describe(10.0));
  RValue v;
  ASSERT_TRUE(state().GetInstanceVariable(other, state().VariableIdOf("x"), 0, v));
  EXPECT_EQ(v.Real(), 20.0);
  // Run passes self as other too, so other.id - id is 0 here and the sum is just the object index,
  // 7.
  EXPECT_EQ(Result("return (7).object_index + other.id - id"), Describe(7.0));
}

TEST_F(BuiltinVariablesTest, ModulesTakeVariablesOver) {
  int32_t id = state().Builtins.Find("score");
  // The getter supplies 42 whatever was stored; the setter's false is what becomes the assignment
  // error below.
  state().Builtins.SetAccessors(
      id, [](CInstance&, int32_t, RValue& value) { value = RValue(42.0); return true; },
      [](CInstance&, int32_t, const RValue&) { return false; });
  EXPECT_EQ(Result("return score"), Describe(42.0));
  EXPECT_EQ(Result("score = 1"), LineError("score = 1", 1, "Cannot assign to the variable"));
}

TEST_F(BuiltinVariablesTest, AppendingToAVariableKeepsErrorOrder) {
  const char* cases[][2] = {
      {"s = s + \"x\"", "Unknown variable s"},
      {"s = \"a\"; s = s + nothing", "Unknown variable nothing"},
      {"s = 1; s = s + \"x\"", "Wrong type of arguments to +."},
  };
  for (const auto& c : cases) {
    // A new instance per case keeps s from an earlier case out of the way; the first case needs s
    // to be unknown.
    CInstance& fresh = runner_.Instances().Create(0);
    Outcome out = RunFor(fresh, fresh, c[0]);
    EXPECT_FALSE(out.ok) << c[0];
    EXPECT_NE(out.error.find(c[1]), std::string::npos) << out.error;
  }
  EXPECT_EQ(Result("s = 1; s = s + 2; return s"), Describe(3.0));
}

}  // namespace
}  // namespace vorlan
