// Any bytes as a saved game, read the way game_load reads it into a running
// game: the file must be taken whole or refused with the game left as it
// was; never a crash, a hang, or an allocation the file does not back.
// Bytes 4 to 7 name the game the file is for; the target's game takes that
// id, so the fuzzer need not guess it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gamedata/game_data.h"
#include "gamedata/stream.h"
#include "runtime/runner.h"
#include "runtime/save_game.h"

namespace {

struct World {
  World() {
    runner.SetRuntimeErrorSink([](const std::string&, bool) {});
    runner.SetGame(&game);
  }
  vorlan::GameData game;
  vorlan::Runner runner;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One runner for every input: a load replaces all the state it keeps.
  static World* world = new World();
  if (size >= 8) std::memcpy(&world->game.GameId, data + 4, 4);
  vorlan::CStream stream(std::vector<uint8_t>(data, data + size));
  vorlan::ReadSavedGame(world->runner, stream, "fuzz.sav");
  return 0;
}
