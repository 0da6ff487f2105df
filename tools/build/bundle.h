#pragma once
// `vorlan-build --bundle DIR`: a folder a player can copy to another Linux
// machine and run. It holds the game, the shared libraries the player needs
// beyond the C library and the GPU drivers (found through the player's
// $ORIGIN/lib run path), a .desktop file and an icon.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gamedata/game_data.h"

namespace vorlan::builder {

// Writes the bundle of the standalone game `game_bytes` made from the player
// at `player_path`, named after `project_folder`. DIR must not exist or be
// empty.
bool WriteBundle(const std::filesystem::path& dir, const std::filesystem::path& project_folder,
                 const std::filesystem::path& player_path, const GameData& game,
                 const std::vector<uint8_t>& game_bytes, std::string& error);

// Whether a library is left to the machine the game runs on: the C library
// and its loader, and what drives the graphics card.
bool IsSystemLibrary(const std::string& soname);

// The libraries ldd lists for `program`: soname and the path it resolves to.
// False with `error` when ldd fails or a library is not found.
bool ListSharedLibraries(const std::filesystem::path& program,
                         std::vector<std::pair<std::string, std::string>>& libraries, std::string& error);

}  // namespace vorlan::builder
