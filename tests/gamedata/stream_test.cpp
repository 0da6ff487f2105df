/*
 * Pins down how a stream encodes and reads back integers, reals, strings, booleans, nested blocks
 * and hex text, and which error each kind of bad input raises. The tests write values, rewind to
 * position 0 and read them in the same order, since the stream keeps one position for both. Length
 * faults surface as StreamReadError and damaged zlib data as DecompressError, whether blocks are
 * read singly or in a batch.
 */
#include "gamedata/stream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vorlan {
namespace {

CStream Ints(std::initializer_list<int32_t> values) {
  CStream s;
  for (int32_t v : values) s.WriteInteger(v);
  s.SetPosition(0);
  return s;
}

TEST(StreamPrimitives, BooleansAreTrueOnlyAboveZero) {
  struct Case {
    int32_t stored;
    bool read;
  } cases[] = {{2, true}, {1, true}, {0, false}, {-1, false}, {INT32_MIN, false}};
  for (const auto& c : cases) {
    CStream s = Ints({c.stored});
    EXPECT_EQ(s.ReadBoolean(), c.read) << c.stored;
  }
}

TEST(StreamPrimitives, EmptyAndNegativeStringsConsumeOnlyTheirLength) {
  for (int32_t len : {0, -1, -1000}) {
    CStream s = Ints({len, 42});
    EXPECT_EQ(s.ReadString(), "");
    // The length takes four bytes and nothing more is consumed, even for -1000, so the next value
    // starts at offset 4.
    EXPECT_EQ(s.Position(), 4u);
    EXPECT_EQ(s.ReadInteger(), 42);
  }
}

TEST(StreamPrimitives, ValuesRoundTripLittleEndian) {
  CStream s;
  s.WriteInteger(0x12D591);
  s.WriteReal(-2.5);
  // The explicit length 4 keeps the zero byte and what follows it; without it the string would end
  // after "a".
  s.WriteString(std::string("a\0b\xff", 4));
  s.WriteBoolean(true);
  const uint8_t head[4] = {0x91, 0xD5, 0x12, 0x00};
  EXPECT_EQ(std::memcmp(s.Data(), head, 4), 0);
  s.SetPosition(0);
  EXPECT_EQ(s.ReadInteger(), 0x12D591);
  EXPECT_EQ(s.ReadReal(), -2.5);
  EXPECT_EQ(s.ReadString(), std::string("a\0b\xff", 4));
  EXPECT_TRUE(s.ReadBoolean());
  EXPECT_EQ(s.Remaining(), 0u);
}

TEST(StreamPrimitives, ReadsPastTheEndThrowWithoutAllocating) {
  struct Case {
    const char* what;
    CStream stream;
    void (*read)(CStream&);
  } cases[] = {
      {"short integer", CStream(std::vector<uint8_t>{1, 2, 3}), [](CStream& s) { s.ReadInteger(); }},
      {"short real", Ints({1}), [](CStream& s) { s.ReadReal(); }},
      {"huge string", Ints({0x7FFFFFFF}), [](CStream& s) { s.ReadString(); }},
      {"string one past", Ints({5, 0}), [](CStream& s) { s.ReadString(); }},
      {"huge block", Ints({0x7FFFFFFF}), [](CStream& s) { s.ReadBlock(); }},
      {"negative block", Ints({-4, 0}), [](CStream& s) { s.ReadBlock(); }},
      {"skip past end", Ints({0}), [](CStream& s) { s.Skip(5); }},
  };
  // "string one past" asks for 5 bytes with 4 left. A negative block length throws, whereas a
  // negative string length reads as an empty string.
  for (auto& c : cases) EXPECT_THROW(c.read(c.stream), StreamReadError) << c.what;
}

TEST(StreamBlocks, PlainAndCompressedBlocksNest) {
  CStream inner;
  inner.WriteString("hello");
  inner.WriteInteger(7);
  CStream outer;
  outer.WriteBlock(inner);
  outer.WriteCompressedBlock(inner);
  outer.WriteBlock(CStream());
  outer.SetPosition(0);
  // The first pass reads the plain block and the second the compressed one, matching the order
  // written; both must yield the same contents.
  for (int i = 0; i < 2; ++i) {
    auto b = i == 0 ? outer.ReadBlock() : outer.ReadCompressedBlock();
    EXPECT_EQ(b->Position(), 0u);
    EXPECT_EQ(b->ReadString(), "hello");
    EXPECT_EQ(b->ReadInteger(), 7);
  }
  auto empty = outer.ReadBlock();
  EXPECT_EQ(empty->Size(), 0u);
  EXPECT_EQ(outer.Remaining(), 0u);
}

TEST(StreamBlocks, BrokenZlibThrowsDecompressError) {
  CStream inner;
  for (int i = 0; i < 1000; ++i) inner.WriteInteger(i);
  std::vector<uint8_t> packed = Deflate(inner.Data(), inner.Size());
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"cut short", std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2)},
      {"not zlib", std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}},
      {"empty", {}},
      {"bad checksum", [&] {
         auto b = packed;
         // A zlib stream ends with its checksum, so flipping the last byte spoils the check while
         // the packed data itself stays whole.
         b.back() ^= 0xFF;
         return b;
       }()},
  };
  for (const auto& c : cases) {
    CStream s;
    // The length matches the damaged bytes, so the block itself can be read and the fault has to
    // come from inflating it.
    s.WriteInteger(static_cast<int32_t>(c.bytes.size()));
    s.WriteBytes(c.bytes.data(), c.bytes.size());
    s.SetPosition(0);
    EXPECT_THROW(s.ReadCompressedBlock(), DecompressError) << c.what;
  }
}

// Blocks inflated together come out in order, each with the fault reading
// it alone would raise, and a length that does not fit only after them.
TEST(StreamBlocks, BatchesGiveEachBlockAndFaultInOrder) {
  // Large enough blocks that the batch spreads over threads.
  std::vector<std::vector<uint8_t>> plains;
  for (int b = 0; b < 40; ++b) {
    std::vector<uint8_t> bytes(20000 + b);
    uint32_t x = 12345u + static_cast<uint32_t>(b);
    // The top byte of a linear congruential generator gives data that hardly compresses, and the
    // differing start values make the blocks distinct.
    for (uint8_t& v : bytes) v = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    plains.push_back(std::move(bytes));
  }
  CStream s;
  for (size_t b = 0; b < plains.size(); ++b) {
    // Junk stands in for block 3 under a correct length of 8, so later blocks keep the same index
    // in the stream as in plains.
    if (b == 3) {
      const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
      s.WriteInteger(8);
      s.WriteBytes(junk, 8);
      continue;
    }
    s.WriteCompressedBlock(CStream(plains[b]));
  }
  s.WriteInteger(1 << 30);  // a length past the end
  s.SetPosition(0);

  CompressedBlockBatch batch;
  size_t taken = 0;
  bool readFault = false;
  // The loop does not assume how many blocks one Read returns. It takes those it got before asking
  // for the read fault, which must not hide the good blocks ahead of it.
  while (!readFault) {
    batch.Read(s, 1000);
    for (size_t k = 0; k < batch.Count(); ++k, ++taken) {
      if (taken == 3) {
        EXPECT_THROW(batch.Take(k), DecompressError);
        // The loop header still advances both k and taken, so the counts stay in step past the bad
        // block.
        continue;
      }
      ASSERT_LT(taken, plains.size());
      EXPECT_EQ(batch.Take(k)->Bytes(), plains[taken]) << taken;
    }
    try {
      batch.RaiseReadFault();
    } catch (const StreamReadError&) {
      readFault = true;
    }
  }
  EXPECT_EQ(taken, plains.size());
}

TEST(StreamHex, ConvertsBothWays) {
  EXPECT_EQ(StreamToHex(CStream()), "");
  CStream s(std::vector<uint8_t>{0x0A, 0xFF, 0x00});
  s.SetPosition(2);
  EXPECT_EQ(StreamToHex(s), "0AFF00");  // regardless of position

  struct Case {
    const char* text;
    bool ok;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"0a1", true, {10}},
      {"", true, {}},
      {"fFAa", true, {0xFF, 0xAA}},
      {"0G", false, {}},
      {"zz00", false, {}},
  };
  for (const auto& c : cases) {
    // The two old bytes show that success replaces the contents and failure keeps them. An odd
    // last digit is dropped: "0a1" gives the single byte 10.
    CStream out(std::vector<uint8_t>{9, 9});
    EXPECT_EQ(HexToStream(out, c.text), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out.Bytes(), c.bytes) << c.text;
      EXPECT_EQ(out.Position(), 0u);
    } else {
      EXPECT_EQ(out.Bytes(), (std::vector<uint8_t>{9, 9})) << "left unchanged: " << c.text;
    }
  }
}

}  // namespace
}  // namespace vorlan
