// Sprites per frame on the software renderer at 640 x 480: the batch must
// make the frame cost the pixels drawn, not the number of pictures.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "graphics/graphics.h"

namespace vorlan {
namespace {

struct Scene {
  std::unique_ptr<CGraphics> g;
  std::vector<int32_t> textures;  // 8, 16, 32 and 64 pixels square
  bool ok = false;
};

Scene& TheScene() {
  static Scene scene = [] {
    Scene s;
    s.g = std::make_unique<CGraphics>(nullptr);
    std::string error;
    if (!s.g->Screen.AttachGameWindow(true, error) || !s.g->Screen.CreateDisplayDevice(640, 480, false)) {
      std::fprintf(stderr, "no GL: %s\n", error.c_str());
      return s;
    }
    for (int side : {8, 16, 32, 64}) {
      TBitmap32 b(side, side);
      // A disc with soft alpha, like a typical game sprite.
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          const int dx = 2 * x - side + 1, dy = 2 * y - side + 1;
          const bool in = dx * dx + dy * dy < side * side;
          b.At(x, y) = (in ? 0xC0000000u : 0u) | 0x40A0E0u;
        }
      s.textures.push_back(s.g->Textures.TextureFromBitmap(b));
    }
    s.ok = true;
    return s;
  }();
  return scene;
}

// One frame: clear, `count` sprites of texture `tex` at spread positions,
// then wait for the renderer to finish.
void Frame(Scene& s, int32_t tex, int count, int side) {
  CDraw& d = s.g->Draw;
  d.Clear(0x202020, 1);
  uint32_t r = 12345;
  for (int i = 0; i < count; ++i) {
    r = r * 1664525u + 1013904223u;
    const double x = static_cast<double>(r % (640 - side));
    const double y = static_cast<double>((r >> 12) % (480 - side));
    d.DrawTextureExt(tex, 0xFFFFFF, 1, 0, 1, 1, 0, 0, x, y);
  }
  s.g->Device.Flush();
  glFinish();
}

void BM_SpritesPerFrame(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.ok) {
    state.SkipWithError("no GL context");
    return;
  }
  const int count = static_cast<int>(state.range(0));
  const int which = static_cast<int>(state.range(1));
  const int side = 8 << which;
  s.g->Device.ResetDrawCalls();
  int64_t frames = 0;
  for (auto _ : state) {
    Frame(s, s.textures[which], count, side);
    ++frames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["draws/frame"] = static_cast<double>(s.g->Device.DrawCalls()) / static_cast<double>(frames);
  state.counters["Mpixels/frame"] = count * side * side / 1e6;
  state.SetItemsProcessed(frames * count);
}
// 10,000 sprites of each size; then the same pixels in fewer, larger
// sprites, which shows the cost follows the pixels.
BENCHMARK(BM_SpritesPerFrame)
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Args({10000, 2})
    ->Args({2500, 3})
    ->Args({625, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Two textures in turn: every sprite is its own batch. The gap to the
// batched case is what batching saves.
void BM_UnbatchedSprites(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.ok) {
    state.SkipWithError("no GL context");
    return;
  }
  CDraw& d = s.g->Draw;
  int64_t frames = 0;
  for (auto _ : state) {
    d.Clear(0x202020, 1);
    uint32_t r = 12345;
    for (int i = 0; i < 10000; ++i) {
      r = r * 1664525u + 1013904223u;
      d.DrawTextureExt(s.textures[i & 1], 0xFFFFFF, 1, 0, 1, 1, 0, 0, r % 632, (r >> 12) % 472);
    }
    s.g->Device.Flush();
    glFinish();
    ++frames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UnbatchedSprites)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorlan
