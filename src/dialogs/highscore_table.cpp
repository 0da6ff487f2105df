/*
 * Holds the ranking in memory and moves it to and from the user store, one text value per rank.
 * Load fills all ranks, Insert places a new score, and nothing reaches the store until Save or
 * SaveAll is called. Encoding and decoding share Shift, which ties each text to the game id: read
 * with an id that differs in its low byte, a text passes the checks but gives other values.
 */
#include "dialogs/highscore_table.h"

#include <optional>
#include <vector>

#include "platform/user_store.h"

namespace vorlan {

namespace {

// The score owns 16 cells: four carry its bytes, the other twelve are zero before shifting and are
// ignored when read.
constexpr size_t kScoreCells = 16;

// The amount cell i (from 1) is shifted by.
uint8_t Shift(size_t i, int32_t gameId) {
  return static_cast<uint8_t>((static_cast<uint32_t>(i) + static_cast<uint32_t>(gameId)) & 255u);
}

std::string RankName(int32_t rank) { return "Rank" + std::to_string(rank); }

}  // namespace

std::string EncodeHighscoreEntry(int32_t score, const std::string& name, int32_t gameId) {
  const std::string cut = name.substr(0, kHighscoreNameLimit);
  std::vector<uint8_t> cells(kScoreCells + cut.size(), 0);
  // The score's 32-bit pattern, least significant byte first, so that the
  // reader's 32-bit sum gives negative scores back as well.
  uint32_t bits = static_cast<uint32_t>(score);
  for (size_t i = 0; i < 4; ++i, bits >>= 8) cells[i] = static_cast<uint8_t>(bits & 255u);
  for (size_t i = 0; i < cut.size(); ++i) cells[kScoreCells + i] = static_cast<uint8_t>(cut[i]);
  std::string out;
  out.reserve(cells.size() * 2);
  for (size_t i = 0; i < cells.size(); ++i) {
    // The sum wraps at 256, which the reader's subtraction undoes. For score 1 and game id 5 the
    // first cell is 1 + 6 = 7, written "AH".
    const uint8_t c = static_cast<uint8_t>(cells[i] + Shift(i + 1, gameId));
    out += static_cast<char>('A' + (c >> 4));
    out += static_cast<char>('A' + (c & 15));
  }
  return out;
}

bool DecodeHighscoreEntry(const std::string& text, int32_t gameId, int32_t& score, std::string& name) {
  if (text.size() % 2 != 0 || text.size() < kScoreCells * 2) return false;
  // Letters within "A" to "P" keep each half at 0 to 15, so a pair fits one byte.
  for (char c : text)
    if (c < 'A' || c > 'P') return false;
  const size_t count = text.size() / 2;
  uint32_t sum = 0;
  std::string decoded;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t stored = static_cast<uint8_t>((text[2 * i] - 'A') * 16 + (text[2 * i + 1] - 'A'));
    const uint8_t cell = static_cast<uint8_t>(stored - Shift(i + 1, gameId));
    if (i < 4)
      sum |= static_cast<uint32_t>(cell) << (8 * i);
    else if (i >= kScoreCells && decoded.size() < kHighscoreNameLimit)
      decoded += static_cast<char>(cell);
  }
  score = static_cast<int32_t>(sum);
  name = std::move(decoded);
  return true;
}

std::string HighscoreKey(int32_t gameId) { return "Software\\Vorlan\\Scores\\" + std::to_string(gameId); }

void CHighscoreTable::Load(UserStore& store, int32_t gameId, const std::string& nobody) {
  const std::string key = HighscoreKey(gameId);
  for (int32_t rank = 1; rank <= kHighscoreRanks; ++rank) {
    RHighscoreEntry& e = At(rank);
    e = {nobody, 0};
    const std::optional<StoreValue> v = store.Read(StoreRoot::CurrentUser, key, RankName(rank));
    if (v && v->Kind == StoreKind::String && !DecodeHighscoreEntry(v->Bytes, gameId, e.Score, e.Name))
      e = {nobody, 0};
  }
}

void CHighscoreTable::Save(UserStore& store, int32_t gameId, int32_t rank) const {
  // `rank` is not checked here; At needs 1 to 10.
  const RHighscoreEntry& e = At(rank);
  store.Write(StoreRoot::CurrentUser, HighscoreKey(gameId), RankName(rank),
              StoreValue::Text(EncodeHighscoreEntry(e.Score, e.Name, gameId)));
}

void CHighscoreTable::SaveAll(UserStore& store, int32_t gameId) const {
  for (int32_t rank = 1; rank <= kHighscoreRanks; ++rank) Save(store, gameId, rank);
}

int32_t CHighscoreTable::Insert(const std::string& name, int32_t score) {
  for (int32_t rank = 1; rank <= kHighscoreRanks; ++rank) {
    // With scores 50, 30, 20 and a new 30, the first lower entry is at rank 3, so the equal one
    // keeps rank 2.
    if (At(rank).Score >= score) continue;
    // Moves from the bottom up, so each entry is copied before it is overwritten; the last one
    // drops out.
    for (int32_t r = kHighscoreRanks; r > rank; --r) At(r) = At(r - 1);
    At(rank) = {name.substr(0, kHighscoreNameLimit), score};
    return rank;
  }
  return 0;
}

void CHighscoreTable::Clear(const std::string& nobody) {
  for (RHighscoreEntry& e : entries_) e = {nobody, 0};
}

}  // namespace vorlan
