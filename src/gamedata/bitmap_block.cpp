#include "gamedata/bitmap_block.h"

#include <algorithm>
#include <array>
#include <bit>
#include <new>

namespace vorlan {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// One colour channel of a bit-field pixel, scaled to 0..255.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t max = 0;

  bool Set(uint32_t m) {
    mask = m;
    if (m == 0) return true;
    shift = std::countr_zero(m);
    uint32_t v = m >> shift;
    max = v;
    return (v & (v + 1)) == 0;  // the bits must be contiguous
  }
  uint32_t Get(uint32_t pixel) const {
    if (mask == 0) return 0;
    uint64_t v = (pixel & mask) >> shift;
    if (max == 255) return static_cast<uint32_t>(v);
    return static_cast<uint32_t>((v * 255 + max / 2) / max);
  }
};

struct BmpLayout {
  int32_t width = 0;
  int32_t height = 0;
  bool top_down = false;
  int bits = 0;
  uint32_t compression = kBiRgb;
  Channel red, green, blue, alpha;
  // Unused entries stay black; indices past a short palette read them.
  std::array<uint32_t, 256> palette{};
};

bool SetMasks(BmpLayout& layout, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return layout.red.Set(r) && layout.green.Set(g) && layout.blue.Set(b) && layout.alpha.Set(a);
}

// Reads both headers, the masks and the palette. Every read is checked
// against the buffer; on success `pixel_offset` lies within it.
bool ParseHeaders(const uint8_t* data, size_t size, BmpLayout& layout, size_t& pixel_offset) {
  if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') return false;
  uint32_t off_bits = U32(data + 10);
  uint32_t info_size = U32(data + kFileHeaderSize);
  if (info_size != 12 && info_size != 40 && info_size != 52 && info_size != 56 &&
      info_size != 108 && info_size != 124)
    return false;
  if (size - kFileHeaderSize < info_size) return false;
  const uint8_t* h = data + kFileHeaderSize;
  size_t palette_start = kFileHeaderSize + info_size;
  size_t entry_size = 4;
  uint32_t colours_used = 0;
  int64_t width, height;
  if (info_size == 12) {
    width = U16(h + 4);
    height = U16(h + 6);
    layout.bits = U16(h + 10);
    entry_size = 3;
    if (layout.bits != 1 && layout.bits != 4 && layout.bits != 8 && layout.bits != 24) return false;
  } else {
    width = static_cast<int32_t>(U32(h + 4));
    height = static_cast<int32_t>(U32(h + 8));
    layout.bits = U16(h + 14);
    layout.compression = U32(h + 16);
    colours_used = U32(h + 32);
    if (height < 0) {
      layout.top_down = true;
      height = -height;
    }
  }
  if (width < 1 || height < 1 || width * height > kMaxBitmapPixels) return false;
  layout.width = static_cast<int32_t>(width);
  layout.height = static_cast<int32_t>(height);

  int bits = layout.bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  switch (layout.compression) {
    case kBiRgb:
      if (bits == 16 && !SetMasks(layout, 0x7C00, 0x03E0, 0x001F, 0)) return false;
      // The fourth byte of a 32-bit pixel is alpha; when every one is 0 the
      // picture turns opaque afterwards.
      if (bits == 32 && !SetMasks(layout, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u)) return false;
      break;
    case kBiRle8:
    case kBiRle4:
      // Run-length data is always stored bottom-up.
      if (bits != (layout.compression == kBiRle8 ? 8 : 4) || layout.top_down) return false;
      break;
    case kBiBitfields: {
      if (bits != 16 && bits != 32) return false;
      const uint8_t* m = h + 40;
      if (info_size == 40) {
        // The three masks follow the short header, ahead of any palette.
        if (size - palette_start < 12) return false;
        m = data + palette_start;
        palette_start += 12;
      }
      uint32_t alpha_mask = info_size >= 56 ? U32(m + 12) : 0;
      if (!SetMasks(layout, U32(m), U32(m + 4), U32(m + 8), alpha_mask)) return false;
      break;
    }
    default:
      return false;
  }
  if (off_bits < palette_start || off_bits > size) return false;
  pixel_offset = off_bits;

  if (bits <= 8) {
    // A count of 0 (or an impossible one) means a full palette; a palette
    // that the pixel offset cuts short is taken as far as it goes.
    uint32_t full = 1u << bits;
    uint32_t count = colours_used == 0 || colours_used > full ? full : colours_used;
    count = static_cast<uint32_t>(std::min<size_t>(count, (off_bits - palette_start) / entry_size));
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* p = data + palette_start + i * entry_size;
      layout.palette[i] = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
  }
  return true;
}

bool DecodeUncompressed(const uint8_t* pix, size_t avail, const BmpLayout& layout,
                        TBitmap32& image) {
  const uint64_t w = static_cast<uint64_t>(layout.width);
  const uint64_t stride = (w * layout.bits + 31) / 32 * 4;
  // The last row may lack its padding.
  const uint64_t last_row = (w * layout.bits + 7) / 8;
  if (stride * (layout.height - 1) + last_row > avail) return false;
  image.SetSize(layout.width, layout.height);
  for (int32_t row = 0; row < layout.height; ++row) {
    const uint8_t* src = pix + stride * row;
    uint32_t* dst = image.Row(layout.top_down ? row : layout.height - 1 - row);
    for (int32_t x = 0; x < layout.width; ++x) {
      switch (layout.bits) {
        case 1: dst[x] = layout.palette[(src[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: dst[x] = layout.palette[(src[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
        case 8: dst[x] = layout.palette[src[x]]; break;
        case 24: {
          const uint8_t* p = src + 3 * x;
          dst[x] = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
          break;
        }
        default: {
          uint32_t v = layout.bits == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
          dst[x] = layout.alpha.Get(v) << 24 | layout.red.Get(v) << 16 | layout.green.Get(v) << 8 |
                   layout.blue.Get(v);
        }
      }
    }
  }
  return true;
}

// Run-length data (8 or 4 bits an index). Pixels the data never reaches (after
// an early end of line or bitmap, or jumped over by a delta) keep palette
// entry 0, as in an index buffer that starts zeroed. Pixels that fall right
// of the image are dropped; reaching the row past the top ends the picture.
// Data that ends before the end-of-bitmap mark or the top row is damaged.
bool DecodeRle(const uint8_t* p, size_t n, const BmpLayout& layout, TBitmap32& image) {
  const int64_t w = layout.width, h = layout.height;
  const bool four = layout.bits == 4;
  image.SetSize(layout.width, layout.height);
  std::fill(image.Pixels(), image.Pixels() + w * h, layout.palette[0]);
  int64_t x = 0, y = 0;  // y counts rows from the bottom
  auto put = [&](uint32_t index) {
    if (x < w) image.At(static_cast<int32_t>(x), static_cast<int32_t>(h - 1 - y)) = layout.palette[index];
    ++x;
  };
  size_t i = 0;
  while (y < h) {
    if (n - i < 2) return false;
    uint8_t count = p[i], value = p[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count && x < w; ++k) put(four ? ((k & 1) ? value & 15 : value >> 4) : value);
      continue;
    }
    switch (value) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of bitmap
        return true;
      case 2:  // delta
        if (n - i < 2) return false;
        x += p[i];
        y += p[i + 1];
        i += 2;
        break;
      default: {  // absolute run of `value` indices, padded to 16 bits
        size_t bytes = four ? (value + 1u) / 2 : value;
        if (n - i < bytes) return false;
        for (int k = 0; k < value && x < w; ++k)
          put(four ? ((k & 1) ? p[i + k / 2] & 15 : p[i + k / 2] >> 4) : p[i + k]);
        i += std::min(n - i, (bytes + 1) & ~size_t{1});
      }
    }
  }
  return true;
}

void PutU16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

}  // namespace

bool DecodeBmp(const uint8_t* data, size_t size, TBitmap32& out) {
  if (!data) return false;
  try {
    BmpLayout layout;
    size_t offset = 0;
    if (!ParseHeaders(data, size, layout, offset)) return false;
    TBitmap32 image;
    bool ok = layout.compression == kBiRle8 || layout.compression == kBiRle4
                  ? DecodeRle(data + offset, size - offset, layout, image)
                  : DecodeUncompressed(data + offset, size - offset, layout, image);
    if (!ok) return false;
    image.OpaqueIfNoAlpha();
    out = std::move(image);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::vector<uint8_t> EncodeBmp(const TBitmap32& image) {
  if (image.Empty()) return {};
  const uint64_t pixel_bytes = uint64_t(image.Width()) * uint64_t(image.Height()) * 4;
  constexpr uint32_t kInfoSize = 124;  // the header that carries an alpha mask
  constexpr uint32_t kOffset = kFileHeaderSize + kInfoSize;
  if (pixel_bytes > 0x7FFFFFFFu - kOffset) return {};
  std::vector<uint8_t> out;
  out.reserve(kOffset + pixel_bytes);
  out.push_back('B');
  out.push_back('M');
  PutU32(out, static_cast<uint32_t>(kOffset + pixel_bytes));
  PutU32(out, 0);
  PutU32(out, kOffset);
  PutU32(out, kInfoSize);
  PutU32(out, static_cast<uint32_t>(image.Width()));
  PutU32(out, static_cast<uint32_t>(image.Height()));  // positive: bottom-up
  PutU16(out, 1);   // planes
  PutU16(out, 32);  // bits
  PutU32(out, kBiBitfields);
  PutU32(out, static_cast<uint32_t>(pixel_bytes));
  PutU32(out, 2835);  // 72 dots per inch
  PutU32(out, 2835);
  PutU32(out, 0);  // colours used
  PutU32(out, 0);  // colours important
  PutU32(out, 0x00FF0000);
  PutU32(out, 0x0000FF00);
  PutU32(out, 0x000000FF);
  PutU32(out, 0xFF000000u);
  PutU32(out, 0x73524742);  // colour space 'sRGB'
  out.resize(out.size() + 36 + 12, 0);  // end points and gammas, unused with sRGB
  PutU32(out, 4);  // rendering intent: pictures
  PutU32(out, 0);  // no profile
  PutU32(out, 0);
  PutU32(out, 0);
  for (int32_t y = image.Height() - 1; y >= 0; --y) {
    const uint32_t* row = image.Row(y);
    for (int32_t x = 0; x < image.Width(); ++x) PutU32(out, row[x]);
  }
  return out;
}

std::optional<TBitmap32> ReadBitmap(CStream& stream) {
  if (!stream.ReadBoolean()) return std::nullopt;
  std::unique_ptr<CStream> block = stream.ReadCompressedBlock();
  TBitmap32 image;
  if (!DecodeBmp(block->Data(), block->Size(), image)) return std::nullopt;
  return image;
}

void WriteBitmap(CStream& stream, const std::optional<TBitmap32>& image) {
  // An empty image reads back as none either way; a BMP cannot hold it.
  std::vector<uint8_t> bmp;
  if (image) bmp = EncodeBmp(*image);
  stream.WriteBoolean(!bmp.empty());
  if (bmp.empty()) return;
  stream.WriteCompressedBlock(CStream(std::move(bmp)));
}

}  // namespace vorlan
