#pragma once
// The particle subsystem of one running game: the engine with its types
// and systems, the simple effects built on it, and the sprites of the
// built-in shapes. The runner holds one; the main loop advances it, the
// room drawing merges its systems into the depth order.
#include <array>
#include <cstdint>
#include <vector>

#include "particles/particle_engine.h"
#include "resources/sprite.h"

namespace vorlan {

class CGraphics;
class CRandomGenerator;
class Runner;
struct FunctionTableEntry;
struct GameData;

// What an effect needs to know of the room being played.
struct REffectRoom {
  int32_t Speed = 30;
  int32_t Fps = 30;
  int32_t Width = 640;
  int32_t Height = 480;
};

namespace effect_kind {
inline constexpr int32_t kExplosion = 0;
inline constexpr int32_t kRing = 1;
inline constexpr int32_t kEllipse = 2;
inline constexpr int32_t kFirework = 3;
inline constexpr int32_t kSmoke = 4;
inline constexpr int32_t kSmokeUp = 5;
inline constexpr int32_t kStar = 6;
inline constexpr int32_t kSpark = 7;
inline constexpr int32_t kFlare = 8;
inline constexpr int32_t kCloud = 9;
inline constexpr int32_t kRain = 10;
inline constexpr int32_t kSnow = 11;
inline constexpr int32_t kCount = 12;
}  // namespace effect_kind

// The simple effects: two private systems (below and above everything)
// and private types, one set per kind and size, set up anew at every call.
class CEffects {
 public:
  // The system of each side, -1 until the first effect.
  int32_t Below = -1;
  int32_t Above = -1;
  inline static constexpr double kBelowDepth = 100000;
  inline static constexpr double kAboveDepth = -100000;

  // The speeds and lives of effects are tuned for 30 steps a second; this
  // scales them to the room's pace.
  static double StepFactor(int32_t roomSpeed, int32_t fps);

  // Kinds outside 0..11 do nothing; size 0 small, 2 large, else medium.
  void Create(CParticleEngine& engine, CRandomGenerator& random, bool above, int32_t kind, double x, double y,
              int32_t size, int32_t color, const REffectRoom& room);
  // Empties both systems (they stay).
  void Clear(CParticleEngine& engine);
  // The private type of a kind and size (-1 before the first effect); the
  // explosion has two per size (part 0 the cloud, 1 the core).
  int32_t TypeOf(int32_t kind, int32_t size, int32_t part = 0) const;

 private:
  void EnsureSystems(CParticleEngine& engine);
  void EnsureTypes(CParticleEngine& engine);
  // The private types in a fixed order (kinds, then sizes), with the
  // serials of their entries: a game may destroy one and create its own in
  // the same entry, which the effects must then leave alone.
  std::vector<int32_t> types_;
  std::vector<uint64_t> typeSerials_;
  uint64_t belowSerial_ = 0;
  uint64_t aboveSerial_ = 0;
};

class CParticles {
 public:
  explicit CParticles(CRandomGenerator& random) : Engine(random), random_(random) {}

  CParticleEngine Engine;
  CEffects Effects;

  CRandomGenerator& Random() { return random_; }

  // The sprite of a built-in shape with its textures in `graphics` (made on
  // first use); null for a shape outside 0..13.
  const CSprite* ShapeSprite(int32_t shape, CGraphics& graphics);

  // Draws a system with its particles offset by the system's position;
  // sprites come from `game` (may be null).
  void DrawSystem(int64_t system, CGraphics& graphics, GameData* game);
  // The room drawing: every automatically drawn system near a depth.
  void DrawSystemsNear(double depth, CGraphics& graphics, GameData* game);

 private:
  CRandomGenerator& random_;
  std::array<CSprite, kParticleShapeCount> shapes_;
  bool shapesBuilt_ = false;
  // The graphics whose texture table holds the shapes' textures.
  const CGraphics* shapeTexturesOf_ = nullptr;
  std::vector<int32_t> near_;
};

// The built-in functions of particles and effects.
const FunctionTableEntry* ParticleFunctionTable(size_t& count);

// Advances the systems in the step, empties the effects at a room's start
// and lets the room drawing draw the systems.
void AttachParticles(Runner& runner);
// Lets `graphics` draw the runner's systems in the room (the runner's own
// graphics gets this from AttachParticles).
void ConnectParticleDrawing(Runner& runner, CGraphics& graphics);

}  // namespace vorlan
