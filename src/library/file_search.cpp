/*
 * Lists one folder, keeps the names that pass an attribute filter and a wildcard mask, and hands
 * them out one at a time. First does all the disk work and stores the matching names; Next only
 * steps through that stored list, so files created or deleted during a search do not change its
 * results.
 */
#include "library/file_search.h"

#include "platform/file_system.h"
#include "platform/paths.h"

namespace vorlan {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
  if (mask == "*.*") return true;
  // Iterative wildcard match with one back-tracking point: linear in
  // practice, never exponential.
  size_t n = 0, m = 0;
  // star is the place of the last '*' met and star_n the first name character it has not
  // swallowed. On a mismatch it swallows one more: with "a*c" and "abc", 'b' fails against 'c',
  // the star takes 'b', then 'c' matches.
  size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || Lower(mask[m]) == Lower(name[n]))) {
      ++n;
      ++m;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++;
      star_n = n;
    } else if (star != std::string_view::npos) {
      m = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  return m == mask.size();
}

std::string CFileSearch::First(const std::string& mask, int32_t attributes) {
  Close();
  size_t split = mask.find_last_of("\\/");
  std::string folder = split == std::string::npos ? std::string() : mask.substr(0, split + 1);
  std::string pattern = split == std::string::npos ? mask : mask.substr(split + 1);
  if (pattern.empty()) return std::string();
  std::string host_folder = folder.empty() ? std::string(".") : HostPath(folder);
  if (host_folder.empty()) host_folder = "/";
  // Entries with one of these bits are found only when asked for.
  const int32_t excluded = ~attributes & (attr::kHidden | attr::kSystem | attr::kVolumeId | attr::kDirectory);
  std::vector<FolderEntry> entries = ListFolder(host_folder);
  for (const FolderEntry& e : entries)
    if ((e.Attributes & excluded) == 0 && MatchesMask(e.Name, pattern)) matches_.push_back(e.Name);
  if (matches_.empty()) return std::string();
  active_ = true;
  // First itself returns entry 0, so Next continues at 1.
  next_ = 1;
  return matches_[0];
}

std::string CFileSearch::Next() {
  if (!active_ || next_ >= matches_.size()) return std::string();
  return matches_[next_++];
}

void CFileSearch::Close() {
  active_ = false;
  matches_.clear();
  next_ = 0;
}

}  // namespace vorlan
