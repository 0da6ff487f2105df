/*
 * Keeps a single CGraphics alive between tests and puts its state back before each one.
 * SharedGraphics builds it in two steps, window then device, and stores it in the environment's
 * holder only when both succeed. SetUp takes it from there and resets it, and Pixel and Mask read
 * the result back through GrabRegion.
 */
#include "graphics/gfx_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace vorlan::testing_gfx {

namespace {

class GfxEnvironment : public ::testing::Environment {
 public:
  // Frees the device while googletest is still running, not during the destruction of statics
  // after main.
  void TearDown() override { Holder().reset(); }
  static std::unique_ptr<CGraphics>& Holder() {
    static std::unique_ptr<CGraphics> graphics;
    return graphics;
  }
};

// Registered during static initialisation, before main runs the tests; googletest owns the object
// and deletes it.
[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new GfxEnvironment);

}  // namespace

CGraphics* SharedGraphics() {
  static bool tried = false;
  auto& holder = GfxEnvironment::Holder();
  // A failed attempt is remembered too: later calls return the empty holder's null and don't try
  // again.
  if (!tried) {
    tried = true;
    auto graphics = std::make_unique<CGraphics>(nullptr);
    std::string error;
    if (!graphics->Screen.AttachGameWindow(true, error)) {
      std::fprintf(stderr, "no game window: %s\n", error.c_str());
      return nullptr;
    }
    if (!graphics->Screen.CreateDisplayDevice(640, 480, false)) {
      std::fprintf(stderr, "no display device\n");
      return nullptr;
    }
    holder = std::move(graphics);
  }
  return holder.get();
}

void GfxTest::SetUp() {
  g = SharedGraphics();
  // Without a device g stays null, so a test must check it, as VORLAN_NEED_GL does, before
  // drawing.
  if (g == nullptr) return;
  g->Surfaces.FreeAllSurfaces();
  // No 3D state of an earlier test stays.
  g->Screen.Set3DMode(false);
  g->Device.SetWorld(MatrixIdentity());
  g->Draw3D.StackClear();
  g->Screen.SetDrawingSize(640, 480);
  g->Screen.TargetBackBuffer();
  g->Screen.SetDrawViewport(0, 0, 640, 480);
  g->Screen.SetViewProjection(0, 0, 640, 480, 0);
  g->Screen.States = RDeviceStates{};
  g->Screen.ApplyDeviceStates();
  g->Draw.SetAlpha(1);
  g->Draw.SetColor(0);
  g->Draw.SetBlendMode(0);
  g->Draw.SetCirclePrecision(24);
  g->SecureMode = false;
  // Nothing of a game played before stays connected.
  g->DrawRoom = nullptr;
  g->RoomToPort = nullptr;
  g->ParticleDepthBelow = nullptr;
  g->DrawParticlesNear = nullptr;
  g->Screen.CursorInClient = nullptr;
  g->Screen.CursorPlaced = nullptr;
  g->Screen.FrameEnded = nullptr;
  g->Text.SetResources(nullptr, nullptr);
  g->Text.CurrentFont = -1;
  g->Text.HAlign = g->Text.VAlign = 0;
  g->ViewCurrent = 0;
  // Clearing comes last, once the back buffer is the target and the viewport and states are reset.
  g->Draw.Clear(0, 1);
}

uint32_t GfxTest::Pixel(int32_t x, int32_t y) {
  auto grab = g->Screen.GrabRegion(x, y, 1, 1);
  return grab ? grab->At(0, 0) : 0xDEADBEEF;
}

bool GfxTest::Near(uint32_t actual, uint32_t expected, int tolerance) {
  // Shifts 0, 8 and 16 cover blue, green and red; alpha is never compared.
  for (int shift = 0; shift < 24; shift += 8) {
    int a = (actual >> shift) & 255, e = (expected >> shift) & 255;
    if (std::abs(a - e) > tolerance) return false;
  }
  return true;
}

std::string GfxTest::Mask(int32_t x, int32_t y, int32_t w, int32_t h) {
  auto grab = g->Screen.GrabRegion(x, y, w, h);
  std::string out;
  if (!grab) return out;
  for (int32_t j = 0; j < h; ++j) {
    // Anything but black counts as drawn, so a shape drawn in black shows as '.'.
    for (int32_t i = 0; i < w; ++i) out += (grab->At(i, j) & 0xFFFFFFu) ? '#' : '.';
    out += '\n';
  }
  return out;
}

}  // namespace vorlan::testing_gfx
