#pragma once
// The game settings as the manifest names them: every field of GameSettings
// under its own name, in stored order, with the file name an image takes
// when a game is unpacked.
#include <cstdint>
#include <optional>
#include <vector>

#include "gamedata/game_settings.h"

namespace vorlan::builder {

struct SettingsField {
  const char* Name;
  bool GameSettings::*Flag = nullptr;
  int32_t GameSettings::*Number = nullptr;
  std::optional<TBitmap32> GameSettings::*Image = nullptr;
  const char* ImageFile = nullptr;  // relative path used by unpack
};

const std::vector<SettingsField>& SettingsFields();

}  // namespace vorlan::builder
