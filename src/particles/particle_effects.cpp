// The simple effects: ready-made bursts in two private systems.
#include <algorithm>
#include <array>

#include "base/numbers.h"
#include "code/random_generator.h"
#include "particles/particles.h"

namespace vorlan {

namespace {

using namespace effect_kind;

// Where the types of each kind start in the private list; the explosion
// has two types per size, rain and snow one for all sizes.
constexpr int32_t kFirstType[kCount] = {0, 6, 9, 12, 15, 18, 21, 24, 27, 30, 33, 34};
// The last kind starts at 34 and takes one slot. Giving a kind more slots moves each start after
// it and this total.
constexpr int32_t kTypeCount = 35;

constexpr int32_t kShapeLine = 3, kShapeStar = 4, kShapeRing = 6, kShapeFlare = 8, kShapeSpark = 9,
                  kShapeExplosion = 10, kShapeSnow = 13;

// Sizes other than 0 and 2 count as the middle one, so -4, 1 and 7 all give 1 and the result fits
// the three-entry tables.
int32_t SizeIndex(int32_t size) { return size == 0 ? 0 : size == 2 ? 2 : 1; }

// Settings of one private type, applied on its defaults.
struct Setup {
  // Refers to the engine's own type, so settings take effect there at once. Creating another type
  // may move the engine's list, so a Setup must not be kept across that.
  RParticleType& t;
  // The step factor: at 0.5 speeds and growth are halved and lives doubled, so an effect looks
  // alike at twice the steps.
  double f;
  Setup& Shape(int32_t shape) {
    t.Shape = shape;
    return *this;
  }
  Setup& Size(double min, double max, double incrPerStep = 0) {
    t.SizeMin = min;
    t.SizeMax = max;
    t.SizeIncr = incrPerStep * f;
    return *this;
  }
  Setup& Speed(double min, double max, double incrPerStep = 0) {
    t.SpeedMin = min * f;
    t.SpeedMax = max * f;
    t.SpeedIncr = incrPerStep * f;
    return *this;
  }
  Setup& Direction(double min, double max, double wiggle = 0) {
    t.DirMin = min;
    t.DirMax = max;
    t.DirWiggle = wiggle;
    return *this;
  }
  Setup& RandomAngle() {
    t.AngMin = 0;
    t.AngMax = 360;
    return *this;
  }
  Setup& Alpha(double birth, double death) {
    t.Alpha1 = birth;
    // The middle value is the mean of the ends, which makes the engine's two-part fade one
    // straight line: 0.6 to 0 passes through 0.3.
    t.Alpha2 = (birth + death) / 2;
    t.Alpha3 = death;
    return *this;
  }
  // Lives count steps at 30 a second.
  Setup& Life(double min, double max) {
    // Divided where speeds are multiplied: at a factor of 0.5 a life of 10 to 15 steps becomes 20
    // to 30.
    t.LifeMin = RoundToInt(min / f);
    t.LifeMax = RoundToInt(max / f);
    return *this;
  }
};

}  // namespace

// Converts amounts per step at 30 steps a second to the current rate. Speed 60 with fps 60 has a
// ratio of 1 and gives 30 / 60 = 0.5; speed 60 with fps 40 has a ratio of 1.5, so the slower fps
// decides and gives 0.75. With either value at 30 or below nothing is scaled, which also keeps
// zero out of the divisions.
double CEffects::StepFactor(int32_t roomSpeed, int32_t fps) {
  if (roomSpeed < 31 || fps < 31) return 1;
  const double s = roomSpeed, p = fps;
  return s / p < 1.2 ? 30 / s : 30 / p;
}

// Gives the engine's index for a slot, or -1 for an unknown kind or before EnsureTypes has run.
// The explosion at size 2, part 1 is slot 0 + 2 * 2 + 1 = 5, the last before the next kind starts
// at 6.
int32_t CEffects::TypeOf(int32_t kind, int32_t size, int32_t part) const {
  if (types_.empty() || kind < 0 || kind >= kCount) return -1;
  int32_t at = kFirstType[kind];
  if (kind == kExplosion) at += 2 * SizeIndex(size) + (part == 1 ? 1 : 0);
  else if (kind != kRain && kind != kSnow) at += SizeIndex(size);
  return types_[static_cast<size_t>(at)];
}

namespace {

// The engine reuses freed slots, so a remembered index may by now name something the game created.
// The serial tells the two apart.
bool Own(const RParticleSystem* ps, uint64_t serial) { return ps != nullptr && ps->Serial == serial; }
bool Own(const RParticleType* t, uint64_t serial) { return t != nullptr && t->Serial == serial; }

}  // namespace

void CEffects::EnsureSystems(CParticleEngine& engine) {
  // A game may destroy an effect system; it comes back with its depth.
  if (!Own(engine.System(Below), belowSerial_)) {
    Below = engine.CreateSystem();
    // Looked up by index after the creation, because creating a system may move the list and leave
    // older pointers dangling.
    engine.System(Below)->Depth = kBelowDepth;
    belowSerial_ = engine.System(Below)->Serial;
  }
  if (!Own(engine.System(Above), aboveSerial_)) {
    Above = engine.CreateSystem();
    engine.System(Above)->Depth = kAboveDepth;
    aboveSerial_ = engine.System(Above)->Serial;
  }
}

void CEffects::EnsureTypes(CParticleEngine& engine) {
  if (types_.empty()) {
    // Index -1 finds no type, so the first call creates all 35 and later calls replace just those
    // that were destroyed.
    types_.resize(kTypeCount, -1);
    typeSerials_.resize(kTypeCount, 0);
  }
  for (size_t i = 0; i < types_.size(); ++i)
    if (!Own(engine.Type(types_[i]), typeSerials_[i])) {
      types_[i] = engine.CreateType();
      typeSerials_[i] = engine.Type(types_[i])->Serial;
    }
}

// Empties both systems but keeps them and the types. A system the game now has in one of these
// slots is left alone.
void CEffects::Clear(CParticleEngine& engine) {
  if (Own(engine.System(Below), belowSerial_)) engine.ClearParticles(Below);
  if (Own(engine.System(Above), aboveSerial_)) engine.ClearParticles(Above);
}

// Sets the types of the kind up anew on each call, as size and step rate may differ from the last
// one. Particles look their type up at each step, so those still alive from an earlier call that
// used the same slot follow the new settings.
void CEffects::Create(CParticleEngine& engine, CRandomGenerator& random, bool above, int32_t kind, double x,
                      double y, int32_t size, int32_t color, const REffectRoom& room) {
  if (kind < 0 || kind >= kCount) return;
  EnsureSystems(engine);
  EnsureTypes(engine);
  const int32_t system = above ? Above : Below;
  const int32_t s = SizeIndex(size);
  const double f = StepFactor(room.Speed, room.Fps);
  auto setup = [&](int32_t part) {
    const int32_t type = TypeOf(kind, size, part);
    // Wipes what the previous call set but keeps the serial, so EnsureTypes still recognises the
    // type as its own.
    engine.ClearType(type);
    return Setup{*engine.Type(type), f};
  };
  auto emit = [&](int32_t part, int64_t n, double px, double py, int32_t c) {
    engine.CreateParticles(system, TypeOf(kind, size, part), n, px, py, c);
  };

  switch (kind) {
    case kExplosion: {
      const double sizes[3] = {0.1, 0.3, 0.4};
      const double lives[3][2] = {{10, 15}, {12, 17}, {15, 20}};
      setup(0)
          .Shape(kShapeExplosion)
          .RandomAngle()
          .Size(sizes[s], sizes[s], std::array{0.05, 0.1, 0.2}[s])
          .Direction(0, 360)
          .Speed(std::array{2.0, 4.0, 7.0}[s], std::array{2.0, 4.0, 7.0}[s], std::array{-0.1, -0.18, -0.2}[s])
          .Alpha(0.6, 0)
          .Life(lives[s][0], lives[s][1]);
      const double coreLife = std::array{15.0, 17.0, 20.0}[s];
      setup(1)
          .Shape(kShapeExplosion)
          .RandomAngle()
          .Size(sizes[s], sizes[s], std::array{0.1, 0.2, 0.4}[s])
          .Alpha(0.8, 0)
          .Life(coreLife, coreLife);
      emit(0, 20, x, y, color);
      // The core is always drawn in colour 0; the caller's colour goes to the 20 flying pieces.
      emit(1, 1, x, y, 0);
      break;
    }
    case kRing:
    case kEllipse: {
      const double lives[3][2] = {{10, 12}, {13, 15}, {18, 20}};
      // Growth shrinks by the factor that lengthens the life, so the final size hardly depends on
      // the step rate: a large ring grows 0.4 a step for about 20 steps, to nearly 8.
      const double grow = kind == kRing ? std::array{0.15, 0.25, 0.4}[s] : std::array{0.2, 0.35, 0.6}[s];
      Setup t = setup(0).Shape(kShapeRing).Size(0, 0, grow).Alpha(1, 0).Life(lives[s][0], lives[s][1]);
      if (kind == kEllipse) t.t.YScale = 0.5;
      emit(0, 1, x, y, color);
      break;
    }
    case kFirework: {
      const double lives[3][2] = {{15, 25}, {20, 30}, {30, 40}};
      Setup t = setup(0)
                    .Shape(kShapeFlare)
                    .Size(0.1, 0.2)
                    .Direction(0, 360)
                    .Speed(0.5, std::array{3.0, 6.0, 8.0}[s])
                    .Alpha(1, 0.4)
                    .Life(lives[s][0], lives[s][1]);
      // Set past the Setup methods, so the step factor has to be applied by hand.
      t.t.GravAmount = std::array{0.1, 0.15, 0.17}[s] * f;
      t.t.GravDir = 270;
      emit(0, std::array{75, 150, 250}[s], x, y, color);
      break;
    }
    case kSmoke:
    case kSmokeUp: {
      const double sizes[3][2] = {{0.2, 0.4}, {0.4, 0.7}, {0.4, 1.0}};
      const double life = std::array{25.0, 30.0, 50.0}[s];
      Setup t = setup(0)
                    .Shape(kShapeExplosion)
                    .Size(sizes[s][0], sizes[s][1], -0.01)
                    .Alpha(0.4, 0)
                    .Life(life, life);
      if (kind == kSmokeUp) {
        const double speeds[3][2] = {{3, 4}, {5, 6}, {6, 7}};
        t.Direction(90, 90).Speed(speeds[s][0], speeds[s][1]);
      }
      // Half the side of the square the puffs scatter over: with 30 they start from 30 left of the
      // point to just under 30 right of it.
      const int32_t d = std::array{5, 15, 30}[s];
      for (int32_t i = std::array{6, 11, 16}[s]; i > 0; --i) {
        const double px = x - d + random.RandomBelow(2 * d);
        const double py = y - d + random.RandomBelow(2 * d);
        emit(0, 1, px, py, color);
      }
      break;
    }
    case kStar:
    case kSpark:
    case kFlare: {
      const int32_t shape = kind == kStar ? kShapeStar : kind == kSpark ? kShapeSpark : kShapeFlare;
      const double sz = std::array{0.4, 0.75, 1.2}[s];
      const double life = std::array{20.0, 25.0, 30.0}[s];
      // The shrinking used up over a life equals the starting size: 0.02 * 20 = 0.4, 0.03 * 25 =
      // 0.75, 0.04 * 30 = 1.2. The particle fades to nothing as it dies, so these tables have to
      // change together.
      setup(0).Shape(shape).Size(sz, sz, -std::array{0.02, 0.03, 0.04}[s]).RandomAngle().Life(life, life);
      emit(0, 1, x, y, color);
      break;
    }
    case kCloud: {
      const double sz = std::array{2.0, 4.0, 8.0}[s];
      Setup t = setup(0).Shape(kShapeExplosion).Size(sz, sz).Life(100, 100);
      t.t.YScale = 0.5;
      // Set one by one, because Alpha(0, 0) would make the middle 0 as well and the cloud would
      // never show.
      t.t.Alpha1 = 0;
      t.t.Alpha2 = 0.3;
      t.t.Alpha3 = 0;
      emit(0, 1, x, y, color);
      break;
    }
    case kRain: {
      // Long enough to cross the room: a height of 480 gives 96 steps at 30 a second, and at speed
      // 7 a drop falls about 660.
      const double life = room.Height * 0.2;
      Setup t = setup(0).Shape(kShapeLine).Size(0.2, 0.3).Direction(260, 260).Speed(7, 7).Alpha(0.4, 0.4).Life(life, life);
      t.t.AngRelative = true;
      for (int32_t i = std::array{2, 5, 9}[s]; i > 0; --i) {
        // Direction 260 leans to the left, so drops also start up to a fifth of the width beyond
        // the right edge; otherwise the lower right would stay dry.
        const double px = random.RandomFraction() * 1.2 * room.Width;
        const double py = random.RandomBelow(20) - 30;
        emit(0, 1, px, py, color);
      }
      break;
    }
    case kSnow: {
      // Snow falls at less than half the speed of rain and needs the longer life: even 2.5 a step
      // covers 1.25 heights of path.
      const double life = room.Height * 0.5;
      setup(0)
          .Shape(kShapeSnow)
          .Size(0.1, 0.25)
          .Alpha(0.6, 0.6)
          .RandomAngle()
          .Direction(240, 300, 20)
          .Speed(2.5, 3)
          .Life(life, life);
      for (int32_t i = std::array{1, 3, 7}[s]; i > 0; --i) {
        // Flakes drift both ways, so the range starts 60 left of the room as well as ending beyond
        // its right edge in wide rooms.
        const double px = random.RandomFraction() * 1.2 * room.Width - 60;
        const double py = random.RandomBelow(20) - 30;
        emit(0, 1, px, py, color);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace vorlan
