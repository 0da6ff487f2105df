#pragma once
// One headless game window with its device for every picture test of the
// process (making a GL context takes a noticeable time); each test starts
// from fresh drawing state and a cleared back buffer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "graphics/graphics.h"

namespace vorlan::testing_gfx {

// The shared subsystem, made on first use; null (with the reason printed)
// when no GL context can be had.
CGraphics* SharedGraphics();

class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Back-buffer pixel as A R G B (alpha always 255).
  uint32_t Pixel(int32_t x, int32_t y);
  // Only the colour (0x00RRGGBB).
  uint32_t Rgb(int32_t x, int32_t y) { return Pixel(x, y) & 0xFFFFFFu; }
  // Each channel within `tolerance` of `expected` (A R G B compared on RGB).
  static bool Near(uint32_t actual, uint32_t expected, int tolerance);
  // A text picture of the w x h area: '#' where the pixel differs from the
  // clear colour, '.' elsewhere.
  std::string Mask(int32_t x, int32_t y, int32_t w, int32_t h);

  CGraphics* g = nullptr;
};

// Skips the test when there is no GL.
#define VORLAN_NEED_GL()                                      \
  do {                                                        \
    if (g == nullptr) GTEST_SKIP() << "no GL context here";   \
  } while (0)

}  // namespace vorlan::testing_gfx
