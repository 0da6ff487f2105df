#pragma once
// The high-score table of a game: ten entries of score and name, kept in the
// user store under the game's own key, each entry scrambled with the game id
// into a text of letters "A" to "P".
#include <array>
#include <cstdint>
#include <string>

namespace vorlan {

class UserStore;

inline constexpr int32_t kHighscoreRanks = 10;
// Longer names are cut: the table cannot hold them.
inline constexpr size_t kHighscoreNameLimit = 240;

struct RHighscoreEntry {
  std::string Name;
  int32_t Score = 0;
};

// The stored text of one entry.
std::string EncodeHighscoreEntry(int32_t score, const std::string& name, int32_t gameId);
// False (score and name untouched) for a text that is not an entry: an odd
// length, fewer than the 16 cells of the score, or a letter outside "A" to
// "P". Names past the limit are cut.
bool DecodeHighscoreEntry(const std::string& text, int32_t gameId, int32_t& score, std::string& name);

// "Software\Vorlan\Scores\<id>".
std::string HighscoreKey(int32_t gameId);

class CHighscoreTable {
 public:
  // Reads the ten entries; missing or unreadable ones become (`nobody`, 0).
  void Load(UserStore& store, int32_t gameId, const std::string& nobody);
  // Writes entry `rank` (1 to 10) back.
  void Save(UserStore& store, int32_t gameId, int32_t rank) const;
  void SaveAll(UserStore& store, int32_t gameId) const;

  // The rank (1 to 10) the score takes, moving the lower ones down, or 0
  // when it earns no place: an equal score never displaces an entry.
  int32_t Insert(const std::string& name, int32_t score);
  void Clear(const std::string& nobody);

  // Rank 1 to 10; other ranks read as (`nobody`, 0) when asked through
  // the functions.
  const RHighscoreEntry& At(int32_t rank) const { return entries_[static_cast<size_t>(rank - 1)]; }
  RHighscoreEntry& At(int32_t rank) { return entries_[static_cast<size_t>(rank - 1)]; }

 private:
  std::array<RHighscoreEntry, kHighscoreRanks> entries_;
};

}  // namespace vorlan
