#pragma once
// A file read and written byte by byte at a current position.
#include <cstdint>
#include <memory>
#include <string>

namespace vorlan {

class CBinaryFile {
 public:
  // Mode 0 reads, 1 writes, anything else both. An existing file is opened
  // as it is at position 0; a missing one is created empty, unless
  // `may_create` is false. Null on failure. `host_path` is already mapped.
  static std::unique_ptr<CBinaryFile> Open(const std::string& host_path, int32_t mode, bool may_create);

  ~CBinaryFile();
  CBinaryFile(const CBinaryFile&) = delete;
  CBinaryFile& operator=(const CBinaryFile&) = delete;

  // Empties the file; the position becomes 0.
  bool Rewrite();
  bool Position(int64_t& out) const;
  bool Size(int64_t& out) const;
  bool Seek(int64_t position);
  // False at the end of the file too.
  bool ReadByte(uint8_t& out);
  bool WriteByte(uint8_t value);
  // False when closing failed; the file is closed either way.
  bool Close();

 private:
  explicit CBinaryFile(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace vorlan
