#include "particles/particles.h"

#include <cmath>

#include "base/numbers.h"
#include "gamedata/game_data.h"
#include "graphics/graphics.h"
#include "graphics/resource_pictures.h"
#include "particles/particle_shapes.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// Systems closer in depth than this are drawn together.
constexpr double kDepthBand = 0.01;
constexpr int32_t kBlendNormal = 0;
constexpr int32_t kBlendAdd = 1;

}  // namespace

const CSprite* CParticles::ShapeSprite(int32_t shape, CGraphics& graphics) {
  if (shape < 0 || shape >= kParticleShapeCount) return nullptr;
  if (!shapesBuilt_) {
    for (int32_t s = 0; s < kParticleShapeCount; ++s) {
      CSprite& sprite = shapes_[static_cast<size_t>(s)];
      sprite.Images = {ParticleShapeImage(s)};
      sprite.XOrigin = kParticleShapeOrigin;
      sprite.YOrigin = kParticleShapeOrigin;
      sprite.BBoxRight = kParticleShapeSize - 1;
      sprite.BBoxBottom = kParticleShapeSize - 1;
    }
    shapesBuilt_ = true;
  }
  if (shapeTexturesOf_ != &graphics) {
    // Ids of another graphics' table mean nothing here (tests draw through
    // a shared device); that table keeps or frees them itself.
    for (CSprite& sprite : shapes_) sprite.Textures.clear();
    shapeTexturesOf_ = &graphics;
  }
  CSprite& sprite = shapes_[static_cast<size_t>(shape)];
  // Asked for before the device was ready: make them now.
  if (!sprite.Textures.empty() && sprite.Textures[0] < 0 && graphics.Device.Ready()) sprite.Textures.clear();
  EnsureSpriteTextures(graphics.Textures, sprite);
  return &sprite;
}

void CParticles::DrawSystem(int64_t system, CGraphics& graphics, GameData* game) {
  const RParticleSystem* ps = Engine.System(system);
  if (ps == nullptr || ps->Particles.empty()) return;
  // Scaled and turned shapes look smooth whatever the game's own setting.
  const bool interpolation = graphics.Screen.States.Interpolation;
  graphics.Device.SetTextureFilter(true);
  const size_t n = ps->Particles.size();
  for (size_t k = 0; k < n; ++k) {
    const RParticle& p = ps->Particles[ps->OldToNew ? k : n - 1 - k];
    if (p.Life < 1) continue;
    const RParticleType& t = Engine.TypeOf(p.Type);
    const CSprite* sprite = nullptr;
    if (CSprite* own = game != nullptr && t.Sprite >= 0 ? game->Sprites.Get(t.Sprite) : nullptr) {
      EnsureSpriteTextures(graphics.Textures, *own);
      sprite = own;
    } else {
      sprite = ShapeSprite(t.Shape, graphics);
    }
    if (sprite == nullptr || sprite->ImageCount() == 0) continue;
    int64_t sub = p.Image;
    if (t.Animate)
      // A life of 0 makes the stretch infinite: saturated, then wrapped
      // into the images like any other index.
      sub += t.Stretch ? int64_t{FloorToInt(static_cast<double>(sprite->ImageCount()) * p.Age / p.Life)} : p.Age;
    double angle = p.Angle + particle_math::Wiggle((static_cast<int64_t>(p.Age) + 2 * int64_t{p.Phase}) % 16, 4) *
                                 t.AngWiggle;
    if (t.AngRelative) angle += p.Direction;
    const double s =
        p.Size + particle_math::Wiggle((static_cast<int64_t>(p.Age) + p.Phase) % 16, 4) * t.SizeWiggle;
    // An additive type leaves the normal mode behind, whatever was set.
    if (t.Additive) graphics.Draw.SetBlendMode(kBlendAdd);
    SpriteDrawExt(graphics.Draw, *sprite, sub, p.X + ps->X, p.Y + ps->Y, s * t.XScale, s * t.YScale, angle, p.Color,
                  p.Alpha);
    if (t.Additive) graphics.Draw.SetBlendMode(kBlendNormal);
  }
  graphics.Device.SetTextureFilter(interpolation);
}

void CParticles::DrawSystemsNear(double depth, CGraphics& graphics, GameData* game) {
  Engine.SystemsNear(depth, kDepthBand, near_);
  for (int32_t s : near_) DrawSystem(s, graphics, game);
}

void AttachParticles(Runner& runner) {
  Runner* r = &runner;
  runner.Hooks().ParticlesStep = [r] { r->Particles().Engine.UpdateAllSystems(); };
  runner.Hooks().RemoveEffects = [r] { r->Particles().Effects.Clear(r->Particles().Engine); };
  ConnectParticleDrawing(runner, runner.Graphics());
}

void ConnectParticleDrawing(Runner& runner, CGraphics& graphics) {
  Runner* r = &runner;
  graphics.ParticleDepthBelow = [r](double limit) { return r->Particles().Engine.HighestDepthAtMost(limit); };
  graphics.DrawParticlesNear = [r](double depth) {
    r->Particles().DrawSystemsNear(depth, r->Graphics(), r->Game());
  };
}

}  // namespace vorlan
