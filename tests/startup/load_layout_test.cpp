#include <gtest/gtest.h>

#include "startup/load_window.h"
#include "startup/startup.h"

namespace vorlan {
namespace {

TEST(LoadLayout, DesignSizeWithoutImageAndCentred) {
  GameSettings s;
  s.ShowProgressBar = true;
  LoadLayout l = ComputeLoadLayout(s, false, 1025, 769);
  EXPECT_EQ(l.Width, 332);
  EXPECT_EQ(l.Height, 92);
  EXPECT_EQ(l.Left, 346);  // (1025 - 332) div 2
  EXPECT_EQ(l.Top, 338);
  EXPECT_EQ(l.EmptyBar, (Rect{24, 60, 284, 16}));
  EXPECT_EQ(l.Label, (Rect{32, 60, 273, 17}));
  EXPECT_TRUE(l.BarsVisible);
  EXPECT_FALSE(l.LabelVisible);
}

TEST(LoadLayout, VisibilityFollowsTheSettings) {
  struct Case {
    bool bar, debug, bars_visible, label_visible;
  } cases[] = {
      {false, true, false, false},
      {true, true, true, true},
      {true, false, true, false},
      {false, false, false, false},
  };
  for (const auto& c : cases) {
    GameSettings s;
    s.ShowProgressBar = c.bar;
    LoadLayout l = ComputeLoadLayout(s, c.debug, 800, 600);
    EXPECT_EQ(l.BarsVisible, c.bars_visible);
    EXPECT_EQ(l.LabelVisible, c.label_visible);
  }
}

TEST(LoadLayout, ImageSizeAlphaAndBarWidth) {
  GameSettings s;
  s.LoadingImage = TBitmap32(200, 50);
  s.LoadAlpha = 255;
  LoadLayout l = ComputeLoadLayout(s, false, 100, 100);
  EXPECT_EQ(l.Width, 200);
  EXPECT_EQ(l.Left, -50);  // wider than the screen: centring goes negative
  EXPECT_EQ(l.EmptyBar, (Rect{24, 18, 152, 16}));
  EXPECT_FALSE(l.Translucent);
  s.LoadAlpha = 254;
  EXPECT_TRUE(ComputeLoadLayout(s, false, 100, 100).Translucent);

  struct Case {
    int percent, empty, width;
  } widths[] = {{0, 284, 0}, {100, 284, 284}, {50, 5, 2}, {30, 5, 2}, {10, 5, 0}, {70, 5, 4}, {49, 284, 139}};
  for (const auto& w : widths) EXPECT_EQ(FullBarWidth(w.percent, w.empty), w.width) << w.percent << " " << w.empty;
}

TEST(Startup, TitleIsTheFileNameWithoutExtension) {
  EXPECT_EQ(TitleFromPath("/a/b/My Game.exe"), "My Game");
  EXPECT_EQ(TitleFromPath("C:\\games\\x.y.exe"), "x.y");
  EXPECT_EQ(TitleFromPath("plain"), "plain");
  EXPECT_EQ(TitleFromPath(".hidden"), ".hidden");
}

}  // namespace
}  // namespace vorlan
