// F4 on an X server that runs no window manager: nothing there carries out
// a request for full screen, so the player covers the screen itself, and
// gives the window back its size on the second F4.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/bitmap32.h"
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

TEST(FullScreenWindow, F4CoversTheScreenWithoutAWindowManager) {
  if (!Installed("xvfb-run") || !Installed("xdotool") || !Installed("xwininfo") || !Installed("import"))
    GTEST_SKIP() << "xvfb-run, xdotool, xwininfo or import is not installed: scripts/setup installs them";
  const fs::path dir = test::MakeTestFolder("fullscreen_window");
  test::ProcessResult built = test::RunProcess(
      VORLAN_BUILDER_PATH, {VORLAN_SOURCE_DIR "/examples/demo", "--data-only", "-o", (dir / "demo.dat").string()});
  ASSERT_EQ(built.ExitStatus, 0) << built.Stderr;
  // Each geometry is read once the window has settled: xwininfo is asked
  // again until the size changes, within a bound.
  const std::string script = R"(
export SDL_VIDEODRIVER=x11
"$PLAYER" --seed 1 --steps 1800 "$DIR/demo.dat" 2>"$DIR/player.err" &
pid=$!
id=$(timeout 20 xdotool search --sync --onlyvisible --name 'Vorlan demo' | head -n 1)
if [ -z "$id" ]; then echo "no window" >&2; kill $pid; exit 3; fi
timeout 10 xdotool windowfocus --sync "$id" || { echo "no focus" >&2; kill $pid; exit 4; }
xdotool key F4
for i in $(seq 50); do xwininfo -id "$id" | grep -q "Width: 1024" && break; sleep 0.1; done
sleep 0.5
echo "full:"; xwininfo -id "$id" | grep -E "Absolute|Width|Height"
import -window root "$DIR/root.png"
xdotool key F4
for i in $(seq 50); do xwininfo -id "$id" | grep -q "Width: 480" && break; sleep 0.1; done
echo "windowed:"; xwininfo -id "$id" | grep -E "Width|Height"
xdotool key Escape
wait $pid
)";
  test::ProcessResult played =
      test::RunProcess("timeout", {"60", "xvfb-run", "-a", "-s", "-screen 0 1024x768x24", "sh", "-c", script},
                       {std::string("PLAYER=") + VORLAN_PLAYER_PATH, "DIR=" + dir.string()});
  ASSERT_EQ(played.ExitStatus, 0) << played.Stderr << played.Stdout << ReadText(dir / "player.err");
  const std::string& out = played.Stdout;
  const size_t windowed = out.find("windowed:");
  ASSERT_NE(windowed, std::string::npos) << out;
  const std::string full = out.substr(0, windowed), back = out.substr(windowed);
  EXPECT_NE(full.find("Absolute upper-left X:  0\n"), std::string::npos) << out;
  EXPECT_NE(full.find("Absolute upper-left Y:  0\n"), std::string::npos) << out;
  EXPECT_NE(full.find("Width: 1024\n"), std::string::npos) << out;
  EXPECT_NE(full.find("Height: 768\n"), std::string::npos) << out;
  EXPECT_NE(back.find("Width: 480\n"), std::string::npos) << out;
  EXPECT_NE(back.find("Height: 360\n"), std::string::npos) << out;

  // The game, at its own scale, stands in the middle of the screen: its
  // dark space fills the 480 x 360 there, not a patch of it.
  TBitmap32 root;
  ASSERT_TRUE(LoadPng((dir / "root.png").string(), root));
  ASSERT_EQ(root.Width(), 1024);
  int64_t space = 0;
  for (int32_t y = 384 - 180; y < 384 + 180; ++y)
    for (int32_t x = 512 - 240; x < 512 + 240; ++x) {
      const uint32_t c = root.At(x, y) & 0xFFFFFFu;
      const uint32_t r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
      if (b > r + 16 && b > g + 16) ++space;  // blue-dominated: the background
    }
  EXPECT_GT(space, int64_t{480} * 360 * 3 / 4) << "the game covers " << space << " pixels of the middle";
}

}  // namespace
}  // namespace vorlan
