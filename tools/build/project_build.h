#pragma once
// A project folder read and checked the same way wherever it is turned into
// a game: by vorlan-build, and by the player when it plays a folder.
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "gamedata/game_data.h"

namespace vorlan::builder {

// Reads `folder` into `game` and, with `check`, compiles all of its code.
// Warnings go to `err` as "PROGRAM: warning: ...", a reading fault as
// "PROGRAM: FOLDER: ...", code errors as "FOLDER/FILE:LINE:COLUMN: message"
// lines followed by a count. False when the game must not be built.
bool ReadCheckedProject(const std::filesystem::path& folder, bool check, GameData& game, std::ostream& err,
                        const std::string& program);

// Whether `file` is a Vorlan player: it carries the marker the player
// program holds for this purpose.
bool IsVorlanPlayer(const std::vector<uint8_t>& file);

}  // namespace vorlan::builder
