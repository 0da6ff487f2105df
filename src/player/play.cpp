#include "player/play.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <map>
#include <thread>

#include "build/game_file_io.h"
#include "build/project_build.h"
#include "runtime/game_loop.h"
#include "runtime/runner.h"
#include "startup/startup.h"

namespace vorlan {

namespace fs = std::filesystem;

namespace {

// A screenshot the game never took is a failed run: a test or script that
// asked for it would otherwise go on with a missing or stale picture.
bool ScreenshotsWritten(const PlayerOptions& options, int64_t steps_run, fs::file_time_type started) {
  bool all = true;
  for (const ScreenshotRequest& shot : options.Screenshots) {
    std::error_code ec;
    fs::file_time_type written = fs::last_write_time(shot.File, ec);
    if (!ec && written >= started) continue;
    all = false;
    if (shot.Step > steps_run)
      std::fprintf(stderr, "vorlan: no screenshot %s: the game ended after %lld steps, before step %lld\n",
                   shot.File.c_str(), static_cast<long long>(steps_run), static_cast<long long>(shot.Step));
    else
      std::fprintf(stderr, "vorlan: the screenshot %s could not be written\n", shot.File.c_str());
  }
  return all;
}

// What --watch compares: every file in the project's subfolders and
// game.json, by time and size. Files the game itself writes beside
// game.json (saves, logs) do not count.
using ProjectStamp = std::map<std::string, std::pair<fs::file_time_type, uintmax_t>>;

ProjectStamp StampOf(const fs::path& folder) {
  ProjectStamp stamp;
  std::error_code ec;
  auto add = [&](const fs::path& file) {
    std::error_code e;
    stamp[file.string()] = {fs::last_write_time(file, e), fs::file_size(file, e)};
  };
  add(folder / "game.json");
  for (fs::directory_iterator top(folder, ec), end; !ec && top != end; top.increment(ec)) {
    if (!top->is_directory(ec)) continue;
    for (fs::recursive_directory_iterator it(top->path(), ec), stop; !ec && it != stop; it.increment(ec))
      if (it->is_regular_file(ec)) add(it->path());
  }
  return stamp;
}

}  // namespace

int PlayOnce(const PlayerOptions& options, const std::string& game_file, std::vector<uint8_t> bytes,
             const std::function<bool()>& stop) {
  const fs::file_time_type started = fs::file_time_type::clock::now();
  Startup startup(options, game_file);
  if (!bytes.empty()) startup.SetGameBytes(std::move(bytes));
  startup.StopRequested = stop;
  const bool ran = startup.RunGame();
  int status = ran ? 0 : 1;
  if (startup.StoppedOnError()) status = 2;
  const int64_t steps = startup.GameRunner() ? startup.GameRunner()->Loop().StepCounter() : 0;
  if (!ScreenshotsWritten(options, steps, started) && status == 0) status = 1;
  if (ran) startup.ShutdownGame();
  return status;
}

int PlayProject(const PlayerOptions& options, const fs::path& given) {
  std::error_code ec;
  const fs::path folder = fs::absolute(given, ec).lexically_normal();
  std::string name = folder.filename().string();
  if (name.empty()) name = folder.parent_path().filename().string();
  // The game is named after its folder and lives in it, as a built game
  // lives in the folder it was copied to.
  const std::string game_file = (folder / name).string();
  const auto poll = std::chrono::milliseconds(500);
  for (;;) {
    ProjectStamp stamp = StampOf(folder);
    GameData game;
    int status = 1;
    bool changed = false;
    if (builder::ReadCheckedProject(folder, true, game, std::cerr, "vorlan")) {
      auto last = std::chrono::steady_clock::now();
      auto stop = [&] {
        if (std::chrono::steady_clock::now() - last < poll) return false;
        last = std::chrono::steady_clock::now();
        changed = StampOf(folder) != stamp;
        return changed;
      };
      status = PlayOnce(options, game_file, builder::EncodeGameData(game),
                        options.Watch ? std::function<bool()>(stop) : nullptr);
    }
    if (!options.Watch) return status;
    if (changed) {
      std::fprintf(stderr, "vorlan: %s changed; playing it again\n", folder.string().c_str());
      continue;
    }
    if (status == 0) return 0;  // the player ended the game
    // It could not be built or did not start: try again once it is mended.
    std::fprintf(stderr, "vorlan: waiting for a change to %s\n", folder.string().c_str());
    while (StampOf(folder) == stamp) std::this_thread::sleep_for(poll);
  }
}

}  // namespace vorlan
