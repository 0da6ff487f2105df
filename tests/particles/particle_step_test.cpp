// One particle through the steps of its system: motion, gravity, increments,
// life, colour and alpha by age.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "code/random_generator.h"
#include "graphics/color.h"
#include "particles/particle_engine.h"

namespace vorlan {
namespace {

// Game colours keep red in the low byte, green in the next and blue in the third: 65280 is 255 *
// 256 and 16711680 is 255 * 65536.
constexpr int32_t kRed = 255;
constexpr int32_t kBlue = 16711680;
constexpr int32_t kLime = 65280;

// One row of the table: setup changes a freshly created type, then a single particle made at (0,
// 0) is advanced by the given number of steps. Fields left out of a row keep the defaults below
// and are not compared.
struct StepCase {
  std::string name;
  std::function<void(RParticleType&)> setup;
  int32_t steps;
  // Expected after the steps; NaN: not checked.
  double x, y, speed, direction;
  double size = NAN;
  double alpha = NAN;
  // Colours are not negative, so -1 can stand for "not checked".
  int64_t color = -1;
  // False means that the particle must be gone after the steps, and the other expectations are
  // then skipped.
  bool alive = true;
};

// random is declared before engine because members are built in that order and the engine is
// constructed from it. The fixed seed makes each run repeat the same numbers.
class ParticleStep : public ::testing::Test {
 protected:
  ParticleStep() : engine(random) { random.SetRandomSeed(12345); }
  CRandomGenerator random;
  CParticleEngine engine;
};

TEST_F(ParticleStep, OneParticleAfterSomeSteps) {
  // Colour and alpha rows rely on the default life of 100 steps. With three alphas 0.2, 0.6 and 1,
  // step 99 is 0.98 of the way through the second half: 0.6 + 0.4 * 0.98 = 0.992. At step 25 with
  // 1, 0.5 and 0 the particle is halfway through the first half, hence 0.75. The rounding row
  // turns 254.5 into 254, a tie going to the even number.
  const std::vector<StepCase> cases = {
      {"moves along its direction", [](RParticleType& t) { t.SpeedMin = t.SpeedMax = 2; }, 3, 6, 0, 2, 0},
      {"direction 90 is up the screen", [](RParticleType& t) { t.SpeedMin = t.SpeedMax = 3; t.DirMin = t.DirMax = 90; },
       1, 0, -3, 3, 90},
      {"speed grows before the move",
       [](RParticleType& t) { t.SpeedMin = t.SpeedMax = 1; t.SpeedIncr = 0.5; }, 2, 3.5, 0, 2, 0},
      {"speed never falls below 0",
       [](RParticleType& t) { t.SpeedMin = t.SpeedMax = 1; t.SpeedIncr = -2; }, 2, 0, 0, 0, 0},
      {"without gravity a direction leaves 0..360",
       [](RParticleType& t) { t.DirMin = t.DirMax = 350; t.DirIncr = 20; }, 2, 0, 0, 0, 390},
      {"gravity accelerates downwards",
       [](RParticleType& t) { t.GravAmount = 1; }, 2, 0, 3, 2, 270},
      {"gravity brings the direction into 0..360",
       [](RParticleType& t) { t.SpeedMin = t.SpeedMax = 2; t.DirMin = t.DirMax = -90; t.GravAmount = 1; t.GravDir = 90; },
       1, 0, 1, 1, 270},
      {"a particle brought to a standstill points at 0",
       [](RParticleType& t) { t.SpeedMin = t.SpeedMax = 1; t.DirMin = t.DirMax = 90; t.GravAmount = 1; }, 1, 0, 0, 0,
       0},
      {"sideways gravity bends the path",
       [](RParticleType& t) { t.SpeedMin = t.SpeedMax = 1; t.DirMin = t.DirMax = 90; t.GravAmount = 1; t.GravDir = 0; },
       1, 1, -1, std::sqrt(2.0), 45},
      {"size grows by its increment", [](RParticleType& t) { t.SizeIncr = 0.25; }, 2, 0, 0, 0, 0, 1.5},
      {"size stops at 0", [](RParticleType& t) { t.SizeIncr = -0.75; }, 2, 0, 0, 0, 0, 0},
      {"lives its life", [](RParticleType& t) { t.LifeMin = t.LifeMax = 3; }, 2, 0, 0, 0, 0},
      {"dies when its age reaches its life", [](RParticleType& t) { t.LifeMin = t.LifeMax = 3; }, 3, NAN, NAN, NAN, NAN,
       NAN, NAN, -1, false},
      {"a life of 0 ends in the first step", [](RParticleType& t) { t.LifeMin = t.LifeMax = 0; }, 1, NAN, NAN, NAN, NAN,
       NAN, NAN, -1, false},
      {"two alphas: at half life", [](RParticleType& t) { t.Alpha1 = 0.2; t.Alpha2 = 0.6; t.Alpha3 = 1; }, 50, 0, 0, 0, 0,
       NAN, 0.6},
      {"two alphas: near death", [](RParticleType& t) { t.Alpha1 = 0.2; t.Alpha2 = 0.6; t.Alpha3 = 1; }, 99, 0, 0, 0, 0,
       NAN, 0.992},
      {"three alphas: first quarter", [](RParticleType& t) { t.Alpha1 = 1; t.Alpha2 = 0.5; t.Alpha3 = 0; }, 25, 0, 0, 0,
       0, NAN, 0.75},
      {"three alphas: third quarter", [](RParticleType& t) { t.Alpha1 = 1; t.Alpha2 = 0.5; t.Alpha3 = 0; }, 75, 0, 0, 0,
       0, NAN, 0.25},
      {"one colour stays",
       [](RParticleType& t) { t.ColorKind = color_kind::kOne; t.Color[0] = kRed; }, 40, 0, 0, 0, 0, NAN, NAN, kRed},
      {"two colours: half way",
       [](RParticleType& t) { t.ColorKind = color_kind::kTwo; t.Color[0] = kRed; t.Color[1] = kBlue; }, 50, 0, 0, 0, 0,
       NAN, NAN, MergeColors(kRed, kBlue, 0.5)},
      {"three colours: first quarter",
       [](RParticleType& t) { t.ColorKind = color_kind::kThree; t.Color[0] = kRed; t.Color[1] = kLime; t.Color[2] = kBlue; },
       25, 0, 0, 0, 0, NAN, NAN, MergeColors(kRed, kLime, 0.5)},
      {"three colours: third quarter",
       [](RParticleType& t) { t.ColorKind = color_kind::kThree; t.Color[0] = kRed; t.Color[1] = kLime; t.Color[2] = kBlue; },
       75, 0, 0, 0, 0, NAN, NAN, MergeColors(kLime, kBlue, 0.5)},
      {"colour parameters are rounded",
       [](RParticleType& t) { t.ColorKind = color_kind::kOne; t.Color[0] = 254.5; }, 1, 0, 0, 0, 0, NAN, NAN, 254},
      {"fixed RGB ranges give that colour",
       [](RParticleType& t) {
         // The six entries are minimum and maximum pairs for red, green and blue. Equal ends fix
         // each channel, and 300 keeps just its low byte, 300 & 255 = 44.
         t.ColorKind = color_kind::kRgb;
         const double c[6] = {10, 10, 20, 20, 300, 300};
         std::copy(c, c + 6, t.Color);
       },
       1, 0, 0, 0, 0, NAN, NAN, 10 + 256 * 20 + 65536 * (300 & 255)},
      {"fixed HSV ranges give that colour",
       [](RParticleType& t) {
         // The same pairs for hue, saturation and value; the result has to match MakeColorHsv on
         // the fixed values.
         t.ColorKind = color_kind::kHsv;
         const double c[6] = {85, 85, 255, 255, 255, 255};
         std::copy(c, c + 6, t.Color);
       },
       1, 0, 0, 0, 0, NAN, NAN, MakeColorHsv(85, 255, 255)},
  };
  for (const StepCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the systems and types of the previous row, so that no particle or changed type carries
    // over; the indices are therefore fetched anew.
    engine.Reset();
    const int32_t ps = engine.CreateSystem();
    const int32_t type = engine.CreateType();
    // Setup comes before the particle is made, because starting values such as speed and direction
    // are taken from the type at creation.
    c.setup(*engine.Type(type));
    engine.CreateParticles(ps, type, 1, 0, 0);
    for (int32_t i = 0; i < c.steps; ++i) engine.UpdateSystem(ps);
    const auto& parts = engine.System(ps)->Particles;
    // Fatal, because parts[0] is read below. A failure ends the whole test, so later rows do not
    // run; the scoped trace names the row that stopped it.
    ASSERT_EQ(parts.size(), c.alive ? 1u : 0u);
    if (!c.alive) continue;
    const RParticle& p = parts[0];
    // Age starts at 0 and grows by one with each update.
    EXPECT_EQ(p.Age, c.steps);
    if (!std::isnan(c.x)) {
      EXPECT_NEAR(p.X, c.x, 1e-9);
    }
    if (!std::isnan(c.y)) {
      EXPECT_NEAR(p.Y, c.y, 1e-9);
    }
    if (!std::isnan(c.speed)) {
      EXPECT_NEAR(p.Speed, c.speed, 1e-9);
    }
    if (!std::isnan(c.direction)) {
      EXPECT_NEAR(p.Direction, c.direction, 1e-9);
    }
    if (!std::isnan(c.size)) {
      EXPECT_NEAR(p.Size, c.size, 1e-9);
    }
    if (!std::isnan(c.alpha)) {
      EXPECT_NEAR(p.Alpha, c.alpha, 1e-9);
    }
    if (c.color >= 0) {
      EXPECT_EQ(p.Color, c.color);
    }
  }
}

// Moving 4 a step from x 10, the particle is at 14 and then 18. The previous position is thus the
// one before the latest update, not the place of creation; y stays at 20 throughout.
TEST_F(ParticleStep, PreviousPositionIsWhereTheLastMoveStarted) {
  const int32_t ps = engine.CreateSystem();
  const int32_t type = engine.CreateType();
  engine.Type(type)->SpeedMin = engine.Type(type)->SpeedMax = 4;
  engine.CreateParticles(ps, type, 1, 10, 20);
  engine.UpdateSystem(ps);
  engine.UpdateSystem(ps);
  // Taken after the updates, since a reference into the particle list should not be held across
  // changes to that list.
  const RParticle& p = engine.System(ps)->Particles[0];
  EXPECT_DOUBLE_EQ(p.XPrev, 14);
  EXPECT_DOUBLE_EQ(p.X, 18);
  EXPECT_DOUBLE_EQ(p.YPrev, 20);
}

// A colour given at creation stays for fixed colours; colours by age take
// over from the first step on.
TEST_F(ParticleStep, AGivenColourLastsUnlessTheColourFollowsAge) {
  const int32_t ps = engine.CreateSystem();
  // After one step the age is 1 of the default life of 100. Two colours spread over the whole
  // life, giving a share of 0.01; with three, the first pair spans half of it, giving 0.02.
  const struct {
    int32_t kind;
    int32_t afterStep;
  } cases[] = {{color_kind::kOne, 0x123456},
               {color_kind::kMix, 0x123456},
               {color_kind::kTwo, static_cast<int32_t>(MergeColors(kRed, kBlue, 0.01))},
               {color_kind::kThree, static_cast<int32_t>(MergeColors(kRed, kLime, 0.02))}};
  for (const auto& c : cases) {
    const int32_t type = engine.CreateType();
    RParticleType& t = *engine.Type(type);
    t.ColorKind = c.kind;
    t.Color[0] = kRed;
    // Three colours run red, lime, blue, while two run from red straight to blue, so the second
    // slot depends on the kind.
    t.Color[1] = c.kind == color_kind::kThree ? kLime : kBlue;
    t.Color[2] = kBlue;
    // The system is shared by the cases; emptying it makes Particles[0] the particle created next.
    engine.ClearParticles(ps);
    engine.CreateParticles(ps, type, 1, 0, 0, 0x123456);
    // Before the first update the given colour holds for all four kinds, also for those that
    // follow age.
    EXPECT_EQ(engine.System(ps)->Particles[0].Color, 0x123456);
    engine.UpdateSystem(ps);
    EXPECT_EQ(engine.System(ps)->Particles[0].Color, c.afterStep) << c.kind;
  }
}

// The wiggles bend the move around the stored speed and direction and
// keep no trace in them; over a whole cycle they cancel out.
TEST_F(ParticleStep, WigglesBendTheMoveOnly) {
  const int32_t ps = engine.CreateSystem();
  const int32_t type = engine.CreateType();
  RParticleType& t = *engine.Type(type);
  t.SpeedMin = t.SpeedMax = 2;
  t.SpeedWiggle = 1;
  // A life of 1000 keeps the particle far from its end during the 20 updates.
  t.LifeMin = t.LifeMax = 1000;
  engine.CreateParticles(ps, type, 1, 0, 0);
  double xs[20];
  for (double& x : xs) {
    engine.UpdateSystem(ps);
    x = engine.System(ps)->Particles[0].X;
  }
  const RParticle& p = engine.System(ps)->Particles[0];
  // The wiggle is added for the move alone: if it were written back, the stored speed would drift
  // away from 2.
  EXPECT_DOUBLE_EQ(p.Speed, 2);
  EXPECT_NEAR(p.Y, 0, 1e-9);
  // Steps of 1 to 3 pixels, 40 over the 20-step cycle.
  bool varied = false;
  // Starts at 1 because a move is the difference between two neighbouring positions. The first
  // move, from 0 to xs[0], is covered by the total at the end.
  for (int i = 1; i < 20; ++i) {
    const double move = xs[i] - xs[i - 1];
    EXPECT_GE(move, 1 - 1e-9);
    EXPECT_LE(move, 3 + 1e-9);
    // Without this a wiggle that did nothing would pass, since a constant 2 is within the bounds
    // and also adds up to 40.
    if (std::fabs(move - 2) > 0.1) varied = true;
  }
  EXPECT_TRUE(varied);
  EXPECT_NEAR(xs[19], 40, 1e-9);
}

// The wave starts at -1, crosses 0 at m = q, peaks at 1 when m = 2q and is back at -1 after 4q.
// For q = 4, m = 15 is one step before the end of the period, so it gives -1 + 1/4 = -0.75.
TEST(ParticleMath, WiggleIsATriangleWave) {
  const struct {
    int64_t m;
    double q, expected;
  } cases[] = {{0, 4, -1}, {4, 4, 0}, {8, 4, 1}, {12, 4, 0}, {15, 4, -0.75}, {6, 6, -0.0}, {12, 6, 1}, {23, 6, -0.8333333333333333}, {10, 5, 1}};
  for (const auto& c : cases) EXPECT_NEAR(particle_math::Wiggle(c.m, c.q), c.expected, 1e-12) << c.m << "/" << c.q;
}

// Since y grows downwards, a vector with negative y points up and has direction 90. The zero
// vector has length 0 and direction 0.
TEST(ParticleMath, DirectionFromVectorCountsCounterClockwiseWithYDown) {
  const struct {
    double vx, vy, length, dir;
  } cases[] = {{1, 0, 1, 0},     {0, -2, 2, 90},   {-3, 0, 3, 180}, {0, 4, 4, 270},
               {0, 0, 0, 0},     {1, -1, std::sqrt(2.0), 45},       {1, 1, std::sqrt(2.0), 315},
               {-1, 1e-300, 1, 180}};
  for (const auto& c : cases) {
    // Starting at -1, which no row expects, makes an output that was not written fail.
    double length = -1, dir = -1;
    particle_math::DirectionFromVector(c.vx, c.vy, length, dir);
    EXPECT_NEAR(length, c.length, 1e-12) << c.vx << "," << c.vy;
    EXPECT_NEAR(dir, c.dir, 1e-9) << c.vx << "," << c.vy;
    // The near check alone would let a value slightly below 0 through; the direction has to lie in
    // 0 up to but not including 360.
    EXPECT_GE(dir, 0);
    EXPECT_LT(dir, 360);
  }
}

// A range whose maximum equals or lies below its minimum returns the minimum. The unchanged seed
// of 7 shows that no random number was used up, so such ranges do not shift the values that later
// calls get.
TEST(ParticleMath, SampleRangeStaysInsideAndSkipsTheDrawForAnEmptyRange) {
  CRandomGenerator random;
  random.SetRandomSeed(7);
  EXPECT_EQ(particle_math::SampleRange(random, 0, 5, 5), 5);
  EXPECT_EQ(particle_math::SampleRange(random, 1, 5, 2), 5);
  EXPECT_EQ(random.RandomSeed(), 7u);
  // Gaussian values crowd the middle, inverse gaussian ones the ends.
  for (int32_t distribution : {0, 1, 2}) {
    int32_t middle = 0;
    for (int i = 0; i < 3000; ++i) {
      const double v = particle_math::SampleRange(random, distribution, 10, 20);
      // Fatal, so that one stray value ends the test instead of filling the log with up to 3000
      // failures.
      ASSERT_GE(v, 10);
      ASSERT_LT(v, 20);
      // Counts the middle third of 10 to 20. An even spread puts about 1000 of the 3000 values
      // there.
      if (v >= 13.333 && v < 16.667) ++middle;
    }
    // Indexed by distribution: the even one must stay within 880 to 1120, the gaussian one needs
    // at least 1800 and the inverse one may have at most 300. The wide gaps tell the three apart
    // without depending on exact draws.
    const int32_t lowest[] = {880, 1800, 0}, highest[] = {1120, 3000, 300};
    EXPECT_GE(middle, lowest[distribution]) << distribution;
    EXPECT_LE(middle, highest[distribution]) << distribution;
  }
}

}  // namespace
}  // namespace vorlan
