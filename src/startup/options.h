#pragma once
// The player's own options: on the command line when it is used as a
// launcher, in VORLAN_OPTIONS when a game is appended to it (then every
// command-line argument belongs to the game).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlan {

struct ScreenshotRequest {
  int64_t Step = 0;
  std::string File;
};

struct PlayerOptions {
  bool Headless = false;
  bool Fast = false;
  int64_t Steps = -1;  // -1: no limit
  std::optional<uint32_t> Seed;
  std::vector<ScreenshotRequest> Screenshots;
  std::string InputFile;
  std::string WorkingFolder;  // --cwd; empty: the game file's folder
  bool Help = false;
  bool Version = false;
  // --strict: the first run-time error ends the game (exit status 2).
  bool Strict = false;
  // --watch: a project folder is played again whenever one of its files
  // changes.
  bool Watch = false;
  // Overrides of the game's own settings.
  bool FullScreen = false;
  int32_t Scale = 0;  // 0: the game's own scaling
  std::optional<bool> VSync;
  std::string GameFile;            // launcher only
  std::vector<std::string> GameArguments;
};

// Parses the option words. With `expect_game_file` (launcher), the first
// word that is not an option names the game file, and everything after it
// (or after "--") is passed to the game. False with `error` set on a bad word.
bool ParseOptions(const std::vector<std::string>& words, bool expect_game_file, PlayerOptions& options,
                  std::string& error);

// Splits VORLAN_OPTIONS into words at white space; double quotes group.
std::vector<std::string> SplitOptionWords(const std::string& text);

// The --help text.
std::string OptionsHelp();

struct GameSettings;
// --fullscreen, --scale and --vsync put over the game's settings.
void ApplySettingOverrides(const PlayerOptions& options, GameSettings& settings);

// Relative --input, --screenshot and --cwd paths made absolute against the
// folder the command runs in, before the player moves to the game's folder.
void MakeOptionPathsAbsolute(PlayerOptions& options);

}  // namespace vorlan
