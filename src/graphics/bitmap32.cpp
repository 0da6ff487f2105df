/*
 * Holds a picture as one 32-bit value per pixel and converts it to and from its stored record.
 * Reading checks version and size first, then takes the pixels from the block either inflated or
 * as they are, and replaces the picture only once a complete new one has been built. Writing
 * always stores plain pixels.
 */
#include "graphics/bitmap32.h"

#include <new>

#include "gamedata/stream.h"

namespace vorlan {

namespace {
constexpr int32_t kImageVersion = 800;

// A zlib stream starts with a deflate method byte and a header checksum.
bool LooksLikeZlib(const CStream& block) {
  if (block.Size() < 2) return false;
  uint8_t cmf = block.Data()[0], flg = block.Data()[1];
  // The bytes 78 9C in hexadecimal pass: method 8, window 7, and 120 * 256 + 156 = 30876 = 31 *
  // 996.
  return (cmf & 0x0F) == 8 && (cmf >> 4) <= 7 && (cmf * 256 + flg) % 31 == 0;
}
}  // namespace

void TBitmap32::SetSize(int32_t width, int32_t height) {
  if (width < 1 || height < 1 || (width == width_ && height == height_)) return;
  width_ = width;
  height_ = height;
  // A real change of size discards the old picture; nothing is scaled or copied.
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

void TBitmap32::Clear() {
  width_ = height_ = 0;
  pixels_.clear();
  // clear alone would keep the capacity, so the memory is asked to be released as well.
  pixels_.shrink_to_fit();
}

void TBitmap32::OpaqueIfNoAlpha() {
  for (uint32_t p : pixels_)
    if (p >> 24) return;
  for (uint32_t& p : pixels_) p |= 0xFF000000u;
}

bool TBitmap32::ReadFrom(CStream& stream) {
  try {
    if (stream.ReadInteger() != kImageVersion) return false;
    int32_t w = stream.ReadInteger();
    int32_t h = stream.ReadInteger();
    // Multiplied in 64 bits, because two large 32-bit sides would overflow before the limit is
    // tested.
    int64_t count = int64_t{w} * h;
    if (count < 1) {
      Clear();
      return true;
    }
    // Two negative sides multiply to a positive count but describe nothing.
    if (w < 1 || h < 1 || count > kMaxBitmapPixels) return false;
    size_t need = static_cast<size_t>(count) * 4;
    std::unique_ptr<CStream> block = stream.ReadBlock();
    std::vector<uint8_t> inflated;
    const uint8_t* src = nullptr;
    if (LooksLikeZlib(*block)) {
      try {
        inflated = Inflate(block->Data(), block->Size());
        // Too few inflated bytes leave src null, and the raw block gets its chance below.
        if (inflated.size() >= need) src = inflated.data();
      } catch (const DecompressError&) {
        // Raw pixels that merely start like a zlib header.
      }
    }
    if (!src && block->Size() >= need) src = block->Data();
    if (!src) return false;
    // Built apart from this image, so running out of memory here leaves the old picture intact.
    TBitmap32 image(w, h);
    for (size_t i = 0; i < static_cast<size_t>(count); ++i, src += 4)
      image.pixels_[i] = uint32_t{src[0]} | uint32_t{src[1]} << 8 | uint32_t{src[2]} << 16 |
                         uint32_t{src[3]} << 24;
    *this = std::move(image);
    return true;
  } catch (const StreamReadError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void TBitmap32::WriteTo(CStream& stream) const {
  stream.WriteInteger(kImageVersion);
  stream.WriteInteger(width_);
  stream.WriteInteger(height_);
  // Stops after the sizes, since ReadFrom expects no block when width x height is below 1.
  if (Empty()) return;
  std::vector<uint8_t> bytes(pixels_.size() * 4);
  uint8_t* out = bytes.data();
  for (uint32_t p : pixels_) {
    *out++ = uint8_t(p);
    *out++ = uint8_t(p >> 8);
    *out++ = uint8_t(p >> 16);
    *out++ = uint8_t(p >> 24);
  }
  stream.WriteInteger(static_cast<int32_t>(bytes.size()));
  stream.WriteBytes(bytes.data(), bytes.size());
}

}  // namespace vorlan
