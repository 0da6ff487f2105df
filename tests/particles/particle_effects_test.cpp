// The simple effects: their systems, sizes, the step factor and repairs
// after the game destroyed their systems.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code/random_generator.h"
#include "particles/particles.h"

namespace vorlan {
namespace {

using namespace effect_kind;

// The engine is built on the generator, so random must stay declared before engine: members are
// constructed in the order of declaration.
class Effects : public ::testing::Test {
 protected:
  Effects() : engine(random) { random.SetRandomSeed(77); }
  // Gives 0 for a missing system as well as for an empty one, so tests that care about the
  // difference look at engine.System themselves.
  size_t Count(int32_t system) {
    RParticleSystem* ps = engine.System(system);
    return ps != nullptr ? ps->Particles.size() : 0;
  }
  CRandomGenerator random;
  CParticleEngine engine;
  CEffects effects;
  REffectRoom room;
};

// The factor is 30 divided by the steps per second, at most 1. A 60 room at 40 fps gives 30 / 40 =
// 0.75, and at 20 fps it is held at 1. A rate a little below the room speed counts as the room
// speed: 35 of 40 gives 30 / 40 and 110 of 120 gives 30 / 120. A rate above it does not count, so
// 30 at 60 fps stays 1.
TEST(EffectStepFactor, FollowsRoomSpeedAndMeasuredFps) {
  const struct {
    int32_t speed, fps;
    double f;
  } cases[] = {{30, 30, 1}, {30, 60, 1}, {60, 60, 0.5}, {60, 40, 0.75}, {60, 20, 1}, {40, 35, 0.75}, {120, 110, 0.25}};
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(CEffects::StepFactor(c.speed, c.fps), c.f) << c.speed << " " << c.fps;
}

TEST_F(Effects, AboveAndBelowGoToTheirOwnSystems) {
  effects.Create(engine, random, true, kRing, 10, 20, 1, 255, room);
  // The first effect sets up both systems, even though only the one asked for receives particles.
  ASSERT_NE(engine.System(effects.Above), nullptr);
  ASSERT_NE(engine.System(effects.Below), nullptr);
  EXPECT_EQ(engine.System(effects.Above)->Depth, -100000);
  EXPECT_EQ(engine.System(effects.Below)->Depth, 100000);
  EXPECT_EQ(Count(effects.Above), 1u);
  EXPECT_EQ(Count(effects.Below), 0u);
  const RParticle& ring = engine.System(effects.Above)->Particles[0];
  EXPECT_EQ(ring.X, 10);
  EXPECT_EQ(ring.Y, 20);
  EXPECT_EQ(ring.Color, 255);
  effects.Create(engine, random, false, kExplosion, 0, 0, 1, 255, room);
  // The cloud in the colour asked for, the core black.
  ASSERT_EQ(Count(effects.Below), 21u);
  // Of the 21 particles the first 20 form the cloud and the last one is the core, so the core sits
  // at index 20.
  EXPECT_EQ(engine.System(effects.Below)->Particles[0].Color, 255);
  EXPECT_EQ(engine.System(effects.Below)->Particles[20].Color, 0);
  effects.Clear(engine);
  EXPECT_EQ(Count(effects.Above), 0u);
  EXPECT_EQ(Count(effects.Below), 0u);
  // Clearing removes the particles but keeps the systems for the next effect.
  EXPECT_NE(engine.System(effects.Above), nullptr);
}

TEST_F(Effects, SizesPickTheirTypesAndCounts) {
  struct Case {
    int32_t kind, size;
    size_t count;
  };
  // Size -3 gives the 150 particles of the medium firework, and the unknown kinds 12 and -1 give
  // none.
  const std::vector<Case> cases = {
      {kExplosion, 0, 21}, {kExplosion, 2, 21}, {kRing, 5, 1},    {kFirework, 0, 75}, {kFirework, 1, 150},
      {kFirework, 2, 250}, {kFirework, -3, 150}, {kSmoke, 0, 6},  {kSmokeUp, 2, 16},   {kStar, 1, 1},
      {kSpark, 1, 1},      {kFlare, 1, 1},      {kCloud, 2, 1},   {kRain, 1, 5},       {kSnow, 2, 7},
      {12, 1, 0},          {-1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " size " + std::to_string(c.size));
    // Without this the counts of earlier rows would add up in the same system.
    effects.Clear(engine);
    effects.Create(engine, random, true, c.kind, 50, 50, c.size, 0, room);
    EXPECT_EQ(Count(effects.Above), c.count);
  }
  // A size other than 0 and 2 is medium.
  effects.Create(engine, random, true, kRing, 0, 0, 5, 0, room);
  // The ring was asked for with size 5 but is found under size 1.
  const RParticleType* ring = engine.Type(effects.TypeOf(kRing, 1));
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->LifeMin, 13);
  EXPECT_EQ(ring->LifeMax, 15);
  EXPECT_DOUBLE_EQ(ring->SizeIncr, 0.25);
  EXPECT_EQ(ring->Shape, 6);
}

TEST_F(Effects, AnUnknownKindMakesNothingAtAll) {
  effects.Create(engine, random, true, 12, 0, 0, 1, 0, room);
  // The kind has to be checked before anything is set up, or a bad kind would leave empty systems
  // and types behind in the game's numbering.
  EXPECT_EQ(engine.SystemCount(), 0);
  EXPECT_EQ(engine.TypeCount(), 0);
}

TEST_F(Effects, FasterRoomsScaleSpeedsAndLives) {
  room.Speed = 60;
  // At 60 steps per second the factor is 0.5: each step covers half the motion, and lives take
  // twice as many steps, so an effect looks the same in real time.
  room.Fps = 60;
  effects.Create(engine, random, true, kRing, 0, 0, 0, 0, room);
  const RParticleType* ring = engine.Type(effects.TypeOf(kRing, 0));
  EXPECT_EQ(ring->LifeMin, 20);
  EXPECT_EQ(ring->LifeMax, 24);
  EXPECT_DOUBLE_EQ(ring->SizeIncr, 0.075);
  effects.Create(engine, random, true, kFirework, 0, 0, 2, 0, room);
  const RParticleType* fw = engine.Type(effects.TypeOf(kFirework, 2));
  EXPECT_DOUBLE_EQ(fw->SpeedMin, 0.25);
  EXPECT_DOUBLE_EQ(fw->SpeedMax, 4);
  EXPECT_DOUBLE_EQ(fw->GravAmount, 0.085);
  EXPECT_EQ(fw->LifeMin, 60);
  // Rain lives long enough to cross the room.
  room.Height = 300;
  effects.Create(engine, random, true, kRain, 0, 0, 1, 0, room);
  EXPECT_EQ(engine.Type(effects.TypeOf(kRain, 1))->LifeMin, 120);
}

TEST_F(Effects, RainAndSnowFallFromAboveTheRoom) {
  room.Width = 200;
  effects.Create(engine, random, false, kRain, 1000, 1000, 2, 0, room);
  // Rain gives 9 particles of this size and snow 7, in that order in one system, which is why
  // index 9 separates them below. The point 1000, 1000 has no influence.
  effects.Create(engine, random, false, kSnow, 1000, 1000, 2, 0, room);
  const auto& parts = engine.System(effects.Below)->Particles;
  ASSERT_EQ(parts.size(), 16u);
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool rain = i < 9;
    // Both kinds start over a stretch of 1.2 times the room width, 240 here. For snow it is
    // shifted left by 60.
    EXPECT_GE(parts[i].X, rain ? 0 : -60);
    EXPECT_LT(parts[i].X, rain ? 240 : 180);
    EXPECT_GE(parts[i].Y, -30);
    EXPECT_LE(parts[i].Y, -11);
  }
  // Directions count anticlockwise with 270 straight down, so 260 falls slightly to the left.
  EXPECT_DOUBLE_EQ(parts[0].Direction, 260);
}

TEST_F(Effects, SmokeSpreadsAroundThePoint) {
  // Size 2 scatters the smoke up to 30 to each side of the point, with the upper end excluded.
  effects.Create(engine, random, true, kSmoke, 100, 100, 2, 0, room);
  for (const RParticle& p : engine.System(effects.Above)->Particles) {
    EXPECT_GE(p.X, 70);
    EXPECT_LT(p.X, 130);
    EXPECT_GE(p.Y, 70);
    EXPECT_LT(p.Y, 130);
  }
}

TEST_F(Effects, DestroyedSystemsAndTypesComeBack) {
  effects.Create(engine, random, true, kStar, 0, 0, 1, 0, room);
  const int32_t above = effects.Above;
  engine.DestroySystem(above);
  engine.DestroyType(effects.TypeOf(kStar, 1));
  // The game takes the freed entries for its own.
  const int32_t mine = engine.CreateSystem();
  // The new system got the very index that effects.Above still holds. Checking only that a system
  // exists there would put the star into the game's own system, so the effects must notice that it
  // is no longer theirs.
  EXPECT_EQ(mine, above);
  effects.Create(engine, random, true, kStar, 0, 0, 1, 0, room);
  EXPECT_NE(effects.Above, mine);
  EXPECT_EQ(engine.System(effects.Above)->Depth, -100000);
  EXPECT_EQ(Count(effects.Above), 1u);
  EXPECT_EQ(Count(mine), 0u);
}

}  // namespace
}  // namespace vorlan
