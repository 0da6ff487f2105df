/*
 * Writes new content to a temporary file in the target's folder and then renames it over the
 * target. The order in ReplaceFile matters: permissions, bytes and flush must all succeed before
 * the rename gives the new file its name. If the temporary file cannot be created, RewriteInPlace
 * truncates and writes the target directly.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vorlan {

namespace {

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    // An interrupted write is tried again, and a short one goes on from the first byte not yet
    // written.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The file a link names, or the path itself.
std::string Resolved(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char target[PATH_MAX];
  return realpath(path.c_str(), target) != nullptr ? std::string(target) : path;
}

// The temporary file must share the target's folder because a rename cannot cross file systems.
// "a.txt" gives ".", "/a" gives "/".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

mode_t ModeFor(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  // The mask can only be read by setting it, so it is put back at once; a mask of 022 gives 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool RewriteInPlace(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool ok = WriteAll(fd, data, size);
  return close(fd) == 0 && ok;
}

}  // namespace

bool ReplaceFile(const std::string& path, const uint8_t* data, size_t size) {
  const std::string target = Resolved(path);
  const std::string folder = FolderOf(target);
  std::string temp = folder + "/.vorlan-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    // The target itself may still be writable; refuse only if it is a
    // folder, which the rename would not replace either.
    struct stat st;
    if (stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return false;
    return RewriteInPlace(target, data, size);
  }
  bool ok = fchmod(fd, ModeFor(target)) == 0 && WriteAll(fd, data, size) && fsync(fd) == 0;
  // close comes first in the test so that the descriptor is released even after a failed write.
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

}  // namespace vorlan
