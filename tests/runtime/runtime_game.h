#pragma once
// Small games for the runtime's tests: a project folder written from the
// test, built by vorlan-build into a data file, loaded the way the player
// loads it and played in-process by a Runner. The games report what they
// see through trace(...), a function the test adds to its own runner.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "code/function_registry.h"
#include "gamedata/game_data.h"
#include "runtime/runner.h"

namespace vorlan::test {

// An event with code: kind as the project names it ("create", "step",
// "alarm", "other", ...), its number, and the code of one code action.
struct EventDef {
  std::string kind = {};
  int32_t number = 0;
  std::string code = {};
  // When not empty: the event's action list as the project writes it (a
  // JSON array), instead of one code action.
  std::string actions = {};
};

struct ObjectDef {
  std::string name = {};
  std::vector<EventDef> events = {};
  std::string parent = {};  // empty: none
  std::string sprite = {};  // empty: none
  bool persistent = false;
  bool solid = false;
};

struct InstanceDef {
  std::string object = {};
  double x = 0;
  double y = 0;
  std::string code = {};  // creation code
  int32_t id = 0;    // 0: the builder numbers it
};

struct RoomDef {
  std::string name = {};
  std::vector<InstanceDef> instances = {};
  std::string code = {};  // room creation code
  bool persistent = false;
  int32_t width = 640;
  int32_t height = 480;
  int32_t speed = 30;
};

struct TimeLineDef {
  std::string name = {};
  std::vector<std::pair<int32_t, std::string>> moments = {};  // step, code
};

// A sprite of one image: a filled rectangle with its origin.
struct SpriteDef {
  std::string name = {};
  int32_t width = 16;
  int32_t height = 16;
  int32_t xorigin = 0;
  int32_t yorigin = 0;
  // The mask's shape as the project names it ("rectangle", "ellipse",
  // "diamond"); empty: precise, which for a filled image is the rectangle.
  std::string mask_shape = {};
};

// A path: "straight" or "smooth", closed or not, points (x, y, speed).
struct PathDef {
  std::string name = {};
  std::vector<std::array<double, 3>> points = {};
  bool closed = false;
  std::string kind = "straight";
};

// A trigger: its condition (a program), the moment it is tested ("step",
// "begin_step" or "end_step") and the constant that names it.
struct TriggerDef {
  std::string name = {};
  std::string condition = {};
  std::string moment = "step";
  std::string constant = {};
};

// A sound: the bytes of its file, the file's extension, and how it plays
// ("normal", "background", "3d", "multimedia").
struct SoundDef {
  std::string name = {};
  std::string bytes = {};
  std::string extension = ".wav";
  std::string kind = "normal";
  bool preload = true;
  double volume = 1;
  double pan = 0;
  int32_t effects = 0;
  // When not empty: the file type stored in the game data instead of the
  // extension.
  std::string file_type = {};
};

struct GameDef {
  std::vector<SpriteDef> sprites = {};
  std::vector<std::string> scripts = {};  // "name=source"
  std::vector<TimeLineDef> time_lines = {};
  std::vector<ObjectDef> objects = {};
  std::vector<RoomDef> rooms = {};  // in room order
  // Written to the manifest when not 0.
  int32_t last_instance_id = 0;
  // The game's constants: name and value text, in order.
  std::vector<std::pair<std::string, std::string>> constants = {};
  std::vector<TriggerDef> triggers = {};
  // Flags of the game settings by field name ("WriteErrors", ...).
  std::map<std::string, bool> settings = {};
  // Functions the test adds to its runner before the game's code is
  // compiled (never part of the player).
  std::vector<std::pair<std::string, BuiltinFunction>> functions = {};
  // Written to the manifest when not 0.
  int32_t game_id = 0;
  // The game's GUID as 32 hexadecimal digits; empty: not written (zero).
  std::string guid = {};
  std::vector<PathDef> paths = {};
  std::vector<SoundDef> sounds = {};
};

// Writes the project folder and builds it into a bare data file; returns
// the file's path.
std::string BuildGameFile(const GameDef& def, const std::string& testName);
// The same, loaded as the player loads it.
GameData BuildGame(const GameDef& def, const std::string& testName);

// A loaded game with a runner ready to play it. trace(a, b, ...) appends its
// arguments (reals as integers when whole), separated by spaces, as one
// line to Trace.
class PlayedGame {
 public:
  PlayedGame(const GameDef& def, const std::string& testName);
  ~PlayedGame();

  // Plays the whole game for at most `steps` steps; false when it ended by
  // a fatal error.
  bool Play(int64_t steps);
  // Starts the game without stepping; then Step() runs single steps with
  // their requests carried out.
  void Start();
  void Step(int32_t count = 1);

  Runner& runner() { return *runner_; }
  GameData& game() { return *game_; }
  // The trace lines since the last call, joined with " | ".
  std::string TakeTrace();
  std::vector<std::string> Trace;
  // Runtime errors shown.
  std::vector<std::string> Errors;

 private:
  std::unique_ptr<GameData> game_;
  std::unique_ptr<Runner> runner_;
};

}  // namespace vorlan::test
