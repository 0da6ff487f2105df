/*
 * Finds game data inside a file, appends it to a player and loads it back. FindGameDataOffset is
 * the common rule: MakeStandaloneGame runs it over its own result to prove that the search ends at
 * the new data, and LoadGameFile starts reading where it points. The probe positions used for
 * padding and for searching must therefore stay the same.
 */
#include "build/game_file_io.h"

#include "startup/startup.h"

namespace vorlan::builder {

namespace {

bool MagicAt(const std::vector<uint8_t>& file, size_t pos) {
  // The order of the two tests matters: with pos beyond the end the unsigned subtraction would
  // wrap to a huge number and let the read pass.
  if (pos > file.size() || file.size() - pos < 4) return false;
  const uint8_t* b = file.data() + pos;
  uint32_t v = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  return v == static_cast<uint32_t>(kGameMagic);
}

}  // namespace

std::optional<size_t> FindGameDataOffset(const std::vector<uint8_t>& file) {
  if (MagicAt(file, 0)) return 0;
  for (size_t pos = kFirstProbe; pos < file.size(); pos += kProbeStep)
    if (MagicAt(file, pos)) return pos;
  return std::nullopt;
}

size_t ProbePositionAtOrAfter(size_t size) {
  if (size <= kFirstProbe) return kFirstProbe;
  // Rounds the distance from the first probe up to a whole number of steps. One byte past the
  // first probe gives the second probe; a size exactly on a probe is returned unchanged.
  return kFirstProbe + (size - kFirstProbe + kProbeStep - 1) / kProbeStep * kProbeStep;
}

uint32_t ScrambleSeedFor(const GameData& game) {
  // A bit mixer, so that neighbouring ids give unrelated tables.
  uint32_t x = static_cast<uint32_t>(game.GameId) ^ 0x5EED1234u;
  // Unsigned arithmetic wraps, and each step can be undone (the multipliers are odd), so two
  // different 32-bit values never end in the same seed.
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

std::vector<uint8_t> EncodeGameData(const GameData& game) {
  CStream out;
  WriteGameFile(out, game, ScrambleSeedFor(game));
  return out.Bytes();
}

bool MakeStandaloneGame(const std::vector<uint8_t>& player, const std::vector<uint8_t>& data,
                        std::vector<uint8_t>& out, std::string& error) {
  size_t start = ProbePositionAtOrAfter(player.size());
  out.clear();
  out.reserve(start + data.size());
  out.insert(out.end(), player.begin(), player.end());
  // Fills the gap between the player and the probe position with zeros.
  out.resize(start, 0);
  out.insert(out.end(), data.begin(), data.end());
  // The player's own bytes, or its last ones followed by the padding, could
  // hold the magic at an earlier probe; it would load that instead.
  std::optional<size_t> found = FindGameDataOffset(out);
  if (!found) {
    error = "the game data does not begin with the magic number";
    out.clear();
    return false;
  }
  if (*found != start) {
    error = "the player already holds game data at offset " + std::to_string(*found) +
            ", where it would look before the new game; give a player without a game (--player)";
    // On failure the output is left empty, so a half-made game cannot be written by mistake.
    out.clear();
    return false;
  }
  return true;
}

bool LoadGameFile(const std::filesystem::path& path, GameData& game, std::string& error) {
  CStream file;
  if (!file.LoadFromFile(path.string())) {
    error = "Error: Cannot read the game file.";
    return false;
  }
  std::optional<size_t> offset = FindGameDataOffset(file.Bytes());
  if (!offset) {
    error = "Error: Not a valid game file.";
    return false;
  }
  std::string message;
  LoadObserver observer;
  // The reader may report several texts; they are joined with spaces into one error.
  observer.Message = [&message](const std::string& text) {
    if (!message.empty()) message += " ";
    message += text;
  };
  try {
    // Skips the four magic bytes that the search has already checked.
    file.SetPosition(*offset + 4);
    // Clears whatever the caller had in the game. Failures above leave it untouched; a failure
    // below can leave it partly filled.
    game = GameData();
    if (!ReadGameHeader(file, game, observer)) {
      error = message.empty() ? "Error: Error in resource data." : message;
      return false;
    }
  } catch (const std::exception&) {
    error = "Failed to load the game data. File seems corrupted.";
    return false;
  }
  return true;
}

}  // namespace vorlan::builder
