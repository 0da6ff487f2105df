#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/bitmap_block.h"
#include "gamedata/stream.h"

namespace vorlan {
namespace {

// Little-endian byte writer for hand-made files.
struct Bytes {
  std::vector<uint8_t> b;
  Bytes& U8(uint32_t v) {
    b.push_back(uint8_t(v));
    return *this;
  }
  Bytes& U16(uint32_t v) { return U8(v).U8(v >> 8); }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& Raw(const std::vector<uint8_t>& v) {
    b.insert(b.end(), v.begin(), v.end());
    return *this;
  }
};

// What goes into one test file. Pixel bytes are given exactly as stored
// (rows bottom-up unless the height is negative, with their padding).
struct BmpSpec {
  uint32_t info_size = 40;
  int32_t width = 1;
  int32_t height = 1;
  uint16_t bits = 24;
  uint32_t compression = 0;
  uint32_t colours_used = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<uint32_t> masks;    // R, G, B[, A]
  std::vector<uint8_t> pixels;
  int64_t off_bits = -1;  // -1: right after the palette
};

std::vector<uint8_t> MakeBmp(const BmpSpec& s) {
  Bytes info;
  info.U32(s.info_size);
  if (s.info_size == 12) {
    info.U16(s.width).U16(s.height).U16(1).U16(s.bits);
  } else {
    info.U32(s.width).U32(s.height).U16(1).U16(s.bits).U32(s.compression).U32(0);
    info.U32(0).U32(0).U32(s.colours_used).U32(0);
    if (s.info_size > 40) {
      for (size_t i = 0; i < 4; ++i)
        if (s.info_size >= 40 + 4 * (i + 1)) info.U32(i < s.masks.size() ? s.masks[i] : 0);
      info.b.resize(s.info_size, 0);
    }
  }
  Bytes extra;
  if (s.info_size == 40)
    for (uint32_t m : s.masks) extra.U32(m);
  for (uint32_t c : s.palette) {
    extra.U8(c).U8(c >> 8).U8(c >> 16);
    if (s.info_size != 12) extra.U8(0);
  }
  uint32_t off = s.off_bits >= 0 ? uint32_t(s.off_bits) : uint32_t(14 + info.b.size() + extra.b.size());
  Bytes file;
  file.U8('B').U8('M').U32(uint32_t(14 + info.b.size() + extra.b.size() + s.pixels.size()));
  file.U32(0).U32(off).Raw(info.b).Raw(extra.b).Raw(s.pixels);
  return file.b;
}

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

struct DecodeCase {
  std::string name;
  std::vector<uint8_t> file;
  bool ok;
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // rows from the top
};

BmpSpec Spec(uint32_t info, int32_t w, int32_t h, uint16_t bits, uint32_t comp = 0) {
  BmpSpec s;
  s.info_size = info;
  s.width = w;
  s.height = h;
  s.bits = bits;
  s.compression = comp;
  return s;
}

std::vector<DecodeCase> GoodCases() {
  std::vector<DecodeCase> cases;
  auto add = [&](std::string name, const BmpSpec& s, int32_t w, int32_t h, std::vector<uint32_t> px) {
    cases.push_back({std::move(name), MakeBmp(s), true, w, h, std::move(px)});
  };
  {
    // 1 bit, 10 wide so a row spans two bytes; rows padded to 4 bytes.
    BmpSpec s = Spec(40, 10, 2, 1);
    s.palette = {kRed, kBlue};
    s.pixels = {0b10100000, 0b01000000, 0, 0,   // bottom row
                0b01111111, 0b11000000, 0, 0};  // top row
    std::vector<uint32_t> top = {kRed, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue, kBlue};
    std::vector<uint32_t> bottom = {kBlue, kRed, kBlue, kRed, kRed, kRed, kRed, kRed, kRed, kBlue};
    std::vector<uint32_t> px = top;
    px.insert(px.end(), bottom.begin(), bottom.end());
    for (auto& p : px) p |= kOpaque;
    add("bits1", s, 10, 2, px);
  }
  {
    // 4 bits, colour count 0 (a full 16) but only three entries before the
    // pixels: index 5 falls outside the short palette and reads black.
    BmpSpec s = Spec(40, 3, 1, 4);
    s.palette = {kRed, kGreen, kBlue};
    s.pixels = {0x12, 0x50, 0, 0};
    add("bits4_short_palette", s, 3, 1, {kGreen | kOpaque, kBlue | kOpaque, kOpaque});
  }
  {
    // A colour count above 2^bits is clamped rather than trusted.
    BmpSpec s = Spec(40, 2, 1, 1);
    s.colours_used = 1000;
    s.palette = {kWhite, kGreen};
    s.pixels = {0b01000000, 0, 0, 0};
    add("bits1_count_too_large", s, 2, 1, {kWhite | kOpaque, kGreen | kOpaque});
  }
  {
    // 8 bits, top-down (negative height), colour count 2.
    BmpSpec s = Spec(40, 2, -2, 8);
    s.colours_used = 2;
    s.palette = {kRed, kGreen};
    s.pixels = {0, 1, 0, 0, 1, 1, 0, 0};
    add("bits8_top_down", s, 2, 2,
        {kRed | kOpaque, kGreen | kOpaque, kGreen | kOpaque, kGreen | kOpaque});
  }
  {
    // Core header: 16-bit sizes, 3-byte palette entries.
    BmpSpec s = Spec(12, 2, 2, 8);
    s.palette = {kRed, kGreen, kBlue};
    s.palette.resize(256, 0x123456);
    s.pixels = {2, 1, 0, 0, 0, 2, 0, 0};
    add("core_bits8", s, 2, 2,
        {kRed | kOpaque, kBlue | kOpaque, kBlue | kOpaque, kGreen | kOpaque});
  }
  {
    BmpSpec s = Spec(12, 1, 1, 24);
    s.pixels = {0x30, 0x20, 0x10, 0};
    add("core_bits24", s, 1, 1, {0xFF102030});
  }
  {
    // 24 bits: a row of 2 pixels is 6 bytes plus 2 of padding.
    BmpSpec s = Spec(40, 2, 2, 24);
    s.pixels = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0};
    add("bits24_padding", s, 2, 2, {0xFF0000FF, 0xFF00FF00, 0xFF030201, 0xFF060504});
  }
  {
    // The last row may come without its padding.
    BmpSpec s = Spec(40, 1, 2, 24);
    s.pixels = {1, 2, 3, 0, 4, 5, 6};
    add("bits24_last_row_unpadded", s, 1, 2, {0xFF060504, 0xFF030201});
  }
  {
    // 16 bits without masks: x1R5G5B5; the top bit is ignored.
    BmpSpec s = Spec(40, 2, 1, 16);
    s.pixels = {0x00, 0xFC, 0x1F, 0x00};  // 0xFC00: red 31 (+ top bit); 0x001F: blue 31
    add("bits16_555", s, 2, 1, {0xFFFF0000, 0xFF0000FF});
  }
  {
    // 16 bits, 5-6-5 masks after a 40-byte header; mid values scale to 0..255.
    BmpSpec s = Spec(40, 2, 1, 16, 3);
    s.masks = {0xF800, 0x07E0, 0x001F};
    uint16_t a = 0xFFFF, b = uint16_t(16 << 11 | 32 << 5 | 1);
    s.pixels = {uint8_t(a), uint8_t(a >> 8), uint8_t(b), uint8_t(b >> 8)};
    // 16/31 -> 132, 32/63 -> 130, 1/31 -> 8 (rounded)
    add("bits16_565_bitfields", s, 2, 1, {0xFFFFFFFF, 0xFF000000 | 132 << 16 | 130 << 8 | 8});
  }
  {
    // 16 bits with an alpha mask from a version 4 header (4-4-4-4).
    BmpSpec s = Spec(108, 2, 1, 16, 3);
    s.masks = {0x0F00, 0x00F0, 0x000F, 0xF000};
    s.pixels = {0x00, 0x8F, 0xFF, 0x0F};  // 0x8F00: alpha 8, red 15; 0x0FFF: alpha 0, white
    add("bits16_4444_v4_alpha", s, 2, 1, {uint32_t(136) << 24 | 0xFF0000, 0x00FFFFFF});
  }
  {
    // 32 bits, no masks: the fourth byte is alpha and is kept.
    BmpSpec s = Spec(40, 2, 1, 32);
    s.pixels = {1, 2, 3, 0x80, 4, 5, 6, 0};
    add("bits32_alpha_kept", s, 2, 1, {0x80030201, 0x00060504});
  }
  {
    // 32 bits whose fourth bytes are all zero: an opaque picture.
    BmpSpec s = Spec(40, 2, 1, 32);
    s.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
    add("bits32_no_alpha_opaque", s, 2, 1, {0xFF030201, 0xFF060504});
  }
  {
    // Bit fields after a 40-byte header have no alpha mask; red in the low byte here.
    BmpSpec s = Spec(40, 1, 1, 32, 3);
    s.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};
    s.pixels = {0x11, 0x22, 0x33, 0x44};
    add("bits32_bitfields_swapped", s, 1, 1, {0xFF112233});
  }
  {
    // Version 5 header: alpha mask in the top byte, kept.
    BmpSpec s = Spec(124, 2, 1, 32, 3);
    s.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    s.pixels = {1, 2, 3, 0x40, 4, 5, 6, 0xFF};
    add("bits32_v5_alpha", s, 2, 1, {0x40030201, 0xFF060504});
  }
  {
    // 52-byte header: masks inside it, no alpha.
    BmpSpec s = Spec(52, 1, 1, 32, 3);
    s.masks = {0xFF000000, 0x00FF0000, 0x0000FF00};
    s.pixels = {0x99, 0x33, 0x22, 0x11};
    add("bits32_52_header", s, 1, 1, {0xFF112233});
  }
  {
    // 56-byte header carries an alpha mask (here the low byte).
    BmpSpec s = Spec(56, 1, 1, 32, 3);
    s.masks = {0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};
    s.pixels = {0x7F, 0x33, 0x22, 0x11};
    add("bits32_56_header_alpha", s, 1, 1, {0x7F112233});
  }
  {
    // Version 4 header with plain RGB compression: masks in the header are ignored.
    BmpSpec s = Spec(108, 1, 1, 32, 0);
    s.masks = {0xFF, 0xFF00, 0xFF0000, 0};
    s.pixels = {0x33, 0x22, 0x11, 0x05};
    add("bits32_v4_rgb", s, 1, 1, {0x05112233});
  }
  {
    // RLE8 on a 4 x 3 picture: a run, an absolute run of 3 (padded), end of
    // line, a delta over one pixel, a run, end of bitmap. Pixels never
    // written keep palette entry 0.
    BmpSpec s = Spec(40, 4, 3, 8, 1);
    s.palette = {kWhite, kRed, kGreen, kBlue};
    s.pixels = {2, 1,           // bottom row: 1 1
                0, 3, 2, 3, 2, 0,  // then 2 3 2 (absolute, padded)
                0, 0,           // end of line (the 5th write fell off the row)
                0, 2, 1, 0,     // delta: x + 1
                1, 3,           // middle row, x = 1: 3
                0, 1};          // end of bitmap: the top row stays entry 0
    uint32_t w = kWhite | kOpaque, r = kRed | kOpaque, g = kGreen | kOpaque, b = kBlue | kOpaque;
    add("rle8", s, 4, 3, {w, w, w, w, w, b, w, w, r, r, g, b});
  }
  {
    // RLE4: a run alternates the two nibbles; an absolute run of 3 nibbles
    // takes 2 bytes (no padding needed) and is cut at the right edge; then
    // end of line, a delta along the top row and a run.
    BmpSpec s = Spec(40, 5, 2, 4, 2);
    s.palette = {kWhite, kRed, kGreen, kBlue};
    s.pixels = {3, 0x12,           // 1 2 1
                0, 3, 0x30, 0x20,  // absolute: 3 0 2, only 3 0 fit the row
                0, 0,              // end of line
                0, 2, 2, 0,        // delta: x + 2
                2, 0x33,           // 3 3
                0, 1};
    uint32_t w = kWhite | kOpaque, r = kRed | kOpaque, g = kGreen | kOpaque, b = kBlue | kOpaque;
    add("rle4", s, 5, 2, {w, w, b, b, w, r, g, r, b, w});
  }
  {
    // A run longer than the row is cut at the right edge; reaching past the
    // top row ends the picture even without an end-of-bitmap mark.
    BmpSpec s = Spec(40, 2, 1, 8, 1);
    s.palette = {kWhite, kRed};
    s.pixels = {200, 1, 0, 0};
    add("rle8_clipped_and_no_end_mark", s, 2, 1, {kRed | kOpaque, kRed | kOpaque});
  }
  {
    // A delta past the top row also ends the picture.
    BmpSpec s = Spec(40, 1, 2, 8, 1);
    s.palette = {kWhite, kRed};
    s.pixels = {1, 1, 0, 2, 0, 9};
    add("rle8_delta_past_top", s, 1, 2, {kWhite | kOpaque, kRed | kOpaque});
  }
  return cases;
}

std::vector<DecodeCase> BadCases() {
  std::vector<DecodeCase> cases;
  auto add = [&](std::string name, std::vector<uint8_t> file) {
    cases.push_back({std::move(name), std::move(file), false, 0, 0, {}});
  };
  auto truncated = [](std::vector<uint8_t> f, size_t keep) {
    f.resize(keep);
    return f;
  };
  std::vector<uint8_t> good24 = MakeBmp([] {
    BmpSpec s = Spec(40, 2, 2, 24);
    s.pixels.assign(16, 7);
    return s;
  }());
  add("empty", {});
  add("file_header_only", truncated(good24, 14));
  add("info_header_cut", truncated(good24, 30));
  add("pixels_cut", truncated(good24, good24.size() - 3));
  {
    auto f = good24;
    f[0] = 'X';
    add("bad_magic", f);
  }
  {
    BmpSpec s = Spec(40, 2, 2, 24);
    s.pixels.assign(16, 7);
    s.off_bits = 14 + 40 + 16 + 1;
    add("offset_past_end", MakeBmp(s));
    s.off_bits = 20;
    add("offset_inside_header", MakeBmp(s));
  }
  {
    // The palette runs past the end of a file cut inside it.
    BmpSpec s = Spec(40, 1, 1, 8);
    s.palette.assign(256, kRed);
    s.pixels = {0, 0, 0, 0};
    auto f = MakeBmp(s);
    add("palette_past_end", truncated(f, 14 + 40 + 100));
  }
  {
    BmpSpec s = Spec(64, 1, 1, 24);
    s.pixels.assign(4, 0);
    auto f = MakeBmp(s);
    add("unknown_header_size", f);
  }
  struct Size {
    int32_t w, h;
    const char* name;
  };
  for (Size z : {Size{0, 1, "zero_width"}, Size{1, 0, "zero_height"}, Size{-1, 1, "negative_width"},
                 Size{1, INT32_MIN, "height_int_min"}, Size{100000, 100000, "huge"},
                 Size{70000, 1000, "over_pixel_cap"}}) {
    BmpSpec s = Spec(40, z.w, z.h, 24);
    s.pixels.assign(16, 0);
    add(z.name, MakeBmp(s));
  }
  {
    // Within the pixel cap but far more than the data holds: refused before
    // any allocation.
    BmpSpec s = Spec(40, 8000, 8000, 24);
    s.pixels.assign(64, 0);
    add("larger_than_data", MakeBmp(s));
  }
  {
    BmpSpec s = Spec(40, 1, 1, 2);
    s.pixels.assign(4, 0);
    add("bits2", MakeBmp(s));
    s.bits = 0;
    add("bits0", MakeBmp(s));
    s = Spec(40, 1, 1, 24, 4);
    s.pixels.assign(4, 0);
    add("jpeg_compression", MakeBmp(s));
    s = Spec(40, 1, 1, 24, 3);
    s.masks = {0xFF0000, 0xFF00, 0xFF};
    s.pixels.assign(4, 0);
    add("bitfields_24", MakeBmp(s));
    s = Spec(40, 1, 1, 32, 3);
    s.masks = {0xF0F000, 0xFF00, 0xFF};
    s.pixels.assign(4, 0);
    add("mask_not_contiguous", MakeBmp(s));
    s = Spec(12, 1, 1, 16);
    s.pixels.assign(4, 0);
    add("core_bits16", MakeBmp(s));
  }
  {
    // Bit-field masks after a 40-byte header that the file does not hold.
    BmpSpec s = Spec(40, 1, 1, 32, 3);
    auto f = MakeBmp(s);
    add("masks_missing", f);
  }
  auto rle = [](uint16_t bits, uint32_t comp, int32_t h, std::vector<uint8_t> data) {
    BmpSpec s = Spec(40, 4, h, bits, comp);
    s.palette = {kWhite, kRed};
    s.pixels = std::move(data);
    return MakeBmp(s);
  };
  add("rle8_data_ends", rle(8, 1, 2, {2, 1, 0, 0, 2, 1}));
  add("rle8_odd_byte", rle(8, 1, 2, {2, 1, 0}));
  add("rle8_absolute_cut", rle(8, 1, 2, {0, 4, 1, 1}));
  add("rle8_delta_cut", rle(8, 1, 2, {0, 2, 1}));
  add("rle4_absolute_cut", rle(4, 2, 2, {0, 5, 0x11, 0x11}));
  add("rle8_top_down", rle(8, 1, -2, {0, 1}));
  add("rle8_with_4_bits", rle(4, 1, 2, {0, 1}));
  add("rle4_with_8_bits", rle(8, 2, 2, {0, 1}));
  return cases;
}

TEST(BmpDecode, TableOfFiles) {
  for (const auto& c : GoodCases()) {
    SCOPED_TRACE(c.name);
    TBitmap32 out;
    ASSERT_TRUE(DecodeBmp(c.file.data(), c.file.size(), out));
    ASSERT_EQ(out.Width(), c.width);
    ASSERT_EQ(out.Height(), c.height);
    std::vector<uint32_t> got(out.Pixels(), out.Pixels() + size_t(c.width) * c.height);
    EXPECT_EQ(got, c.pixels);
  }
}

TEST(BmpDecode, MalformedFilesFailAndLeaveOutputAlone) {
  TBitmap32 sentinel(1, 1);
  sentinel.At(0, 0) = 0x12345678;
  for (const auto& c : BadCases()) {
    SCOPED_TRACE(c.name);
    TBitmap32 out = sentinel;
    EXPECT_FALSE(DecodeBmp(c.file.data(), c.file.size(), out));
    EXPECT_EQ(out, sentinel);
  }
  TBitmap32 out;
  EXPECT_FALSE(DecodeBmp(nullptr, 0, out));
}

TEST(BmpDecode, EveryPrefixOfEveryGoodFileIsSafe) {
  // Cutting a file anywhere must never read outside the buffer (run under the
  // sanitizers this is the real check); cuts before the pixels always fail.
  for (const auto& c : GoodCases()) {
    SCOPED_TRACE(c.name);
    for (size_t keep = 0; keep < c.file.size(); ++keep) {
      std::vector<uint8_t> cut(c.file.begin(), c.file.begin() + keep);
      TBitmap32 out;
      bool ok = DecodeBmp(cut.data(), cut.size(), out);
      if (keep < 14 + 12) {
        EXPECT_FALSE(ok) << keep;
      }
    }
  }
}

TBitmap32 Sample() {
  TBitmap32 image(3, 2);
  const uint32_t px[] = {0x00000000, 0x80FF0000, 0xFF00FF00, 0x010000FF, 0x7F123456, 0xFFFFFFFF};
  for (int i = 0; i < 6; ++i) image.At(i % 3, i / 3) = px[i];
  return image;
}

TEST(BmpEncode, RoundTripKeepsEveryChannel) {
  TBitmap32 image = Sample();
  std::vector<uint8_t> bmp = EncodeBmp(image);
  ASSERT_EQ(bmp.size(), 14u + 124u + 6 * 4);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(bmp, EncodeBmp(image));
  TBitmap32 back;
  ASSERT_TRUE(DecodeBmp(bmp.data(), bmp.size(), back));
  EXPECT_EQ(back, image);
  // Bottom-up: the first stored pixel is the bottom-left one, 0x010000FF.
  EXPECT_EQ(bmp[138], 0xFF);
  EXPECT_EQ(bmp[138 + 3], 0x01);
}

TEST(BmpEncode, AllTransparentComesBackOpaqueAndEmptyGivesNothing) {
  // A picture whose alphas are all 0 is indistinguishable from one without
  // alpha, so it reads back opaque.
  TBitmap32 image(2, 1);
  image.At(0, 0) = 0x00102030;
  std::vector<uint8_t> bmp = EncodeBmp(image);
  TBitmap32 back;
  ASSERT_TRUE(DecodeBmp(bmp.data(), bmp.size(), back));
  EXPECT_EQ(back.At(0, 0), 0xFF102030);
  EXPECT_EQ(back.At(1, 0), 0xFF000000);
  EXPECT_TRUE(EncodeBmp(TBitmap32()).empty());
}

CStream Deflated(const std::vector<uint8_t>& bytes) {
  CStream s;
  s.WriteCompressedBlock(CStream(bytes));
  return s;
}

TEST(BitmapBlock, ReadsWrittenBitmapsAndNone) {
  CStream s;
  WriteBitmap(s, Sample());
  WriteBitmap(s, std::nullopt);
  WriteBitmap(s, TBitmap32());
  s.WriteInteger(77);
  s.SetPosition(0);
  std::optional<TBitmap32> first = ReadBitmap(s);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(*first, Sample());
  size_t before = s.Position();
  EXPECT_FALSE(ReadBitmap(s).has_value());
  EXPECT_EQ(s.Position(), before + 4);
  EXPECT_FALSE(ReadBitmap(s).has_value());
  EXPECT_EQ(s.ReadInteger(), 77);
}

TEST(BitmapBlock, UndecodableImageIsNoneAndConsumed) {
  CStream s;
  s.WriteBoolean(true);
  CStream block = Deflated({'B', 'M', 1, 2, 3});
  s.WriteBytes(block.Data(), block.Size());
  s.WriteInteger(-5);
  s.SetPosition(0);
  EXPECT_FALSE(ReadBitmap(s).has_value());
  EXPECT_EQ(s.ReadInteger(), -5);
}

TEST(BitmapBlock, DamagedBlocksThrow) {
  CStream bad_zlib;
  bad_zlib.WriteBoolean(true);
  bad_zlib.WriteInteger(4);
  bad_zlib.WriteInteger(0x12345678);
  bad_zlib.SetPosition(0);
  EXPECT_THROW(ReadBitmap(bad_zlib), DecompressError);

  CStream cut;
  cut.WriteBoolean(true);
  cut.WriteInteger(100);
  cut.WriteInteger(0);
  cut.SetPosition(0);
  EXPECT_THROW(ReadBitmap(cut), StreamReadError);

  CStream no_block;
  no_block.WriteBoolean(true);
  no_block.SetPosition(0);
  EXPECT_THROW(ReadBitmap(no_block), StreamReadError);
}

}  // namespace
}  // namespace vorlan
