// Pictures of the player's own forms over a game: the message form in its
// own looks and restyled by the game, the input box, the high-score form and
// the table drawn into the room. Each form is held open by the input script
// while F9 takes its picture; the pictures are compared with references
// inspected by eye when they were made.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "graphics/picture_game.h"
#include "graphics/png_io.h"

namespace vorlan::testing_gfx {
namespace {

namespace fs = std::filesystem;

// Text is drawn with anti-aliasing by the installed fonts: allow small
// differences in a few edge pixels.
constexpr int kTolerance = 8;
constexpr int64_t kBadPixels = 40;

// A room (400 x 300 unless said) with a checked background, in which the
// object's step event runs `code` at step 2 (so a frame of the room lies
// below).
void DialogGame(PictureProject& p, const std::string& code, int32_t w = 400, int32_t h = 300) {
  p.Png("backgrounds/check.png", Checker(40, 40, 20, 0xFF6080A0u, 0xFF405060u));
  p.Backgrounds.insert(p.Backgrounds.begin(), R"({"name": "bg_check", "image": "backgrounds/check.png"})");
  p.Object("obj_show", "", {{"create", 0, "n = 0;"}, {"step", 0, "n += 1; if (n == 2) {" + code + "}"}});
  p.Room("room0", "{\"width\": " + std::to_string(w) + ", \"height\": " + std::to_string(h) +
                      R"(, "background_color": 0,
    "backgrounds": [{"visible": true, "background": "bg_check", "htiled": true, "vtiled": true}],
    "instances": [{"object": "obj_show", "x": 0, "y": 0}]})");
}

// Plays with the script and returns the picture F9 took.
std::optional<TBitmap32> Picture(PictureProject& p, const std::string& script) {
  const fs::path input = fs::path(p.Folder()) / "input.txt";
  std::ofstream(input) << script;
  if (!p.Shoot(8, 1, {"--input", input.string()})) return std::nullopt;
  const fs::path shot = fs::path(p.Folder()) / "screenshot100.png";
  TBitmap32 image;
  if (!LoadPng(shot.string(), image)) {
    ADD_FAILURE() << "no F9 picture at " << shot << ": " << p.LastStderr;
    return std::nullopt;
  }
  return image;
}

TEST(DialogPictures, MessageWithThreeButtons) {
  PictureProject p("dialog_message");
  DialogGame(p, "show_message_ext(\"Three buttons#and a second line\", \"&Yes\", \"&Maybe\", \"&No\");");
  auto shot = Picture(p, "3 mouse_move 200 200\n4 key vk_f9\n5 key vk_escape\n");
  ASSERT_TRUE(shot);
  ExpectMatchesReference("dialog_message", *shot, kTolerance, kBadPixels);
}

// The looks a game gives the form: a background with a transparent corner
// colour (it carries alpha), button pictures keyed by their bottom-left
// pixel, fonts, colours, caption and position.
void Restyle(PictureProject& p) {
  TBitmap32 back = Checker(240, 120, 8, 0xFF204020u, 0xFF306030u);
  for (int32_t y = 0; y < 120; ++y)
    for (int32_t x = 0; x < 30; ++x) back.At(x, 119 - y) = x + y < 30 ? 0xFFFF00FFu : back.At(x, 119 - y);
  back.At(239, 0) = 0x80204020u;  // one translucent pixel: the picture carries alpha
  p.Png("backgrounds/panel.png", back);
  p.Backgrounds.push_back(R"({"name": "bg_panel", "image": "backgrounds/panel.png"})");
  TBitmap32 strip(3 * 70, 26);
  const uint32_t faces[3] = {0xFFC08040u, 0xFFE0A060u, 0xFF804020u};
  for (int32_t f = 0; f < 3; ++f)
    for (int32_t y = 0; y < 26; ++y)
      for (int32_t x = 0; x < 70; ++x)
        strip.At(f * 70 + x, y) = (x < 3 && y > 22) ? 0xFF00FF00u : faces[f];  // the green corner is keyed
  p.Png("sprites/button.png", strip);
  p.Sprites.push_back(R"({"name": "spr_button", "strip": "sprites/button.png", "frames": 3})");
}

TEST(DialogPictures, StyledQuestion) {
  PictureProject p("dialog_question");
  Restyle(p);
  DialogGame(p,
             "message_background(bg_panel); message_button(spr_button);"
             "message_text_font(\"Courier New\", 11, c_yellow, 1); message_button_font(\"\", 12, c_white, 2);"
             "message_mouse_color(c_red); message_caption(true, \"Question\"); message_position(60, 40);"
             "show_question(\"Is it styled?\");");
  auto shot = Picture(p, "3 mouse_move 100 170\n4 key vk_f9\n5 key vk_enter\n");
  ASSERT_TRUE(shot);
  ExpectMatchesReference("dialog_question", *shot, kTolerance, kBadPixels);
}

TEST(DialogPictures, StyledInputBoxWithTranslucency) {
  PictureProject p("dialog_input");
  Restyle(p);
  DialogGame(p,
             "message_background(bg_panel); message_button(spr_button); message_size(300, -1);"
             "message_input_font(\"Arial\", 14, c_black, 0); message_input_color(c_aqua); message_alpha(0.8);"
             "get_string(\"Your name, please:\", \"Anonymous\");");
  auto shot = Picture(p, "3 text \"Ada\"\n4 key vk_left\n4 key_down vk_shift\n4 key vk_left\n4 key_up vk_shift\n"
                         "5 key vk_f9\n6 key vk_enter\n");
  ASSERT_TRUE(shot);
  ExpectMatchesReference("dialog_input", *shot, kTolerance, kBadPixels);
}

TEST(DialogPictures, ScoreFormWithTheNewEntryBeingTyped) {
  PictureProject p("dialog_scores");
  p.GameId = 1301;
  DialogGame(p,
             "highscore_clear(); highscore_add(\"Ann\", 500); highscore_add(\"Ben\", 300);"
             "highscore_set_font(\"Arial\", 12, 1); highscore_show(400);",
             440, 460);
  auto shot = Picture(p, "3 text \"Zoe\"\n4 key vk_f9\n5 key vk_enter\n");
  ASSERT_TRUE(shot);
  ExpectMatchesReference("dialog_scores", *shot, kTolerance, kBadPixels);
}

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
