/*
 * Checks the stored form of a 32-bit image and the rule for filling in missing alpha. Images are
 * written and read back, or read from records assembled by hand, to fix the byte order, the
 * accepted block forms and the outcome of bad input. A failed read must leave the target image as
 * it was.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gamedata/stream.h"
#include "graphics/bitmap32.h"

namespace vorlan {
namespace {

TBitmap32 Sample() {
  TBitmap32 image(2, 3);
  // Each pixel gets its own value, so swapped rows or columns would show: i = 5 lands at (1, 2) as
  // 0x060C1218 + 0x50000000 = 0x560C1218.
  for (int i = 0; i < 6; ++i) image.At(i % 2, i / 2) = 0x01020304u * (i + 1) + (i << 28);
  return image;
}

TEST(Bitmap32Record, WriteThenReadGivesTheSameImage) {
  CStream s;
  Sample().WriteTo(s);
  TBitmap32().WriteTo(s);
  s.WriteInteger(99);
  s.SetPosition(0);
  // b starts filled, so reading the empty record has to clear it.
  TBitmap32 a, b = Sample();
  ASSERT_TRUE(a.ReadFrom(s));
  EXPECT_EQ(a, Sample());
  ASSERT_TRUE(b.ReadFrom(s));
  EXPECT_TRUE(b.Empty());
  EXPECT_EQ(s.ReadInteger(), 99);
}

// Builds a record by hand: version, width, height, then a block of bytes.
CStream Record(int32_t version, int32_t w, int32_t h, const std::vector<uint8_t>* block, bool compress) {
  CStream s;
  s.WriteInteger(version);
  s.WriteInteger(w);
  s.WriteInteger(h);
  if (block) {
    if (compress) {
      s.WriteCompressedBlock(CStream(*block));
    } else {
      s.WriteInteger(int32_t(block->size()));
      s.WriteBytes(block->data(), block->size());
    }
  }
  s.SetPosition(0);
  return s;
}

TEST(Bitmap32Record, PixelLayoutAndBlockForms) {
  // Bytes B, G, R, A; rows from the top; a longer block is fine.
  std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8, 0xEE};
  TBitmap32 expected(1, 2);
  expected.At(0, 0) = 0x04030201;
  expected.At(0, 1) = 0x08070605;
  for (bool compress : {false, true}) {
    SCOPED_TRACE(compress);
    CStream s = Record(800, 1, 2, &pixels, compress);
    TBitmap32 image;
    ASSERT_TRUE(image.ReadFrom(s));
    EXPECT_EQ(image, expected);
    // Ending at the stream's end means the spare ninth byte was consumed with its block.
    EXPECT_EQ(s.Position(), s.Size());
  }
}

TEST(Bitmap32Record, BadRecordsFailAndLeaveTheImage) {
  std::vector<uint8_t> four = {1, 2, 3, 4};
  std::vector<uint8_t> short_block = {1, 2, 3};
  std::vector<uint8_t> not_zlib = {0x78, 0x9C, 0xFF};  // a zlib header, then nonsense
  struct Case {
    const char* name;
    CStream stream;
  };
  std::vector<Case> cases;
  cases.push_back({"version_700", Record(700, 1, 1, &four, false)});
  cases.push_back({"no_block", Record(800, 1, 1, nullptr, false)});
  cases.push_back({"block_too_short", Record(800, 1, 1, &short_block, false)});
  cases.push_back({"bad_zlib_too_short", Record(800, 1, 1, &not_zlib, false)});
  // The product of -1 and -1 is 1, which four bytes would satisfy, so the sides must be checked
  // separately.
  cases.push_back({"two_negative_sides", Record(800, -1, -1, &four, false)});
  // 65536 x 65536 is 2^32 pixels, which wraps to 0 in 32 bits.
  cases.push_back({"huge", Record(800, 65536, 65536, &four, false)});
  {
    CStream cut = Record(800, 1, 1, &four, false);
    // Fourteen bytes hold the 12-byte header and half of the block's length field.
    cut.MutableBytes().resize(14);
    cases.push_back({"cut_in_block", std::move(cut)});
  }
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap32 image = Sample();
    EXPECT_FALSE(image.ReadFrom(c.stream));
    EXPECT_EQ(image, Sample());
  }
}

TEST(Bitmap32Record, FewerThanOnePixelIsEmptyWithoutBlock) {
  for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{-3, 4}}) {
    CStream s = Record(800, w, h, nullptr, false);
    s.SetPosition(s.Size());
    s.WriteInteger(42);
    s.SetPosition(0);
    TBitmap32 image = Sample();
    ASSERT_TRUE(image.ReadFrom(s));
    EXPECT_TRUE(image.Empty());
    // The width is 0 even for the 5 x 0 record; its stored side is not kept.
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(s.ReadInteger(), 42);
  }
}

TEST(Bitmap32, OpaqueIfNoAlpha) {
  TBitmap32 image(2, 1);
  image.At(0, 0) = 0x00123456;
  image.OpaqueIfNoAlpha();
  EXPECT_EQ(image.At(0, 0), 0xFF123456);
  EXPECT_EQ(image.At(1, 0), 0xFF000000);
  // A single pixel with non-zero alpha is enough to leave the other pixel transparent.
  image.At(1, 0) = 0x01000000;
  image.At(0, 0) = 0x00123456;
  image.OpaqueIfNoAlpha();
  EXPECT_EQ(image.At(0, 0), 0x00123456);
}

}  // namespace
}  // namespace vorlan
