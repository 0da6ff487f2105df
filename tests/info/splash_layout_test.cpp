// Where splash content and the game information window go, and the game
// information record as the game file stores it.
#include <gtest/gtest.h>

#include "info/game_information.h"
#include "info/info.h"

namespace vorlan {
namespace {

TEST(SplashLayout, ContentScaledIntoThePanel) {
  struct Case {
    int32_t w, h, panelW, panelH;
    // -1 fits the content into the panel with its proportions kept, 0 stretches it to the panel,
    // and a positive value is a factor.
    double scale;
    RSplashRect want;
  };
  // Content is centred. 1000 x 100 has room for a factor of 0.64 across and 4.8 down; the smaller
  // gives 640 x 64, with Y = (480 - 64) / 2 = 208. A factor of 2 overflows the panel, so Y turns
  // negative, and content without width gives an empty rectangle.
  const Case cases[] = {
      {320, 320, 640, 480, -1, {80, 0, 480, 480}},
      {1000, 100, 640, 480, -1, {0, 208, 640, 64}},
      {64, 48, 640, 480, 0, {0, 0, 640, 480}},
      {320, 320, 640, 480, 2, {0, -80, 640, 640}},
      {100, 50, 640, 480, 0.5, {295, 227, 50, 25}},
      {3, 3, 10, 10, -1, {0, 0, 10, 10}},  // 3.333 x 3 rounds to 10
      {0, 10, 640, 480, -1, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const RSplashRect r = ScaleIntoPanel(c.w, c.h, c.panelW, c.panelH, c.scale);
    EXPECT_EQ(r.X, c.want.X) << c.w << "x" << c.h << " scale " << c.scale;
    EXPECT_EQ(r.Y, c.want.Y) << c.w << "x" << c.h << " scale " << c.scale;
    EXPECT_EQ(r.W, c.want.W) << c.w << "x" << c.h << " scale " << c.scale;
    EXPECT_EQ(r.H, c.want.H) << c.w << "x" << c.h << " scale " << c.scale;
  }
}

TEST(GameInformation, WindowPlacementOnTheScreen) {
  RGameInformation info;
  RInfoPlacement p = PlaceInformationWindow(info, 1024, 768);
  // A fresh record asks for 600 x 400 and no position, so the window is centred: (1024 - 600) / 2
  // = 212 and (768 - 400) / 2 = 184.
  EXPECT_EQ(p.X, 212);
  EXPECT_EQ(p.Y, 184);
  EXPECT_EQ(p.W, 600);
  EXPECT_EQ(p.H, 400);
  info.Left = 100;
  info.Top = 50;
  info.Width = 2000;  // cut to the screen
  p = PlaceInformationWindow(info, 1024, 768);
  // A position that is set is kept, even though the window, 1024 wide after the cut, then passes
  // the right edge.
  EXPECT_EQ(p.X, 100);
  EXPECT_EQ(p.Y, 50);
  EXPECT_EQ(p.W, 1024);
  EXPECT_EQ(p.H, 400);
}

TEST(GameInformation, RecordRoundTripAndDamage) {
  RGameInformation info;
  info.BackgroundColor = 0x123456;
  info.InGameWindow = true;
  info.Caption = "Help";
  info.Left = 5;
  info.Top = -1;
  info.Width = 320;
  info.Height = 200;
  info.Border = false;
  info.Sizeable = false;
  info.StayOnTop = true;
  info.PauseGame = false;
  info.Text = "{\\rtf1 hi}";
  const std::vector<uint8_t> bytes = WriteGameInformationRecord(info);
  RGameInformation read;
  ASSERT_TRUE(ReadGameInformationRecord(bytes, read));
  EXPECT_EQ(read.BackgroundColor, 0x123456);
  EXPECT_TRUE(read.InGameWindow);
  EXPECT_EQ(read.Caption, "Help");
  EXPECT_EQ(read.Left, 5);
  EXPECT_EQ(read.Top, -1);
  EXPECT_EQ(read.Width, 320);
  EXPECT_EQ(read.Height, 200);
  EXPECT_FALSE(read.Border);
  EXPECT_FALSE(read.Sizeable);
  EXPECT_TRUE(read.StayOnTop);
  EXPECT_FALSE(read.PauseGame);
  EXPECT_EQ(read.Text, "{\\rtf1 hi}");
  // Cut anywhere, the record is refused and what was there stays.
  for (size_t keep = 0; keep < bytes.size(); ++keep) {
    RGameInformation kept;
    kept.Caption = "kept";
    // The prefixes run from no bytes to all but the last one. A reader must not store the caption
    // in the caller's record before it knows that the bytes are complete.
    EXPECT_FALSE(ReadGameInformationRecord(std::vector<uint8_t>(bytes.begin(), bytes.begin() + keep), kept)) << keep;
    EXPECT_EQ(kept.Caption, "kept");
  }
}

}  // namespace
}  // namespace vorlan
