// Any bytes as a whole game file: loading must end in success or a clean
// failure, never a crash, a hang or a huge allocation.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "gamedata/game_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorlan::CStream file(data, size);
  vorlan::GameData game;
  try {
    if (file.ReadInteger() != vorlan::kGameMagic) return 0;
    vorlan::ReadGameHeader(file, game, vorlan::LoadObserver{});
  } catch (const std::exception&) {
  }
  return 0;
}
