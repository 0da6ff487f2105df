/*
 * Makes a randomly numbered private folder and hands out file names inside it. Create tries the
 * bases in turn through TryBase, which records the outcome in path_ and created_. Remove acts
 * while created_ is set and then clears it, so a second call does nothing.
 */
#include "startup/temp_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/paths.h"

namespace vorlan {

namespace {

std::string FirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) return std::string();
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

std::string EnvBase() {
  for (const char* name : {"TMPDIR", "TEMP", "TMP"}) {
    const char* v = std::getenv(name);
    if (v && *v && std::string(v).size() <= 256) return v;
  }
  return "/tmp";
}

int RandomNumber() {
  static std::mt19937 gen(std::random_device{}());
  return std::uniform_int_distribution<int>(0, 99999)(gen);
}

}  // namespace

bool CTempFolder::TryBase(const std::string& base) {
  if (base.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    std::string candidate = JoinPath(base, "vn_ttt_" + std::to_string(RandomNumber()));
    // The first candidate is kept even if mkdir fails, so Path() is not empty after a total
    // failure; a later success overwrites it.
    if (path_.empty()) path_ = candidate;
    if (mkdir(candidate.c_str(), 0700) == 0) {
      path_ = candidate;
      created_ = true;
      return true;
    }
    // A name that is already taken is worth another number; other errors, such as a missing
    // permission, end the attempts under this base.
    if (errno != EEXIST) return false;
  }
  return false;
}

bool CTempFolder::Create(const std::string& program_folder) {
  std::string base = FirstLine(JoinPath(program_folder, "tempdir.txt"));
  base = base.empty() ? EnvBase() : HostPath(base);
  if (TryBase(base) || TryBase("/tmp")) return true;
  std::error_code ec;
  return TryBase(std::filesystem::current_path(ec).string());
}

void CTempFolder::Remove() {
  if (!created_) return;
  // remove_all deletes links themselves, never what they point to.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
  created_ = false;
}

std::string CTempFolder::TempFileName(const std::string& suffix) const {
  std::string name;
  // A full folder cannot make this spin forever: after many tries the last
  // name is taken and writing to it simply replaces that file.
  for (int attempt = 0; attempt < 1000000; ++attempt) {
    name = JoinPath(path_, "a" + std::to_string(RandomNumber()) + suffix);
    // lstat counts a dangling link as a taken name, where stat would follow it and find nothing.
    struct stat st;
    if (lstat(name.c_str(), &st) != 0) break;
  }
  return name;
}

}  // namespace vorlan
