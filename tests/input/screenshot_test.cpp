// Pictures of the screen saved by a game played by the real player: F9 from
// an input script and the snapshot action, read back from the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "actions/action_json.h"
#include "gamedata/bitmap_block.h"
#include "graphics/png_io.h"
#include "runtime/runtime_game.h"
#include "support/run_process.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

constexpr uint32_t kRed = 0xFFFF0000u;
// The colour the test games' sprites are filled with.
constexpr uint32_t kSpriteColour = 0xFF336699u;

// What the painter draws in its 200 x 150 room: a red rectangle from
// (10, 20) to (60, 50) and three life images of 16 x 16 from (100, 100).
void ExpectThePainting(const TBitmap32& shot, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(shot.Width(), 200);
  ASSERT_EQ(shot.Height(), 150);
  EXPECT_EQ(shot.At(30, 30), kRed);
  EXPECT_NE(shot.At(70, 30), kRed);
  EXPECT_EQ(shot.At(108, 108), kSpriteColour);
  EXPECT_EQ(shot.At(140, 108), kSpriteColour);
  EXPECT_NE(shot.At(150, 108), kSpriteColour);
}

TEST(Screenshots, F9AndTheSnapshotActionSaveTheScreen) {
  GameDef def;
  def.sprites = {{"spr", 16, 16}};
  def.settings = {{"LetF9Screenshot", true}};
  const ActionOptions question{.question = true};
  ObjectDef painter{
      "obj_painter",
      {{"create", 0, "", ActionList({Act("action_set_life", {"3"}), Code("n = 0;")})},
       {"step", 0, "",
        ActionList({Code("n += 1;"), Act("action_if", {"n == 3"}, question), Act("action_snapshot", {"$shot.PNG"}),
                    Act("action_if", {"n == 3"}, question), Act("action_snapshot", {"$shot.jpg"})})},
       {"draw", 0, "",
        ActionList({Act("action_color", {"255"}), Act("action_draw_rectangle", {"10", "20", "60", "50", "0"}),
                    Act("action_draw_life_images", {"100", "100", "spr"})})}}};
  def.objects = {painter};
  RoomDef room{"room0", {{"obj_painter", 0, 0}}};
  room.width = 200;
  room.height = 150;
  def.rooms = {room};
  const fs::path file = BuildGameFile(def, "screenshots");
  const fs::path dir = file.parent_path();
  std::ofstream(dir / "input.txt") << "2 key vk_f9\n5 key vk_f9\n";
  ProcessResult r = RunProcess(VORLAN_PLAYER_PATH, {"--headless", "--fast", "--steps", "6", "--input",
                                                    (dir / "input.txt").string(), file.string()});
  ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;

  // Each F9 takes the next free number.
  for (const char* name : {"screenshot100.png", "screenshot101.png"}) {
    TBitmap32 shot;
    ASSERT_TRUE(LoadPng((dir / name).string(), shot)) << name << " " << r.Stderr;
    ExpectThePainting(shot, name);
  }
  EXPECT_FALSE(fs::exists(dir / "screenshot102.png"));

  // The action writes PNG for a name ending in PNG in any case, a bitmap
  // file for any other name.
  TBitmap32 png;
  ASSERT_TRUE(LoadPng((dir / "shot.PNG").string(), png)) << r.Stderr;
  ExpectThePainting(png, "shot.PNG");
  const std::vector<uint8_t> bmp = FileBytes(dir / "shot.jpg");
  ASSERT_GE(bmp.size(), 2u);
  EXPECT_EQ(std::string(bmp.begin(), bmp.begin() + 2), "BM");
  TBitmap32 fromBmp;
  ASSERT_TRUE(DecodeBmp(bmp.data(), bmp.size(), fromBmp));
  ExpectThePainting(fromBmp, "shot.jpg");
}

}  // namespace
}  // namespace vorlan::test
