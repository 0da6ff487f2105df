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

}  // namespace vorlan
