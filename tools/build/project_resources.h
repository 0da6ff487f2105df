#pragma once
// Time lines, objects and rooms in the project: each is a JSON file in a
// folder of its own (time_lines/NAME/time_line.json, objects/NAME/object.json,
// rooms/NAME/room.json) beside the text files of its code. The manifest
// lists them by name and file; a name alone stands for a new resource with
// every field at its default.
#include <filesystem>
#include <string>
#include <vector>

#include "build/project_json.h"
#include "gamedata/game_data.h"

namespace vorlan::builder {

// Reads the "time_lines", "objects" and "rooms" lists of the manifest.
// Sprites, backgrounds and the other tables must be read already: names
// are resolved against them. Instances and tiles without an id get the
// next ids after last_instance_id and last_tile_id, which then grow.
void ReadTimeLinesObjectsRooms(const std::filesystem::path& folder, const Json& manifest, GameData& game,
                               std::vector<std::string>& warnings);

// Writes the three kinds and their manifest lists.
void WriteTimeLinesObjectsRooms(const GameData& game, const std::filesystem::path& folder, Json& manifest);

}  // namespace vorlan::builder
