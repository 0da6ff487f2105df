/*
 * Keeps particle systems and types in two lists of reusable slots and advances the particles step
 * by step. New particles get their starting values from InitParticle, which samples the ranges of
 * their type; after that they hold just the type's index, so editing a type changes particles
 * already alive. UpdateSystem runs its stages in a fixed order, from ageing and motion through
 * deflectors, changers and destroyers to looks, with the streams last. The stages share one random
 * generator, so adding, dropping or reordering a draw changes the values that follow.
 */
#include "particles/particle_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "base/numbers.h"
#include "code/random_generator.h"
#include "graphics/color.h"

namespace vorlan {

namespace particle_math {

// Samples between min and max: evenly by default, with a bell curve around the middle for
// distribution 1, and crowded towards both ends for 2.
double SampleRange(CRandomGenerator& random, int32_t distribution, double min, double max) {
  // Written so that a NaN bound also ends here. An empty or reversed range gives min and uses up
  // no random number.
  if (!(max > min)) return min;
  if (distribution == 1 || distribution == 2) {
    double g = 0;
    for (;;) {
      const double r1 = random.RandomFraction();
      const double r2 = random.RandomFraction();
      // The candidate lies between -3 and 3 and is kept with probability exp(-g * g / 2): near 0
      // almost always, near 3 about once in 90 tries, hence the loop.
      g = (r1 - 0.5) * 6;
      if (std::exp(-g * g * 0.5) > r2) break;
    }
    if (distribution == 1) return min + (max - min) * (g + 3) / 6;
    // Moving the negative half up by 6 splits the peak between the two ends: 0.6 lands at 0.1 of
    // the range, and -0.6 becomes 5.4 and lands at 0.9.
    if (g < 0) g += 6;
    return min + (max - min) * g / 6;
  }
  return min + random.RandomFraction() * (max - min);
}

// A triangle wave between -1 and 1 for m from 0 to below 4 * q. With q = 6, m = 0 gives -1, 6
// gives 0, 12 gives 1 and 18 gives 0 again. A larger m would run below -1, so callers reduce it
// first.
double Wiggle(int64_t m, double q) {
  double o = static_cast<double>(m) / q;
  if (o > 2) o = 4 - o;
  return o - 1;
}

void VectorFromDirection(double length, double dir, double& vx, double& vy) {
  // The right angles exactly: gravity straight down must not drift
  // sideways, and opposite pulls must cancel to a standstill.
  const double quarter = dir / 90;
  // The limit keeps the conversion to an integer in range; infinity equals its own floor and would
  // get through without it.
  if (quarter == std::floor(quarter) && std::fabs(quarter) < 1e15) {
    static constexpr double kCos[4] = {1, 0, -1, 0};
    static constexpr double kSin[4] = {0, 1, 0, -1};
    // The remainder keeps the sign of the quarter, so -90 gives -1, which becomes index 3, the
    // same as 270.
    const int64_t q = static_cast<int64_t>(quarter) % 4;
    const size_t i = static_cast<size_t>(q < 0 ? q + 4 : q);
    vx = length * kCos[i];
    // Y grows downwards, hence the minus: direction 90 moves up and 270 down.
    vy = -length * kSin[i];
    return;
  }
  const double r = dir * std::numbers::pi / 180;
  vx = length * std::cos(r);
  vy = -length * std::sin(r);
}

// The inverse of VectorFromDirection, with the direction brought into 0 to below 360. A zero
// vector gives direction 0, so a particle pulled to a standstill forgets its heading.
void DirectionFromVector(double vx, double vy, double& length, double& dir) {
  length = std::sqrt(vx * vx + vy * vy);
  if (vx != 0) {
    const double c = std::atan2(vy, vx) * 180 / std::numbers::pi;
    // atan2 sees y growing downwards, so its angle is mirrored: vx = 1, vy = 1 gives 45 and
    // becomes 315, right and down.
    dir = c > 0 ? 360 - c : -c;
  } else {
    dir = vy > 0 ? 270 : vy == 0 ? 0 : 90;
  }
  dir -= std::floor(dir / 360) * 360;
  // A tiny negative angle comes back as exactly 360 after the subtraction.
  if (dir >= 360) dir = 0;
}

}  // namespace particle_math

using particle_math::SampleRange;

namespace {

int32_t ColorParam(const RParticleType& t, int i) { return RoundToInt(t.Color[i]); }

int32_t Merge(int32_t c1, int32_t c2, double amount) {
  return static_cast<int32_t>(MergeColors(c1, c2, amount));
}

// The phase of a particle shifted into its wiggle cycle.
int64_t Cycle(const RParticle& p, int64_t phaseFactor, int64_t period) {
  // The random phase starts particles at different points of the cycle. The sum is 64-bit, so it
  // cannot overflow when Age is at its ceiling.
  return (static_cast<int64_t>(p.Age) + phaseFactor * p.Phase) % period;
}

// Position relative to a box, -1..1 across it.
void Normalised(const RBox& b, double x, double y, double& nx, double& ny) {
  nx = 2 * (x - (b.XMin + b.XMax) / 2) / (b.XMax - b.XMin);
  ny = 2 * (y - (b.YMin + b.YMax) / 2) / (b.YMax - b.YMin);
}

// Whether a point lies in the region of a box: 0 the box, 1 the ellipse
// inside it, 2 the diamond; `otherShapes` answers for any other shape.
bool InRegion(const RBox& b, int32_t shape, double x, double y, bool otherShapes) {
  if (!b.Contains(x, y)) return false;
  double nx = 0, ny = 0;
  switch (shape) {
    case 0:
      return true;
    case 1:
      Normalised(b, x, y, nx, ny);
      return nx * nx + ny * ny <= 1;
    case 2:
      Normalised(b, x, y, nx, ny);
      return std::fabs(nx) + std::fabs(ny) <= 1;
    default:
      return otherShapes;
  }
}

// Answers for a particle whose type index lies outside the list, so the update loops need no null
// check.
const RParticleType kDefaultType{};

// Room for n more particles at once; the capacity grows by half at least,
// so a steady stream does not copy the array every step.
void MakeRoom(std::vector<RParticle>& particles, int64_t n) {
  // Callers trim n to at least 1 first; a negative n would turn into a huge size here.
  const size_t need = particles.size() + static_cast<size_t>(n);
  if (need > particles.capacity()) particles.reserve(std::max(need, particles.capacity() + particles.capacity() / 2));
}

}  // namespace

// --- types

int32_t CParticleEngine::CreateType() {
  // Freed slots are used before the list grows, so an index can come to name another type; the new
  // serial marks the difference. Growing the list may move it and invalidates pointers from Type.
  for (size_t i = 0; i < types_.size(); ++i)
    if (!types_[i].Used) {
      types_[i] = RParticleType{};
      types_[i].Used = true;
      types_[i].Serial = ++serial_;
      return static_cast<int32_t>(i);
    }
  types_.push_back(RParticleType{});
  types_.back().Used = true;
  types_.back().Serial = ++serial_;
  return static_cast<int32_t>(types_.size() - 1);
}

RParticleType* CParticleEngine::Type(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(types_.size())) return nullptr;
  RParticleType& t = types_[static_cast<size_t>(index)];
  return t.Used ? &t : nullptr;
}

// Unlike Type, this also answers for a destroyed slot, which holds the defaults. Particles of a
// destroyed type carry on with those, and follow a new type if one later takes the slot.
const RParticleType& CParticleEngine::TypeOf(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(types_.size())) return kDefaultType;
  return types_[static_cast<size_t>(index)];
}

// Frees the slot without erasing it, because erasing would shift the indices of the types behind
// it.
void CParticleEngine::DestroyType(int64_t index) {
  if (RParticleType* t = Type(index)) *t = RParticleType{};
}

void CParticleEngine::ClearType(int64_t index) {
  if (RParticleType* t = Type(index)) {
    const uint64_t serial = t->Serial;
    *t = RParticleType{};
    t->Used = true;
    t->Serial = serial;
  }
}

// --- systems

int32_t CParticleEngine::CreateSystem() {
  // Slots are reused as for types. Both lists draw on one counter, so a system and a type never
  // share a serial.
  for (size_t i = 0; i < systems_.size(); ++i)
    if (!systems_[i].Used) {
      systems_[i] = RParticleSystem{};
      systems_[i].Used = true;
      systems_[i].Serial = ++serial_;
      return static_cast<int32_t>(i);
    }
  systems_.push_back(RParticleSystem{});
  systems_.back().Used = true;
  systems_.back().Serial = ++serial_;
  return static_cast<int32_t>(systems_.size() - 1);
}

RParticleSystem* CParticleEngine::System(int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(systems_.size())) return nullptr;
  RParticleSystem& s = systems_[static_cast<size_t>(index)];
  return s.Used ? &s : nullptr;
}

void CParticleEngine::DestroySystem(int64_t index) {
  if (RParticleSystem* s = System(index)) *s = RParticleSystem{};
}

// Puts depth, automatic updating and drawing back to the defaults and drops the particles and
// elements, while the index stays valid.
void CParticleEngine::ClearSystem(int64_t index) {
  if (RParticleSystem* s = System(index)) {
    const uint64_t serial = s->Serial;
    *s = RParticleSystem{};
    s->Used = true;
    s->Serial = serial;
  }
}

// The serial counter is not reset, so a serial remembered from before cannot match anything
// created later. The effects depend on this to notice that their systems and types are gone.
void CParticleEngine::Reset() {
  systems_.clear();
  types_.clear();
}

// --- particles

void CParticleEngine::UpdateColor(RParticle& p, const RParticleType& t) {
  // Newborn particles take their colour here, and this branch also keeps a zero life out of the
  // divisions below. The random kinds keep the colour drawn here, since later calls change just
  // the two- and three-colour kinds.
  if (p.Age < 1 || p.Life < 1) {
    switch (t.ColorKind) {
      case color_kind::kRgb:
      case color_kind::kHsv: {
        int32_t c[3];
        for (int i = 0; i < 3; ++i)
          c[i] = RoundToInt(SampleRange(random_, 0, ColorParam(t, 2 * i), ColorParam(t, 2 * i + 1)));
        // Channels wrap instead of being clamped, so 300 becomes 44; the first one goes into the
        // low byte.
        if (t.ColorKind == color_kind::kRgb)
          p.Color = (c[0] & 255) + 256 * (c[1] & 255) + 65536 * (c[2] & 255);
        else
          p.Color = MakeColorHsv(c[0], c[1], c[2]);
        break;
      }
      case color_kind::kMix: {
        const double f = random_.RandomFraction();
        p.Color = Merge(ColorParam(t, 0), ColorParam(t, 1), f);
        break;
      }
      default:
        p.Color = ColorParam(t, 0);
        break;
    }
    return;
  }
  if (t.ColorKind == color_kind::kTwo) {
    const double f = std::min(static_cast<double>(p.Age) / p.Life, 1.0);
    p.Color = Merge(ColorParam(t, 0), ColorParam(t, 1), f);
  } else if (t.ColorKind == color_kind::kThree) {
    // Runs from 0 to 2 over a life, 1 being the middle colour. Age 15 of 20 gives 1.5, halfway
    // between the second and third colours.
    const double f = std::min(2.0 * p.Age / p.Life, 2.0);
    p.Color = f >= 1 ? Merge(ColorParam(t, 1), ColorParam(t, 2), f - 1) : Merge(ColorParam(t, 0), ColorParam(t, 1), f);
  }
}

void CParticleEngine::InitParticle(RParticle& p, int32_t typeIndex, const RParticleType& t, double x, double y) {
  p.Alive = true;
  p.Type = typeIndex;
  p.X = p.XPrev = x;
  p.Y = p.YPrev = y;
  p.Speed = SampleRange(random_, 0, t.SpeedMin, t.SpeedMax);
  p.Direction = SampleRange(random_, 0, t.DirMin, t.DirMax);
  p.Angle = SampleRange(random_, 0, t.AngMin, t.AngMax);
  p.Life = RoundToInt(SampleRange(random_, 0, t.LifeMin, t.LifeMax));
  // Must come before UpdateColor, which picks a starting colour only while the age is below 1.
  p.Age = 0;
  UpdateColor(p, t);
  p.Alpha = t.Alpha1;
  p.Size = SampleRange(random_, 0, t.SizeMin, t.SizeMax);
  p.Image = t.RandomImage ? random_.RandomBelow(10000) : 0;
  // Shifts the wiggle cycles, so particles born together do not sway in unison.
  p.Phase = random_.RandomBelow(100000);
}

void CParticleEngine::Append(RParticleSystem& ps, int32_t typeIndex, const RParticleType& t, double x, double y) {
  if (static_cast<int64_t>(ps.Particles.size()) >= kMaxParticlesPerSystem) return;
  RParticle p;
  InitParticle(p, typeIndex, t, x, y);
  ps.Particles.push_back(p);
}

void CParticleEngine::CreateParticles(int64_t system, int64_t type, int64_t n, double x, double y,
                                      std::optional<int32_t> color) {
  RParticleSystem* ps = System(system);
  const RParticleType* t = Type(type);
  if (ps == nullptr || t == nullptr || n < 1) return;
  // Trimmed to the room left before any memory is reserved, so a huge request costs no more than a
  // full system.
  n = std::min<int64_t>(n, kMaxParticlesPerSystem - static_cast<int64_t>(ps->Particles.size()));
  if (n < 1) return;
  MakeRoom(ps->Particles, n);
  for (int64_t i = 0; i < n; ++i) {
    Append(*ps, static_cast<int32_t>(type), *t, x, y);
    // The last particle is the one just added only because n was trimmed to fit; had Append
    // refused, this would recolour an older one.
    if (color) ps->Particles.back().Color = *color;
  }
}

void CParticleEngine::ClearParticles(int64_t system) {
  if (RParticleSystem* ps = System(system)) {
    ps->Particles.clear();
    // Clearing alone would keep the capacity, which a big burst can leave large.
    ps->Particles.shrink_to_fit();
  }
}

// Emits n particles within the emitter's region. A negative n is a chance instead: -5 emits one
// particle in about a fifth of the calls.
void CParticleEngine::Burst(int64_t system, int64_t emitter, int64_t type, int64_t n) {
  RParticleSystem* ps = System(system);
  if (ps == nullptr) return;
  const REmitter* found = FindElement(ps->Emitters, emitter);
  if (found == nullptr) return;
  const REmitter e = *found;
  if (n < 0) {
    // Capped before narrowing, as cutting off the upper bits could turn a very small chance into a
    // large one.
    const uint32_t chance = static_cast<uint32_t>(std::min<int64_t>(-n, std::numeric_limits<uint32_t>::max()));
    if (random_.RandomBelowUnsigned(chance) != 0) return;
    n = 1;
  }
  n = std::min<int64_t>(n, kMaxParticlesPerSystem - static_cast<int64_t>(ps->Particles.size()));
  if (n < 1) return;
  // With no such type nothing will be added, so no memory is reserved for it.
  if (Type(type) != nullptr) MakeRoom(ps->Particles, n);
  const RBox& b = e.Box;
  // Counts accepted points only: a point outside the region is drawn again, so the full number is
  // still reached.
  for (int64_t placed = 0; placed < n;) {
    double g = SampleRange(random_, e.Distribution, 0, 1);
    double l = SampleRange(random_, e.Distribution, 0, 1);
    if (e.Distribution == 2 && e.Shape != 3) {
      // One coordinate stays uniform, so particles crowd towards the sides
      // of the region rather than its corners.
      if (random_.RandomFraction() >= 0.5)
        l = SampleRange(random_, 0, 0, 1);
      else
        g = SampleRange(random_, 0, 0, 1);
    }
    // Both coordinates run from 0 to 1 around a centre of 0.5. The point (0.9, 0.9) gives 0.16 +
    // 0.16 = 0.32, above the squared radius 0.25, and is rejected.
    if (e.Shape == 1 && (g - 0.5) * (g - 0.5) + (l - 0.5) * (l - 0.5) > 0.25) continue;
    if (e.Shape == 2 && std::fabs(g - 0.5) + std::fabs(l - 0.5) > 0.5) continue;
    const double x = b.XMin + g * (b.XMax - b.XMin);
    // Shape 3 uses one coordinate for both axes, which puts the particles on the diagonal from the
    // minimum corner to the maximum.
    const double y = e.Shape == 3 ? b.YMin + g * (b.YMax - b.YMin) : b.YMin + l * (b.YMax - b.YMin);
    CreateParticles(system, type, 1, x, y);
    ++placed;
  }
}

void CParticleEngine::Spawn(int64_t system, int32_t type, int32_t number, double x, double y) {
  // Widened first, because the lowest 32-bit value has no positive counterpart to negate to.
  int64_t k = number;
  if (k < 0) k = random_.RandomBelowUnsigned(static_cast<uint32_t>(-k)) == 0 ? 1 : 0;
  if (k >= 1) CreateParticles(system, type, k, x, y);
}

// Stages mark particles and sweep them out afterwards in one pass, so nothing is erased in the
// middle of a loop; survivors keep their order.
void CParticleEngine::RemoveDead(RParticleSystem& ps) {
  std::erase_if(ps.Particles, [](const RParticle& p) { return !p.Alive; });
}

void CParticleEngine::UpdateSystem(int64_t system) {
  using particle_math::DirectionFromVector;
  using particle_math::VectorFromDirection;
  using particle_math::Wiggle;
  RParticleSystem* ps = System(system);
  if (ps == nullptr) return;
  std::vector<RParticle>& parts = ps->Particles;

  // Ageing, death and step spawns; the spawned take no part in this stage.
  const size_t present = parts.size();
  bool anyDead = false;
  for (size_t i = 0; i < present; ++i) {
    RParticle& p = parts[i];
    // Stops at the largest value instead of overflowing.
    if (p.Age < std::numeric_limits<int32_t>::max()) ++p.Age;
    const RParticleType& t = TypeOf(p.Type);
    // Copied because Spawn may add to this same list and move it; p must not be used after the
    // call.
    const double x = p.X, y = p.Y;
    if (p.Age >= p.Life) {
      p.Alive = false;
      anyDead = true;
      Spawn(system, t.DeathType, t.DeathNumber, x, y);
    } else {
      Spawn(system, t.StepType, t.StepNumber, x, y);
    }
  }
  // Comes before the motion, so the dead move no further, while particles spawned above already
  // move in this step.
  if (anyDead) RemoveDead(*ps);

  // Motion.
  const bool attractors = !ps->Attractors.empty();
  for (RParticle& p : parts) {
    const RParticleType& t = TypeOf(p.Type);
    p.XPrev = p.X;
    p.YPrev = p.Y;
    p.Speed += t.SpeedIncr;
    // Slowing down ends at a standstill and never turns into moving backwards.
    if (p.Speed < 0) p.Speed = 0;
    p.Direction += t.DirIncr;
    p.Angle += t.AngIncr;
    // Collects pulls that shift the position in this step only. Gravity and additive attractors go
    // into the velocity instead and stay in speed and direction.
    double ex = 0, ey = 0;
    if (t.GravAmount != 0 || attractors) {
      double vx = 0, vy = 0;
      VectorFromDirection(p.Speed, p.Direction, vx, vy);
      if (t.GravAmount != 0) {
        double gx = 0, gy = 0;
        VectorFromDirection(t.GravAmount, t.GravDir, gx, gy);
        vx += gx;
        vy += gy;
      }
      for (const RAttractor& a : ps->Attractors) {
        if (!a.Used) continue;
        const double dx = a.X - p.X, dy = a.Y - p.Y;
        const double d = std::sqrt(dx * dx + dy * dy);
        // The negated comparison skips a NaN distance too, and the zero tests protect the two
        // divisions below.
        if (!(d <= a.Dist) || d == 0 || a.Force == 0 || a.Dist == 0) continue;
        // Dividing by the distance makes the pull as long as the force. At distance 25 of 100,
        // fall is 0.75, so kind 1 pulls with 0.75 of the force and kind 2 with 0.5625.
        double scale = a.Force / d;
        const double fall = (a.Dist - d) / a.Dist;
        if (a.Kind == 1) scale *= fall;
        if (a.Kind == 2) scale *= fall * fall;
        if (a.Additive) {
          vx += dx * scale;
          vy += dy * scale;
        } else {
          ex += dx * scale;
          ey += dy * scale;
        }
      }
      DirectionFromVector(vx, vy, p.Speed, p.Direction);
    }
    // The wiggles bend this move only.
    const double dw = Wiggle(Cycle(p, 3, 24), 6);
    // The period must be four times the divisor, as Wiggle expects: 20 and 5 here, 24 and 6 above.
    // With unequal periods the combined sway repeats only after 120 steps.
    const double sw = Wiggle(Cycle(p, 4, 20), 5);
    double mx = 0, my = 0;
    VectorFromDirection(p.Speed + sw * t.SpeedWiggle, p.Direction + dw * t.DirWiggle, mx, my);
    p.X += mx + ex;
    p.Y += my + ey;
  }

  // Deflectors.
  for (const RDeflector& d : ps->Deflectors) {
    if (!d.Used || !d.Box.Valid()) continue;
    for (RParticle& p : parts) {
      if (!d.Box.Contains(p.X, p.Y)) continue;
      if (d.Kind == 1) {
        // Mirrors left and right: 30 becomes 150, while 225 becomes -45 and then 315.
        p.Direction = 180 - p.Direction;
        if (p.Direction < 0) p.Direction += 360;
        // Turns this step's move around the previous position: from 10 to 14 becomes from 10 to 6.
        p.X = p.XPrev - (p.X - p.XPrev);
      } else {
        p.Direction = 360 - p.Direction;
        p.Y = p.YPrev - (p.Y - p.YPrev);
      }
      p.Speed -= d.Friction;
      if (p.Speed < 0) p.Speed = 0;
    }
  }

  // Changers. A changer into a type that does not exist leaves the
  // particles alone: there is nothing to take their new properties from.
  for (const RChanger& c : ps->Changers) {
    if (!c.Used || !c.Box.Valid()) continue;
    const RParticleType* into = Type(c.Type2);
    if (into == nullptr) continue;
    for (RParticle& p : parts) {
      // For a changer an unknown shape means the whole box; destroyers pass false, so there it
      // matches nothing.
      if (p.Type != c.Type1 || !InRegion(c.Box, c.Shape, p.X, p.Y, true)) continue;
      RParticle fresh;
      // A full set of values is drawn even when only some are used, so the kind of changer does
      // not alter how many random numbers go by.
      InitParticle(fresh, c.Type2, *into, p.X, p.Y);
      p.Type = c.Type2;
      if (c.Kind == 0) {
        // Starts the particle over with age 0 and a new life. The other kinds keep its age and
        // life and take over only looks or only motion.
        p = fresh;
      } else if (c.Kind == 1) {
        p.Color = fresh.Color;
        p.Alpha = fresh.Alpha;
        p.Size = fresh.Size;
        p.Image = fresh.Image;
        p.Angle = fresh.Angle;
      } else {
        p.Speed = fresh.Speed;
        p.Direction = fresh.Direction;
      }
    }
  }

  // Destroyers.
  if (!ps->Destroyers.empty()) {
    bool destroyed = false;
    for (const RDestroyer& d : ps->Destroyers) {
      if (!d.Used || !d.Box.Valid()) continue;
      for (RParticle& p : parts)
        if (p.Alive && InRegion(d.Box, d.Shape, p.X, p.Y, false)) {
          p.Alive = false;
          destroyed = true;
        }
    }
    if (destroyed) RemoveDead(*ps);
  }

  // Size, colour and alpha by age.
  for (RParticle& p : parts) {
    const RParticleType& t = TypeOf(p.Type);
    p.Size += t.SizeIncr;
    if (p.Size < 0) p.Size = 0;
    UpdateColor(p, t);
    // Half a life is 1 and a whole one 2; a life below 1 counts as halfway.
    const double f = p.Life < 1 ? 1.0 : 2.0 * p.Age / p.Life;
    // Age 5 of 20 gives f = 0.5, midway between the first two values. Both formulas give Alpha2 at
    // f = 1, so the fade has no jump.
    p.Alpha = f >= 1 ? (2 - f) * t.Alpha2 + (f - 1) * t.Alpha3 : (1 - f) * t.Alpha1 + f * t.Alpha2;
  }

  // Streams; their particles are drawn where they are born.
  for (size_t i = 0; i < ps->Emitters.size(); ++i) {
    const REmitter& e = ps->Emitters[i];
    // A negative number passes as well, since Burst takes it as a chance.
    if (e.Used && e.Number != 0) Burst(system, static_cast<int64_t>(i), e.StreamType, e.Number);
  }
}

void CParticleEngine::UpdateAllSystems() {
  for (size_t i = 0; i < systems_.size(); ++i)
    if (systems_[i].Used && systems_[i].AutoUpdate) UpdateSystem(static_cast<int64_t>(i));
}

// Gives kNoParticleDepth when no automatically drawn system lies at or below the limit. Otherwise
// the result can go to SystemsNear to collect the systems at that depth.
double CParticleEngine::HighestDepthAtMost(double limit) const {
  double best = kNoParticleDepth;
  for (const RParticleSystem& s : systems_)
    if (s.Used && s.AutoDraw && s.Depth <= limit && s.Depth > best) best = s.Depth;
  return best;
}

void CParticleEngine::SystemsNear(double depth, double band, std::vector<int32_t>& out) const {
  out.clear();
  for (size_t i = 0; i < systems_.size(); ++i) {
    const RParticleSystem& s = systems_[i];
    // The band is open at the lower end: depth 100 with band 1 takes systems above 99 up to and
    // including 100, so adjoining bands never list one twice.
    if (s.Used && s.AutoDraw && s.Depth > depth - band && s.Depth <= depth) out.push_back(static_cast<int32_t>(i));
  }
}

}  // namespace vorlan
