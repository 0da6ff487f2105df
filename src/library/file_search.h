#pragma once
// One search for files by a mask with the wildcards * and ?, as
// file_find_first and file_find_next walk it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

// Whether a name matches a mask, without regard to ASCII letter case; "*.*"
// matches every name, as on the games' original platform.
bool MatchesMask(std::string_view name, std::string_view mask);

class CFileSearch {
 public:
  // Ends any active search and starts one for `mask` (a game name whose
  // last part may hold wildcards). Normal files are always found; hidden,
  // system, volume and folder entries only when `attributes` holds their
  // bit. The first match's name without folder, or "".
  std::string First(const std::string& mask, int32_t attributes);
  // The next match, or "" (also when no search is active and after the last
  // match, which does not end the search).
  std::string Next();
  void Close();
  bool Active() const { return active_; }

 private:
  bool active_ = false;
  std::vector<std::string> matches_;
  size_t next_ = 0;
};

}  // namespace vorlan
