#pragma once
// The in-memory byte stream through which every stored record is read and
// written: game data, saved games, the text forms of data structures.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlan {

// Raised when a read runs past the end or a length does not fit the data.
class StreamReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised when a compressed block does not hold a valid zlib stream.
class DecompressError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CStream {
 public:
  CStream() = default;
  explicit CStream(std::vector<uint8_t> bytes) : data_(std::move(bytes)) {}
  CStream(const uint8_t* bytes, size_t count) : data_(bytes, bytes + count) {}

  // Raw memory-stream operations.
  size_t Size() const { return data_.size(); }
  size_t Position() const { return pos_; }
  void SetPosition(size_t pos);
  size_t Remaining() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
  void Clear();
  void ReadBytes(void* out, size_t count);
  void WriteBytes(const void* bytes, size_t count);
  // Moves the position forward, failing when that passes the end.
  void Skip(size_t count);
  // Copies count bytes from the other stream's position (advancing it) into this one.
  void CopyFrom(CStream& other, size_t count);
  const std::vector<uint8_t>& Bytes() const { return data_; }
  std::vector<uint8_t>& MutableBytes() { return data_; }
  const uint8_t* Data() const { return data_.data(); }

  bool LoadFromFile(const std::string& path);
  bool SaveToFile(const std::string& path) const;

  // Typed values.
  int32_t ReadInteger();
  double ReadReal();
  bool ReadBoolean();
  std::string ReadString();
  void WriteInteger(int32_t value);
  void WriteReal(double value);
  void WriteBoolean(bool value);
  void WriteString(const std::string& value);

  // Nested blocks: an integer length, then that many bytes (plain or zlib).
  std::unique_ptr<CStream> ReadBlock();
  std::unique_ptr<CStream> ReadCompressedBlock();
  void WriteBlock(const CStream& block);
  void WriteCompressedBlock(const CStream& block);
  // Reads a block's length and checks it against what remains.
  size_t ReadLength();

 private:
  std::vector<uint8_t> data_;
  size_t pos_ = 0;
};

// Consecutive compressed blocks inflated together, spread over the
// processor's cores: the records of a resource table are independent, and
// inflating them is most of the work of loading a large game. A batch is
// bounded so that only a few inflated blocks exist at once.
class CompressedBlockBatch {
 public:
  static constexpr size_t kMaxBlocks = 32;
  static constexpr size_t kMaxPackedBytes = size_t{8} << 20;
  // Inflated bytes held at once before the rest are left to Take.
  static constexpr size_t kMaxPlainBytes = size_t{32} << 20;

  // Takes up to `max` blocks from the stream's position and inflates them.
  // A length that does not fit ends the batch early; its fault is raised
  // by RaiseReadFault once the blocks before it were used.
  void Read(CStream& stream, size_t max);
  size_t Count() const { return blocks_.size(); }
  // The k-th block, plain; raises what reading it alone would have raised.
  std::unique_ptr<CStream> Take(size_t k);
  void RaiseReadFault();

 private:
  struct Block {
    const uint8_t* packed = nullptr;
    size_t size = 0;
    std::vector<uint8_t> plain;
    std::exception_ptr fault;
    bool done = false;
  };
  void InflateAll();
  std::vector<Block> blocks_;
  std::exception_ptr readFault_;
};

// zlib (RFC 1950) helpers shared by the blocks, saved games and the builder.
std::vector<uint8_t> Inflate(const uint8_t* bytes, size_t count);
std::vector<uint8_t> Deflate(const uint8_t* bytes, size_t count);

// The whole stream as upper-case hexadecimal, two digits a byte.
std::string StreamToHex(const CStream& stream);
// Replaces the stream's content by the bytes of the text; an odd last
// character is ignored. Returns false (leaving the stream cleared) on a
// pair that is not hexadecimal.
bool HexToStream(CStream& stream, const std::string& text);

}  // namespace vorlan
