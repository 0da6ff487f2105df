#pragma once
// Backgrounds in a project: one PNG each.
#include "build/graphic_files.h"
#include "resources/background.h"

namespace vorlan::builder {

void ReadBackgrounds(const Json& value, ResourceReadContext& ctx, ResourceTable<CBackground>& table);
Json WriteBackgrounds(const ResourceTable<CBackground>& table, ResourceWriteContext& ctx);

}  // namespace vorlan::builder
