#pragma once
// The names reading and writing must agree on: manifest keys of the kinds
// still kept as binary records, and the folders their files go to.
#include <vector>

#include "gamedata/game_data.h"

namespace vorlan::builder {

struct RawKind {
  const char* Key;     // in game.json, and the folder under raw/
  ResourceTable<RawResource> GameData::*Table;
  bool NameAlone;      // a name without a record file makes an empty record
};

// In the order of the sections in the game data.
inline const std::vector<RawKind>& RawKinds() {
  static const std::vector<RawKind> kinds = {
      {"sounds", &GameData::Sounds, false},
  };
  return kinds;
}

}  // namespace vorlan::builder
