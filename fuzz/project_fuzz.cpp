// Any bytes as the game.json of a project folder, read by the builder's
// project reader: the project is read or refused with a message; never a
// crash, a hang, or an escape from the folder. The files it names are
// those of a one-room project kept beside it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "build/project.h"
#include "fuzz/fuzz_files.h"
#include "gamedata/game_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  // The demo's folders once, so that the names an input gives can lead to
  // real scripts, pictures and rooms.
  static const bool copied = [] {
    std::error_code ec;
    std::filesystem::copy(VORLAN_DEMO_DIR, vorlan::fuzz::OwnFolder(), std::filesystem::copy_options::recursive, ec);
    return true;
  }();
  (void)copied;
  vorlan::fuzz::InputFile("game.json", data, size);
  vorlan::GameData game;
  std::string error;
  std::vector<std::string> warnings;
  if (!vorlan::builder::ReadProject(vorlan::fuzz::OwnFolder(), game, error, warnings) && error.empty())
    __builtin_trap();
  return 0;
}
