// The player. With a game appended to its own file it plays that game and
// leaves every argument to it; otherwise it is a launcher for game files
// and project folders.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/termination.h"
#include "player/play.h"
#include "startup/options.h"
#include "startup/startup.h"

// vorlan-build looks for this text to tell a player from any other program.
extern "C" __attribute__((used)) const char vorlan_player_marker[] = "VORLAN-PLAYER-MARKER-1";

namespace {

int Usage(const std::string& error) {
  std::fprintf(stderr, "vorlan: %s; try --help\n", error.c_str());
  return 2;
}

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vorlan;
  namespace fs = std::filesystem;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string own = OwnExecutablePath();
  bool standalone = !own.empty() && HasGameData(own);

  PlayerOptions options;
  std::string error;
  const char* env = std::getenv("VORLAN_OPTIONS");
  if (env && !ParseOptions(SplitOptionWords(env), false, options, error)) return Usage(error + " in VORLAN_OPTIONS");
  if (standalone)
    options.GameArguments = args;
  else if (!ParseOptions(args, true, options, error))
    return Usage(error);
  if (options.Help) {
    std::fputs(OptionsHelp().c_str(), stdout);
    return 0;
  }
  if (options.Version) {
    std::printf("vorlan %s\n", VORLAN_VERSION);
    return 0;
  }
  if (!standalone && options.GameFile.empty()) return Usage("no game file given");
  MakeOptionPathsAbsolute(options);
  std::error_code ec;
  const bool project = !standalone && fs::is_directory(options.GameFile, ec);
  if (options.Watch && !project) return Usage("--watch plays a project folder, not a game file");
  if (!options.Headless && !HasDisplay()) {
    std::fprintf(stderr, "vorlan: no display to open the game window on (set DISPLAY, or play with --headless)\n");
    return 1;
  }
  std::string game_file = own;
  if (!standalone) game_file = fs::absolute(options.GameFile, ec).string();
  if (!options.WorkingFolder.empty()) {
    fs::current_path(options.WorkingFolder, ec);
    if (ec) return Usage("cannot enter folder " + options.WorkingFolder);
  } else if (project) {
    fs::current_path(game_file, ec);
  } else if (!standalone) {
    // A game finds its files beside itself. If that folder is gone, reading
    // the game file fails next and says so.
    fs::current_path(fs::path(game_file).parent_path(), ec);
  }
  if (options.Headless) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  InstallTerminationHandlers();
  int status = project ? PlayProject(options, game_file) : PlayOnce(options, game_file, {});
  SDL_Quit();
  return status;
}
