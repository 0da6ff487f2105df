// A game made of actions played by the real player from an input file:
// held, pressed and released keys, typed text with backspace, a click on an
// instance and one beside it, and the wheel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "actions/action_json.h"
#include "runtime/runtime_game.h"
#include "support/run_process.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;

TEST(InputPlayer, ActionGameFollowsTheInputFile) {
  const ActionOptions kRelative{.relative = true};
  GameDef def;
  def.sprites = {{"spr", 16, 16}};
  ObjectDef hero{"obj_hero",
                 {{"keyboard", 37, "", ActionList({Act("action_move_to", {"-2", "0"}, kRelative)})},
                  {"key_press", 32, "", ActionList({Act("action_set_score", {"1"}, kRelative)})},
                  {"key_press", 39, "", ActionList({Act("action_set_hspeed", {"3"})})},
                  {"key_release", 39, "", ActionList({Act("action_set_hspeed", {"0"})})},
                  // Left pressed over the hero, then released anywhere.
                  {"mouse", 4, "", ActionList({Act("action_set_score", {"100"}, kRelative)})},
                  {"mouse", 56, "", ActionList({Act("action_set_score", {"1000"}, kRelative)})},
                  {"mouse", 60, "", ActionList({Act("action_set_score", {"10000"}, kRelative)})}},
                 "",
                 "spr"};
  ObjectDef log{"obj_log",
                {{"create", 0, "t = 0;"},
                 {"step", 2,
                  "t += 1; f = file_text_open_append('log.txt'); file_text_write_string(f, string(t) + ' ' + "
                  "string(obj_hero.x) + ' ' + string(score) + ' [' + keyboard_string + ']'); file_text_writeln(f); "
                  "file_text_close(f);"}}};
  def.objects = {hero, log};
  def.rooms = {{"room0", {{"obj_hero", 100, 100}, {"obj_log", 0, 0}}}};
  const fs::path file = BuildGameFile(def, "input_player");
  const fs::path dir = file.parent_path();
  std::ofstream(dir / "input.txt") << "1 key_down vk_left\n3 key_up vk_left\n4 key vk_space\n5 key_down vk_right\n"
                                      "7 key_up vk_right\n8 text \"ab\\bc\"\n9 mouse_move 105 105\n10 click left\n"
                                      "11 mouse_move 300 300\n12 click left\n13 wheel 1\n";
  ProcessResult r = RunProcess(VORLAN_PLAYER_PATH, {"--headless", "--fast", "--steps", "13", "--input",
                                                    (dir / "input.txt").string(), file.string()});
  ASSERT_EQ(r.ExitStatus, 0) << r.Stderr;
  std::ifstream in(dir / "log.txt", std::ios::binary);
  const std::string logged{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Left is held for steps 1 and 2; right, pressed at step 5, moves the
  // hero until its release at step 7 stops it before that step's motion.
  EXPECT_EQ(logged,
            "1 98 0 []\r\n2 96 0 []\r\n3 96 0 []\r\n4 96 1 []\r\n5 99 1 []\r\n6 102 1 []\r\n7 102 1 []\r\n"
            "8 102 1 [ac]\r\n9 102 1 [ac]\r\n10 102 1101 [ac]\r\n11 102 1101 [ac]\r\n12 102 2101 [ac]\r\n"
            "13 102 12101 [ac]\r\n");
}

}  // namespace
}  // namespace vorlan::test
