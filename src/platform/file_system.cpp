/*
 * Carries out file and folder operations with POSIX calls and std::filesystem, reporting failure
 * through the return value. HostAttributes and ListFolder both take their bits from AttributesOf,
 * so a file looks the same whether asked for directly or listed. An empty path is refused, except
 * by ListFolder, which reads it as the current folder.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace vorlan {

namespace {

// A link gets the bits of its target. Where stat fails, lstat still finds a dangling link, which
// then has no kind bit. A writable regular file ".cfg" gives 32 + 2 = 34, and 35 when it is
// read-only.
int32_t AttributesOf(const std::string& path, const std::string& name) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 && lstat(path.c_str(), &st) != 0) return -1;
  int32_t bits = 0;
  if (S_ISDIR(st.st_mode)) {
    bits |= attr::kDirectory;
  } else if (S_ISREG(st.st_mode)) {
    bits |= attr::kArchive;
    // Asks what this user can do, so a read-only mount sets the bit as well.
    if (access(path.c_str(), W_OK) != 0) bits |= attr::kReadOnly;
  } else if (!S_ISLNK(st.st_mode)) {
    bits |= attr::kSystem;
  }
  if (!name.empty() && name[0] == '.' && name != "." && name != "..") bits |= attr::kHidden;
  return bits;
}

// Trailing slashes go first: "/a/.b/" gives ".b". A lone "/" gives an empty name.
std::string LastPart(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

int32_t HostAttributes(const std::string& path) {
  if (path.empty()) return -1;
  return AttributesOf(path, LastPart(path));
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<FolderEntry> ListFolder(const std::string& folder) {
  std::vector<FolderEntry> entries;
  std::string base = folder.empty() ? "." : folder;
  DIR* dir = opendir(base.c_str());
  if (!dir) return entries;
  while (dirent* e = readdir(dir)) {
    std::string name = e->d_name;
    std::string path = base.back() == '/' ? base + name : base + "/" + name;
    int32_t bits = AttributesOf(path, name);
    if (bits < 0) continue;  // vanished while listing
    entries.push_back({name, bits});
  }
  closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
    int c = strcasecmp(a.Name.c_str(), b.Name.c_str());
    // Names equal but for case fall back to byte order, "A" before "a", so the order is always the
    // same.
    return c != 0 ? c < 0 : a.Name < b.Name;
  });
  return entries;
}

bool DeleteHostFile(const std::string& path) {
  struct stat st;
  // lstat looks at the link itself, so a link to a folder can be deleted and its target stays.
  if (path.empty() || lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return unlink(path.c_str()) == 0;
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  // The kernel tests and moves in one step. Only EINVAL and ENOSYS, meaning the flag or call is
  // not supported, lead to the fallback; an existing target ends here.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // File systems without the no-replace flag: test first.
  struct stat st;
  if (lstat(to.c_str(), &st) == 0) return false;
  return rename(from.c_str(), to.c_str()) == 0;
}

bool CopyHostFile(const std::string& from, const std::string& to) {
  if (from.empty() || to.empty()) return false;
  std::error_code ec;
  return std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec) && !ec;
}

bool MakeFolders(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // create_directories also returns false for a folder that was already there, so success is
  // judged by what exists now.
  return IsDirectory(path);
}

bool DiskSpace(const std::string& path, double& total, double& free) {
  struct statvfs fs;
  if (path.empty() || statvfs(path.c_str(), &fs) != 0) return false;
  total = static_cast<double>(fs.f_blocks) * static_cast<double>(fs.f_frsize);
  // f_bavail leaves out blocks reserved for the superuser. Both results stay untouched on failure.
  free = static_cast<double>(fs.f_bavail) * static_cast<double>(fs.f_frsize);
  return true;
}

}  // namespace vorlan
