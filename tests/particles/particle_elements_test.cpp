// Emitters, attractors, deflectors, changers and destroyers acting on the
// particles of their system; spawning on death and every step; seeds.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "code/random_generator.h"
#include "particles/particle_engine.h"

namespace vorlan {
namespace {

// Each test starts with one system and one type in its default state and a fixed seed, so even the
// checks on chance give the same result on every run. The generator is declared before the engine
// that draws from it.
class ParticleElements : public ::testing::Test {
 protected:
  ParticleElements() : engine(random) {
    random.SetRandomSeed(2024);
    ps = engine.CreateSystem();
    type = engine.CreateType();
  }
  // Looks the system up by index on every call, and the two helpers below work the same way. The
  // entry must exist, since the result is dereferenced unchecked.
  RParticleSystem& System() { return *engine.System(ps); }
  std::vector<RParticle>& Particles() { return System().Particles; }
  RParticleType& Type() { return *engine.Type(type); }
  // A still particle at (x, y) moving at `speed` along `dir`.
  void Place(double x, double y, double speed = 0, double dir = 0) {
    // Equal ends leave nothing to chance. The type is shared, but a particle takes its speed and
    // direction at birth, so placing another one does not alter those already there.
    Type().SpeedMin = Type().SpeedMax = speed;
    Type().DirMin = Type().DirMax = dir;
    engine.CreateParticles(ps, type, 1, x, y);
  }
  // Adds a new emitter on each call and returns its index; earlier emitters stay in the list.
  int32_t Emitter(double xmin, double xmax, double ymin, double ymax, int32_t shape, int32_t distribution) {
    const int32_t e = CreateElement(System().Emitters);
    System().Emitters[e].Box = RBox{xmin, xmax, ymin, ymax};
    System().Emitters[e].Shape = shape;
    System().Emitters[e].Distribution = distribution;
    return e;
  }

  CRandomGenerator random;
  CParticleEngine engine;
  int32_t ps = -1;
  int32_t type = -1;
};

TEST_F(ParticleElements, EmitterRegionsPlaceParticlesInsideTheirShape) {
  struct Case {
    std::string name;
    RBox box;
    int32_t shape;
    int32_t distribution;
    // A plain function pointer, so the lambdas cannot capture the box and repeat its numbers
    // instead.
    bool (*inside)(double x, double y);
  };
  // The tests for inside measure from the centre in units of half the box: the ellipse in 0..40 by
  // 0..20 has its centre at (20, 10) and radii 20 and 10. The line joins opposite corners of a 100
  // by 50 box, so y is half of x. The 1e-9 allows for rounding at the edge.
  const std::vector<Case> cases = {
      {"rectangle", {10, 30, 50, 60}, 0, 0, [](double x, double y) { return x >= 10 && x <= 30 && y >= 50 && y <= 60; }},
      {"ellipse", {0, 40, 0, 20}, 1, 0,
       [](double x, double y) { return std::pow((x - 20) / 20, 2) + std::pow((y - 10) / 10, 2) <= 1 + 1e-9; }},
      {"diamond", {0, 40, 0, 20}, 2, 1,
       [](double x, double y) { return std::fabs(x - 20) / 20 + std::fabs(y - 10) / 10 <= 1 + 1e-9; }},
      {"line runs along the diagonal", {0, 100, 0, 50}, 3, 2,
       [](double x, double y) { return std::fabs(y - x / 2) < 1e-9; }},
      {"a box without width keeps one x", {7, 7, 0, 50}, 0, 2, [](double x, double) { return x == 7; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.ClearParticles(ps);
    const int32_t e = Emitter(c.box.XMin, c.box.XMax, c.box.YMin, c.box.YMax, c.shape, c.distribution);
    engine.Burst(ps, e, type, 400);
    ASSERT_EQ(Particles().size(), 400u);
    // Start values beyond any position, so the first particle sets both. For the box without width
    // the spread is 0 and so is the required minimum.
    double minX = 1e9, maxX = -1e9;
    for (const RParticle& p : Particles()) {
      ASSERT_TRUE(c.inside(p.X, p.Y)) << p.X << "," << p.Y;
      minX = std::min(minX, p.X);
      maxX = std::max(maxX, p.X);
    }
    // Spread over the region, not bunched in one spot.
    EXPECT_GE(maxX - minX, (c.box.XMax - c.box.XMin) * 0.8);
  }
}

TEST_F(ParticleElements, InverseGaussianCrowdsTheSidesAndNotTheMiddle) {
  const int32_t e = Emitter(0, 100, 0, 100, 0, 2);
  engine.Burst(ps, e, type, 4000);
  int32_t middle = 0, corners = 0;
  for (const RParticle& p : Particles()) {
    // Splits each axis into thirds. Spread evenly, about 1/9 of the particles would land in the
    // middle and 4/9 in the corners, so the limits of 5% and 50% below cannot be met by a uniform
    // distribution.
    const bool midX = p.X > 33.3 && p.X < 66.7, midY = p.Y > 33.3 && p.Y < 66.7;
    if (midX && midY) ++middle;
    if (!midX && !midY) ++corners;
  }
  // One coordinate is uniform and the other keeps to the ends, so the
  // centre stays nearly empty while the corners fill.
  EXPECT_LT(middle, 4000 * 0.05);
  EXPECT_GT(corners, 4000 * 0.5);
}

TEST_F(ParticleElements, BurstCountsAndChances) {
  const int32_t e = Emitter(0, 10, 0, 10, 0, 0);
  engine.Burst(ps, e, type, 0);
  EXPECT_EQ(Particles().size(), 0u);
  // For particles created directly, zero and negative counts both mean none; only a burst reads a
  // negative count as a chance.
  engine.CreateParticles(ps, type, 0, 1, 1);
  engine.CreateParticles(ps, type, -5, 1, 1);
  EXPECT_EQ(Particles().size(), 0u);
  // -4: one particle with chance 1 in 4.
  for (int i = 0; i < 4000; ++i) engine.Burst(ps, e, type, -4);
  // 4000 tries at 1 in 4 give 1000 on average with a standard deviation of about 27, so 100 leaves
  // ample room.
  EXPECT_NEAR(static_cast<double>(Particles().size()), 1000, 100);
  // Missing emitters, systems and types create nothing.
  const size_t before = Particles().size();
  // Each call has one index that was never handed out, while the others are valid, so each lookup
  // is tested alone.
  engine.Burst(ps, e + 1, type, 10);
  engine.Burst(ps + 1, e, type, 10);
  engine.Burst(ps, e, type + 1, 10);
  engine.CreateParticles(ps, -1, 10, 0, 0);
  EXPECT_EQ(Particles().size(), before);
}

TEST_F(ParticleElements, AHugeCountStopsAtTheSystemLimitQuickly) {
  const auto start = std::chrono::steady_clock::now();
  // One more than a 32-bit int can hold, so the count must stay 64 bits wide on its way in.
  engine.CreateParticles(ps, type, int64_t{1} << 31, 0, 0);
  EXPECT_EQ(static_cast<int64_t>(Particles().size()), kMaxParticlesPerSystem);
  const int32_t e = Emitter(0, 10, 0, 10, 1, 1);
  // The system is already full, so the burst must add nothing and must not walk through two
  // billion tries either.
  engine.Burst(ps, e, type, 2147483647);
  EXPECT_EQ(static_cast<int64_t>(Particles().size()), kMaxParticlesPerSystem);
  // A type that spawns two of itself every step cannot grow past it either.
  engine.ClearParticles(ps);
  // Each particle adds two per step, so the number triples: 1, 3, 9 and so on. Without a limit 25
  // steps would reach 3^25, more than 800 billion. The default life of 100 steps means none die
  // meanwhile.
  Type().StepNumber = 2;
  Type().StepType = type;
  engine.CreateParticles(ps, type, 1, 0, 0);
  for (int i = 0; i < 25; ++i) engine.UpdateSystem(ps);
  EXPECT_EQ(static_cast<int64_t>(Particles().size()), kMaxParticlesPerSystem);
  // A generous bound for slow machines, which a loop over the full requested count would still
  // exceed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

TEST_F(ParticleElements, StreamsBurstEveryStepAfterTheMotion) {
  // A box without width or height puts each particle at exactly (5, 6).
  const int32_t e = Emitter(5, 5, 6, 6, 0, 0);
  System().Emitters[e].Number = 3;
  System().Emitters[e].StreamType = type;
  Type().SpeedMin = Type().SpeedMax = 1;
  engine.UpdateSystem(ps);
  ASSERT_EQ(Particles().size(), 3u);
  // Born at the emitter and not moved yet.
  EXPECT_EQ(Particles()[2].X, 5);
  engine.UpdateSystem(ps);
  ASSERT_EQ(Particles().size(), 6u);
  // The first three have moved by their speed of 1, and the new three are appended behind them at
  // the emitter. If streams ran before the motion, the newcomers would stand at 6 already.
  EXPECT_EQ(Particles()[0].X, 6);
  EXPECT_EQ(Particles()[5].X, 5);
  // Number 0 stops the stream.
  System().Emitters[e].Number = 0;
  engine.UpdateSystem(ps);
  EXPECT_EQ(Particles().size(), 6u);
}

TEST_F(ParticleElements, DeathAndStepSpawns) {
  const int32_t child = engine.CreateType();
  // A speed of 5 makes the children's first move visible, and a life of 50 outlasts the test.
  engine.Type(child)->SpeedMin = engine.Type(child)->SpeedMax = 5;
  engine.Type(child)->LifeMin = engine.Type(child)->LifeMax = 50;
  // Step spawns appear where the parent stood and move in the same step.
  Type().StepNumber = 2;
  Type().StepType = child;
  Type().LifeMin = Type().LifeMax = 2;
  Place(10, 10);
  engine.UpdateSystem(ps);
  ASSERT_EQ(Particles().size(), 3u);
  EXPECT_EQ(Particles()[0].Type, type);
  // Born at the parent's 10 and moved on by 5, yet still of age 0: step spawns come after the
  // ageing and before the motion.
  EXPECT_EQ(Particles()[1].X, 15);
  EXPECT_EQ(Particles()[1].Age, 0);
  // The parent dies in the next step and spawns nothing more.
  engine.UpdateSystem(ps);
  // With a life of 2 the parent is gone once its age reaches 2. Had it still spawned in that step,
  // there would be four children.
  ASSERT_EQ(Particles().size(), 2u);
  EXPECT_EQ(Particles()[0].Type, child);

  // One in three dying particles leaves a child behind.
  engine.ClearParticles(ps);
  Type().StepNumber = 0;
  Type().DeathNumber = -3;
  Type().DeathType = child;
  // All 3000 die in the very next step, so a single update tests the chance. The expected 1000 has
  // a standard deviation of about 26.
  Type().LifeMin = Type().LifeMax = 1;
  engine.CreateParticles(ps, type, 3000, 0, 0);
  engine.UpdateSystem(ps);
  EXPECT_NEAR(static_cast<double>(Particles().size()), 1000, 100);
  for (const RParticle& p : Particles()) EXPECT_EQ(p.Type, child);
}

TEST_F(ParticleElements, SurvivorsKeepTheirOrder) {
  const int32_t shortLived = engine.CreateType();
  engine.Type(shortLived)->LifeMin = engine.Type(shortLived)->LifeMax = 1;
  // Lasting and short-lived particles alternate, with x as a serial number, so each removal leaves
  // a gap that the survivors have to close without changing places.
  for (int i = 0; i < 6; ++i) engine.CreateParticles(ps, i % 2 == 0 ? type : shortLived, 1, i, 0);
  engine.UpdateSystem(ps);
  ASSERT_EQ(Particles().size(), 3u);
  EXPECT_EQ(Particles()[0].X, 0);
  EXPECT_EQ(Particles()[1].X, 2);
  EXPECT_EQ(Particles()[2].X, 4);
}

TEST_F(ParticleElements, AttractorsPullByKind) {
  // The attractor stands 10 away with a reach of 100 and a force of 1. The constant kind pulls
  // with 1, the linear kind with (100 - 10) / 100 = 0.9 and the quadratic kind with 0.9 squared =
  // 0.81. An additive pull goes into the particle's speed and moves it in the same step; otherwise
  // only the position shifts and the speed stays 0. At distance 0 there is no direction to pull
  // in, so nothing may change.
  struct Case {
    std::string name;
    RAttractor a;
    double x, speed;
  };
  const std::vector<Case> cases = {
      {"constant, additive", {true, 10, 0, 1, 100, 0, true}, 1, 1},
      {"linear", {true, 10, 0, 1, 100, 1, true}, 0.9, 0.9},
      {"quadratic", {true, 10, 0, 1, 100, 2, true}, 0.81, 0.81},
      {"not additive: moves without speed", {true, 10, 0, 1, 100, 0, false}, 1, 0},
      {"out of reach", {true, 10, 0, 1, 5, 0, true}, 0, 0},
      {"on the particle", {true, 0, 0, 1, 100, 0, true}, 0, 0},
      {"no force", {true, 10, 0, 0, 100, 0, true}, 0, 0},
      {"unused", {false, 10, 0, 1, 100, 0, true}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.ClearParticles(ps);
    // Replaces the whole list, so only the attractor of this row acts.
    System().Attractors = {c.a};
    Place(0, 0);
    engine.UpdateSystem(ps);
    EXPECT_NEAR(Particles()[0].X, c.x, 1e-9);
    EXPECT_NEAR(Particles()[0].Y, 0, 1e-9);
    EXPECT_NEAR(Particles()[0].Speed, c.speed, 1e-9);
  }
}

TEST_F(ParticleElements, DeflectorsReflectDirectionAndMove) {
  // Kind 1 turns the direction into 180 minus itself: 30 becomes 150, and 200 becomes -20, which
  // is brought back into range as 340. Kind 0 takes 360 minus the direction, so 30 becomes 330.
  // Friction is subtracted from the speed, 2 - 0.5 = 1.5, and stops at 0 instead of turning
  // negative.
  struct Case {
    std::string name;
    RDeflector d;
    double dir;
    double expectDir, expectX, expectY, expectSpeed;
  };
  // The x and y parts of one step at speed 2. Y grows downwards, so a direction pointing up has a
  // negative y, which is why the undeflected rows expect -s30.
  const double c30 = 2 * std::cos(M_PI / 6), s30 = 2 * std::sin(M_PI / 6);
  const double c200 = 2 * std::cos(200 * M_PI / 180), s200 = 2 * std::sin(200 * M_PI / 180);
  const std::vector<Case> cases = {
      {"horizontal 30", {true, {-10, 10, -10, 10}, 1, 0}, 30, 150, -c30, -s30, 2},
      {"horizontal 200", {true, {-10, 10, -10, 10}, 1, 0}, 200, 340, -c200, -s200, 2},
      {"vertical 30 with friction", {true, {-10, 10, -10, 10}, 0, 0.5}, 30, 330, c30, s30, 1.5},
      {"friction stops at 0", {true, {-10, 10, -10, 10}, 0, 5}, 30, 330, c30, s30, 0},
      {"outside the box", {true, {5, 10, -10, 10}, 1, 0}, 30, 30, c30, -s30, 2},
      {"box without width", {true, {-10, -10, -10, 10}, 1, 0}, 30, 30, c30, -s30, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.ClearParticles(ps);
    System().Deflectors = {c.d};
    Place(0, 0, 2, c.dir);
    engine.UpdateSystem(ps);
    const RParticle& p = Particles()[0];
    EXPECT_NEAR(p.Direction, c.expectDir, 1e-9);
    // The particle covers the full 2 of this step along the new direction, even where friction
    // takes its speed to 0; the loss shows only from the next step on.
    EXPECT_NEAR(p.X, c.expectX, 1e-9);
    EXPECT_NEAR(p.Y, c.expectY, 1e-9);
    EXPECT_NEAR(p.Speed, c.expectSpeed, 1e-9);
  }
}

TEST_F(ParticleElements, ChangersTurnParticlesIntoAnotherType) {
  const int32_t into = engine.CreateType();
  // Each property differs from the defaults of the first type, so the results show which ones a
  // changer took over and which it left.
  RParticleType& t2 = *engine.Type(into);
  t2.LifeMin = t2.LifeMax = 7;
  t2.SizeMin = t2.SizeMax = 3;
  t2.SpeedMin = t2.SpeedMax = 0.5;
  t2.DirMin = t2.DirMax = 90;
  // The last number of a changer selects what it changes: 0 makes the particle anew with age 0, 1
  // replaces type and size, and 2 replaces type, speed and direction. For the ellipse the point
  // (0.5, 0.5) is 0.9 of the radius from the centre on both axes, and 0.81 + 0.81 = 1.62 is beyond
  // 1. For the diamond (5, 2) gives 0 + 0.6, which is inside.
  struct Case {
    std::string name;
    RChanger c;
    double x, y;
    int32_t expectType, expectLife, expectAge;
    double expectSize, expectSpeed;
  };
  // The particle has aged one step when the changer acts.
  const std::vector<Case> cases = {
      {"all: a new particle", {true, {0, 10, 0, 10}, 0, type, into, 0}, 5, 5, into, 7, 0, 3, 0.5},
      {"shape: keeps age and life", {true, {0, 10, 0, 10}, 0, type, into, 1}, 5, 5, into, 100, 1, 3, 0},
      {"motion: takes speed and direction", {true, {0, 10, 0, 10}, 0, type, into, 2}, 5, 5, into, 100, 1, 1, 0.5},
      {"ellipse leaves the corner", {true, {0, 10, 0, 10}, 1, type, into, 0}, 0.5, 0.5, type, 100, 1, 1, 0},
      {"diamond takes the middle", {true, {0, 10, 0, 10}, 2, type, into, 0}, 5, 2, into, 7, 0, 3, 0.5},
      {"line shape acts on the whole box", {true, {0, 10, 0, 10}, 3, type, into, 0}, 0.5, 0.5, into, 7, 0, 3, 0.5},
      {"other types are left alone", {true, {0, 10, 0, 10}, 0, into, type, 0}, 5, 5, type, 100, 1, 1, 0},
      {"into a missing type: left alone", {true, {0, 10, 0, 10}, 0, type, 99, 0}, 5, 5, type, 100, 1, 1, 0},
      {"box without height", {true, {0, 10, 5, 5}, 0, type, into, 0}, 5, 5, type, 100, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.ClearParticles(ps);
    System().Changers = {c.c};
    Place(c.x, c.y);
    engine.UpdateSystem(ps);
    const RParticle& p = Particles()[0];
    EXPECT_EQ(p.Type, c.expectType);
    EXPECT_EQ(p.Life, c.expectLife);
    EXPECT_EQ(p.Age, c.expectAge);
    EXPECT_NEAR(p.Size, c.expectSize, 1e-9);
    EXPECT_NEAR(p.Speed, c.expectSpeed, 1e-9);
    EXPECT_EQ(p.X, c.x);
  }
}

TEST_F(ParticleElements, DestroyersRemoveParticlesInsideTheirShape) {
  struct Case {
    std::string name;
    RDestroyer d;
    std::vector<bool> survives;  // of the particles at the points below
  };
  // Chosen to tell the shapes apart in a box of 0..10. The point (2, 2) is 0.6 of the half size
  // from the centre on both axes: 0.36 + 0.36 = 0.72 is inside the ellipse, but 0.6 + 0.6 = 1.2 is
  // outside the diamond. (9.9, 5) is just inside every shape with an area, and (12, 5) is outside
  // the box.
  const double points[][2] = {{5, 5}, {0.5, 0.5}, {2, 2}, {9.9, 5}, {12, 5}};
  const std::vector<Case> cases = {
      {"rectangle", {true, {0, 10, 0, 10}, 0}, {false, false, false, false, true}},
      {"ellipse leaves the corners", {true, {0, 10, 0, 10}, 1}, {false, true, false, false, true}},
      {"diamond", {true, {0, 10, 0, 10}, 2}, {false, true, true, false, true}},
      {"line shape destroys nothing", {true, {0, 10, 0, 10}, 3}, {true, true, true, true, true}},
      {"box without width", {true, {10, 0, 0, 10}, 0}, {true, true, true, true, true}},
      {"unused", {false, {0, 10, 0, 10}, 0}, {true, true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.ClearParticles(ps);
    System().Destroyers = {c.d};
    for (const auto& pt : points) Place(pt[0], pt[1]);
    engine.UpdateSystem(ps);
    std::vector<bool> survives;
    for (const auto& pt : points) {
      bool found = false;
      // Exact comparison works because the particles were placed with speed 0, so the update
      // leaves their coordinates untouched.
      for (const RParticle& p : Particles()) found = found || (p.X == pt[0] && p.Y == pt[1]);
      survives.push_back(found);
    }
    EXPECT_EQ(survives, c.survives);
  }
}

TEST_F(ParticleElements, ElementIndicesAreReusedAndRestartAfterDestroyAll) {
  std::vector<REmitter>& list = System().Emitters;
  EXPECT_EQ(CreateElement(list), 0);
  EXPECT_EQ(CreateElement(list), 1);
  EXPECT_EQ(CreateElement(list), 2);
  // An element in its default state counts as unused: lookups no longer find it, and the next
  // creation takes its index instead of adding to the end.
  list[1] = REmitter{};
  EXPECT_EQ(FindElement(list, 1), nullptr);
  EXPECT_EQ(CreateElement(list), 1);
  EXPECT_EQ(FindElement(list, 3), nullptr);
  EXPECT_EQ(FindElement(list, -1), nullptr);
  // Removing the entries altogether, rather than marking them unused, makes the numbering start
  // again at 0.
  list.clear();
  EXPECT_EQ(CreateElement(list), 0);
}

TEST_F(ParticleElements, TypesAndSystemsReuseFreedEntries) {
  const int32_t second = engine.CreateType();
  EXPECT_EQ(second, type + 1);
  // Set apart from the default of 1, so the check after reuse can tell a fresh type from the old
  // one.
  engine.Type(type)->SizeMin = 5;
  engine.CreateParticles(ps, type, 1, 0, 0);
  engine.DestroyType(type);
  EXPECT_EQ(engine.Type(type), nullptr);
  // Its particles go on with the defaults.
  Particles()[0].Size = 0;
  engine.UpdateSystem(ps);
  // A particle whose type is gone must survive the update, which therefore has to cope with a
  // missing type.
  EXPECT_EQ(Particles().size(), 1u);
  const int32_t again = engine.CreateType();
  EXPECT_EQ(again, type);
  EXPECT_EQ(engine.Type(again)->SizeMin, 1);

  const int32_t other = engine.CreateSystem();
  engine.System(ps)->Depth = 40;
  engine.DestroySystem(ps);
  EXPECT_EQ(engine.System(ps), nullptr);
  // The freed index is taken although a later system exists, and the depth of 40 must not carry
  // over to the new one.
  EXPECT_EQ(engine.CreateSystem(), ps);
  EXPECT_EQ(engine.System(ps)->Depth, 0);
  EXPECT_TRUE(engine.System(ps)->Particles.empty());
  EXPECT_NE(engine.System(other), nullptr);
}

// What the room drawing asks: the highest depth at most a limit, and the
// systems in the band just below a depth, among existing systems that are
// drawn automatically.
TEST_F(ParticleElements, DepthQueriesSeeOnlyAutomaticallyDrawnSystems) {
  engine.System(ps)->Depth = 10;
  // Two depths lie within a hundredth of the first system's 10, one on either side. The 50 and the
  // 7 belong to the systems that are excluded below.
  const double depths[] = {10.004, 9.995, 3, 50, 7};
  int32_t ids[5];
  for (int i = 0; i < 5; ++i) {
    ids[i] = engine.CreateSystem();
    engine.System(ids[i])->Depth = depths[i];
  }
  engine.System(ids[3])->AutoDraw = false;
  engine.DestroySystem(ids[4]);
  // Without a real limit the answer is 10.004 and not 50, because the system at 50 is not drawn
  // automatically. A system exactly at the limit counts, and if none is low enough the result is
  // kNoParticleDepth.
  EXPECT_EQ(engine.HighestDepthAtMost(1e300), 10.004);
  EXPECT_EQ(engine.HighestDepthAtMost(10), 10);
  EXPECT_EQ(engine.HighestDepthAtMost(9.999), 9.995);
  EXPECT_EQ(engine.HighestDepthAtMost(2.5), kNoParticleDepth);
  std::vector<int32_t> near;
  engine.SystemsNear(10.004, 0.01, near);
  // The band reaches from 10.004 down to 9.994 and holds 10, 10.004 and 9.995. The result follows
  // the order of the indices and not the depths.
  EXPECT_EQ(near, (std::vector<int32_t>{ps, ids[0], ids[1]}));
  engine.SystemsNear(10.004 - 0.01, 0.01, near);
  // The next band begins at 9.994, below 9.995, so no system is reported twice. The list is
  // emptied by each query, since the three earlier entries are gone.
  EXPECT_EQ(near, std::vector<int32_t>{});
  engine.SystemsNear(3, 0.01, near);
  EXPECT_EQ(near, std::vector<int32_t>{ids[2]});
}

// The same seed gives the same particles; every random property is used.
TEST(ParticleSeeds, ASeedRepeatsTheParticles) {
  // Generator and engine are local to each run, so two runs share nothing but the seed.
  auto run = [](uint32_t seed) {
    CRandomGenerator random;
    random.SetRandomSeed(seed);
    CParticleEngine engine(random);
    const int32_t ps = engine.CreateSystem();
    const int32_t t = engine.CreateType();
    RParticleType& type = *engine.Type(t);
    type.SpeedMin = 1;
    type.SpeedMax = 4;
    type.DirMin = 0;
    type.DirMax = 360;
    type.AngMin = 0;
    type.AngMax = 90;
    type.LifeMin = 5;
    type.LifeMax = 20;
    type.SizeMin = 0.5;
    type.SizeMax = 1.5;
    type.RandomImage = true;
    type.ColorKind = color_kind::kHsv;
    const double hsv[6] = {0, 255, 100, 200, 50, 255};
    std::copy(hsv, hsv + 6, type.Color);
    // Every second death on average leaves a new particle of the same type, so the deaths draw
    // random numbers too.
    type.DeathNumber = -2;
    type.DeathType = t;
    const int32_t e = CreateElement(engine.System(ps)->Emitters);
    REmitter& em = engine.System(ps)->Emitters[e];
    em.Box = {0, 100, 0, 100};
    em.Shape = 1;
    em.Distribution = 1;
    em.Number = 5;
    em.StreamType = t;
    // Longer than the longest life of 20, so births, deaths and death spawns all take place before
    // the comparison.
    for (int i = 0; i < 30; ++i) engine.UpdateSystem(ps);
    return engine.System(ps)->Particles;
  };
  const auto a = run(99), b = run(99), c = run(100);
  ASSERT_FALSE(a.empty());
  // Fatal, because the loop indexes b with the positions of a.
  ASSERT_EQ(a.size(), b.size());
  // Another seed may give another number of particles, or the same number with other values;
  // either counts as different.
  bool differs = a.size() != c.size();
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].X, b[i].X);
    EXPECT_EQ(a[i].Y, b[i].Y);
    EXPECT_EQ(a[i].Color, b[i].Color);
    EXPECT_EQ(a[i].Life, b[i].Life);
    EXPECT_EQ(a[i].Phase, b[i].Phase);
    EXPECT_EQ(a[i].Image, b[i].Image);
    if (i < c.size() && (a[i].X != c[i].X || a[i].Color != c[i].Color)) differs = true;
  }
  EXPECT_TRUE(differs);
}

// The draws of a new particle come in a fixed order: speed, direction,
// angle, life, colour, size, image, phase.
TEST(ParticleSeeds, ANewParticleDrawsInItsFixedOrder) {
  CRandomGenerator random;
  random.SetRandomSeed(5);
  CParticleEngine engine(random);
  const int32_t ps = engine.CreateSystem();
  const int32_t t = engine.CreateType();
  // Each range below has distinct ends, so each draw shows in a property that can be compared.
  RParticleType& type = *engine.Type(t);
  type.SpeedMin = 0, type.SpeedMax = 10;
  type.DirMin = 0, type.DirMax = 360;
  type.AngMin = 0, type.AngMax = 90;
  type.LifeMin = 10, type.LifeMax = 30;
  type.ColorKind = color_kind::kMix;
  type.Color[0] = 0;
  type.Color[1] = 255;
  type.SizeMin = 1, type.SizeMax = 2;
  type.RandomImage = true;
  engine.CreateParticles(ps, t, 1, 0, 0);
  // A second generator with the same seed repeats the sequence, and each check takes the next
  // number from it. If the engine swapped two draws or left one out, the values after that point
  // would no longer match.
  CRandomGenerator replay;
  replay.SetRandomSeed(5);
  const RParticle& p = engine.System(ps)->Particles[0];
  EXPECT_DOUBLE_EQ(p.Speed, replay.RandomFraction() * 10);
  EXPECT_DOUBLE_EQ(p.Direction, replay.RandomFraction() * 360);
  EXPECT_DOUBLE_EQ(p.Angle, replay.RandomFraction() * 90);
  const double life = 10 + replay.RandomFraction() * 20;
  // The life goes through nearbyint, which rounds halves to even by default, while the colour uses
  // lround, which rounds them away from zero.
  EXPECT_EQ(p.Life, static_cast<int32_t>(std::nearbyint(life)));
  // One draw places the colour between the two ends. Going from 0 to 255 changes only the lowest
  // byte, so the blend is simply the fraction of 255.
  EXPECT_EQ(p.Color, static_cast<int32_t>(std::lround(replay.RandomFraction() * 255)));
  EXPECT_DOUBLE_EQ(p.Size, 1 + replay.RandomFraction());
  EXPECT_EQ(p.Image, replay.RandomBelow(10000));
  EXPECT_EQ(p.Phase, replay.RandomBelow(100000));
  // Equal seeds at the end show that the engine drew exactly these numbers and not one more.
  EXPECT_EQ(random.RandomSeed(), replay.RandomSeed());
}

}  // namespace
}  // namespace vorlan
