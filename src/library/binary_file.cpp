/*
 * Wraps one POSIX file descriptor whose kernel offset is the current position, so reads, writes
 * and seeks all move the same point. Once closed, fd_ is -1 and the other operations return false.
 */
#include "library/binary_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vorlan {

std::unique_ptr<CBinaryFile> CBinaryFile::Open(const std::string& host_path, int32_t mode, bool may_create) {
  int access = mode == 0 ? O_RDONLY : mode == 1 ? O_WRONLY : O_RDWR;
  int flags = access | O_CLOEXEC | (may_create ? O_CREAT : 0);
  int fd;
  do {
    fd = ::open(host_path.c_str(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat st;
  // Opening a directory for reading succeeds on POSIX, so directories are turned away here.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<CBinaryFile>(new CBinaryFile(fd));
}

CBinaryFile::~CBinaryFile() { Close(); }

bool CBinaryFile::Close() {
  if (fd_ < 0) return true;
  bool ok = ::close(fd_) == 0;
  // Set even when close fails, so the destructor cannot close a reused descriptor number.
  fd_ = -1;
  return ok;
}

bool CBinaryFile::Rewrite() {
  if (fd_ < 0 || ftruncate(fd_, 0) != 0) return false;
  // Truncating leaves the offset alone; without this seek the next write would leave a gap of zero
  // bytes.
  return lseek(fd_, 0, SEEK_SET) == 0;
}

bool CBinaryFile::Position(int64_t& out) const {
  off_t pos = fd_ < 0 ? -1 : lseek(fd_, 0, SEEK_CUR);
  if (pos < 0) return false;
  out = pos;
  return true;
}

bool CBinaryFile::Size(int64_t& out) const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
  out = st.st_size;
  return true;
}

bool CBinaryFile::Seek(int64_t position) {
  if (fd_ < 0 || position < 0) return false;
  return lseek(fd_, static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position);
}

bool CBinaryFile::ReadByte(uint8_t& out) {
  if (fd_ < 0) return false;
  ssize_t n;
  do {
    n = ::read(fd_, &out, 1);
  } while (n < 0 && errno == EINTR);
  // read gives 0 at the end of the file, which counts as failure.
  return n == 1;
}

bool CBinaryFile::WriteByte(uint8_t value) {
  if (fd_ < 0) return false;
  ssize_t n;
  do {
    n = ::write(fd_, &value, 1);
  } while (n < 0 && errno == EINTR);
  return n == 1;
}

}  // namespace vorlan
