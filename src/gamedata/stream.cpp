/*
 * Keeps bytes in a vector with one position shared by reading and writing, and builds typed
 * values, length-prefixed blocks, zlib packing and hexadecimal text on top of it. Reads are
 * checked against what remains before the position moves, while writes overwrite from the position
 * and grow the vector when needed. Numbers are stored low byte first on any machine. A batch first
 * collects pointers into a stream's bytes, then inflates the blocks on several threads and hands
 * them out singly, so that stream's bytes must stay in place until the last block is taken.
 */
#include "gamedata/stream.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/atomic_file.h"

namespace vorlan {

namespace {
constexpr size_t kZlibChunk = 32768;
// No block of a real game inflates past this; a larger claim is a bomb.
constexpr size_t kMaxInflated = size_t{512} << 20;
}  // namespace

void CStream::SetPosition(size_t pos) {
  // A position equal to the size is allowed: it is the end, where writes append.
  if (pos > data_.size()) throw StreamReadError("position past the end of the stream");
  pos_ = pos;
}

void CStream::Clear() {
  data_.clear();
  pos_ = 0;
}

void CStream::ReadBytes(void* out, size_t count) {
  // Testing against Remaining avoids an overflow in pos_ + count, and a failed read leaves the
  // position where it was.
  if (count > Remaining()) throw StreamReadError("read past the end of the stream");
  if (count) std::memcpy(out, data_.data() + pos_, count);
  pos_ += count;
}

void CStream::WriteBytes(const void* bytes, size_t count) {
  // Returning early also keeps null pointers of empty buffers away from memcpy.
  if (count == 0) return;
  size_t end = pos_ + count;
  // With 10 bytes and position 8, writing 4 replaces two bytes and adds two. A write ending inside
  // the data leaves the bytes after it alone.
  if (end > data_.size()) data_.resize(end);
  std::memcpy(data_.data() + pos_, bytes, count);
  pos_ = end;
}

void CStream::Skip(size_t count) {
  if (count > Remaining()) throw StreamReadError("skip past the end of the stream");
  pos_ += count;
}

void CStream::CopyFrom(CStream& other, size_t count) {
  // Checked before anything is written, so a short source changes neither stream.
  if (count > other.Remaining()) throw StreamReadError("read past the end of the stream");
  WriteBytes(other.data_.data() + other.pos_, count);
  other.pos_ += count;
}

bool CStream::LoadFromFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  // Read into a buffer of the file's size in one go; a file that grows
  // meanwhile is read on to its end.
  std::vector<uint8_t> bytes;
  struct stat st{};
  if (::fstat(::fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    bytes.resize(static_cast<size_t>(st.st_size));
    // Cuts the buffer to what was really read, in case the file became shorter after fstat.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  }
  // Also does the whole reading where the size is unknown or 0, as with a pipe.
  uint8_t buf[65536];
  size_t n;
  while (!std::ferror(f) && (n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return false;
  // Replaced only after a complete read, so a failed load keeps the old content and position.
  data_ = std::move(bytes);
  pos_ = 0;
  return true;
}

bool CStream::SaveToFile(const std::string& path) const { return ReplaceFile(path, data_.data(), data_.size()); }

int32_t CStream::ReadInteger() {
  uint8_t b[4];
  ReadBytes(b, 4);
  // Each byte is widened to uint32_t first, since shifting a promoted int by 24 could reach the
  // sign bit. The bytes 20 03 00 00 in hexadecimal give 800.
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                              uint32_t{b[3]} << 24);
}

double CStream::ReadReal() {
  uint8_t b[8];
  ReadBytes(b, 8);
  uint64_t bits = 0;
  // Starting with the last byte puts byte 0 in the lowest bits, whatever the machine's own byte
  // order.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | b[i];
  double value;
  std::memcpy(&value, &bits, 8);
  return value;
}

// Negative integers count as false too.
bool CStream::ReadBoolean() { return ReadInteger() > 0; }

std::string CStream::ReadString() {
  int32_t n = ReadInteger();
  // Zero and negative lengths both give an empty string and consume only the four length bytes.
  if (n < 1) return std::string();
  if (static_cast<size_t>(n) > Remaining()) throw StreamReadError("string past the end of the stream");
  std::string s(reinterpret_cast<const char*>(data_.data() + pos_), static_cast<size_t>(n));
  pos_ += static_cast<size_t>(n);
  return s;
}

void CStream::WriteInteger(int32_t value) {
  uint32_t v = static_cast<uint32_t>(value);
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  WriteBytes(b, 4);
}

void CStream::WriteReal(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = uint8_t(bits >> (8 * i));
  WriteBytes(b, 8);
}

void CStream::WriteBoolean(bool value) { WriteInteger(value ? 1 : 0); }

void CStream::WriteString(const std::string& value) {
  WriteInteger(static_cast<int32_t>(value.size()));
  WriteBytes(value.data(), value.size());
}

// Leaves the position on the block's first byte; the caller has to move past the n bytes itself.
size_t CStream::ReadLength() {
  int32_t n = ReadInteger();
  if (n < 0) throw StreamReadError("negative block length");
  if (static_cast<size_t>(n) > Remaining()) throw StreamReadError("block past the end of the stream");
  return static_cast<size_t>(n);
}

std::unique_ptr<CStream> CStream::ReadBlock() {
  size_t n = ReadLength();
  auto block = std::make_unique<CStream>(data_.data() + pos_, n);
  pos_ += n;
  return block;
}

std::unique_ptr<CStream> CStream::ReadCompressedBlock() {
  size_t n = ReadLength();
  // The position moves only after Inflate succeeds, so a DecompressError leaves it on the packed
  // bytes, behind their length.
  auto block = std::make_unique<CStream>(Inflate(data_.data() + pos_, n));
  pos_ += n;
  return block;
}

void CStream::WriteBlock(const CStream& block) {
  WriteInteger(static_cast<int32_t>(block.Size()));
  WriteBytes(block.Data(), block.Size());
}

void CStream::WriteCompressedBlock(const CStream& block) {
  std::vector<uint8_t> packed = Deflate(block.Data(), block.Size());
  WriteInteger(static_cast<int32_t>(packed.size()));
  WriteBytes(packed.data(), packed.size());
}

void CompressedBlockBatch::Read(CStream& stream, size_t max) {
  blocks_.clear();
  readFault_ = nullptr;
  size_t packed = 0;
  // The packed total is tested before a block is added, so one large block may carry a batch past
  // kMaxPackedBytes.
  while (blocks_.size() < max && blocks_.size() < kMaxBlocks && packed < kMaxPackedBytes) {
    try {
      // Throws before emplace_back, so a bad length adds no entry to the batch.
      const size_t n = stream.ReadLength();
      Block& b = blocks_.emplace_back();
      b.packed = stream.Data() + stream.Position();
      b.size = n;
      stream.Skip(n);
      packed += n;
    } catch (...) {
      readFault_ = std::current_exception();
      break;
    }
  }
  InflateAll();
}

// Threads claim indices through next, so each block is handled by one thread, and blocks_ itself
// does not change size meanwhile. Joining before the return makes the results visible to the
// caller.
void CompressedBlockBatch::InflateAll() {
  std::atomic<size_t> next{0};
  std::atomic<size_t> inflated{0};
  auto work = [this, &next, &inflated] {
    for (size_t k; (k = next.fetch_add(1)) < blocks_.size();) {
      // Past the bound the rest wait for Take, one at a time.
      if (inflated.load() > kMaxPlainBytes) continue;
      Block& b = blocks_[k];
      try {
        b.plain = Inflate(b.packed, b.size);
        inflated += b.plain.size();
      } catch (...) {
        // An exception leaving a thread's function would end the program, so it is kept for Take
        // to raise.
        b.fault = std::current_exception();
      }
      b.done = true;
    }
  };
  size_t packed = 0;
  for (const Block& b : blocks_) packed += b.size;
  // Small batches are not worth a thread.
  constexpr size_t kWorthAThread = 256 * 1024;
  size_t helpers = 0;
  // The calling thread works too, hence the minus one: 5 blocks on 8 cores start 4 helpers.
  // hardware_concurrency may return 0, and the max with 1 keeps the subtraction from wrapping.
  if (blocks_.size() > 1 && packed >= kWorthAThread)
    helpers = std::min<size_t>(blocks_.size(), std::max(1u, std::thread::hardware_concurrency())) - 1;
  std::vector<std::thread> threads;
  for (size_t i = 0; i < helpers; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads: this one does the rest
    }
  }
  work();
  for (std::thread& t : threads) t.join();
}

// Moves the plain bytes out, so a block can be taken only once per Read; k must be below Count().
// A block that InflateAll passed over is inflated here.
std::unique_ptr<CStream> CompressedBlockBatch::Take(size_t k) {
  Block& b = blocks_[k];
  if (!b.done) return std::make_unique<CStream>(Inflate(b.packed, b.size));
  if (b.fault) std::rethrow_exception(b.fault);
  return std::make_unique<CStream>(std::move(b.plain));
}

void CompressedBlockBatch::RaiseReadFault() {
  if (readFault_) std::rethrow_exception(readFault_);
}

// Inflates chunk by chunk because the plain size is not stored. Bytes after the end of the zlib
// stream are ignored.
std::vector<uint8_t> Inflate(const uint8_t* bytes, size_t count) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw DecompressError("zlib initialisation failed");
  std::vector<uint8_t> out;
  uint8_t chunk[kZlibChunk];
  z.next_in = const_cast<Bytef*>(bytes);
  z.avail_in = static_cast<uInt>(count);
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = chunk;
    z.avail_out = kZlibChunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    size_t produced = kZlibChunk - z.avail_out;
    // Tested before the insert, so out never grows past the limit. Any code other than
    // Z_STREAM_END leads to the exception below, after inflateEnd has run.
    if (out.size() + produced > kMaxInflated) {
      rc = Z_MEM_ERROR;
      break;
    }
    out.insert(out.end(), chunk, chunk + produced);
    // No input left and nothing produced: the stream is cut short.
    if (rc == Z_OK && z.avail_in == 0 && produced == 0) {
      rc = Z_DATA_ERROR;
      break;
    }
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) throw DecompressError("invalid compressed data");
  return out;
}

std::vector<uint8_t> Deflate(const uint8_t* bytes, size_t count) {
  // compressBound gives the largest possible result; compress2 then replaces bound with the real
  // size, to which out is cut.
  uLongf bound = compressBound(static_cast<uLong>(count));
  std::vector<uint8_t> out(bound);
  if (compress2(out.data(), &bound, bytes, static_cast<uLong>(count), Z_BEST_COMPRESSION) != Z_OK)
    throw DecompressError("compression failed");
  out.resize(bound);
  return out;
}

std::string StreamToHex(const CStream& stream) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(stream.Size() * 2);
  for (uint8_t b : stream.Bytes()) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool HexToStream(CStream& stream, const std::string& text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  // The test on i + 1 leaves out an odd last character: "4A7" gives the single byte 74.
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  stream = CStream(std::move(bytes));
  return true;
}

}  // namespace vorlan
