// Particle systems holding about 10,000 live particles: the cost of one
// step (with and without elements acting on them) and of drawing them.
// A stream keeps the count steady, so the step also creates and removes
// a hundred particles each time, as games do.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "allocation_counter.h"
#include "code/random_generator.h"
#include "graphics/graphics.h"
#include "particles/particles.h"

namespace vorlan {
namespace {

constexpr int32_t kLife = 100;
constexpr int32_t kPerStep = 100;  // kLife x kPerStep live particles

// A system streaming kPerStep particles a step of a moving, fading,
// colour-changing type; `elements` adds an attractor, a deflector, a
// changer and a destroyer that all have work to do.
int32_t BuildSystem(CParticleEngine& engine, bool elements) {
  const int32_t ps = engine.CreateSystem();
  const int32_t t = engine.CreateType();
  RParticleType& type = *engine.Type(t);
  type.Shape = 7;
  type.SizeMin = 0.1;
  type.SizeMax = 0.3;
  type.SpeedMin = 1;
  type.SpeedMax = 3;
  type.SpeedWiggle = 0.5;
  type.DirMin = 0;
  type.DirMax = 360;
  type.GravAmount = 0.05;
  type.LifeMin = type.LifeMax = kLife;
  type.ColorKind = color_kind::kTwo;
  type.Color[0] = 255;
  type.Color[1] = 16711680;
  type.Alpha1 = 1;
  type.Alpha2 = 0.5;
  type.Alpha3 = 0;
  RParticleSystem& s = *engine.System(ps);
  const int32_t e = CreateElement(s.Emitters);
  s.Emitters[e].Box = {300, 340, 220, 260};
  s.Emitters[e].Shape = 1;
  s.Emitters[e].Distribution = 1;
  s.Emitters[e].Number = kPerStep;
  s.Emitters[e].StreamType = t;
  if (elements) {
    const int32_t other = engine.CreateType();
    s.Attractors.push_back({true, 320, 240, 0.2, 300, 1, false});
    s.Deflectors.push_back({true, {0, 640, 400, 480}, 0, 0.1});
    s.Changers.push_back({true, {0, 100, 0, 480}, 1, t, other, 2});
    s.Destroyers.push_back({true, {600, 640, 0, 480}, 0});
  }
  return ps;
}

void BM_ParticleStep(benchmark::State& state) {
  CRandomGenerator random;
  random.SetRandomSeed(1);
  CParticleEngine engine(random);
  const int32_t ps = BuildSystem(engine, state.range(0) != 0);
  for (int i = 0; i < kLife; ++i) engine.UpdateSystem(ps);
  const uint64_t before = AllocationCount();
  for (auto _ : state) engine.UpdateSystem(ps);
  state.counters["allocs/step"] =
      static_cast<double>(AllocationCount() - before) / static_cast<double>(state.iterations());
  state.counters["particles"] = static_cast<double>(engine.System(ps)->Particles.size());
  state.SetLabel(state.range(0) != 0 ? "with elements" : "plain");
}
BENCHMARK(BM_ParticleStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Drawing them through the device (software renderer, 640 x 480).
void BM_ParticleDraw(benchmark::State& state) {
  static std::unique_ptr<CGraphics> g = [] {
    auto made = std::make_unique<CGraphics>(nullptr);
    std::string error;
    if (!made->Screen.AttachGameWindow(true, error) || !made->Screen.CreateDisplayDevice(640, 480, false)) {
      std::fprintf(stderr, "no GL: %s\n", error.c_str());
      made.reset();
    }
    return made;
  }();
  if (!g) {
    state.SkipWithError("no GL context");
    return;
  }
  CRandomGenerator random;
  random.SetRandomSeed(1);
  CParticles particles(random);
  const int32_t ps = BuildSystem(particles.Engine, false);
  for (int i = 0; i < kLife; ++i) particles.Engine.UpdateSystem(ps);
  g->Device.ResetDrawCalls();
  for (auto _ : state) {
    g->Draw.Clear(0, 1);
    particles.DrawSystem(ps, *g, nullptr);
    g->Device.Flush();
    glFinish();
  }
  state.counters["draws/frame"] =
      static_cast<double>(g->Device.DrawCalls()) / static_cast<double>(state.iterations());
  state.counters["particles"] = static_cast<double>(particles.Engine.System(ps)->Particles.size());
}
BENCHMARK(BM_ParticleDraw)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan
