// Pictures of the dialogs' drawing in a game: the high-score table drawn
// into the room, compared with a reference inspected by eye when it was
// made.
#include <gtest/gtest.h>

#include "graphics/picture_game.h"

namespace vorlan::testing_gfx {
namespace {

// Text is drawn with anti-aliasing by the installed fonts: allow small
// differences in a few edge pixels.
constexpr int kTolerance = 8;
constexpr int64_t kBadPixels = 40;

TEST(DialogPictures, DrawHighscoreIntoTheRoom) {
  PictureProject p("dialog_draw_scores");
  p.GameId = 1302;
  p.Object("obj_table", "",
           {{"create", 0,
             "highscore_clear(); highscore_add(\"Ann\", 500); highscore_add(\"Ben\", 1234); highscore_add(\"Cy\", 7);"},
            {"draw", 0, "draw_set_color(c_white); draw_highscore(20, 10, 220, 290);"}});
  p.Room("room0", R"({"width": 240, "height": 300, "background_color": 4210752,
    "instances": [{"object": "obj_table", "x": 0, "y": 0}]})");
  auto shot = p.Shoot(2, 1);
  ASSERT_TRUE(shot);
  ExpectMatchesReference("dialog_draw_scores", *shot, kTolerance, kBadPixels);
}

}  // namespace
}  // namespace vorlan::testing_gfx
