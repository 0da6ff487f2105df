#pragma once
// Extension packages in a project: each package's files, functions and
// constants in game.json, and the bytes of its files (libraries, source
// files with "#define" sections, other files) in extensions/PACKAGE/.
// A package whose stored form cannot be rebuilt exactly from that is kept
// as its raw record instead.
#include <filesystem>
#include <vector>

#include "build/graphic_files.h"
#include "gamedata/extension_record.h"

namespace vorlan::builder {

void ReadExtensionPackages(const Json& value, ResourceReadContext& ctx, std::vector<CExtensionPackage>& packages);
Json WriteExtensionPackages(const std::vector<CExtensionPackage>& packages, const std::filesystem::path& folder);

}  // namespace vorlan::builder
