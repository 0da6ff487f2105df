/*
 * Passes the four graphic lists of the manifest to their own readers and writers.
 */
#include "build/graphic_kinds.h"

#include "build/background_project.h"
#include "build/font_project.h"
#include "build/path_project.h"
#include "build/sprite_project.h"

namespace vorlan::builder {

void ReadGraphicKinds(const Json& manifest, const std::filesystem::path& folder, std::vector<std::string>& warnings,
                      GameData& game) {
  ResourceReadContext ctx(folder, warnings);
  // A list that is absent leaves its table as it was. One context serves all four, so their
  // warnings collect in one place.
  if (const Json* v = Member(manifest, "sprites")) ReadSprites(*v, ctx, game.Sprites);
  if (const Json* v = Member(manifest, "backgrounds")) ReadBackgrounds(*v, ctx, game.Backgrounds);
  if (const Json* v = Member(manifest, "paths")) ReadPaths(*v, ctx, game.Paths);
  if (const Json* v = Member(manifest, "fonts")) ReadFonts(*v, ctx, game.Fonts);
}

// The writers share files_, which keeps file names unique across calls. The game is held by
// reference and must outlive this object.
Json GraphicKindsWriter::Sprites() { return WriteSprites(game_.Sprites, files_); }
Json GraphicKindsWriter::Backgrounds() { return WriteBackgrounds(game_.Backgrounds, files_); }
Json GraphicKindsWriter::Paths() { return WritePaths(game_.Paths); }
Json GraphicKindsWriter::Fonts() { return WriteFonts(game_.Fonts, files_); }

}  // namespace vorlan::builder
