#pragma once
// A minimal game data file written field by field from the stored layout,
// independently of the player's own writer, with knobs to break it.
#include <array>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gamedata/stream.h"

namespace vorlan::test {

struct HandGame {
  int32_t Version = 800;
  int32_t SettingsVersion = 800;
  bool ShowProgressBar = false;
  // Versions of the sixteen sections, in file order.
  std::array<int32_t, 16> SectionVersions = {700, 800, 800, 800, 800, 800, 800, 800,
                                             800, 800, 800, 800, 800, 800, 500, 700};
  int32_t RoomOrderCount = 1;
  int32_t ExtensionCount = 0;
  int32_t ExtensionVersion = 700;   // of the one package written when ExtensionCount > 0
  int32_t ConstantCount = INT32_MIN;  // INT32_MIN: the count of the constants below
  std::vector<std::pair<std::string, std::string>> Constants = {{"answer", "42"}};
  std::vector<std::pair<std::string, std::string>> Scripts = {{"scr_hello", "return 1;"}};
  int32_t GameId = 4711;
  bool BadTable = false;            // a substitution table that is not a permutation
  bool BadSettingsZlib = false;

  // The game data, magic first.
  std::vector<uint8_t> Bytes() const;
};

// The player executable padded to `probe` and followed by `data`.
std::vector<uint8_t> AppendAt(const std::string& player, size_t probe, const std::vector<uint8_t>& data);

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes, bool executable = false);

}  // namespace vorlan::test
