#pragma once
// Project folders: the editable form of a game. game.json holds the
// settings and the order of every resource; scripts, trigger conditions and
// library code are text files; images are PNG; resource kinds that have no
// readable form yet are kept as binary records under raw/. The format is
// described in docs/project-format.md.
#include <filesystem>
#include <string>
#include <vector>

#include "build/project_files.h"
#include "gamedata/game_data.h"

namespace vorlan::builder {

// The version written to and accepted from game.json's "format".
inline constexpr int kProjectFormatVersion = 1;

// Reads the project folder into `game`. False with `error` naming the file
// and, in game.json, the field. `warnings` collects faults that do not stop
// the build (a text with characters Windows-1252 cannot hold).
// `code_files`, when given, receives every text file of code read.
bool ReadProject(const std::filesystem::path& folder, GameData& game, std::string& error,
                 std::vector<std::string>& warnings, std::vector<CodeFile>* code_files = nullptr);

// Writes `game` as a project folder, which must not exist or be empty, so
// that no stale file survives. Reading it back gives the same game data.
bool WriteProject(const GameData& game, const std::filesystem::path& folder, std::string& error);

}  // namespace vorlan::builder
