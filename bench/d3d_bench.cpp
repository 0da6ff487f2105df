// A 3D frame on the software renderer at 640 x 480: 1,000 textured blocks
// and a model of 10,000 vertices, lit and fogged, in perspective. The same
// frame is also built with drawing suspended, which weighs the CPU's part
// (vertex generation and batching) alone: it must stay well under the
// renderer's time.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "graphics/color.h"
#include "graphics/graphics.h"

namespace vorlan {
namespace {

// Times frames of one fixed scene that both benchmarks share, so that both weigh the same
// geometry. TheScene makes the device, texture, model and lights on its first call, and Run passes
// that scene to Frame once per iteration. Drawing suspension and the draw count live in the shared
// device, so Run sets them before its loop and lifts the suspension afterwards.
struct Scene3D {
  std::unique_ptr<CGraphics> g;
  int32_t texture = -1;
  int32_t model = -1;
  bool ok = false;
};

// A wavy sheet of triangles with normals and texture coordinates.
void BuildModel(CModels& models, int32_t m) {
  const double begin[1] = {4};
  models.Append(m, kModelBegin, begin, 1);
  for (int i = 0; i < 10000; ++i) {
    // Three vertices in a row make a triangle, 60 triangles to a row, 8 units apart. Vertex 184 is
    // corner 1 of triangle 61: gx = 1 * 8 + 8 = 16 and gy = 1 * 8 = 8, so it lies at x = -224, y =
    // -232 with texture coordinates 0.25 and 0.125.
    const int tri = i / 3, corner = i % 3;
    const double gx = (tri % 60) * 8 + (corner == 1 ? 8 : 0), gy = (tri / 60) * 8 + (corner == 2 ? 8 : 0);
    const double v[8] = {gx - 240, gy - 240, 20 * std::sin(gx / 40) * std::cos(gy / 40), 0, 0, 1, gx / 64, gy / 64};
    models.Append(m, kModelVertexNormalTexture, v, 8);
  }
  models.Append(m, kModelEnd, nullptr, 0);
}

// The static is filled once; after a failure ok stays false and later calls get the same scene
// without another attempt.
Scene3D& TheScene() {
  static Scene3D scene = [] {
    Scene3D s;
    s.g = std::make_unique<CGraphics>(nullptr);
    std::string error;
    if (!s.g->Screen.AttachGameWindow(true, error) || !s.g->Screen.CreateDisplayDevice(640, 480, false)) {
      std::fprintf(stderr, "no GL: %s\n", error.c_str());
      return s;
    }
    TBitmap32 b(64, 64);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) b.At(x, y) = ((x / 8 + y / 8) % 2) ? 0xFFC08040u : 0xFF4060A0u;
    s.texture = s.g->Textures.TextureFromBitmap(b);
    s.model = s.g->Models.Create();
    BuildModel(s.g->Models, s.model);
    s.g->Screen.Set3DMode(true);
    s.g->Screen.States.Lighting = true;
    s.g->Screen.ApplyDeviceStates();
    s.g->Draw3D.DefineDirectionalLight(0, 0.5, 0.3, -1, 0xC0C0C0);
    s.g->Draw3D.EnableLight(0, true);
    s.g->Draw3D.DefinePointLight(1, 0, 0, 60, 400, 0xFFFFFF);
    s.g->Draw3D.EnableLight(1, true);
    s.g->Draw3D.SetFog(true, 0x402020, 200, 900);
    s.g->Draw.SetColor(0xFFFFFF);
    s.ok = true;
    return s;
  }();
  return scene;
}

void Frame(Scene3D& s, bool suspended) {
  CGraphics& g = *s.g;
  g.Screen.SetDrawViewport(0, 0, 640, 480);
  if (!suspended) {
    g.Draw.Clear(0x202020, 1);
    g.Screen.ClearDepth();
  }
  g.Device.SetViewMatrix(MatrixLookAtLH(-300, -300, 250, 0, 0, 0, 0, 0, 1));
  g.Device.SetProjectionMatrix(MatrixPerspectiveFovLH(M_PI / 3, 640.0 / 480.0, 1, 2000));
  for (int i = 0; i < 1000; ++i) {
    // 32 blocks to a row, 16 apart and 10 wide, with heights from 10 to 28. Block 999 is in column
    // 7 of row 31: x = -144, y = 240, height 10 + 5 * 3 = 25.
    const double x = (i % 32) * 16 - 256, y = (i / 32) * 16 - 256;
    g.Draw3D.Block(RShape{x, y, 0, x + 10, y + 10, 10.0 + (i % 7) * 3, s.texture, 1, 1});
  }
  g.Models.Draw(s.model, g.Draw3D, 0, 0, 30, s.texture);
  g.Device.Flush();
}

void Run(benchmark::State& state, bool suspended) {
  Scene3D& s = TheScene();
  if (!s.ok) {
    state.SkipWithError("no GL context");
    return;
  }
  s.g->Device.SetDrawingSuspended(suspended);
  s.g->Device.ResetDrawCalls();
  int64_t frames = 0;
  for (auto _ : state) {
    Frame(s, suspended);
    // GL calls may return before the pixels are done; without this wait the time could miss part
    // of the rendering.
    if (!suspended) glFinish();
    ++frames;
  }
  s.g->Device.SetDrawingSuspended(false);
  state.counters["draws/frame"] = static_cast<double>(s.g->Device.DrawCalls()) / static_cast<double>(frames);
}

void BM_D3DFrame(benchmark::State& state) { Run(state, false); }
void BM_D3DFrameCpuOnly(benchmark::State& state) { Run(state, true); }

BENCHMARK(BM_D3DFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_D3DFrameCpuOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorlan
