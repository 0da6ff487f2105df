// The player. With a game appended to its own file it plays that game and
// leaves every argument to it; otherwise it is a launcher for game files.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/termination.h"
#include "startup/options.h"
#include "startup/startup.h"

namespace {

int Usage(const std::string& error) {
  std::fprintf(stderr, "vorlan: %s\n%s", error.c_str(), vorlan::OptionsHelp().c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vorlan;
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string own = OwnExecutablePath();
  bool standalone = !own.empty() && HasGameData(own);

  PlayerOptions options;
  std::string error;
  const char* env = std::getenv("VORLAN_OPTIONS");
  if (env && !ParseOptions(SplitOptionWords(env), false, options, error)) return Usage(error);
  std::string game_file = own;
  if (standalone) {
    options.GameArguments = args;
  } else {
    if (!ParseOptions(args, true, options, error)) return Usage(error);
    if (options.Help) {
      std::fputs(OptionsHelp().c_str(), stdout);
      return 0;
    }
    if (options.Version) {
      std::printf("vorlan %s\n", VORLAN_VERSION);
      return 0;
    }
    if (options.GameFile.empty()) return Usage("no game file given");
    std::error_code ec;
    game_file = std::filesystem::absolute(options.GameFile, ec).string();
  }
  std::error_code ec;
  if (!options.WorkingFolder.empty()) {
    std::filesystem::current_path(options.WorkingFolder, ec);
    if (ec) return Usage("cannot enter folder " + options.WorkingFolder);
  } else if (!standalone) {
    // A game finds its files beside itself. If that folder is gone, reading
    // the game file fails next and says so.
    std::filesystem::current_path(std::filesystem::path(game_file).parent_path(), ec);
  }
  if (options.Headless) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  InstallTerminationHandlers();
  Startup startup(options, game_file);
  bool ran = startup.RunGame();
  if (ran) startup.ShutdownGame();
  SDL_Quit();
  return ran ? 0 : 1;
}
