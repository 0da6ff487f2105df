#pragma once
// The editable 32-bit image every picture of a game lives in before it
// becomes a texture: rows from the top, each pixel A<<24 | R<<16 | G<<8 | B
// (bytes B, G, R, A in memory).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlan {

class CStream;

// Decoders refuse pictures with more pixels than this (8192 x 8192, 256 MiB
// as a TBitmap32) before allocating, so a few bytes of hostile data cannot
// claim gigabytes.
inline constexpr int64_t kMaxBitmapPixels = int64_t{1} << 26;

class TBitmap32 {
 public:
  TBitmap32() = default;
  TBitmap32(int32_t width, int32_t height) { SetSize(width, height); }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool Empty() const { return width_ < 1 || height_ < 1; }

  // Nothing when w < 1, h < 1 or the size is unchanged; otherwise w x h
  // pixels, all zero (transparent black).
  void SetSize(int32_t width, int32_t height);
  void Clear();

  uint32_t* Pixels() { return pixels_.data(); }
  const uint32_t* Pixels() const { return pixels_.data(); }
  uint32_t* Row(int32_t y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
  const uint32_t* Row(int32_t y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
  uint32_t& At(int32_t x, int32_t y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
  uint32_t At(int32_t x, int32_t y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

  // Pictures that come without an alpha channel arrive with every alpha at
  // 0; when no pixel has a non-zero alpha, every alpha becomes 255.
  void OpaqueIfNoAlpha();

  // The image record of game data and sprite files: integer version 800,
  // width, height, and when width x height >= 1 a block whose first
  // width x height x 4 bytes are the pixels (B, G, R, A). A block too short
  // for the pixels, or one that holds a zlib stream of them, is inflated
  // first: some writers compress the pixels. False (image unchanged) on a
  // wrong version or damaged data; a record of fewer than one pixel gives
  // the empty image. Never throws.
  bool ReadFrom(CStream& stream);
  // Writes the record with the pixels in a plain block.
  void WriteTo(CStream& stream) const;

  bool operator==(const TBitmap32& other) const = default;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace vorlan
