#pragma once
// Playing one game the player was given: a game file, or a project folder
// built in memory (and, with --watch, played again after every change).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "startup/options.h"

namespace vorlan {

// Plays the game in `game_file` (or in `bytes`, when not empty: the game
// data itself, with game_file naming it). The exit status: 0 played, 1 it
// could not start, failed or a screenshot was not written, 2 --strict met
// an error. `stop`, when given, is asked between steps.
int PlayOnce(const PlayerOptions& options, const std::string& game_file, std::vector<uint8_t> bytes,
             const std::function<bool()>& stop = nullptr);

// Plays the project folder, as often as --watch asks.
int PlayProject(const PlayerOptions& options, const std::filesystem::path& folder);

}  // namespace vorlan
