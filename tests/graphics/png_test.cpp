/*
 * Checks the PNG encoder and decoder against files and data made by calling libpng and zlib
 * directly. The encoder is tested by a round trip and by taking a small file apart byte by byte;
 * the decoder gets files that WriteWithLibpng builds from a PngSpec, then damaged copies of good
 * files. The byte offsets used throughout assume the layout that the FixedLayout test pins down:
 * signature, IHDR at 8, a single IDAT at 33, then IEND. A change to that layout affects the damage
 * test as well.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <string>
#include <vector>

#include "gamedata/stream.h"
#include "graphics/png_io.h"

namespace vorlan {
namespace {

// PNG stores numbers with the highest byte first, so the bytes 0 0 0 13 give 13. Each byte is
// widened before the shift, because a plain int could overflow at 24 bits. The caller must make
// sure that four bytes are there.
uint32_t BE32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

TBitmap32 Sample() {
  TBitmap32 image(3, 2);
  const uint32_t px[] = {0x00000000, 0x80FF0000, 0xFF00FF00, 0x010000FF, 0x7F123456, 0xFFFFFFFF};
  // Fills row by row: index 4 lands at (1, 1). The alphas include both ends, 0 and 0xFF, and
  // values next to the middle.
  for (int i = 0; i < 6; ++i) image.At(i % 3, i / 3) = px[i];
  return image;
}

// PNG files in the shapes other programs write, made with libpng itself.
struct PngSpec {
  uint32_t width, height;
  int colour_type, bit_depth, interlace;
  std::vector<uint8_t> rows;  // packed as stored, rows from the top
  std::vector<png_color> palette;
  std::vector<uint8_t> trns;  // palette alphas
  png_color_16 trns_colour{};
  bool colour_key = false;  // tRNS as a grey/RGB key
};

// Palette, alphas and colour key stay unset; a test fills them in afterwards when its format needs
// them.
PngSpec Png(uint32_t w, uint32_t h, int type, int depth, int interlace, std::vector<uint8_t> rows) {
  PngSpec s;
  s.width = w;
  s.height = h;
  s.colour_type = type;
  s.bit_depth = depth;
  s.interlace = interlace;
  s.rows = std::move(rows);
  return s;
}

void Append(png_structp png, png_bytep data, size_t n) {
  // libpng delivers the file in pieces; the pointer given to png_set_write_fn comes back here as
  // the vector to extend.
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

bool WriteWithLibpng(const PngSpec& s, std::vector<uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The row length follows from the data, so `rows` must hold `height` rows of equal length,
  // padding included. The 2 x 2 picture in 16-bit grey has 8 bytes, hence 4 a row.
  size_t stride = s.rows.size() / s.height;
  std::vector<png_bytep> rows(s.height);
  for (uint32_t y = 0; y < s.height; ++y) rows[y] = const_cast<uint8_t*>(s.rows.data()) + y * stride;
  // On an error libpng jumps back here with a nonzero value. The vector of row pointers is built
  // before this point, so the jump does not skip its destructor.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, Append, nullptr);
  png_set_IHDR(png, info, s.width, s.height, s.bit_depth, s.colour_type, s.interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency must be set before png_write_info, which writes them ahead of the
  // image data.
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
  if (!s.trns.empty())
    png_set_tRNS(png, info, s.trns.data(), int(s.trns.size()), nullptr);
  else if (s.colour_key)
    png_set_tRNS(png, info, nullptr, 0, &s.trns_colour);
  png_write_info(png, info);
  // For Adam7 this call makes the passes itself, so the rows are given whole, as for a plain
  // picture.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

TEST(PngEncode, RoundTripKeepsAlpha) {
  TBitmap32 image = Sample();
  std::vector<uint8_t> png = EncodePng(image);
  // Encoding the same picture twice must give the same bytes.
  EXPECT_EQ(png, EncodePng(image));
  TBitmap32 back;
  ASSERT_TRUE(DecodePng(png.data(), png.size(), back));
  EXPECT_EQ(back, image);
}

TEST(PngEncode, FixedLayout) {
  TBitmap32 image(2, 1);
  image.At(0, 0) = 0x80102030;  // A R G B
  image.At(1, 0) = 0xFF405060;
  std::vector<uint8_t> png = EncodePng(image);
  const std::vector<uint8_t> signature = {137, 80, 78, 71, 13, 10, 26, 10};
  // The least possible size: 8 for the signature, 25 for IHDR and 12 each for the frames of IDAT
  // and IEND. Checked first, as the lines below index into the data.
  ASSERT_GT(png.size(), 8u + 25 + 12 + 12);
  EXPECT_EQ(std::vector<uint8_t>(png.begin(), png.begin() + 8), signature);
  // IHDR: length 13, width, height, depth 8, colour type 6, then 0 0 0.
  EXPECT_EQ(BE32(png, 8), 13u);
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(BE32(png, 16), 2u);
  EXPECT_EQ(BE32(png, 20), 1u);
  EXPECT_EQ(std::vector<uint8_t>(png.begin() + 24, png.begin() + 29), (std::vector<uint8_t>{8, 6, 0, 0, 0}));
  // A chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from offset 12,
  // with the CRC right behind them at 29.
  EXPECT_EQ(BE32(png, 29), crc32(0, png.data() + 12, 17));
  // One IDAT right after, then IEND with its fixed CRC and nothing more.
  size_t idat_len = BE32(png, 33);
  EXPECT_EQ(std::string(png.begin() + 37, png.begin() + 41), "IDAT");
  // The IDAT data starts at 41 and is followed by its 4-byte CRC.
  size_t iend = 41 + idat_len + 4;
  ASSERT_EQ(png.size(), iend + 12);
  EXPECT_EQ(BE32(png, iend), 0u);
  EXPECT_EQ(std::string(png.begin() + iend + 4, png.begin() + iend + 8), "IEND");
  EXPECT_EQ(BE32(png, iend + 8), 0xAE426082u);
  // The zlib data: filter byte 0, then R G B A per pixel.
  std::vector<uint8_t> raw = Inflate(png.data() + 41, idat_len);
  EXPECT_EQ(raw, (std::vector<uint8_t>{0, 0x10, 0x20, 0x30, 0x80, 0x40, 0x50, 0x60, 0xFF}));
  // At zlib's default level.
  uLongf n = compressBound(raw.size());
  std::vector<uint8_t> expected(n);
  // `n` goes in as the room available and comes out as the length written, so the buffer is cut to
  // it before the comparison.
  ASSERT_EQ(compress2(expected.data(), &n, raw.data(), raw.size(), Z_DEFAULT_COMPRESSION), Z_OK);
  expected.resize(n);
  EXPECT_EQ(std::vector<uint8_t>(png.begin() + 41, png.begin() + 41 + idat_len), expected);
}

TEST(PngDecode, OtherPixelFormatsBecomeRgba) {
  struct Case {
    const char* name;
    PngSpec spec;
    std::vector<uint32_t> pixels;
  };
  std::vector<Case> cases;
  {
    PngSpec s = Png(3, 1, PNG_COLOR_TYPE_PALETTE, 8, PNG_INTERLACE_NONE, {0, 1, 2});
    s.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    s.trns = {0, 128};  // entry 2 has no alpha: opaque
    // The first entry is fully transparent, yet its red must survive.
    cases.push_back({"palette_trns", s, {0x00FF0000, 0x8000FF00, 0xFF0000FF}});
  }
  {
    // Four 2-bit indices share the byte, the leftmost pixel in the highest bits: 00 01 10 11 is 0,
    // 1, 2, 3.
    PngSpec s = Png(4, 1, PNG_COLOR_TYPE_PALETTE, 2, PNG_INTERLACE_NONE, {0b00011011});
    s.palette = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    cases.push_back({"palette_2bit", s, {0xFF010101, 0xFF020202, 0xFF030303, 0xFF040404}});
  }
  {
    // 16-bit grey, interlaced, scaled to 8 bits with rounding.
    PngSpec s = Png(2, 2, PNG_COLOR_TYPE_GRAY, 16, PNG_INTERLACE_ADAM7,
              {0xFF, 0xFF, 0x00, 0x00, 0x80, 0x00, 0x12, 0x34});
    // Scaling divides by 257: 0x8000 gives 127.502, rounded to 0x80, and 0x1234 gives 18.1, which
    // is 0x12.
    cases.push_back({"grey16_interlaced", s, {0xFFFFFFFF, 0xFF000000, 0xFF808080, 0xFF121212}});
  }
  {
    // 1-bit grey expands to 0 and 255.
    PngSpec s = Png(3, 1, PNG_COLOR_TYPE_GRAY, 1, PNG_INTERLACE_NONE, {0b10100000});
    // Only the top three bits, 1 0 1, are pixels; the other five pad the byte.
    cases.push_back({"grey1", s, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}});
  }
  {
    // Grey with a transparent key value.
    PngSpec s = Png(2, 1, PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE, {7, 9});
    s.colour_key = true;
    s.trns_colour.gray = 9;
    // The pixel that equals the key gets alpha 0 and keeps its grey of 9.
    cases.push_back({"grey_key", s, {0xFF070707, 0x00090909}});
  }
  {
    PngSpec s = Png(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, PNG_INTERLACE_NONE, {200, 50});
    cases.push_back({"grey_alpha", s, {0x32C8C8C8}});
  }
  {
    PngSpec s = Png(2, 1, PNG_COLOR_TYPE_RGB, 8, PNG_INTERLACE_NONE, {1, 2, 3, 4, 5, 6});
    cases.push_back({"rgb_opaque", s, {0xFF010203, 0xFF040506}});
  }
  {
    PngSpec s = Png(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, PNG_INTERLACE_NONE,
              {0x12, 0x00, 0x34, 0x00, 0x56, 0x00, 0x78, 0x00});
    cases.push_back({"rgba16", s, {0x78123456}});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file;
    ASSERT_TRUE(WriteWithLibpng(c.spec, file));
    TBitmap32 out;
    ASSERT_TRUE(DecodePng(file.data(), file.size(), out));
    ASSERT_EQ(out.Width(), int32_t(c.spec.width));
    ASSERT_EQ(out.Height(), int32_t(c.spec.height));
    // The pixels are read as one run, row after row, so each case lists width x height values.
    EXPECT_EQ(std::vector<uint32_t>(out.Pixels(), out.Pixels() + c.pixels.size()), c.pixels);
  }
}

TEST(PngDecode, DamagedDataFailsAndLeavesOutputAlone) {
  std::vector<uint8_t> good = EncodePng(Sample());
  TBitmap32 sentinel(1, 1);
  sentinel.At(0, 0) = 0x12345678;
  std::vector<std::vector<uint8_t>> bad = {{}, {1, 2, 3}, std::vector<uint8_t>(good.begin(), good.begin() + 8)};
  // These cuts fall inside IHDR, right behind it, and a few bytes into the image data.
  for (size_t keep : {20u, 33u, 45u}) bad.emplace_back(good.begin(), good.begin() + keep);
  // Every cut inside the image data.
  for (size_t keep = 45; keep < good.size() - 12; ++keep) bad.emplace_back(good.begin(), good.begin() + keep);
  {
    auto f = good;
    // Byte 17 is the second of the width's four, so the width goes from 3 to 65539.
    f[17] ^= 1;  // width changed: IHDR's CRC no longer matches
    bad.push_back(f);
  }
  {
    auto f = good;
    // Offset 43 is just past the two-byte zlib header, so the header stays valid and the damage is
    // in the compressed data itself.
    f[43] ^= 0x55;  // deflate data damaged (CRC fixed up so only zlib sees it)
    uint32_t len = BE32(f, 33);
    uint32_t crc = crc32(0, f.data() + 37, 4 + len);
    for (int i = 0; i < 4; ++i) f[41 + len + i] = uint8_t(crc >> (24 - 8 * i));
    bad.push_back(f);
  }
  {
    // Larger than the decoder accepts.
    PngSpec s = Png(1, 1, PNG_COLOR_TYPE_GRAY, 8, PNG_INTERLACE_NONE, {0});
    std::vector<uint8_t> f;
    ASSERT_TRUE(WriteWithLibpng(s, f));
    f[16] = f[20] = 0;
    f[17] = f[21] = 0x40;  // 16384 x 16384 (CRC refreshed)
    uint32_t crc = crc32(0, f.data() + 12, 17);
    for (int i = 0; i < 4; ++i) f[29 + i] = uint8_t(crc >> (24 - 8 * i));
    bad.push_back(f);
  }
  for (size_t i = 0; i < bad.size(); ++i) {
    SCOPED_TRACE(i);
    // Each case starts from a fresh copy, so a decoder that touches its output before failing is
    // caught in the case where it happens.
    TBitmap32 out = sentinel;
    EXPECT_FALSE(DecodePng(bad[i].data(), bad[i].size(), out));
    EXPECT_EQ(out, sentinel);
  }
}

TEST(PngFiles, SaveAndLoad) {
  std::string path = testing::TempDir() + "png_io_roundtrip.png";
  ASSERT_TRUE(SavePng(path, Sample()));
  TBitmap32 back;
  ASSERT_TRUE(LoadPng(path, back));
  EXPECT_EQ(back, Sample());
  std::remove(path.c_str());
  // With the file just removed, loading must report failure.
  EXPECT_FALSE(LoadPng(path, back));
  // An empty picture cannot be stored: SavePng refuses it, and EncodePng returns no bytes.
  EXPECT_FALSE(SavePng(path, TBitmap32()));
  EXPECT_FALSE(SavePng(testing::TempDir() + "no/such/folder/x.png", Sample()));
  EXPECT_TRUE(EncodePng(TBitmap32()).empty());
}

}  // namespace
}  // namespace vorlan
