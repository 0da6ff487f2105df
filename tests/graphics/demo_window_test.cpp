// Games in a real window on a virtual X screen: keys sent to the window
// move the demo's ship and the window shows the game; the window settings
// of a game reach the X window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/bitmap32.h"
#include "graphics/picture_game.h"
#include "graphics/png_io.h"
#include "support/run_process.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

bool Installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The mean x of the ship's light hull pixels in the lower half; -1 if none.
double ShipX(const TBitmap32& shot) {
  double sum = 0;
  int64_t n = 0;
  for (int32_t y = shot.Height() / 2; y < shot.Height(); ++y)
    for (int32_t x = 0; x < shot.Width(); ++x)
      if ((shot.At(x, y) & 0xFFFFFFu) == 0xE6E6F0u) {
        sum += x;
        ++n;
      }
  return n > 0 ? sum / static_cast<double>(n) : -1;
}

TEST(DemoWindow, KeysMoveTheShipAndTheWindowShowsTheGame) {
  if (!Installed("xvfb-run") || !Installed("xdotool") || !Installed("import"))
    GTEST_SKIP() << "xvfb-run, xdotool or import (ImageMagick) is not installed: scripts/setup installs them";
  const fs::path dir = test::MakeTestFolder("demo_window");
  test::ProcessResult built = test::RunProcess(
      VORLAN_BUILDER_PATH, {VORLAN_SOURCE_DIR "/examples/demo", "--data-only", "-o", (dir / "demo.dat").string()});
  ASSERT_EQ(built.ExitStatus, 0) << built.Stderr;
  // Left is held for a second once the window has the focus; the
  // screenshots are of the last step (four seconds at 30 steps a second,
  // after the key came up however slowly the window appeared) and of the
  // X screen right after the key came up. Every wait is bounded.
  const std::string script = R"(
export SDL_VIDEODRIVER=x11
"$PLAYER" --seed 1 --steps 120 --screenshot 120:"$DIR/shot.png" "$DIR/demo.dat" 2>"$DIR/player.err" &
pid=$!
id=$(timeout 20 xdotool search --sync --name 'Vorlan demo' | head -n 1)
if [ -z "$id" ]; then echo "no window" >&2; kill $pid; exit 3; fi
timeout 10 xdotool windowfocus --sync "$id" || { echo "no focus" >&2; kill $pid; exit 4; }
xdotool keydown Left
sleep 1
xdotool keyup Left
import -window root "$DIR/root.png"
wait $pid
)";
  test::ProcessResult played =
      test::RunProcess("timeout", {"60", "xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "sh", "-c", script},
                       {std::string("PLAYER=") + VORLAN_PLAYER_PATH, "DIR=" + dir.string()});
  ASSERT_EQ(played.ExitStatus, 0) << played.Stderr << played.Stdout << ReadText(dir / "player.err");

  TBitmap32 shot;
  ASSERT_TRUE(LoadPng((dir / "shot.png").string(), shot));
  ASSERT_EQ(shot.Width(), 480);
  const double x = ShipX(shot);
  ASSERT_GE(x, 0) << "no ship in the screenshot";
  EXPECT_LT(x, 150) << "the ship started at 240 and Left was held for 30 steps";

  // The window on the X screen shows the game's dark background.
  TBitmap32 root;
  ASSERT_TRUE(LoadPng((dir / "root.png").string(), root));
  int64_t space = 0;
  for (int32_t y = 0; y < root.Height(); ++y)
    for (int32_t xx = 0; xx < root.Width(); ++xx) {
      const uint32_t c = root.At(xx, y) & 0xFFFFFFu;
      if (c == 0x080A28u || c == 0x080A2Cu) ++space;
    }
  EXPECT_GT(space, 480 * 360 / 2);
}

// Without a window manager only what the window itself carries can be
// seen: the stay-on-top state, the size limits that make it sizeable or
// not, its size and its caption. (Borders and full screen are requests to
// a window manager.)
TEST(GameWindow, SettingsReachTheXWindow) {
  if (!Installed("xvfb-run") || !Installed("xdotool") || !Installed("xprop") || !Installed("xwininfo"))
    GTEST_SKIP() << "xvfb-run, xdotool, xprop or xwininfo is not installed: scripts/setup installs them";
  struct Case {
    const char* settings;
    bool onTop;
    bool sizeable;  // a window that cannot be sized has its maximum size at its minimum
    const char* minimum;  // the scaled region
    int width, height;
  };
  const Case cases[] = {
      {R"({"Scaling": 300, "StayOnTop": true, "Sizeable": false})", true, false, "300 by 240", 300, 240},
      {R"({"Scaling": 200, "Sizeable": true})", false, true, "200 by 160", 200, 160},
  };
  for (const Case& c : cases) {
    testing_gfx::PictureProject p("x_window");
    p.Settings = c.settings;
    p.Room("room0", R"({"width": 100, "height": 80, "caption": "Window probe"})");
    const std::string data = p.Build();
    ASSERT_FALSE(data.empty());
    const std::string script = R"(
export SDL_VIDEODRIVER=x11
"$PLAYER" --steps 30 "$DATA" 2>"$DIR/player.err" &
pid=$!
id=$(timeout 20 xdotool search --sync --onlyvisible --name 'Window probe' | head -n 1)
if [ -z "$id" ]; then echo "no window" >&2; kill $pid; exit 3; fi
xprop -id "$id" _NET_WM_STATE WM_NORMAL_HINTS WM_NAME
xwininfo -id "$id"
wait $pid
)";
    const fs::path dir = p.Folder();
    test::ProcessResult played =
        test::RunProcess("timeout", {"60", "xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "sh", "-c", script},
                         {std::string("PLAYER=") + VORLAN_PLAYER_PATH, "DATA=" + data, "DIR=" + dir.string()});
    ASSERT_EQ(played.ExitStatus, 0) << played.Stderr << played.Stdout << ReadText(dir / "player.err");
    const std::string& out = played.Stdout;
    EXPECT_EQ(out.find("_NET_WM_STATE_ABOVE") != std::string::npos, c.onTop) << c.settings << "\n" << out;
    auto limit = [&out](const std::string& which) {
      const size_t at = out.find(which);
      if (at == std::string::npos) return std::string("none");
      return out.substr(at + which.size(), out.find('\n', at) - at - which.size());
    };
    const std::string minimum = limit("minimum size: "), maximum = limit("maximum size: ");
    EXPECT_EQ(minimum, c.minimum) << c.settings << "\n" << out;
    EXPECT_EQ(maximum != minimum, c.sizeable) << c.settings << "\n" << out;
    EXPECT_NE(out.find("Width: " + std::to_string(c.width) + "\n"), std::string::npos) << c.settings << "\n" << out;
    EXPECT_NE(out.find("Height: " + std::to_string(c.height) + "\n"), std::string::npos) << c.settings << "\n" << out;
    EXPECT_NE(out.find("WM_NAME(STRING) = \"Window probe\""), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace vorlan
