#pragma once
// The hooks through which the project reader and writer handle sprites,
// backgrounds, paths and fonts.
#include <filesystem>
#include <string>
#include <vector>

#include "build/project_json.h"
#include "build/graphic_files.h"
#include "gamedata/game_data.h"

namespace vorlan::builder {

// Reads the "sprites", "backgrounds", "paths" and "fonts" lists of the
// manifest into the game. Throws ProjectError.
void ReadGraphicKinds(const Json& manifest, const std::filesystem::path& folder,
                      std::vector<std::string>& warnings, GameData& game);

// Writes the four lists and their files, one list at a time so that the
// manifest keeps its key order.
class GraphicKindsWriter {
 public:
  GraphicKindsWriter(const GameData& game, const std::filesystem::path& folder) : game_(game), files_(folder) {}
  Json Sprites();
  Json Backgrounds();
  Json Paths();
  Json Fonts();

 private:
  const GameData& game_;
  ResourceWriteContext files_;
};

}  // namespace vorlan::builder
