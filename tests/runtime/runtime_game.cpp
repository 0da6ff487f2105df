/*
 * Turns a game described in plain structs into a project folder, runs the external builder on it
 * and plays the decoded result in-process. Data goes one way: the definition becomes JSON and side
 * files, then a data file, then a GameData that a Runner is attached to. Lines reported by game
 * code come back through a map keyed by runner, which is shared by all games alive in the process.
 * A played game enters itself there on construction and leaves on destruction.
 */
#include "runtime/runtime_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "code/code_state.h"
#include "graphics/bitmap32.h"
#include "graphics/png_io.h"
#include "runtime/game_loop.h"
#include "runtime/game_setup.h"
#include "runtime/instance.h"
#include "support/run_process.h"
#include "tools/project_fixtures.h"

namespace vorlan::test {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, so the bytes are on disk before the
  // builder starts. Binary mode matters because sound data passes through here as well as text.
  std::ofstream(path, std::ios::binary) << text;
}

// The index keeps the several code files of one owner apart: the third event of "ball" gets
// "ball_2".
std::string Stem(const std::string& name, size_t index) { return name + "_" + std::to_string(index); }

// A code action running the text in `file`.
Json CodeActions(const fs::path& root, const std::string& file, const std::string& code) {
  WriteText(root / file, code);
  return Json::array({Json{{"code", file}}});
}

std::string TextOf(const RValue& v) {
  if (v.IsString()) return v.StdString();
  double r = v.Real();
  // The bound keeps the cast within long long and sends infinity to the other branch; NaN fails
  // the floor comparison and goes there too. So 3.0 gives "3", while 2.5 gives "2.500000".
  if (r == std::floor(r) && std::fabs(r) < 1e15) return std::to_string(static_cast<long long>(r));
  return std::to_string(r);
}

}  // namespace

std::string BuildGameFile(const GameDef& def, const std::string& testName) {
  const fs::path root = MakeTestFolder("rt_" + testName);
  const fs::path project = root / "project";
  Json manifest{{"format", 1}};
  Json sprites = Json::array();
  for (const SpriteDef& s : def.sprites) {
    TBitmap32 image(s.width, s.height);
    for (int32_t i = 0; i < s.width * s.height; ++i) image.Pixels()[i] = 0xFF336699u;
    const std::string file = "images/" + s.name + ".png";
    // Images do not go through WriteText, which creates its own parent folders, so this folder is
    // made here before saving.
    fs::create_directories(project / "images");
    EXPECT_TRUE(SavePng((project / file).string(), image));
    Json sprite{{"name", s.name}, {"origin", {s.xorigin, s.yorigin}}, {"images", {file}}};
    // Optional fields are left out of the JSON when unset rather than written empty, so the
    // builder sees them as absent. The same pattern is used for the other sections below.
    if (!s.mask_shape.empty()) sprite["mask"] = Json{{"shape", s.mask_shape}};
    sprites.push_back(sprite);
  }
  manifest["sprites"] = sprites;
  Json sounds = Json::array();
  for (const SoundDef& s : def.sounds) {
    const std::string file = "sounds/" + s.name + s.extension;
    WriteText(project / file, s.bytes);
    Json sound{{"name", s.name}, {"file", file}, {"kind", s.kind}, {"preload", s.preload},
               {"volume", s.volume}, {"pan", s.pan}, {"effects", s.effects}};
    if (!s.file_type.empty()) sound["file_type"] = s.file_type;
    sounds.push_back(sound);
  }
  manifest["sounds"] = sounds;
  Json paths = Json::array();
  for (const PathDef& p : def.paths) {
    Json points = Json::array();
    for (const auto& point : p.points) points.push_back({point[0], point[1], point[2]});
    paths.push_back(Json{{"name", p.name}, {"kind", p.kind}, {"closed", p.closed}, {"points", points}});
  }
  manifest["paths"] = paths;
  Json scripts = Json::array();
  for (const std::string& s : def.scripts) {
    // Only the first '=' separates name from source, so "f=a = 1" gives the name "f" and the
    // source "a = 1".
    const size_t eq = s.find('=');
    const std::string name = s.substr(0, eq);
    const std::string file = "scripts/" + name + ".txt";
    WriteText(project / file, s.substr(eq + 1));
    scripts.push_back(Json{{"name", name}, {"file", file}});
  }
  manifest["scripts"] = scripts;
  Json lines = Json::array();
  for (const TimeLineDef& t : def.time_lines) {
    Json moments = Json::array();
    for (size_t i = 0; i < t.moments.size(); ++i)
      moments.push_back(Json{{"step", t.moments[i].first},
                             {"actions", CodeActions(project, "code/" + Stem(t.name, i) + ".txt", t.moments[i].second)}});
    const std::string file = "time_lines/" + t.name + ".json";
    WriteText(project / file, Json{{"moments", moments}}.dump(1));
    lines.push_back(Json{{"name", t.name}, {"file", file}});
  }
  manifest["time_lines"] = lines;
  Json objects = Json::array();
  for (const ObjectDef& o : def.objects) {
    Json events = Json::array();
    for (size_t i = 0; i < o.events.size(); ++i) {
      const EventDef& e = o.events[i];
      // A ready action list wins over e.code, which is then not written at all. The list must be
      // valid JSON, since parse throws otherwise.
      Json actions = e.actions.empty() ? CodeActions(project, "code/" + Stem(o.name, i) + ".txt", e.code)
                                       : Json::parse(e.actions);
      events.push_back(Json{{"event", e.kind}, {"number", e.number}, {"actions", actions}});
    }
    Json file{{"persistent", o.persistent}, {"solid", o.solid}, {"events", events}};
    if (!o.parent.empty()) file["parent"] = o.parent;
    if (!o.sprite.empty()) file["sprite"] = o.sprite;
    const std::string path = "objects/" + o.name + ".json";
    WriteText(project / path, file.dump(1));
    objects.push_back(Json{{"name", o.name}, {"file", path}});
  }
  manifest["objects"] = objects;
  Json rooms = Json::array();
  Json order = Json::array();
  for (const RoomDef& r : def.rooms) {
    Json instances = Json::array();
    for (size_t i = 0; i < r.instances.size(); ++i) {
      const InstanceDef& inst = r.instances[i];
      // The casts drop any fraction toward zero: 12.7 is written as 12 and -3.5 as -3.
      Json j{{"object", inst.object}, {"x", static_cast<int64_t>(inst.x)}, {"y", static_cast<int64_t>(inst.y)}};
      if (inst.id != 0) j["id"] = inst.id;
      if (!inst.code.empty()) {
        const std::string file = "code/" + Stem(r.name, i) + ".txt";
        WriteText(project / file, inst.code);
        j["code"] = file;
      }
      instances.push_back(j);
    }
    Json file{{"width", r.width}, {"height", r.height}, {"speed", r.speed}, {"persistent", r.persistent},
              {"instances", instances}};
    if (!r.code.empty()) {
      const std::string code = "code/" + r.name + ".txt";
      WriteText(project / code, r.code);
      file["creation_code"] = code;
    }
    const std::string path = "rooms/" + r.name + ".json";
    WriteText(project / path, file.dump(1));
    rooms.push_back(Json{{"name", r.name}, {"file", path}});
    // The order array is filled in the same pass as the rooms, so the play order is the order of
    // def.rooms.
    order.push_back(r.name);
  }
  manifest["rooms"] = rooms;
  if (def.last_instance_id != 0) manifest["last_instance_id"] = def.last_instance_id;
  if (def.game_id != 0) manifest["game_id"] = def.game_id;
  if (!def.guid.empty()) manifest["guid"] = def.guid;
  if (!def.constants.empty()) {
    Json constants = Json::array();
    for (const auto& [name, value] : def.constants) constants.push_back(Json{{"name", name}, {"value", value}});
    manifest["constants"] = constants;
  }
  if (!def.triggers.empty()) {
    Json triggers = Json::array();
    for (size_t i = 0; i < def.triggers.size(); ++i) {
      const TriggerDef& t = def.triggers[i];
      const std::string file = "triggers/" + Stem(t.name, i) + ".txt";
      WriteText(project / file, t.condition);
      Json j{{"name", t.name}, {"moment", t.moment}, {"condition", file}};
      if (!t.constant.empty()) j["constant"] = t.constant;
      triggers.push_back(j);
    }
    manifest["triggers"] = triggers;
  }
  if (!def.settings.empty()) {
    Json settings = Json::object();
    for (const auto& [field, flag] : def.settings) settings[field] = flag;
    manifest["settings"] = settings;
  }
  manifest["room_order"] = order;
  // The manifest can be written only now, with every section in it and the files it refers to
  // already in place.
  WriteText(project / "game.json", manifest.dump(1));

  const fs::path data = root / "game.dat";
  // The harness adds functions of its own (trace, ...) that the builder's
  // check does not know, and some games hold broken code on purpose.
  ProcessResult r =
      RunProcess(VORLAN_BUILDER_PATH, {project.string(), "--data-only", "--no-check", "-o", data.string()});
  // A failed build is reported with the builder's error output but does not stop here: the path is
  // returned anyway, and the caller then tries to read it.
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
  return data.string();
}

GameData BuildGame(const GameDef& def, const std::string& testName) {
  return DecodeGameData(ReadBytes(BuildGameFile(def, testName)));
}

namespace {

// The trace of each game being played, by runner: trace() is a plain
// function and finds its game through the instance's runner.
std::map<const Runner*, std::vector<std::string>*>& Traces() {
  // Created on first use and kept for the whole process. The vectors belong to the PlayedGame
  // objects; the map only points at them.
  static std::map<const Runner*, std::vector<std::string>*> traces;
  return traces;
}

// Joins the arguments with single spaces, so trace(1, 2.5, "a") adds "1 2.500000 a", and a call
// without arguments adds an empty line. A runner without an entry has its line dropped. The result
// value is left untouched.
void TraceFunction(CInstance& self, CInstance&, int32_t argc, RValue&, const RValue* args) {
  std::string line;
  for (int32_t k = 0; k < argc; ++k) line += (k > 0 ? " " : "") + TextOf(args[k]);
  auto it = Traces().find(&self.runner());
  if (it != Traces().end()) it->second->push_back(line);
}

}  // namespace

PlayedGame::PlayedGame(const GameDef& def, const std::string& testName)
    : game_(std::make_unique<GameData>(BuildGame(def, testName))), runner_(std::make_unique<Runner>()) {
  // This lambda and the Trace pointer below hold this object's address. That stays valid because
  // the class can be neither copied nor moved.
  runner_->SetRuntimeErrorSink([this](const std::string& message, bool) { Errors.push_back(message); });
  Traces()[runner_.get()] = &Trace;
  AttachGame(*runner_, *game_);
  // The extra functions must be registered before PrepareGameCode, so that their names are known
  // when the game's code is compiled.
  runner_->Code().Functions.RegisterFunction("trace", TraceFunction, kVariableArgCount);
  for (const auto& [name, function] : def.functions)
    runner_->Code().Functions.RegisterFunction(name, function, kVariableArgCount);
  EXPECT_TRUE(PrepareGameCode(*runner_, *game_, [this](const std::string& m) { Errors.push_back(m); }));
  // Comparing with an empty list, instead of testing for emptiness, makes a failure print the
  // messages themselves.
  EXPECT_EQ(Errors, std::vector<std::string>());
}

PlayedGame::~PlayedGame() {
  // The entry goes while the runner still exists, so no stale address stays behind for a later
  // runner to be allocated at. The runner is then destroyed ahead of the game data it was attached
  // to.
  Traces().erase(runner_.get());
  runner_.reset();
}

bool PlayedGame::Play(int64_t steps) {
  CGameLoop& loop = runner_->Loop();
  loop.SetStepLimit(steps);
  loop.SetFast(true);
  // A fixed seed makes the random numbers repeat from run to run. Start and Step do not set it.
  loop.SetSeed(1);
  return loop.Play();
}

void PlayedGame::Start() { EXPECT_TRUE(runner_->Loop().GameStart()); }

void PlayedGame::Step(int32_t count) {
  CGameLoop& loop = runner_->Loop();
  for (int32_t i = 0; i < count; ++i) {
    loop.Step();
    // Requests are carried out after each single step, so one made in the first step takes effect
    // before the second begins.
    loop.CarryOutRequest();
  }
}

std::string PlayedGame::TakeTrace() {
  std::string out;
  for (const std::string& line : Trace) out += (out.empty() ? "" : " | ") + line;
  // Clearing makes each call return only what was traced since the one before.
  Trace.clear();
  return out;
}

}  // namespace vorlan::test
