#pragma once
// Games and folders shared by the builder's tests.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gamedata/game_data.h"

namespace vorlan::test {

// A game that uses every part of the project format: settings with all
// three images, constants, scripts and triggers with empty slots, Windows-1252
// characters and CR LF in names and code, raw records of the kinds kept raw,
// time lines, objects and rooms that use every field of their project form, an
// extension package, an included file, game information, library code and a
// room order that needs an index.
GameData MakeRichGame();

// Reads game data (magic first) the way the player does. Fails the test on
// a load failure.
GameData DecodeGameData(const std::vector<uint8_t>& bytes);

// Every file below `folder`, by relative path, with its bytes.
std::map<std::string, std::string> ReadTree(const std::filesystem::path& folder);

void WriteTextTo(const std::filesystem::path& path, const std::string& text);
std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);

}  // namespace vorlan::test
