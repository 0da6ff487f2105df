/*
 * Maps file names written by games onto host paths, reading the environment and the disk afresh on
 * each call. HostPath turns backslashes into slashes, splits the name into a base and a rest, and
 * tries the two joined as written. Only if that misses does FindIgnoringCase walk the rest part by
 * part, listing folders. The two tests for names that leave a folder differ: EscapesFolder judges
 * the text alone, while LeavesCurrentFolder may go through HostPath and so depends on the disk.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <vector>

namespace vorlan {

namespace {

// lstat does not follow a final symbolic link, so a dangling link still counts as existing.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> SplitParts(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : path) {
    if (c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part.push_back(c);
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

// The entry of `folder` whose name equals `name` ignoring case, or `name`.
std::string MatchInFolder(const std::string& folder, const std::string& name) {
  if (name == "." || name == "..") return name;
  // An empty folder means a relative name, and opendir needs "." for that.
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return name;
  std::string found = name;
  while (dirent* e = readdir(dir)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      found = e->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

// Looks each part up without regard to case, below `base` (kept as is).
std::string FindIgnoringCase(const std::string& base, const std::string& rest) {
  std::string path = base;
  for (const std::string& part : SplitParts(rest)) {
    std::string candidate = JoinPath(path, part);
    // An exact match wins over other spellings, and the folder is listed only when there is none.
    // Below a missing folder nothing can be listed, so later parts stay as written.
    if (!Exists(candidate)) candidate = JoinPath(path, MatchInFolder(path, part));
    path = candidate;
  }
  return path;
}

}  // namespace

std::string JoinPath(const std::string& folder, const std::string& name) {
  // Adding a slash here would turn a relative name into an absolute one.
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string DriveRoot(char letter) {
  letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  std::string base;
  if (const char* drives = std::getenv("VORLAN_DRIVES"); drives && *drives) {
    base = drives;
  } else if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data) {
    base = JoinPath(data, "vorlan/drives");
  } else {
    const char* home = std::getenv("HOME");
    base = JoinPath(home && *home ? home : "/tmp", ".local/share/vorlan/drives");
  }
  return JoinPath(base, std::string(1, letter));
}

std::string HostPath(const std::string& game_name) {
  std::string name = game_name;
  for (char& c : name)
    if (c == '\\') c = '/';
  std::string base, rest = name;
  // "C:\Dir\a.txt" gives the drive folder of c and the rest "/Dir/a.txt"; "C:a.txt" lands in the
  // same drive folder.
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') {
    base = DriveRoot(name[0]);
    rest = name.substr(2);
  } else if (!name.empty() && name[0] == '/') {
    // Folders the player hands to games (the working, program and temporary
    // folders) are host paths; anything else from the root means the root
    // of the game's drive.
    std::vector<std::string> parts = SplitParts(name);
    if (!parts.empty() && !Exists("/" + parts[0])) base = DriveRoot('c');
    else base = "/";
  }
  // JoinPath supplies the slash, so one leading slash of the rest is dropped first.
  std::string direct = base.empty() ? rest : JoinPath(base, rest.empty() || rest[0] != '/' ? rest : rest.substr(1));
  if (rest.empty() || Exists(direct)) return direct;
  return FindIgnoringCase(base, rest);
}

bool EscapesFolder(const std::string& game_name) {
  std::string name = game_name;
  for (char& c : name)
    if (c == '\\') c = '/';
  if (name.empty()) return false;
  if (name[0] == '/') return true;
  if (name.size() >= 2 && name[1] == ':') return true;
  // Only a whole part counts: "a/../b" is caught, "a..b" is not.
  for (const std::string& part : SplitParts(name))
    if (part == "..") return true;
  return false;
}

std::string SafeNamePart(const std::string& part, size_t max_length) {
  std::string safe;
  for (unsigned char c : part) {
    if (safe.size() >= max_length) break;
    // Bytes from 0x80 up are refused whatever the locale says, so a two-byte UTF-8 letter becomes
    // "__".
    const bool keep = c < 0x80 && (std::isalnum(c) || c == '.' || c == '_' || c == '-');
    safe.push_back(keep ? static_cast<char>(c) : '_');
  }
  return safe;
}

bool LeavesCurrentFolder(const std::string& game_name) {
  if (game_name.empty()) return false;
  if (game_name.find_first_of("\\/") != std::string::npos) return true;
  // "C:name" has no separator but lands in the drive's folder.
  const std::string host = HostPath(game_name);
  return host.empty() || host == "." || host == ".." || host.find('/') != std::string::npos;
}

}  // namespace vorlan
