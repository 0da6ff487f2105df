#include "graphics/bitmap32.h"

namespace vorlan {

void TBitmap32::SetSize(int32_t width, int32_t height) {
  if (width < 1 || height < 1 || (width == width_ && height == height_)) return;
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
}

void TBitmap32::Clear() {
  width_ = height_ = 0;
  pixels_.clear();
  pixels_.shrink_to_fit();
}

}  // namespace vorlan
