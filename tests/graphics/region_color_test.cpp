// The region arithmetic of the game window and the colour functions.
#include <gtest/gtest.h>

#include "graphics/color.h"
#include "graphics/region.h"

namespace vorlan {
namespace {

RRegionLayout L(int cw, int ch, int rw, int rh, double s) {
  RRegionLayout l;
  l.ClientWidth = cw;
  l.ClientHeight = ch;
  l.RegionWidth = rw;
  l.RegionHeight = rh;
  l.Scale = s;
  return l;
}

TEST(RegionLayout, RegionRectangle) {
  struct Case {
    RRegionLayout layout;
    RRegionRect rect;
  };
  const Case cases[] = {
      {L(640, 480, 640, 480, 1), {0, 0, 640, 480}},
      {L(800, 600, 320, 240, 2), {80, 60, 640, 480}},     // fixed factor, centred
      {L(800, 600, 320, 240, 0), {0, 0, 800, 600}},       // stretched, no bands
      {L(800, 480, 320, 240, -1), {80, 0, 640, 480}},     // keeps the aspect: bands at the sides
      {L(640, 600, 320, 240, -1), {0, 60, 640, 480}},     // bands above and below
      {L(300, 200, 320, 240, 2), {-170, -140, 640, 480}}, // larger than the client area
      {L(101, 101, 33, 33, 1.5), {25, 25, 50, 50}},       // 49.5 rounds to 50 (even)
      {L(100, 100, 35, 35, 1.5), {24, 24, 52, 52}},       // 52.5 rounds to 52
  };
  for (const Case& c : cases) {
    const RRegionRect r = c.layout.RegionRect();
    EXPECT_EQ(r, c.rect) << c.layout.ClientWidth << "x" << c.layout.ClientHeight << " scale " << c.layout.Scale
                         << ": " << r.X << "," << r.Y << " " << r.W << "x" << r.H;
  }
}

TEST(RegionLayout, MouseBothWays) {
  struct Case {
    RRegionLayout layout;
    int dx, dy;  // client point
    int x, y;    // region point
  };
  const Case toRegion[] = {
      {L(640, 480, 640, 480, 1), 10, 20, 10, 20},
      {L(800, 600, 320, 240, 2), 80, 60, 0, 0},
      {L(800, 600, 320, 240, 2), 81, 61, 0, 0},    // 0.5 rounds to even
      {L(800, 600, 320, 240, 2), 83, 63, 2, 2},    // 1.5 rounds to 2
      {L(800, 600, 320, 240, 0), 400, 300, 160, 120},
      {L(800, 600, 320, 240, 0), 5, 5, 2, 2},      // 2.0
      {L(800, 480, 320, 240, -1), 80, 0, 0, 0},
      {L(800, 480, 320, 240, -1), 0, 0, -40, 0},   // in the band
  };
  for (const Case& c : toRegion) {
    int x = -99, y = -99;
    c.layout.ClientToRegion(c.dx, c.dy, x, y);
    EXPECT_EQ(x, c.x) << c.dx << "," << c.dy << " scale " << c.layout.Scale;
    EXPECT_EQ(y, c.y) << c.dx << "," << c.dy << " scale " << c.layout.Scale;
  }
  const Case toClient[] = {
      {L(800, 600, 320, 240, 2), 80, 60, 0, 0},
      {L(800, 600, 320, 240, 2), 100, 80, 10, 10},
      {L(800, 600, 320, 240, 0), 400, 300, 160, 120},
      // Odd sizes: 803 div 2 - 641 div 2 = 401 - 320.
      {L(803, 600, 320, 240, 2.003), 81, 60, 0, 0},
      // Stretched: 7 x 800 / 320 = 17.5 rounds to even.
      {L(800, 600, 320, 240, 0), 18, 0, 7, 0},
      // Kept aspect: factor 2 with bands of 80 at the sides.
      {L(800, 480, 320, 240, -1), 100, 20, 10, 10},
      {L(800, 480, 320, 240, -1), 80, 0, 0, 0},
  };
  for (const Case& c : toClient) {
    int dx = -99, dy = -99;
    c.layout.RegionToClient(c.x, c.y, dx, dy);
    EXPECT_EQ(dx, c.dx) << c.x << "," << c.y << " scale " << c.layout.Scale;
    EXPECT_EQ(dy, c.dy) << c.x << "," << c.y << " scale " << c.layout.Scale;
  }
}

TEST(RegionLayout, PixelRectangleOnHighDensityScreens) {
  struct Case {
    RRegionLayout layout;
    int dw, dh;  // drawable pixels
    RRegionRect rect;
  };
  const Case cases[] = {
      {L(640, 480, 640, 480, 1), 640, 480, {0, 0, 640, 480}},     // one pixel a point
      {L(640, 480, 640, 480, 1), 1280, 960, {0, 0, 1280, 960}},   // two pixels a point
      {L(800, 600, 320, 240, 2), 1600, 1200, {160, 120, 1280, 960}},
      {L(800, 480, 320, 240, -1), 1200, 720, {120, 0, 960, 720}},  // 1.5 pixels a point
      // Edges are scaled, not the size: the region at 25..75 becomes 37.5
      // and 112.5, rounded to 38 and 112 (ties to even).
      {L(100, 100, 33, 33, 1.5), 150, 150, {38, 38, 74, 74}},
      {L(0, 0, 33, 33, 1), 10, 10, {-16, -16, 33, 33}},  // no client area: taken as one to one
  };
  for (const Case& c : cases) {
    const RRegionRect r = c.layout.PixelRect(c.dw, c.dh);
    EXPECT_EQ(r, c.rect) << c.layout.ClientWidth << "x" << c.layout.ClientHeight << " on " << c.dw << "x" << c.dh
                         << ": " << r.X << "," << r.Y << " " << r.W << "x" << r.H;
  }
}

TEST(Colors, MakeAndSplit) {
  EXPECT_EQ(MakeColorRgb(255, 255, 255), 16777215);
  EXPECT_EQ(MakeColorRgb(256, 0, 0), 256);  // no clamping
  EXPECT_EQ(MakeColorRgb(1, 2, 3), 1 + 2 * 256 + 3 * 65536);
  EXPECT_EQ(ColorRed(0x030201), 1);
  EXPECT_EQ(ColorGreen(0x030201), 2);
  EXPECT_EQ(ColorBlue(0x030201), 3);
  EXPECT_EQ(ColorRed(-1), -1);  // the remainder keeps the sign
  EXPECT_EQ(MergeColors(0, 16777215, 0.5), 8421504);  // round(127.5) = 128 each
  EXPECT_EQ(MergeColors(255, 65280, 2), MakeColorRgb(-255, 510, 0));  // amount not clamped
}

TEST(Colors, HueSaturationValue) {
  struct Case {
    int64_t colour;
    int32_t h, s, v;
  };
  const Case cases[] = {
      {255, 0, 255, 255},          // red
      {65280, 85, 255, 255},       // green
      {16711680, 170, 255, 255},   // blue
      {8421504, 0, 0, 128},        // grey: no saturation
      {0, 0, 0, 0},
      {MakeColorRgb(255, 0, 128), 233, 255, 255},  // hue 329.9 -> 233.7
  };
  for (const Case& c : cases) {
    int32_t h, s, v;
    ColorToHsv(c.colour, h, s, v);
    EXPECT_EQ(h, c.h) << c.colour;
    EXPECT_EQ(s, c.s) << c.colour;
    EXPECT_EQ(v, c.v) << c.colour;
  }
  EXPECT_EQ(MakeColorHsv(0, 255, 255), 255);
  EXPECT_EQ(MakeColorHsv(85, 255, 255), MakeColorRgb(0, 255, 0));
  EXPECT_EQ(MakeColorHsv(170, 255, 255), MakeColorRgb(0, 0, 255));
  EXPECT_EQ(MakeColorHsv(255, 255, 255), 255);  // hue 360 is 0
  EXPECT_EQ(MakeColorHsv(0, 0, 255), 16777215);
  EXPECT_EQ(MakeColorHsv(256 + 85, 255, 255), MakeColorRgb(0, 255, 0));  // modulo 256
}

TEST(Colors, DeviceColours) {
  EXPECT_EQ(DeviceColor(0x030201, 1.0), 0xFF010203u);
  EXPECT_EQ(DeviceColor(0x030201, 0.5), 0x80010203u);
  EXPECT_EQ(DeviceColor(0x030201, -3), 0x00010203u);
  EXPECT_EQ(DeviceColor(0x030201, 9), 0xFF010203u);
  EXPECT_EQ(ColorOfDevice(0x80010203u), 0x030201);
}

}  // namespace
}  // namespace vorlan
