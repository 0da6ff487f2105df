// Any bytes as an already descrambled main part, so that mutations reach the
// section readers instead of dying in the descrambler.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "gamedata/game_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vorlan::CStream plain(data, size);
  vorlan::GameData game;
  try {
    vorlan::ReadGameSections(plain, game, vorlan::LoadObserver{});
  } catch (const std::exception&) {
  }
  return 0;
}
