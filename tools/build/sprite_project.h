#pragma once
// Sprites in a project: PNG frames (one file each, or a horizontal strip),
// the origin, and how the masks are built; masks that no such setting
// reproduces are kept as pictures of their own.
#include <optional>

#include "build/graphic_files.h"
#include "resources/sprite.h"

namespace vorlan::builder {

void ReadSprites(const Json& value, ResourceReadContext& ctx, ResourceTable<CSprite>& table);
Json WriteSprites(const ResourceTable<CSprite>& table, ResourceWriteContext& ctx);

// Mask settings that rebuild exactly the masks and box the sprite holds;
// none when no setting does.
std::optional<MaskParams> FindMaskParams(const CSprite& sprite);

}  // namespace vorlan::builder
