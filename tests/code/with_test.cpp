/*
 * Runs scripts with "with" loops and owner expressions against a small set of instances, and
 * checks which instances are visited and whose variables change. The fixture's own instance comes
 * first in the list, followed by the three that WithTest creates, so "all" means four. Small
 * native functions let a script destroy, deactivate or create instances while a loop is running.
 * Destroying only sets a flag; the instance stays in place until RemoveDestroyed is called.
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

// Test helpers that change the instance lists the way instance functions do.
void DestroySelf(CInstance& self, CInstance&, int32_t, RValue&, const RValue*) {
  self.Destroyed = true;
}
void DestroyId(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  // An id that matches no instance is ignored. The loop tests need this, because id + 1 of the
  // last instance names nobody.
  if (CInstance* inst = self.runner().Instances().Find(static_cast<int32_t>(args[0].Real())))
    inst->Destroyed = true;
}
void DeactivateId(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  if (CInstance* inst = self.runner().Instances().Find(static_cast<int32_t>(args[0].Real())))
    inst->Deactivated = true;
}
void CreateOf(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  result = RValue(static_cast<double>(
      self.runner().Instances().Create(static_cast<int32_t>(args[0].Real())).id));
}

class WithTest : public CodeFixture {
 protected:
  WithTest() {
    state().Functions.RegisterFunction("destroy_self", DestroySelf, 0);
    state().Functions.RegisterFunction("destroy_id", DestroyId, 1);
    state().Functions.RegisterFunction("deactivate_id", DeactivateId, 1);
    state().Functions.RegisterFunction("create_of", CreateOf, 1);
    // Object 3 is the parent of object 4.
    runner_.Instances().SetParentLookup([](int32_t o) { return o == 4 ? 3 : -1; });
    // The order of creation matters: the tests expect ids to follow one another, and all.w to find
    // these instances in this order after the fixture's own.
    a_ = &runner_.Instances().Create(3);
    b_ = &runner_.Instances().Create(4);
    c_ = &runner_.Instances().Create(5);
  }
  // Folds failure and success into one text, the error message or the described value, so a table
  // can expect either with a single comparison.
  std::string Result(const std::string& source) {
    Outcome out = Run(source);
    if (!out.ok) return out.error;
    return Describe(out.result);
  }
  std::string VarOf(CInstance& inst, const std::string& name) {
    RValue v;
    if (!state().GetInstanceVariable(inst, state().VariableIdOf(name), 0, v)) return "<missing>";
    return Describe(v);
  }
  CInstance* a_;
  CInstance* b_;
  CInstance* c_;
};

// Inside the body "other" is the instance that started the loop, so other.n keeps one counter
// while the visited instance changes. With (self) both are the same instance, and plain n is
// enough.
TEST_F(WithTest, SelectsInstancesByOwner) {
  struct Case {
    const char* source;
    double count;
  } cases[] = {
      {"n = 0; with (all) other.n += 1; return n", 4},
      {"n = 0; with (3) other.n += 1; return n", 2},  // the object and its descendant
      {"n = 0; with (4) other.n += 1; return n", 1},
      {"n = 0; with (9) other.n += 1; return n", 0},
      {"n = 0; with (noone) other.n += 1; return n", 0},
      {"n = 0; with (self) n += 1; return n", 1},
      {"n = 0; with (-8) other.n += 1; return n", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Result(c.source), Describe(c.count)) << c.source;
  EXPECT_EQ(Result("with (" + std::to_string(b_->id) + ") v = 7; return 0"), Describe(0.0));
  EXPECT_EQ(VarOf(*b_, "v"), Describe(7.0));
  EXPECT_EQ(VarOf(*a_, "v"), "<missing>");
}

TEST_F(WithTest, SelfAndOtherInsideAndAfter) {
  // The inner with (other) goes back to the starting instance and makes a_ its "other", so "back"
  // is stored on the starting instance and holds the id of a_. The final return id shows that self
  // is restored after both loops.
  std::string source = "with (" + std::to_string(a_->id) +
                       ") { mine = id; other.seen = id; with (other) back = other.id; } "
                       "return id";
  EXPECT_EQ(Result(source), Describe(static_cast<double>(self().id)));
  EXPECT_EQ(VarOf(*a_, "mine"), Describe(static_cast<double>(a_->id)));
  EXPECT_EQ(Var("seen"), Describe(static_cast<double>(a_->id)));
  EXPECT_EQ(Var("back"), Describe(static_cast<double>(a_->id)));
}

TEST_F(WithTest, LocalsAreSharedWithTheBody) {
  // A local belongs to the running code and not to an instance, so t needs no "other" to add up
  // over all four.
  EXPECT_EQ(Result("var t; t = 0; with (all) t += 1; return t"), Describe(4.0));
}

TEST_F(WithTest, DestroyedAndDeactivatedInstancesAreSkipped) {
  b_->Destroyed = true;
  c_->Deactivated = true;
  EXPECT_EQ(Result("n = 0; with (all) other.n += 1; return n"), Describe(2.0));
  EXPECT_EQ(Result("n = 0; with (" + std::to_string(b_->id) + ") n = 1; return n"),
            Describe(0.0));
}

TEST_F(WithTest, DestructionAndCreationWhileTheLoopRuns) {
  // Each visited instance destroys the next one in the list: every second
  // instance is skipped, and the loop never runs past the list.
  std::string source =
      "n = 0; with (all) { other.n += 1; destroy_id(id + 1); } return n";
  // The first instance destroys a_, a_ is skipped, b_ destroys c_, and c_ is skipped, which makes
  // two visits.
  EXPECT_EQ(Result(source), Describe(2.0));
  EXPECT_TRUE(a_->Destroyed);
  EXPECT_FALSE(b_->Destroyed);

  // Instances made inside the loop are not visited.
  runner_.Instances().RemoveDestroyed();
  // Two instances are left after the removal. Each creates one more of its own object, so four are
  // active afterwards although the body ran only twice.
  EXPECT_EQ(Result("n = 0; with (all) { other.n += 1; create_of(object_index); } return n"),
            Describe(2.0));
  EXPECT_EQ(runner_.Instances().ActiveCount(), 4);

  // Destroying the instance that runs the body.
  EXPECT_EQ(Result("n = 0; with (all) { other.n += 1; destroy_self(); } return n"), Describe(4.0));
  // The script's own instance was among those destroyed, yet the script ran on to its return.
  EXPECT_EQ(runner_.Instances().ActiveCount(), 0);
  EXPECT_EQ(Result("n = 0; with (all) n += 1; return n"), Describe(0.0));
}

TEST_F(WithTest, ACodeOtherThanBreakOrContinueEndsTheLoop) {
  // exit leaves the whole script and not just the loop, so return 5 is not reached and the result
  // is 0. The global counter shows that it stopped at the second instance.
  EXPECT_EQ(Result("global.n = 0; with (all) { global.n += 1; if (global.n == 2) exit; } return 5"),
            Describe(0.0));
  EXPECT_EQ(Describe(Eval("global.n").result), Describe(2.0));
  EXPECT_EQ(Result("var n; n = 0; with (all) { n += 1; if (n == 2) return n; } return 5"),
            Describe(2.0));
  std::string error = Result("with (all) x = nothing");
  // The number is the column, counted from 1, at which "nothing" starts.
  EXPECT_EQ(error, LineError("with (all) x = nothing", 16, "Unknown variable nothing"));
}

// Reading through an owner takes the first matching instance, while writing reaches all of them:
// (3).z = 4 sets z on a_ and on its descendant b_, hence 4 + 4 = 8. If nothing matches, a write is
// silently dropped but a read is an error.
TEST_F(WithTest, VariablesOfOtherInstancesThroughOwners) {
  ASSERT_TRUE(Run("with (all) w = id").ok);
  struct Case {
    std::string source;
    std::string expected;
  } cases[] = {
      {"return all.w", Describe(static_cast<double>(self().id))},
      {"return (4).w", Describe(static_cast<double>(b_->id))},
      {"return (" + std::to_string(c_->id) + ").w", Describe(static_cast<double>(c_->id))},
      {"(3).z = 4; return (4).z + (" + std::to_string(a_->id) + ").z", Describe(8.0)},
      {"(999999).z = 4; return 1", Describe(1.0)},
      {"return (999999).z", LineError("return (999999).z", 17, "Unknown variable z")},
      {"return (9).z", LineError("return (9).z", 12, "Unknown variable z")},
  };
  for (const auto& c : cases) EXPECT_EQ(Result(c.source), c.expected) << c.source;

  b_->Destroyed = true;
  std::string destroyed = "return (" + std::to_string(b_->id) + ").w";
  // Column 17 holds only while instance ids have six digits, since the id is part of the source
  // text.
  EXPECT_EQ(Result(destroyed), LineError(destroyed, 17, "Unknown variable w"));
  EXPECT_EQ(Result("all.k = 2; return (4).k"), LineError("all.k = 2; return (4).k", 23, "Unknown variable k"));
  // With the first instance destroyed, reading through "all" moves on to the next in the list, a_.
  self().Destroyed = true;
  EXPECT_EQ(Result("return all.w"), Describe(static_cast<double>(a_->id)));
}

TEST_F(WithTest, NoInstancesAtAll) {
  runner_.Instances().Clear();
  CInstance lone(runner_, 0, 0);  // not in the room, like the one constants use
  // The running instance is not in the list, so "all" does not include it: the body never runs,
  // and the write to all.q has no target and no error.
  Outcome out = RunFor(lone, lone, "n = 0; with (all) n += 1; all.q = 1; return n");
  EXPECT_TRUE(out.ok);
  EXPECT_EQ(out.result.Real(), 0.0);
  out = RunFor(lone, lone, "return all.x");
  EXPECT_EQ(out.error, LineError("return all.x", 12, "Unknown variable x"));
}

}  // namespace
}  // namespace vorlan
