#pragma once
// Paths in a project: their settings and points, inside game.json.
#include "build/graphic_files.h"
#include "resources/path.h"

namespace vorlan::builder {

void ReadPaths(const Json& value, ResourceReadContext& ctx, ResourceTable<CPath>& table);
Json WritePaths(const ResourceTable<CPath>& table);

}  // namespace vorlan::builder
