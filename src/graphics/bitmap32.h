#pragma once
// The editable 32-bit image every picture of a game lives in before it
// becomes a texture: rows from the top, each pixel A<<24 | R<<16 | G<<8 | B
// (bytes B, G, R, A in memory).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlan {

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

  bool operator==(const TBitmap32& other) const = default;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint32_t> pixels_;
};

}  // namespace vorlan
