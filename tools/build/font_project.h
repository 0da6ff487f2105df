#pragma once
// Fonts in a project: a family name, size, style and character range that
// the builder renders into the atlas with the installed fonts; or, as
// unpacking writes them, the atlas as a PNG and the glyph table, kept
// exactly.
#include "build/graphic_files.h"
#include "resources/font.h"

namespace vorlan::builder {

void ReadFonts(const Json& value, ResourceReadContext& ctx, ResourceTable<CFont>& table);
Json WriteFonts(const ResourceTable<CFont>& table, ResourceWriteContext& ctx);

}  // namespace vorlan::builder
