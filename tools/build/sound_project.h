#pragma once
// Sounds in a project: their settings in game.json, their file's bytes in
// sounds/ as the file itself (WAV, OGG, MID, MP3, ...).
#include <filesystem>

#include "build/graphic_files.h"
#include "sound/sound_resource.h"

namespace vorlan::builder {

void ReadSounds(const Json& value, ResourceReadContext& ctx, ResourceTable<CSound>& table);
Json WriteSounds(const ResourceTable<CSound>& table, ResourceWriteContext& files,
                 const std::filesystem::path& folder);

}  // namespace vorlan::builder
