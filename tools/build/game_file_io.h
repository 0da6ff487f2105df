#pragma once
// Game files as the player sees them: where the data starts, the bytes of a
// standalone game, and loading the data back for unpacking.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/game_data.h"

namespace vorlan::builder {

// Where the player finds the game data in a file: offset 0 when the magic
// stands there (a bare data file), else the first probe position that holds
// it. None when neither does.
std::optional<size_t> FindGameDataOffset(const std::vector<uint8_t>& file);

// The first probe position at or after `size`: where data appended to a
// file of that size must start.
size_t ProbePositionAtOrAfter(size_t size);

// Derived from the game id only, so that building the same project twice
// gives the same bytes.
uint32_t ScrambleSeedFor(const GameData& game);

// The bare game data file, magic first.
std::vector<uint8_t> EncodeGameData(const GameData& game);

// The player, zero bytes up to the next probe position, then the data.
// False when the player would find other data first: data already on an
// earlier probe position (or at offset 0) of the player's own bytes.
bool MakeStandaloneGame(const std::vector<uint8_t>& player, const std::vector<uint8_t>& data,
                        std::vector<uint8_t>& out, std::string& error);

// Finds and reads the game data of any game file. False with the player's
// own message when it would not load.
bool LoadGameFile(const std::filesystem::path& path, GameData& game, std::string& error);

}  // namespace vorlan::builder
