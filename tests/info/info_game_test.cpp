// Splash screens, the game information and debug messages in games played
// headless by the real player: what the game window shows (screenshots),
// how splashes end (keys and clicks of an input script, delays, a video's
// end), and the errors of missing files.
#include <gtest/gtest.h>

#include <fstream>

#include "graphics/picture_game.h"
#include "graphics/png_io.h"
#include "info/game_information.h"
#include "info/video_maker.h"

namespace vorlan::testing_gfx {
namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kYellow = 0xFFFFFF00u;
constexpr uint32_t kBlack = 0xFF000000u;

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Four quarters of different colours, so scaling and placing show.
TBitmap32 Quarters(int32_t size) {
  TBitmap32 b(size, size);
  for (int32_t y = 0; y < size; ++y)
    for (int32_t x = 0; x < size; ++x)
      b.At(x, y) = y < size / 2 ? (x < size / 2 ? kRed : kBlue) : (x < size / 2 ? kGreen : kYellow);
  return b;
}

// A room of 640 x 480 whose one object runs `code` in the first step
// (alarm 0), and `step` in every step with n counting them.
void OneRoom(PictureProject& p, const std::string& code, const std::string& step = "") {
  p.Object("obj_show", "", {{"create", 0, "alarm[0] = 1; n = 0;"}, {"alarm", 0, code}, {"step", 0, "n += 1;" + step}});
  p.Room("room0", R"({"width": 640, "height": 480, "background_color": 4210752,
    "instances": [{"object": "obj_show", "x": 0, "y": 0}]})");
}

TEST(SplashGame, ImageIsScaledToThePanelAndCentred) {
  PictureProject p("splash_image");
  OneRoom(p, "splash_show_image(\"splash.png\", 0); game_end();");
  p.Build();
  ASSERT_TRUE(SavePng(p.Folder() + "/splash.png", Quarters(320)));
  auto shot = p.Shoot(3, 1);
  ASSERT_TRUE(shot);
  // 320 x 320 in a 640 x 480 panel: factor 1.5, 480 x 480 from x = 80.
  EXPECT_EQ(shot->At(79, 100), kBlack);
  EXPECT_EQ(shot->At(80, 100), kRed);
  EXPECT_EQ(shot->At(319, 239), kRed);
  EXPECT_EQ(shot->At(320, 239), kBlue);
  EXPECT_EQ(shot->At(319, 240), kGreen);
  EXPECT_EQ(shot->At(559, 479), kYellow);
  EXPECT_EQ(shot->At(560, 300), kBlack);
  // The close button sits at the panel's top-right corner.
  EXPECT_NE(shot->At(632, 8), kBlack);
  ExpectMatchesReference("splash_image", *shot, 0, 0);
}

TEST(SplashGame, GameInformationPageInTheGameWindow) {
  PictureProject p("info_page");
  RGameInformation info;
  info.InGameWindow = true;
  info.BackgroundColor = 0xE0FFFF;  // light yellow
  info.Text = "{\\rtf1 record text}";
  const std::vector<uint8_t> record = WriteGameInformationRecord(info);
  p.File("raw/info.bin", std::string(record.begin(), record.end()));
  p.ExtraManifest = "\"game_information\": \"raw/info.bin\"";
  OneRoom(p, "show_error(\"info@\" + string(load_info(\"missing.rtf\")) + \" \" + string(load_info(\"help.rtf\")), "
             "false); show_info(); game_end();");
  p.Build();
  WriteText(p.Folder() + "/help.rtf",
            "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl ;\\red200\\green0\\blue0;}"
            "\\f0\\fs48\\b Game Title\\b0\\par\\fs24\\cf1 Red words in a smaller size.\\cf0\\par"
            "\\qc centred black\\par}");
  auto shot = p.Shoot(3, 1);
  ASSERT_TRUE(shot);
  EXPECT_EQ(MarkedLines(p.LastStderr, "info@"), std::vector<std::string>{"0 1"});
  EXPECT_EQ(shot->At(639, 479), 0xFFFFFFE0u);
  int64_t red = 0;
  for (int32_t y = 0; y < shot->Height(); ++y)
    for (int32_t x = 0; x < shot->Width(); ++x) red += shot->At(x, y) == 0xFFC80000u;
  EXPECT_GT(red, 40);
  // Glyph edges may differ by a little between font builds.
  ExpectMatchesReference("info_page", *shot, 24, 40);
}

TEST(SplashGame, ScriptedKeysAndClicksEndIt) {
  struct Case {
    const char* name;
    const char* settings;
    const char* script;
    std::vector<std::string> reports;
  };
  const Case cases[] = {
      // The splash takes the Escape: the game does not end.
      {"escape", "", "2 key vk_escape\n5 key vk_space\n", {"space 5", "end"}},
      {"click", "", "2 click left\n5 key vk_space\n", {"space 5", "end"}},
      {"own_window_escape", "splash_set_main(0);", "2 key vk_escape\n5 key vk_space\n", {"space 5", "end"}},
      // Not stopped by Escape nor a click: it keeps every key until the
      // script is used up.
      {"own_window_no_stop", "splash_set_main(0); splash_set_stop_key(0); splash_set_stop_mouse(0);",
       "2 key vk_escape\n3 click left\n5 key vk_space\n", {"end"}},
  };
  for (const Case& c : cases) {
    PictureProject p(std::string("splash_keys_") + c.name);
    OneRoom(p, std::string(c.settings) + "splash_show_image(\"splash.png\", 0);",
            "if (keyboard_check_pressed(vk_space)) show_error(\"splash@space \" + string(n), false);"
            "if (n == 8) { show_error(\"splash@end\", false); game_end(); }");
    p.File("input.txt", c.script);
    p.Build();
    ASSERT_TRUE(SavePng(p.Folder() + "/splash.png", Quarters(32)));
    auto shot = p.Shoot(10, 3, {"--input", p.Folder() + "/project/input.txt"});
    EXPECT_EQ(MarkedLines(p.LastStderr, "splash@"), c.reports) << c.name;
  }
}

TEST(SplashGame, F1ShowsTheGameInformationUntilEscape) {
  for (bool f1 : {true, false}) {
    PictureProject p(std::string("info_f1_") + (f1 ? "on" : "off"));
    RGameInformation info;
    info.InGameWindow = true;
    info.Text = "Help text";
    const std::vector<uint8_t> record = WriteGameInformationRecord(info);
    p.File("raw/info.bin", std::string(record.begin(), record.end()));
    p.ExtraManifest = "\"game_information\": \"raw/info.bin\"";
    p.Settings = f1 ? "{}" : R"({"LetF1ShowInfo": false})";
    OneRoom(p, "", "if (keyboard_check_pressed(vk_space)) show_error(\"f1@space \" + string(n), false);");
    // The information takes the Escape that would otherwise end the game.
    p.File("input.txt", "3 key vk_f1\n4 key vk_escape\n6 key vk_space\n");
    auto shot = p.Shoot(8, 2, {"--input", p.Folder() + "/project/input.txt"});
    EXPECT_EQ(MarkedLines(p.LastStderr, "f1@"), f1 ? std::vector<std::string>{"space 6"} : std::vector<std::string>{})
        << f1;
  }
}

TEST(SplashGame, DelayEndsItWithoutAPlayer) {
  PictureProject p("splash_delay");
  OneRoom(p,
          "t = current_time; splash_show_image(\"splash.png\", 400); t = current_time - t;"
          "show_error(\"delay@\" + string(t >= 350) + \" \" + string(t < 20000), false);"
          "t = current_time; splash_show_image(\"splash.png\", 0); t = current_time - t;"
          "show_error(\"delay@\" + string(t < 300), false); game_end();");
  p.Build();
  ASSERT_TRUE(SavePng(p.Folder() + "/splash.png", Quarters(8)));
  auto shot = p.Shoot(3, 1);
  // With no player and no script, a splash without a delay ends at once.
  EXPECT_EQ(MarkedLines(p.LastStderr, "delay@"), (std::vector<std::string>{"1 1", "1"}));
}

TEST(SplashGame, ASplashThatDoesNotInterruptLetsTheGameGoOn) {
  PictureProject p("splash_free");
  OneRoom(p,
          "splash_set_main(0); splash_set_interrupt(0); t = current_time;"
          "splash_show_image(\"splash.png\", 5000); show_error(\"free@\" + string(current_time - t < 2000), false);",
          "if (n == 5) { show_error(\"free@step 5\", false); game_end(); }");
  p.Build();
  ASSERT_TRUE(SavePng(p.Folder() + "/splash.png", Quarters(8)));
  auto shot = p.Shoot(8, 2);
  EXPECT_EQ(MarkedLines(p.LastStderr, "free@"), (std::vector<std::string>{"1", "step 5"}));
}

TEST(SplashGame, MissingFilesAreRuntimeErrors) {
  PictureProject p("splash_missing");
  OneRoom(p,
          "splash_show_image(\"none.png\", 0); splash_show_text(\"none.txt\", 0);"
          "splash_show_video(\"none.avi\", 0); splash_show_video(\"broken.avi\", 0);"
          "splash_show_web(\"none.html\", 0); splash_show_web(\"page.html\", 1);"
          "show_error(\"missing@done\", false); game_end();");
  p.Build();
  WriteText(p.Folder() + "/broken.avi", "RIFF this is not a video at all");
  WriteText(p.Folder() + "/page.html", "<html></html>");
  auto shot = p.Shoot(3, 1);
  ASSERT_TRUE(shot);
  const std::string& err = p.LastStderr;
  for (const char* message : {"Image file not found.", "Text file not found.", "Web page not found."})
    EXPECT_NE(err.find(message), std::string::npos) << message << "\n" << err;
  // The missing video and the one libav cannot read both say so.
  const std::string video = "Video file not found (or name too long).";
  const size_t first = err.find(video);
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_NE(err.find(video, first + 1), std::string::npos) << err;
  // Headless, a web page is named instead of opened in a browser.
  EXPECT_NE(err.find("vorlan: web page: page.html"), std::string::npos) << err;
  EXPECT_EQ(MarkedLines(err, "missing@"), std::vector<std::string>{"done"});
}

TEST(SplashGame, TextSplashOnItsBackgroundColour) {
  PictureProject p("splash_text");
  OneRoom(p, "show_text(\"note.rtf\", false, c_white, 0); game_end();");
  p.Build();
  WriteText(p.Folder() + "/note.rtf", "{\\rtf1 \\fs40 Some words\\par}");
  auto shot = p.Shoot(3, 1);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->At(600, 400), 0xFFFFFFFFu);
  int64_t dark = 0;
  for (int32_t y = 0; y < 40; ++y)
    for (int32_t x = 0; x < 200; ++x) dark += (shot->At(x, y) & 0xFF) < 64;
  EXPECT_GT(dark, 30);
}

TEST(SplashGame, VideoShowsItsFirstFrameScaledAndPlaysToTheEnd) {
  PictureProject p("splash_video");
  OneRoom(p,
          "t = current_time; splash_show_video(\"clip.mkv\", false); t = current_time - t;"
          "show_error(\"video@\" + string(t >= 150), false);"
          "splash_show_video(\"clip.mkv\", true); show_error(\"video@looped\", false); game_end();");
  p.Build();
  TBitmap32 first(64, 48), second(64, 48);
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      first.At(x, y) = x < 32 ? kRed : kBlue;
      second.At(x, y) = kGreen;
    }
  ASSERT_TRUE(test::WriteTestVideo(p.Folder() + "/clip.mkv", {first, second, second}, 10));
  auto shot = p.Shoot(3, 1);
  ASSERT_TRUE(shot);
  // 64 x 48 fills 640 x 480 at factor 10.
  EXPECT_EQ(shot->At(5, 5), kRed);
  EXPECT_EQ(shot->At(319, 240), kRed);
  EXPECT_EQ(shot->At(320, 240), kBlue);
  EXPECT_EQ(shot->At(600, 470), kBlue);
  // Three frames at 10 per second play for 0.3 s; a looping one ends at
  // once when nothing else could end it.
  EXPECT_EQ(MarkedLines(p.LastStderr, "video@"), (std::vector<std::string>{"1", "looped"}));
}

TEST(SplashGame, ApplicationTitleAndWindowHandle) {
  PictureProject p("info_title");
  OneRoom(p, "set_application_title(\"My Title\"); show_error(\"sys@\" + string(window_handle()), false);",
          "if (n == 2) { show_error(\"sys@\" + window_get_caption(), false); room_caption = \"Room\"; }"
          "if (n == 4) { show_error(\"sys@\" + window_get_caption(), false); game_end(); }");
  auto shot = p.Shoot(6, 1);
  // Offscreen there is no window system handle; the title stands in the
  // caption until the room has one.
  EXPECT_EQ(MarkedLines(p.LastStderr, "sys@"), (std::vector<std::string>{"0", "My Title", "Room"}));
}

TEST(DebugGame, ShowDebugMessageOnlyInDebugMode) {
  for (bool debug : {false, true}) {
    PictureProject p(std::string("debug_message_") + (debug ? "on" : "off"));
    if (debug) p.ExtraManifest = "\"debug_mode\": true";
    OneRoom(p, "show_debug_message(\"hello \" + string(3)); show_debug_message(0.5); game_end();");
    auto shot = p.Shoot(3, 1);
    const std::vector<std::string> want =
        debug ? std::vector<std::string>{"hello 3", "0.50"} : std::vector<std::string>{};
    EXPECT_EQ(MarkedLines(p.LastStderr, "vorlan: debug message: "), want) << debug;
  }
}

}  // namespace
}  // namespace vorlan::testing_gfx
