#pragma once
// Little-endian byte reading and writing for what goes over the network.
// The reader never reads past what arrived: every read checks the bytes
// left first and, once one fails, every later read fails too.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace vorlan {

class CWireReader {
 public:
  explicit CWireReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool U8(uint8_t& v) { return Take(&v, 1); }
  bool U16(uint16_t& v) {
    uint8_t b[2];
    if (!Take(b, 2)) return false;
    v = static_cast<uint16_t>(b[0] | b[1] << 8);
    return true;
  }
  bool U32(uint32_t& v) {
    uint8_t b[4];
    if (!Take(b, 4)) return false;
    v = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
        static_cast<uint32_t>(b[3]) << 24;
    return true;
  }
  bool I32(int32_t& v) {
    uint32_t u;
    if (!U32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool F64(double& v) {
    uint8_t b[8];
    if (!Take(b, 8)) return false;
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
    std::memcpy(&v, &bits, 8);
    return true;
  }
  bool Bytes(void* out, size_t n) { return Take(out, n); }
  // A 32-bit length and that many bytes; fails when the length is above
  // `cap` or above what is left, before anything is allocated.
  bool Text(std::string& out, size_t cap) {
    uint32_t n;
    if (!U32(n)) return false;
    if (n > cap || n > Left()) return Fail();
    out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
    pos_ += n;
    return true;
  }
  size_t Left() const { return failed_ ? 0 : bytes_.size() - pos_; }
  bool AtEnd() const { return !failed_ && pos_ == bytes_.size(); }
  bool Failed() const { return failed_; }
  std::span<const uint8_t> Rest() const { return failed_ ? std::span<const uint8_t>() : bytes_.subspan(pos_); }

 private:
  bool Take(void* out, size_t n) {
    if (failed_ || n > bytes_.size() - pos_) return Fail();
    if (n != 0) std::memcpy(out, bytes_.data() + pos_, n);
    pos_ += n;
    return true;
  }
  bool Fail() {
    failed_ = true;
    return false;
  }
  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool failed_ = false;
};

class CWireWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
  }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void F64(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    for (int i = 0; i < 8; ++i) U8(static_cast<uint8_t>(bits >> (8 * i)));
  }
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
  }
  void Text(std::string_view s) {
    U32(static_cast<uint32_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace vorlan
