/*
 * Checks the random generator first on its own, against known states, and then through the script
 * functions that draw from it. Each step multiplies the 32-bit state by 134775813 and adds 1; a
 * draw scales the new state to the wanted range. Scripts set the seed before drawing, so results
 * are exact and repeatable. The expected values depend on the number and order of draws.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "builtin_call_support.h"
#include "code/random_generator.h"

namespace vorlan {
namespace {

using testing::BuiltinCallFixture;
using testing::Exact;
using testing::Str;

TEST(RandomGenerator, SequenceOfAFixedSeed) {
  CRandomGenerator g;
  g.SetRandomSeed(12345);
  const uint32_t states[] = {1655067934u, 1242767767u, 342459380u, 2377737157u, 2721613530u};
  for (uint32_t expected : states) EXPECT_EQ(g.NextRandom(), expected);
  EXPECT_EQ(g.RandomSeed(), 2721613530u);

  g.SetRandomSeed(12345);
  EXPECT_EQ(g.RandomFraction(), 1655067934.0 / 4294967296.0);
  EXPECT_EQ(g.RandomBelow(10), 2);  // 1242767767 * 10 / 2^32
  // A count of 1 can give only 0 but still uses up a state, 342459380. That is why the next draw
  // comes from 2377737157.
  EXPECT_EQ(g.RandomBelow(1), 0);
  EXPECT_EQ(g.RandomBelow(10), 5);  // from 2377737157

  // The state wraps modulo 2^32.
  g.SetRandomSeed(0xFFFFFFFFu);
  EXPECT_EQ(g.NextRandom(), static_cast<uint32_t>(0xFFFFFFFFull * 134775813ull + 1));
  g.SetRandomSeed(0);
  EXPECT_EQ(g.NextRandom(), 1u);
  // Counts beyond the signed range: RandomBelow reads the upper half as
  // signed, the unsigned form keeps it.
  g.SetRandomSeed(342459380u);
  // 2000000000 / 2^31 is the same factor as 4000000000 / 2^32. The result is about 2.21 billion,
  // which is above the largest int32_t.
  EXPECT_EQ(g.RandomBelowUnsigned(4000000000u), 2000000000u * 2377737157ull / 2147483648ull);
  g.SetRandomSeed(342459380u);
  // The count -1 is taken as 4294967295, so the scaled value is 2377737156. Read as signed, that
  // is -1917230140.
  EXPECT_EQ(g.RandomBelow(-1), static_cast<int32_t>(2377737157u * 4294967295ull >> 32));
}

class RandomFunctionsTest : public BuiltinCallFixture {
 protected:
  // Returns the result or the error as text, so a script that fails shows up as a mismatch with
  // its message in the output.
  std::string Program(const std::string& source) {
    shown_.clear();
    testing::Outcome out = Run(source);
    if (!out.ok) return "error: " + out.error;
    return Exact(out.result);
  }
};

TEST_F(RandomFunctionsTest, DrawsFollowTheSeed) {
  // The first state after seed 12345, as a fraction of 2^32, about 0.385. For irandom(9.9) the
  // limit is floored to 9, which leaves 10 values, and 0.385 * 10 gives 3. irandom_range(10.7,
  // 19.2) floors both ends and gives 10 + 3 = 13. A string limit reads as 0, yet random still
  // advances the seed.
  const double f1 = 1655067934.0 / 4294967296.0;
  struct Case {
    const char* source;
    RValue expected;
  } cases[] = {
      {"random_set_seed(12345); return random(10)", 10 * f1},
      {"random_set_seed(12345); return random_range(5, 15)", 5 + 10 * f1},
      {"random_set_seed(12345); return random_range(15, 5)", 15 - 10 * f1},
      {"random_set_seed(12345); return irandom(9.9)", 3.0},
      {"random_set_seed(12345); a = irandom(9); b = irandom(9); c = irandom(9); d = irandom(9);"
       " return string(a) + string(b) + string(c) + string(d)",
       Str("3205")},
      {"random_set_seed(12345); return irandom_range(10.7, 19.2)", 13.0},
      {"random_set_seed(12345); return irandom_range(-2.5, 2.5)", -1.0},  // -3 + 2
      {"random_set_seed(-5); return choose(\"a\", 7, \"c\")", Str("c")},
      {"random_set_seed(-5); return choose(1, 2, 3, 4, 5, 6, 7)", 6.0},
      {"random_set_seed(12345); return random(\"x\") + random_get_seed()", 1655067934.0},
  };
  for (const auto& c : cases) EXPECT_EQ(Program(c.source), Exact(c.expected)) << c.source;
  EXPECT_TRUE(shown_.empty());
}

TEST_F(RandomFunctionsTest, EachDrawAdvancesTheGeneratorOnce) {
  // Even choose(1), which has nothing to decide, takes a draw. Adding or dropping one would shift
  // every later number of a seeded script.
  const char* draws[] = {"random(1)", "random_range(1, 2)", "irandom(5)", "irandom_range(1, 5)",
                         "choose(1)", "choose(1, 2, 3)"};
  for (const char* draw : draws) {
    std::string source = std::string("random_set_seed(7); ") + draw + "; return random_get_seed()";
    // The new state is 943430692, below 2^31, so reading it back as a signed number does not
    // change it.
    EXPECT_EQ(Program(source), Exact(static_cast<double>(7u * 134775813u + 1u))) << draw;
  }
  // choose without arguments has nothing to pick and leaves the seed at 7, as do the functions
  // that are not random.
  const char* none[] = {"choose()", "random_get_seed()", "min(1, 2)", "median(3, 1)"};
  for (const char* call : none) {
    std::string source = std::string("random_set_seed(7); ") + call + "; return random_get_seed()";
    EXPECT_EQ(Program(source), Exact(7.0)) << call;
  }
}

TEST_F(RandomFunctionsTest, SeedIsThirtyTwoBitsOfTheRoundedArgument) {
  // Halves round to even, then the low 32 bits are kept and read back as signed. So 4294967301
  // becomes 5, and 2147483648 becomes -2147483648. A string counts as 0, even if it holds digits.
  struct Case {
    const char* seed;
    double expected;
  } cases[] = {
      {"-5", -5.0},
      {"2.5", 2.0},
      {"3.5", 4.0},
      {"4294967301", 5.0},   // 2^32 + 5
      {"2147483648", -2147483648.0},
      {"\"12\"", 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Program(std::string("random_set_seed(") + c.seed + "); return random_get_seed()"),
              Exact(c.expected))
        << c.seed;
  }
  // The seed is set from C++ and read by a script, then the other way round, which shows that both
  // use the same generator.
  runner_.Random().SetRandomSeed(99);
  EXPECT_EQ(Value("random_get_seed()"), Exact(99.0));
  EXPECT_EQ(Value("random_set_seed(1)"), Exact(0.0));  // no result
  EXPECT_EQ(runner_.Random().RandomSeed(), 1u);
  EXPECT_EQ(Value("randomize()"), Exact(0.0));
}

TEST_F(RandomFunctionsTest, SameSeedRepeatsEveryDraw) {
  const std::string program =
      "random_set_seed(424242); s = \"\"; repeat (50) s += string(irandom(1000)) + \",\" + "
      "string(random(1)) + string(choose(1, 2, 3)); return s";
  std::string first = Program(program);
  EXPECT_EQ(Program(program), first);
  // Another runner draws from its own generator, with the same results.
  Runner other;
  CInstance& inst = other.Instances().Create(0);
  CCode code(other.Code(), program, false);
  // The code has to be compiled before Execute can run it.
  ASSERT_TRUE(code.Compile());
  RValue result;
  ASSERT_TRUE(other.Code().Execute(&inst, &inst, code, result));
  EXPECT_EQ(Exact(result), first);
}

TEST_F(RandomFunctionsTest, WholeNumberDrawsStayInTheirBounds) {
  // The last range holds 4000000001 values, a count that does not fit a signed 32-bit integer.
  struct Case {
    const char* call;
    double low, high;
  } cases[] = {
      {"irandom(4)", 0, 4},
      {"irandom(4.99)", 0, 4},
      {"irandom(0)", 0, 0},
      {"irandom_range(3, 7)", 3, 7},
      {"irandom_range(-2.5, 2.5)", -3, 2},
      {"irandom_range(5, 5)", 5, 5},
      {"irandom_range(-2000000000, 2000000000)", -2000000000, 2000000000},
  };
  for (const auto& c : cases) {
    // lo and hi start beyond every tested range, so the first draw replaces both. whole drops to 0
    // at the first draw with a fraction and stays there.
    const std::string source = std::string("random_set_seed(1); lo = 10000000000; hi = -10000000000; whole = 1;"
                                           " repeat (3000) { v = ") +
                               c.call +
                               "; lo = min(lo, v); hi = max(hi, v); if (frac(v) != 0) whole = 0; }"
                               " return string(lo) + \" \" + string(hi) + \" \" + string(whole)";
    std::string got = Program(source);
    std::string lo = Exact(c.low), hi = Exact(c.high);
    // Narrow ranges are covered end to end; the wide one must only stay inside.
    if (c.high - c.low < 100) {
      // With at most 6 possible values, 3000 draws from the fixed seed must reach both ends. The
      // comparison relies on Exact writing whole numbers as string() does.
      EXPECT_EQ(got, Exact(Str(lo + " " + hi + " 1"))) << c.call;
    } else {
      // The program runs again to get the plain text for sscanf. It sets its own seed, so it
      // repeats the same draws.
      testing::Outcome out = Run(source);
      ASSERT_TRUE(out.ok);
      double low = 0, high = 0;
      ASSERT_EQ(std::sscanf(out.result.StdString().c_str(), "%lf %lf", &low, &high), 2);
      EXPECT_GE(low, c.low) << c.call;
      EXPECT_LE(high, c.high) << c.call;
      EXPECT_LT(low, -1000000000.0) << c.call;  // a range this wide is not drawn from a sliver
      EXPECT_GT(high, 1000000000.0) << c.call;
    }
  }
}

TEST_F(RandomFunctionsTest, RealDrawsStayBelowTheirLimit) {
  // The lower limit can be drawn but the upper cannot, since the largest fraction is (2^32 - 1) /
  // 2^32. One draw outside clears ok for good.
  EXPECT_EQ(Program("random_set_seed(3); ok = 1; repeat (5000) { v = random(2);"
                    " if (v < 0 || v >= 2) ok = 0; } return ok"),
            Exact(1.0));
  EXPECT_EQ(Program("random_set_seed(3); ok = 1; repeat (5000) { v = random_range(-1, 1);"
                    " if (v < -1 || v >= 1) ok = 0; } return ok"),
            Exact(1.0));
}

}  // namespace
}  // namespace vorlan
