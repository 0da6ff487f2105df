// Lines of text per frame on the software renderer at 640 x 480: every
// glyph is a quad of the font's atlas, so a frame of text must cost about
// what the same number of small sprites costs.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "graphics/graphics.h"

namespace vorlan {
namespace {

struct TextScene {
  std::unique_ptr<CGraphics> g;
  bool ok = false;
};

TextScene& TheTextScene() {
  static TextScene scene = [] {
    TextScene s;
    s.g = std::make_unique<CGraphics>(nullptr);
    std::string error;
    if (!s.g->Screen.AttachGameWindow(true, error) || !s.g->Screen.CreateDisplayDevice(640, 480, false)) {
      std::fprintf(stderr, "no GL: %s\n", error.c_str());
      return s;
    }
    // The default font ("Arial" 12) is built at the first need.
    s.ok = s.g->Text.DrawingFont(s.g->Textures).Texture >= 0;
    if (!s.ok) std::fprintf(stderr, "no font texture\n");
    return s;
  }();
  return scene;
}

// One frame: clear, `lines` lines of about 40 characters, each drawn by its
// own draw_text call as games do, then wait for the renderer.
void TextFrame(TextScene& s, int lines, bool transformed) {
  CDraw& d = s.g->Draw;
  d.Clear(0xFFFFFF, 1);
  d.SetColor(0);
  char line[64];
  for (int i = 0; i < lines; ++i) {
    std::snprintf(line, sizeof line, "Line %03d: the quick brown fox jumps over", i);
    const double y = (i * 19) % 470;
    const double x = (i / 25) * 160;
    if (transformed)
      s.g->Text.DrawTextBlockTransformed(d, s.g->Textures, line, -1, -1, x, y, 0.8, 0.8, 5, nullptr);
    else
      s.g->Text.DrawTextBlock(d, s.g->Textures, line, -1, -1, x, y, nullptr);
  }
  s.g->Device.Flush();
  glFinish();
}

void BM_TextLinesPerFrame(benchmark::State& state) {
  TextScene& s = TheTextScene();
  if (!s.ok) {
    state.SkipWithError("no GL context or font");
    return;
  }
  const int lines = static_cast<int>(state.range(0));
  const bool transformed = state.range(1) != 0;
  s.g->Device.ResetDrawCalls();
  int64_t frames = 0;
  for (auto _ : state) {
    TextFrame(s, lines, transformed);
    ++frames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["draws/frame"] = static_cast<double>(s.g->Device.DrawCalls()) / static_cast<double>(frames);
}
BENCHMARK(BM_TextLinesPerFrame)->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vorlan
