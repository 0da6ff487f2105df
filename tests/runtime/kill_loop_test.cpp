// A game that rewrites an INI file, a saved game and a screenshot every step
// is killed (SIGKILL) at random moments, again and again; after every kill
// each file must hold a whole old or new version, never nothing or a part.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "graphics/bitmap32.h"
#include "library/ini_file.h"
#include "resources/image_files.h"
#include "runtime/runtime_game.h"
#include "support/run_process.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;

constexpr size_t kPad = 20000;

TEST(KillLoop, RewrittenFilesSurviveKillsWhole) {
  GameDef def;
  const std::string step =
      "k += 1;\n"
      "ini_open(\"state.ini\"); ini_write_string(\"s\", \"pad\", string_repeat(\"x\", " + std::to_string(kPad) +
      "));\n"
      "ini_write_real(\"s\", \"k\", k); ini_close();\n"
      "game_save(\"state.sav\"); screen_save(\"shot.png\");\n";
  def.objects = {{"obj", {{"create", 0, "k = 0;"}, {"step", 0, step}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  const std::string file = BuildGameFile(def, "kill_loop");
  const fs::path folder = MakeTestFolder("kill_loop");
  const std::vector<std::string> env = {"VORLAN_DATA_HOME=" + folder.string()};

  // A clean run gives every file its first whole version, and the size a
  // saved game of this game always has.
  ProcessResult clean = RunProcess(VORLAN_PLAYER_PATH,
                                   {"--headless", "--fast", "--steps", "3", "--cwd", folder.string(), file}, env,
                                   folder.string());
  ASSERT_EQ(clean.ExitStatus, 0) << clean.Stderr;
  const std::string reference = ReadWholeFile(folder / "state.sav");
  ASSERT_FALSE(reference.empty());

  std::mt19937 random(20261218);
  std::uniform_int_distribution<int> delay_ms(150, 900);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string delay = std::to_string(delay_ms(random) / 1000.0);
    ProcessResult killed =
        RunProcess("sh",
                   {"-c", "\"$0\" --headless --fast --cwd \"$1\" \"$2\" & p=$!; sleep " + delay +
                              "; kill -KILL $p; wait $p; exit 0",
                    VORLAN_PLAYER_PATH, folder.string(), file},
                   env, folder.string());
    ASSERT_EQ(killed.ExitStatus, 0) << killed.Stderr;

    const CIniDocument ini = CIniDocument::Parse(ReadWholeFile(folder / "state.ini"));
    EXPECT_EQ(ini.Read("s", "pad").value_or(""), std::string(kPad, 'x'));
    EXPECT_TRUE(ini.Read("s", "k").has_value());
    const std::string saved = ReadWholeFile(folder / "state.sav");
    EXPECT_EQ(saved.size(), reference.size());
    // The same header up to the step counter.
    EXPECT_EQ(saved.substr(0, 36), reference.substr(0, 36));
    TBitmap32 shot;
    EXPECT_TRUE(LoadPictureFile((folder / "shot.png").string(), shot));
    EXPECT_EQ(shot.Width(), 640);
  }
}

}  // namespace
}  // namespace vorlan::test
