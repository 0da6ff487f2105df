// The 3D example game: it builds, walks its maze headless without errors,
// and the picture shows lit brick walls and the flat map over them.
#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/bitmap32.h"
#include "graphics/png_io.h"
#include "support/run_process.h"

namespace vorlan {
namespace {

namespace fs = std::filesystem;

TEST(Maze3DExample, WalksTheMazeHeadless) {
  const fs::path dir = test::MakeTestFolder("maze3d_example");
  test::ProcessResult built = test::RunProcess(
      VORLAN_BUILDER_PATH, {VORLAN_SOURCE_DIR "/examples/maze3d", "--data-only", "-o", (dir / "maze.dat").string()});
  ASSERT_EQ(built.ExitStatus, 0) << built.Stderr;
  const std::string first = (dir / "first.png").string(), later = (dir / "later.png").string();
  test::ProcessResult played =
      test::RunProcess(VORLAN_PLAYER_PATH, {"--headless", "--fast", "--seed", "1", "--steps", "120", "--screenshot",
                                            "2:" + first, "--screenshot", "110:" + later, (dir / "maze.dat").string()},
                       {}, dir.string());
  ASSERT_EQ(played.ExitStatus, 0) << played.Stderr;
  EXPECT_EQ(played.Stderr.find("ERROR"), std::string::npos) << played.Stderr;
  TBitmap32 shotA, shotB;
  ASSERT_TRUE(LoadPng(first, shotA) && LoadPng(later, shotB));
  const TBitmap32* a = &shotA;
  const TBitmap32* b = &shotB;
  // Bricks: reddish pixels, brighter in red than in blue, fill a good part
  // of the picture; the map's white frame stands at the top left.
  int64_t brick = 0;
  for (int32_t y = 0; y < a->Height(); ++y)
    for (int32_t x = 0; x < a->Width(); ++x) {
      const uint32_t p = a->At(x, y);
      if (((p >> 16) & 255) > 60 && ((p >> 16) & 255) > 2 * (p & 255)) ++brick;
    }
  EXPECT_GT(brick, a->Width() * a->Height() / 20);
  EXPECT_EQ(a->At(8, 50) & 0xFFFFFFu, 0xFFFFFFu);
  // The walker moved on its own: the view changed.
  int64_t changed = 0;
  for (int32_t y = 120; y < a->Height(); ++y)
    for (int32_t x = 0; x < a->Width(); ++x) changed += a->At(x, y) != b->At(x, y);
  EXPECT_GT(changed, 1000);
}

}  // namespace
}  // namespace vorlan
