/*
 * Removes and applies two byte encodings on CStream data. The first stores a header with
 * random-length filler and a permutation table ahead of the body; reading parses the header,
 * inverts the table, undoes the chaining and then the exchanges, while writing runs those steps
 * the other way round. The second stores no table: both directions rebuild it from the seed, so
 * they agree only while seed and constants match.
 */
#include "gamedata/scramble.h"

#include <utility>

namespace vorlan {

namespace {

// The sign is checked before the cast, because a negative count would turn into a huge size_t.
void SkipIntegers(CStream& stream, int32_t count) {
  if (count < 0) throw StreamReadError("negative skip count");
  stream.Skip(static_cast<size_t>(count) * 4);
}

// A small deterministic generator for filler and tables; nothing depends on
// its quality, only on it giving the same bytes for the same seed.
uint32_t NextFiller(uint32_t& state) {
  // Advances the caller's state, so the order of calls decides the output. The shift leaves 24
  // bits, which keeps the later casts to int32_t non-negative.
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// The forward table of the seeded substitution.
std::array<uint8_t, 256> RangeTable(int32_t seed) {
  using K = RangeScrambleConstants;
  // Seed 1000 gives step 6 and base 4, so round 1 has m = 10 and exchanges f[11] with f[12].
  int64_t step = seed % K::kModulus + K::kAddend;
  int64_t base = seed / K::kModulus;
  if (step < 0) step += 256;
  if (base < 0) base += 256;
  std::array<uint8_t, 256> f;
  for (int i = 0; i < 256; ++i) f[i] = static_cast<uint8_t>(i);
  for (int64_t r = 1; r <= K::kRounds; ++r) {
    int64_t m = (r * step + base) % K::kSecondModulus;
    // A strongly negative seed leaves base below zero even after 256 is added, so the remainder
    // can still be negative here.
    if (m < 0) m += K::kSecondModulus;
    // j runs from 1 to 254, so entry 0 never moves and f[0] stays 0; DescrambleRange relies on
    // that.
    size_t j = static_cast<size_t>(m) + 1;
    std::swap(f[j], f[j + 1]);
  }
  return f;
}

// Clamps the range to the stream; count < 1 means "to the end".
std::pair<size_t, size_t> ClampRange(const CStream& stream, int64_t start, int64_t count) {
  int64_t size = static_cast<int64_t>(stream.Size());
  // A negative start moves to 0 without shortening count: size 10, start -3, count 5 covers 0 to
  // 4.
  if (start < 0) start = 0;
  if (start > size) start = size;
  // Comparing with size - start avoids the overflow that start + count could have.
  if (count < 1 || count > size - start) count = size - start;
  return {static_cast<size_t>(start), static_cast<size_t>(start + count)};
}

}  // namespace

namespace {

// Reads the header of the scrambled part up to its length; u becomes the
// inverse of the table t.
size_t ReadScrambleHeader(CStream& stream, std::array<uint8_t, 256>& t, std::array<int, 256>& u) {
  int32_t p = stream.ReadInteger();
  int32_t q = stream.ReadInteger();
  SkipIntegers(stream, p);
  stream.ReadBytes(t.data(), 256);
  SkipIntegers(stream, q);
  // The value -1 marks a byte not yet seen. 256 entries without a repeat cover all byte values, so
  // no -1 is left for Descramble to use.
  u.fill(-1);
  for (int i = 0; i < 256; ++i) {
    if (u[t[i]] >= 0) throw StreamReadError("substitution table is not a permutation");
    u[t[i]] = i;
  }
  return stream.ReadLength();
}

void Descramble(uint8_t* bytes, size_t len, const std::array<uint8_t, 256>& t, const std::array<int, 256>& u) {
  // Runs from the end down because each step needs the preceding byte in its stored form. With
  // plain 5 at i = 2 after stored 10, the writer stored t[17]; here 17 - 10 - 2 gives 5 again.
  // Byte 0 is not substituted.
  for (size_t i = len; i-- > 1;) {
    bytes[i] = static_cast<uint8_t>((u[bytes[i]] - bytes[i - 1] - static_cast<int64_t>(i)) & 255);
  }
  // The exchanges overlap, so they must run in exactly the reverse of the writer's ascending
  // order. A distance reaching before the start is cut to 0: i = 5 with t = 9 exchanges with byte
  // 0.
  for (size_t i = len; i-- > 0;) {
    int64_t j = static_cast<int64_t>(i) - t[i % 256];
    if (j < 0) j = 0;
    std::swap(bytes[i], bytes[static_cast<size_t>(j)]);
  }
}

}  // namespace

std::unique_ptr<CStream> DescrambleGameData(CStream& stream) {
  std::array<uint8_t, 256> t;
  std::array<int, 256> u;
  size_t len = ReadScrambleHeader(stream, t, u);
  auto b = std::make_unique<CStream>();
  b->CopyFrom(stream, len);
  Descramble(b->MutableBytes().data(), len, t, u);
  b->SetPosition(0);
  return b;
}

void DescrambleGameDataInPlace(CStream& stream) {
  std::array<uint8_t, 256> t;
  std::array<int, 256> u;
  const size_t len = ReadScrambleHeader(stream, t, u);
  std::vector<uint8_t>& bytes = stream.MutableBytes();
  const size_t start = stream.Position();
  // Drops the header and anything before it. ReadLength has checked len against what remains, so
  // the resize below can only cut off what follows the part.
  bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(start));
  bytes.resize(len);
  stream.SetPosition(0);
  Descramble(bytes.data(), len, t, u);
}

void ScrambleGameData(CStream& out, const CStream& plain, const std::array<uint8_t, 256>& table,
                      uint32_t seed) {
  uint32_t state = seed;
  int32_t p = static_cast<int32_t>(NextFiller(state) % 64);
  int32_t q = static_cast<int32_t>(NextFiller(state) % 64);
  out.WriteInteger(p);
  out.WriteInteger(q);
  for (int32_t i = 0; i < p; ++i) out.WriteInteger(static_cast<int32_t>(NextFiller(state)));
  out.WriteBytes(table.data(), 256);
  for (int32_t i = 0; i < q; ++i) out.WriteInteger(static_cast<int32_t>(NextFiller(state)));

  // Works on a copy of all of plain's bytes, whatever its position, so plain stays unchanged.
  std::vector<uint8_t> b = plain.Bytes();
  size_t len = b.size();
  // Undo the exchanges, in the opposite order to the reader.
  for (size_t i = 0; i < len; ++i) {
    int64_t j = static_cast<int64_t>(i) - table[i % 256];
    if (j < 0) j = 0;
    std::swap(b[i], b[static_cast<size_t>(j)]);
  }
  // Undo the chaining: each stored byte depends on the stored byte before it.
  for (size_t i = 1; i < len; ++i) {
    b[i] = table[(b[i] + b[i - 1] + i) & 255];
  }
  out.WriteInteger(static_cast<int32_t>(len));
  out.WriteBytes(b.data(), len);
}

std::array<uint8_t, 256> MakeScrambleTable(uint32_t seed) {
  std::array<uint8_t, 256> t;
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
  uint32_t state = seed ^ 0x5bd1e995u;
  // Exchanges keep the table a permutation whatever the generator returns; i + 1 choices let an
  // entry stay in place.
  for (int i = 255; i > 0; --i) std::swap(t[i], t[NextFiller(state) % (i + 1)]);
  return t;
}

void DescrambleRange(CStream& stream, int32_t seed, int64_t start, int64_t count) {
  std::array<uint8_t, 256> f = RangeTable(seed);
  std::array<uint8_t, 256> inv{};
  // Starting at 1 is enough: f[0] is 0 and inv[0] is already zero.
  for (int i = 1; i < 256; ++i) inv[f[i]] = static_cast<uint8_t>(i);
  auto [from, to] = ClampRange(stream, start, count);
  auto& bytes = stream.MutableBytes();
  for (size_t i = from; i < to; ++i) bytes[i] = inv[bytes[i]];
}

void ScrambleRange(CStream& stream, int32_t seed, int64_t start, int64_t count) {
  std::array<uint8_t, 256> f = RangeTable(seed);
  auto [from, to] = ClampRange(stream, start, count);
  auto& bytes = stream.MutableBytes();
  for (size_t i = from; i < to; ++i) bytes[i] = f[bytes[i]];
}

}  // namespace vorlan
