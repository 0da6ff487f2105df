// Saved games: a game loaded from its save goes on exactly as it went on
// after saving; files that are not good saves of this game are refused and
// the game keeps running as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "actions/action_json.h"
#include "code/variables.h"
#include "gamedata/stream.h"
#include "input/input.h"
#include "library/library_state.h"
#include "runtime/game_loop.h"
#include "runtime/runtime_game.h"
#include "runtime/save_game.h"
#include "support/run_process.h"

namespace vorlan::test {
namespace {

namespace fs = std::filesystem;

// Runs the test in a folder of its own: F5, F6 and bare save names use the
// current folder, as games expect.
class InFolder {
 public:
  explicit InFolder(const std::string& name) : old_(fs::current_path()) {
    dir_ = MakeTestFolder(name);
    fs::current_path(dir_);
  }
  ~InFolder() { fs::current_path(old_); }
  const std::string& Dir() const { return dir_; }

 private:
  fs::path old_;
  std::string dir_;
};

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A mover with alarms, a time line, motion, animation and its own
// variables; a watcher (after it in object order) that traces the whole
// state each step and makes and destroys instances on the way.
GameDef StatefulGame() {
  GameDef def;
  def.game_id = 123456;
  def.sprites = {{"spr", 8, 8, 0, 0}};
  def.time_lines = {{"tl", {{3, "w += 1;"}, {6, "w += 100;"}}}};
  ObjectDef mover{"mover",
                  {{"create", 0,
                    "alarm[0] = 4; hspeed = 3; gravity = 0.25; v = 0; w = 0; image_speed = 0.5; "
                    "timeline_index = tl; timeline_running = true; timeline_loop = true; trace(\"create\", id);"},
                   {"alarm", 0, "v += 10; alarm[0] = 4;"},
                   {"step", 0, "v += 1;"}}};
  mover.sprite = "spr";
  ObjectDef watcher{"watcher",
                    {{"create", 0, "global.t = 0; global.g = 0; arr[3] = \"three\";"},
                     {"step", 1, "global.t += 1;"},
                     {"step", 0,
                      "global.g += 2; arr[3] += \"!\";"
                      "if (global.t == 7) trace(\"made\", instance_create(5, 5, mover));"
                      "if (global.t == 8) with (mover) if (x > 100) instance_destroy();"
                      "m = instance_find(mover, 0);"
                      "trace(global.t, global.g, arr[3], instance_count, m.x, m.y, m.v, m.w, m.alarm[0], "
                      "m.timeline_position, m.image_index, m.bbox_left);"}}};
  def.objects = {mover, watcher};
  def.rooms = {{"room0", {{"mover", 10, 20}, {"watcher", 0, 0}}}};
  return def;
}

TEST(SavedGame, QuickLoadGoesOnExactlyAsAfterTheQuickSave) {
  InFolder folder("save_quick_round_trip");
  PlayedGame game(StatefulGame(), "save_quick_round_trip");
  CInputScript script;
  std::string error;
  // F5 at the start of step 5, F6 at the start of step 12: step 12 then
  // runs from the state step 5 started with.
  ASSERT_TRUE(script.Parse("5 key vk_f5\n12 key vk_f6", error)) << error;
  game.runner().Input().SetScript(script);
  EXPECT_TRUE(game.Play(20));
  EXPECT_TRUE(fs::exists(fs::path(folder.Dir()) / "_save123456.sav"));
  EXPECT_EQ(game.Errors, std::vector<std::string>());
  const std::vector<std::string>& t = game.Trace;
  // Step 12 starts with the state of step 5 and repeats steps 5 to 11,
  // including the instance made at step 7 under the same id. The only
  // create events are those of the room and of instance_create.
  ASSERT_EQ(t.size(), 25u);
  EXPECT_EQ(t[5].rfind("5 10 ", 0), 0u) << t[5];
  const std::vector<std::string> afterSave(t.begin() + 5, t.begin() + 14);
  const std::vector<std::string> afterLoad(t.begin() + 14, t.begin() + 23);
  EXPECT_EQ(afterLoad, afterSave);
  EXPECT_EQ(std::count_if(t.begin(), t.end(), [](const std::string& s) { return s.rfind("create", 0) == 0; }), 3);
}

TEST(SavedGame, PersistentRoomsComeBackAsSaved) {
  InFolder folder("save_persistent_rooms");
  GameDef def;
  def.objects = {{"keeper",
                  {{"create", 0, "n = 0; trace(\"create\", room);"},
                   {"step", 0, "n += 1;"},
                   {"other", 4, "trace(\"start\", room, n);"}}},
                 {"driver",
                  {{"create", 0, "global.t = 0;"},
                   {"step", 1, "global.t += 1;"},
                   {"step", 0,
                    "if (global.t == 2) room_goto_next(); if (global.t == 4) game_save(\"at4.sav\");"
                    "if (global.t == 6) room_goto_previous(); if (global.t == 8) game_load(\"at4.sav\");"}}}};
  def.objects[1].persistent = true;
  def.rooms = {{"room0", {{"keeper", 0, 0}, {"driver", 0, 0}}, "", true}, {"room1", {{"keeper", 0, 0}}}};
  PlayedGame game(def, "save_persistent_rooms");
  EXPECT_TRUE(game.Play(12));
  EXPECT_EQ(game.Errors, std::vector<std::string>());
  // room0 keeps its keeper between visits, and the load brings back the
  // room0 that was left at step 2 (n = 2), not the one of step 6.
  EXPECT_EQ(game.Trace, (std::vector<std::string>{"create 0", "start 0 0", "create 1", "start 1 0", "start 0 2",
                                                  "start 0 2"}));
}

// A game of actions saves at the end of a step, changes rooms and loads:
// the room it left comes back with the instance in mid-path, its alarm and
// the score as they were, and the steps that follow repeat those after the
// save.
TEST(SavedGame, ActionsSaveAndLoadMidPath) {
  InFolder folder("save_actions_mid_path");
  GameDef def;
  def.sprites = {{"spr", 8, 8, 0, 0}};
  def.paths = {{"p_line", {{0, 0, 100}, {100, 0, 100}}}};
  const ActionOptions kRelative{.relative = true};
  const ActionOptions kQuestion{.question = true};
  auto when = [&](int32_t t, const std::string& action) {
    return std::vector<std::string>{Act("action_if_variable", {"global.t", std::to_string(t), "0"}, kQuestion),
                                    action};
  };
  std::vector<std::string> control = {
      Code("if (instance_exists(obj_runner)) trace(global.t, room, score, obj_runner.x, obj_runner.path_position, "
           "obj_runner.alarm[0]) else trace(global.t, room, score);")};
  for (const auto& part : {when(4, Act("action_save_game", {"$g.sav"})), when(6, Act("action_next_room", {"0"})),
                           when(9, Act("action_load_game", {"$g.sav"}))})
    control.insert(control.end(), part.begin(), part.end());
  ObjectDef runner{"obj_runner",
                   {{"create", 0, "",
                     ActionList({Act("action_path", {"p_line", "2", "0", "0"}), Act("action_set_alarm", {"3", "0"}),
                                 Code("trace('create', id);")})},
                    {"alarm", 0, "",
                     ActionList({Act("action_set_score", {"5"}, kRelative), Act("action_set_alarm", {"3", "0"})})}},
                   "",
                   "spr"};
  ObjectDef ctl{"obj_ctl",
                {{"create", 0, "global.t = 0;"}, {"step", 1, "global.t += 1;"}, {"step", 2, "", ActionList(control)}}};
  ctl.persistent = true;
  def.objects = {runner, ctl};
  def.rooms = {{"room0", {{"obj_runner", 100, 100}, {"obj_ctl", 0, 0}}}, {"room1"}};
  PlayedGame game(def, "save_actions_mid_path");
  EXPECT_TRUE(game.Play(14));
  EXPECT_EQ(game.Errors, std::vector<std::string>());
  const std::vector<std::string> afterSave = {"5 0 5 110 0.100000 1", "6 0 10 112 0.120000 3", "7 1 10", "8 1 10",
                                              "9 1 10"};
  std::vector<std::string> expected = {"create 100001", "1 0 0 102 0.020000 2", "2 0 0 104 0.040000 1",
                                       "3 0 5 106 0.060000 3", "4 0 5 108 0.080000 2"};
  expected.insert(expected.end(), afterSave.begin(), afterSave.end());
  expected.insert(expected.end(), afterSave.begin(), afterSave.end());
  EXPECT_EQ(game.Trace, expected);
}

struct BadFileCase {
  const char* name;
  // Makes the file to load from the good save.
  std::function<std::vector<uint8_t>(std::vector<uint8_t>)> make;
  const char* error;  // "" for none
};

void PutInt(std::vector<uint8_t>& b, size_t at, int32_t v) {
  for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k));
}

class SavedGameRefused : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(SavedGameRefused, LeavesTheGameAsItWas) {
  const BadFileCase& c = GetParam();
  InFolder folder(std::string("save_refused_") + c.name);
  GameDef def = StatefulGame();
  def.objects[1].events.push_back(
      {"step", 2, "if (global.t == 3) game_save(\"good.sav\"); if (global.t == 5) game_load(\"bad.sav\");"});
  PlayedGame game(def, std::string("save_refused_") + c.name);
  game.Start();
  game.Step(3);
  std::vector<uint8_t> good = ReadBytes("good.sav");
  ASSERT_GT(good.size(), 100u);
  if (std::vector<uint8_t> bad = c.make(good); !bad.empty()) WriteBytes("bad.sav", bad);
  game.Step(4);
  EXPECT_EQ(game.Errors, c.error[0] == 0 ? std::vector<std::string>() : std::vector<std::string>{c.error});
  // Steps 6 and 7 follow step 5 as if no load had been asked for.
  std::vector<std::string> steps;
  for (const std::string& line : game.Trace)
    if (line.rfind("made", 0) != 0 && line.rfind("create", 0) != 0) steps.push_back(line.substr(0, line.find(' ', line.find(' ') + 1)));
  EXPECT_EQ(steps, (std::vector<std::string>{"1 2", "2 4", "3 6", "4 8", "5 10", "6 12", "7 14"}));
}

std::vector<uint8_t> Cut(std::vector<uint8_t> b, size_t keep) {
  b.resize(std::min(keep, b.size()));
  return b;
}

const BadFileCase kBadFiles[] = {
    {"missing", [](std::vector<uint8_t>) { return std::vector<uint8_t>(); }, ""},
    {"other_version",
     [](std::vector<uint8_t> b) {
       PutInt(b, 0, 541);
       return b;
     },
     "Cannot load game saved with other version."},
    {"other_game",
     [](std::vector<uint8_t> b) {
       PutInt(b, 4, 654321);
       return b;
     },
     "This is a save file for a different game!"},
    {"cut_in_the_header", [](std::vector<uint8_t> b) { return Cut(b, 20); }, "Failed to load game from file bad.sav"},
    {"cut_in_the_room", [](std::vector<uint8_t> b) { return Cut(b, b.size() / 2); },
     "Failed to load game from file bad.sav"},
    {"cut_before_the_counters", [](std::vector<uint8_t> b) { return Cut(b, b.size() - 5); },
     "Failed to load game from file bad.sav"},
    {"huge_room_count",
     [](std::vector<uint8_t> b) {
       // Just after the globals: version, id, current room, transition,
       // score, lives, health (a real), cursor, step counter and a flag come
       // first, then the globals record.
       CStream s(b);
       s.SetPosition(6 * 4 + 8 + 3 * 4);
       GlobalStore scratch;
       scratch.Load(s);
       PutInt(b, s.Position(), 0x7fffffff);
       return b;
     },
     "Failed to load game from file bad.sav"},
    {"current_room_without_copy",
     [](std::vector<uint8_t> b) {
       PutInt(b, 8, 5);
       return b;
     },
     "Failed to load game from file bad.sav"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SavedGameRefused, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

struct SecureCase {
  const char* file;
  bool refused;
};

class SecureSave : public ::testing::TestWithParam<SecureCase> {};

TEST_P(SecureSave, RefusesFolders) {
  static int run = 0;
  InFolder folder("save_secure_" + std::to_string(run++));
  fs::create_directories("sub");
  GameDef def;
  def.objects = {{"obj", {}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  PlayedGame game(def, "save_secure");
  game.Start();
  game.runner().Library().SecureMode = true;
  SaveGame(game.runner(), GetParam().file);
  const std::string file = GetParam().file;
  if (GetParam().refused) {
    EXPECT_EQ(game.Errors, std::vector<std::string>{"In secure mode you cannot save game to file " + file});
    EXPECT_FALSE(fs::exists("sub/a.sav"));
  } else {
    EXPECT_EQ(game.Errors, std::vector<std::string>());
    EXPECT_TRUE(fs::exists(file));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SecureSave,
                         ::testing::Values(SecureCase{"sub/a.sav", true}, SecureCase{"sub\\a.sav", true},
                                           SecureCase{"a.sav", false}));

TEST(SavedGame, UnwritableFileIsReported) {
  GameDef def;
  def.objects = {{"obj", {}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  PlayedGame game(def, "save_unwritable");
  game.Start();
  EXPECT_FALSE(SaveGame(game.runner(), "/nonexistent-folder/x.sav"));
  EXPECT_EQ(game.Errors, std::vector<std::string>{"Failed to save game to file /nonexistent-folder/x.sav"});
}

// The real player: F5 and F6 from an input script, in the game's folder.
TEST(SavedGamePlayer, QuickSaveAndLoadFromAScript) {
  GameDef def = StatefulGame();
  def.game_id = 77;
  // The real player has no trace function: a script stands in.
  def.scripts = {"trace=return 0;"};
  def.objects[1].events.push_back(
      {"step", 2,
       "f = file_text_open_append(\"log.txt\"); file_text_write_string(f, string(global.t) + \" \" + "
       "string(global.g)); file_text_writeln(f); file_text_close(f);"});
  const std::string file = BuildGameFile(def, "save_player");
  const std::string dir = fs::path(file).parent_path().string();
  fs::remove(dir + "/log.txt");
  fs::remove(dir + "/_save77.sav");
  const std::string input = dir + "/input.txt";
  WriteBytes(input, {'3', ' ', 'k', 'e', 'y', ' ', 'v', 'k', '_', 'f', '5', '\n',
                     '6', ' ', 'k', 'e', 'y', ' ', 'v', 'k', '_', 'f', '6', '\n'});
  ProcessResult r =
      RunProcess(VORLAN_PLAYER_PATH, {"--headless", "--fast", "--steps", "7", "--input", input, file});
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
  EXPECT_TRUE(fs::exists(dir + "/_save77.sav"));
  std::vector<uint8_t> log = ReadBytes(dir + "/log.txt");
  EXPECT_EQ(std::string(log.begin(), log.end()), "1 2\r\n2 4\r\n3 6\r\n4 8\r\n5 10\r\n3 6\r\n4 8\r\n");
}

}  // namespace
}  // namespace vorlan::test
