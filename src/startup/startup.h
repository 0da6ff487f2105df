#pragma once
// From the game file to a running game and back: finds the game data, loads
// it under the loading window, prepares what must exist before the first
// step, runs the game and shuts down. Every start-up failure is shown to the
// player with its fixed message and ends the run with a failure status.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gamedata/game_data.h"
#include "platform/dialogs.h"
#include "startup/included_files.h"
#include "startup/load_window.h"
#include "startup/options.h"
#include "startup/temp_folder.h"

namespace vorlan {

class Runner;

// The first position where game data may start, and the step between the
// positions that are tried after it.
constexpr size_t kFirstProbe = 697344;
constexpr size_t kProbeStep = 10000;

class Startup {
 public:
  // `game_file` holds the game data: the player itself when a game is
  // appended to it, else the file named on the command line.
  Startup(PlayerOptions options, std::string game_file);
  ~Startup();

  // Opens, prepares and runs the game; false when it could not start or
  // ended by an unexpected failure.
  bool RunGame();
  bool OpenGameFile();
  bool ReadGameFile(CStream& file);
  bool PrepareGame();
  // The input devices, and the input script of --input (a bad script is
  // shown and stops the start).
  bool PrepareInput();
  void ShutdownGame();

  // The game data itself instead of reading game_file (a project folder
  // built in memory); game_file then only names the game.
  void SetGameBytes(std::vector<uint8_t> bytes) { game_bytes_ = std::move(bytes); }
  // Asked between steps; true ends the game as if the player closed it.
  std::function<bool()> StopRequested;
  // Whether --strict ended the game at a run-time error.
  bool StoppedOnError() const { return stopped_on_error_ && *stopped_on_error_; }

  const GameData& Game() const { return *game_; }
  // The running game, once PrepareGame has made it.
  Runner* GameRunner() const { return runner_.get(); }
  const CTempFolder& TempFolder() const { return temp_folder_; }
  const std::string& Title() const { return title_; }

 private:
  void ShowMessage(const std::string& text) const;
  void SetLoadProgress(int percent, const std::string& text);
  // Writes the packages' files, defines and compiles their functions, and
  // lets the game start and end run their initialization and finalization.
  bool PrepareExtensions(const std::function<void(const std::string&)>& message);
  // Display, window, device and the textures of the game's pictures.
  bool PrepareGraphics();
  // Ends the game between steps once StopRequested says so.
  void WatchForStop();

  PlayerOptions options_;
  std::string game_file_;
  std::string title_;
  PlatformDialogs dialogs_;
  std::unique_ptr<LoadWindow> load_window_;
  std::unique_ptr<GameData> game_;
  CTempFolder temp_folder_;
  std::unique_ptr<CIncludedFiles> included_;
  std::unique_ptr<Runner> runner_;
  std::vector<uint8_t> game_bytes_;
  std::shared_ptr<bool> stopped_on_error_;
};

// The application title: the file's name without folder and extension.
std::string TitleFromPath(const std::string& path);

// Whether the file has game data where the player looks for it: on the probe
// grid, or (for bare data files) at offset 0.
bool HasGameData(const std::string& path);

}  // namespace vorlan
