#pragma once
// The particle engine: particle types, particle systems with their live
// particles and the elements acting on them (emitters, attractors,
// destroyers, deflectors, changers), and the step that advances a system.
// Types and systems are found by index; entries are reused once freed and
// the tables never shrink while a game runs. Every random draw comes from
// the game's one generator, in a fixed order, so a seed repeats the
// particles exactly.
#include <cstdint>
#include <optional>
#include <vector>

namespace vorlan {

class CRandomGenerator;

inline constexpr int32_t kParticleShapeCount = 14;
// The depth queries answer this when no system is drawn automatically.
inline constexpr double kNoParticleDepth = -1000000000;
// A system never holds more particles than this: a game asking for two
// billion particles (or a type spawning itself every step) would otherwise
// take all memory. Creation stops quietly at the limit.
inline constexpr int64_t kMaxParticlesPerSystem = 500000;

struct RParticleType {
  bool Used = false;
  // Which creation made the entry: whoever keeps an index can tell its own
  // entry from a reused one.
  uint64_t Serial = 0;
  int32_t Sprite = -1;
  bool Animate = true;
  bool Stretch = false;
  bool RandomImage = false;
  int32_t Shape = 0;
  double SizeMin = 1, SizeMax = 1, SizeIncr = 0, SizeWiggle = 0;
  double XScale = 1, YScale = 1;
  int32_t LifeMin = 100, LifeMax = 100;
  int32_t DeathType = 0, DeathNumber = 0;
  int32_t StepType = 0, StepNumber = 0;
  double SpeedMin = 0, SpeedMax = 0, SpeedIncr = 0, SpeedWiggle = 0;
  double DirMin = 0, DirMax = 0, DirIncr = 0, DirWiggle = 0;
  double GravAmount = 0, GravDir = 270;
  double AngMin = 0, AngMax = 0, AngIncr = 0, AngWiggle = 0;
  bool AngRelative = false;
  int32_t ColorKind = 0;
  double Color[6] = {16777215, 16777215, 16777215, 0, 0, 0};
  double Alpha1 = 1, Alpha2 = 1, Alpha3 = 1;
  bool Additive = false;
};

// Colour kinds of a type.
namespace color_kind {
inline constexpr int32_t kOne = 0;
inline constexpr int32_t kTwo = 1;
inline constexpr int32_t kThree = 2;
inline constexpr int32_t kRgb = 3;
inline constexpr int32_t kHsv = 4;
inline constexpr int32_t kMix = 5;
}  // namespace color_kind

struct RParticle {
  bool Alive = false;
  int32_t Type = 0;
  int32_t Age = 0;
  int32_t Life = 0;
  double X = 0, Y = 0;
  double XPrev = 0, YPrev = 0;
  double Speed = 0;
  double Direction = 0;
  double Angle = 0;
  int32_t Color = 0;
  double Alpha = 1;
  double Size = 0;
  int32_t Image = 0;
  int32_t Phase = 0;
};

struct RBox {
  double XMin = 0, XMax = 0, YMin = 0, YMax = 0;
  bool Valid() const { return XMin < XMax && YMin < YMax; }
  bool Contains(double x, double y) const { return XMin <= x && x <= XMax && YMin <= y && y <= YMax; }
};

struct REmitter {
  bool Used = false;
  int32_t Number = 0;
  RBox Box;
  int32_t Distribution = 0;
  int32_t Shape = 0;
  int32_t StreamType = 0;
};

struct RAttractor {
  bool Used = false;
  double X = 0, Y = 0, Force = 0, Dist = 0;
  int32_t Kind = 0;
  bool Additive = true;
};

struct RDestroyer {
  bool Used = false;
  RBox Box;
  int32_t Shape = 0;
};

struct RDeflector {
  bool Used = false;
  RBox Box;
  int32_t Kind = 0;
  double Friction = 0;
};

struct RChanger {
  bool Used = false;
  RBox Box;
  int32_t Shape = 0;
  int32_t Type1 = -1, Type2 = -1;
  int32_t Kind = 0;
};

struct RParticleSystem {
  bool Used = false;
  uint64_t Serial = 0;  // as for types
  std::vector<RParticle> Particles;
  std::vector<REmitter> Emitters;
  std::vector<RAttractor> Attractors;
  std::vector<RDestroyer> Destroyers;
  std::vector<RDeflector> Deflectors;
  std::vector<RChanger> Changers;
  bool OldToNew = true;
  double Depth = 0;
  double X = 0, Y = 0;
  bool AutoUpdate = true;
  bool AutoDraw = true;
};

// The elements of one kind within a system share these operations; an
// index names an entry of that kind only.
template <typename T>
int32_t CreateElement(std::vector<T>& list) {
  for (size_t i = 0; i < list.size(); ++i)
    if (!list[i].Used) {
      list[i] = T{};
      list[i].Used = true;
      return static_cast<int32_t>(i);
    }
  list.push_back(T{});
  list.back().Used = true;
  return static_cast<int32_t>(list.size() - 1);
}
template <typename T>
T* FindElement(std::vector<T>& list, int64_t index) {
  if (index < 0 || index >= static_cast<int64_t>(list.size())) return nullptr;
  T& e = list[static_cast<size_t>(index)];
  return e.Used ? &e : nullptr;
}

// The pieces of a step, shared with tests and the effects.
namespace particle_math {
// A value between min and max by distribution (0 linear, 1 gaussian, 2
// inverse gaussian); min without a draw when max <= min.
double SampleRange(CRandomGenerator& random, int32_t distribution, double min, double max);
// Triangle wave between -1 and 1 over 4q values of m.
double Wiggle(int64_t m, double q);
// Screen vector of a length along a direction (y down).
void VectorFromDirection(double length, double dir, double& vx, double& vy);
// Length and direction (0 <= dir < 360) of a screen vector.
void DirectionFromVector(double vx, double vy, double& length, double& dir);
}  // namespace particle_math

class CParticleEngine {
 public:
  explicit CParticleEngine(CRandomGenerator& random) : random_(random) {}

  // --- types
  int32_t CreateType();
  // Resets to the defaults and frees the entry; particles of the type go
  // on with the defaults.
  void DestroyType(int64_t index);
  void ClearType(int64_t index);
  // Null unless the entry exists and is used.
  RParticleType* Type(int64_t index);
  int32_t TypeCount() const { return static_cast<int32_t>(types_.size()); }
  // The record a particle of that index follows (the defaults when the
  // index was never a type).
  const RParticleType& TypeOf(int32_t index) const;

  // --- systems
  int32_t CreateSystem();
  void DestroySystem(int64_t index);
  // Frees particles and elements and resets the settings.
  void ClearSystem(int64_t index);
  RParticleSystem* System(int64_t index);
  int32_t SystemCount() const { return static_cast<int32_t>(systems_.size()); }
  // Every system and type gone (the end of a game).
  void Reset();

  // --- particles
  // n particles of the type at (x, y); nothing when the system or type does
  // not exist or n < 1. With a colour, each new particle takes it after its
  // creation.
  void CreateParticles(int64_t system, int64_t type, int64_t n, double x, double y,
                       std::optional<int32_t> color = std::nullopt);
  void ClearParticles(int64_t system);
  // One burst of an emitter (n < 0: one particle with chance 1 in -n).
  void Burst(int64_t system, int64_t emitter, int64_t type, int64_t n);

  // One step of a system; every system with automatic update, in index
  // order.
  void UpdateSystem(int64_t system);
  void UpdateAllSystems();

  // Depth queries of the room drawing, over existing systems drawn
  // automatically: the highest depth at most `limit` (kNoParticleDepth for
  // none), and the systems with depth in (depth - band, depth] in index
  // order.
  double HighestDepthAtMost(double limit) const;
  void SystemsNear(double depth, double band, std::vector<int32_t>& out) const;

 private:
  void InitParticle(RParticle& p, int32_t typeIndex, const RParticleType& type, double x, double y);
  void UpdateColor(RParticle& p, const RParticleType& type);
  // Appends one particle unless the system is full.
  void Append(RParticleSystem& ps, int32_t typeIndex, const RParticleType& type, double x, double y);
  void Spawn(int64_t system, int32_t type, int32_t number, double x, double y);
  static void RemoveDead(RParticleSystem& ps);

  CRandomGenerator& random_;
  std::vector<RParticleType> types_;
  std::vector<RParticleSystem> systems_;
  uint64_t serial_ = 0;
};

}  // namespace vorlan
