/*
 * Builds collision masks from image alpha, folds several into one and converts them to and from
 * their stream record. BuildMask picks a box, then sets bits inside it either by a figure or by
 * testing each pixel's alpha. MergeMask widens a shared mask's box and redraws or adds bits, so it
 * has to be given the shape the masks were built with. A mask's box and its bits are stored
 * separately, and changing one does not update the other.
 */
#include "resources/sprite_mask.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "gamedata/stream.h"

namespace vorlan {

namespace {

constexpr int32_t kMaskVersion = 800;

// Alpha is the top byte: 0x80FF0000 gives 128.
uint8_t Alpha(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 24); }

// Sets the bits of `box` (clipped to the mask) by the shape: rectangle sets
// them all; ellipse and diamond replace them by whether the pixel lies inside
// the figure the box encloses; precise leaves them.
void FillShape(TMask& mask, const TBox& box, int32_t shape) {
  if (shape != kShapeRectangle && shape != kShapeEllipse && shape != kShapeDiamond) return;
  // Set does not check its coordinates, so the loops are clipped to the mask. The figure below
  // still uses the unclipped box, so a box reaching outside is cut off, not squeezed.
  int32_t x0 = std::max(box.Left, 0), x1 = std::min(box.Right, mask.Width - 1);
  int32_t y0 = std::max(box.Top, 0), y1 = std::min(box.Bottom, mask.Height - 1);
  // The extra 0.5 measures the radius to the pixels' outer edge and keeps it above 0 for a box one
  // pixel wide. For columns and rows 0 to 3 the centre is 1.5 and the radius 2: pixel (1, 0) has
  // distances 0.25 and 0.75, so the ellipse takes it (0.625) and the diamond does not (exactly 1).
  double cx = (double(box.Left) + box.Right) / 2, rx = cx - box.Left + 0.5;
  double cy = (double(box.Top) + box.Bottom) / 2, ry = cy - box.Top + 0.5;
  for (int32_t y = y0; y <= y1; ++y) {
    for (int32_t x = x0; x <= x1; ++x) {
      bool solid = true;
      double dx = (x - cx) / rx, dy = (y - cy) / ry;
      if (shape == kShapeEllipse) solid = dx * dx + dy * dy < 1;
      if (shape == kShapeDiamond) solid = std::fabs(dx) + std::fabs(dy) < 1;
      mask.Set(x, y, solid);
    }
  }
}

}  // namespace

void TMask::Resize(int32_t width, int32_t height) {
  Width = std::max(width, 0);
  Height = std::max(height, 0);
  // Both sides are widened before multiplying, so the product is not formed in 32 bits. Old bits
  // are dropped even when the size stays the same.
  bits_.assign(static_cast<size_t>(Width) * static_cast<size_t>(Height), 0);
}

void TMask::SetBox(const TBox& box) {
  Left = box.Left;
  Top = box.Top;
  Right = box.Right;
  Bottom = box.Bottom;
}

bool TMask::ReadFrom(CStream& stream) {
  try {
    if (stream.ReadInteger() != kMaskVersion) return false;
    // Everything is read into a local mask and moved over at the end, so a failure leaves this one
    // unchanged.
    TMask mask;
    int32_t w = stream.ReadInteger();
    int32_t h = stream.ReadInteger();
    mask.Left = stream.ReadInteger();
    mask.Right = stream.ReadInteger();
    mask.Bottom = stream.ReadInteger();
    mask.Top = stream.ReadInteger();
    if (w < 0 || h < 0) return false;
    uint64_t count = uint64_t(w) * uint64_t(h);
    // Checked before allocating, so a bad size cannot ask for a huge buffer, and dividing avoids
    // overflow in count * 4. A 3 x 2 mask needs 24 bytes left.
    if (count > stream.Remaining() / 4) return false;
    std::vector<uint8_t> raw(static_cast<size_t>(count) * 4);
    stream.ReadBytes(raw.data(), raw.size());
    mask.Resize(w, h);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* b = &raw[i * 4];
      int32_t value = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                                           uint32_t(b[3]) << 24);
      // Any positive value is solid; 0 and negative values are clear.
      mask.bits_[i] = value > 0 ? 1 : 0;
    }
    *this = std::move(mask);
    return true;
  } catch (const StreamReadError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void TMask::WriteTo(CStream& stream) const {
  stream.WriteInteger(kMaskVersion);
  stream.WriteInteger(Width);
  stream.WriteInteger(Height);
  stream.WriteInteger(Left);
  stream.WriteInteger(Right);
  stream.WriteInteger(Bottom);
  stream.WriteInteger(Top);
  std::vector<uint8_t> raw(bits_.size() * 4, 0);
  // The low byte comes first, so a solid pixel is written as 1, 0, 0, 0 and ReadFrom gets 1 back.
  for (size_t i = 0; i < bits_.size(); ++i) raw[i * 4] = bits_[i];
  stream.WriteBytes(raw.data(), raw.size());
}

TBox OpaqueBounds(const TBitmap32& image, int32_t tolerance) {
  // Starts inside out so that the first pixel found sets all four sides. In an 8 x 4 image the
  // start is (7, 3, 0, 0), which also leaves another box of that image unchanged when MergeMask
  // joins them.
  TBox box{image.Width() - 1, image.Height() - 1, 0, 0};
  for (int32_t y = 0; y < image.Height(); ++y) {
    const uint32_t* row = image.Row(y);
    for (int32_t x = 0; x < image.Width(); ++x) {
      if (Alpha(row[x]) <= tolerance) continue;
      box.Left = std::min(box.Left, x);
      box.Right = std::max(box.Right, x);
      box.Top = std::min(box.Top, y);
      box.Bottom = std::max(box.Bottom, y);
    }
  }
  return box;
}

TMask BuildMask(const TBitmap32& image, const MaskParams& params) {
  TMask mask;
  if (image.Empty()) return mask;
  int32_t w = image.Width(), h = image.Height();
  mask.Resize(w, h);
  TBox box;
  if (params.BoxKind == kBoxFull) {
    box = {0, 0, w - 1, h - 1};
  } else if (params.BoxKind == kBoxManual) {
    // A manual box wholly outside the image ends up with Left > Right or Top > Bottom, and the
    // loops below then set nothing.
    box = {std::max(params.ManualBox.Left, 0), std::max(params.ManualBox.Top, 0),
           std::min(params.ManualBox.Right, w - 1), std::min(params.ManualBox.Bottom, h - 1)};
  } else {
    box = OpaqueBounds(image, params.Tolerance);
  }
  mask.SetBox(box);
  if (params.Shape == kShapeRectangle || params.Shape == kShapeEllipse || params.Shape == kShapeDiamond) {
    FillShape(mask, box, params.Shape);
  } else {
    // Each kind of box already ends within the image, so At and Set stay in range here.
    for (int32_t y = std::max(box.Top, 0); y <= box.Bottom; ++y)
      for (int32_t x = std::max(box.Left, 0); x <= box.Right; ++x)
        mask.Set(x, y, Alpha(image.At(x, y)) > params.Tolerance);
  }
  return mask;
}

void MergeMask(TMask& shared, const TMask& other, int32_t shape) {
  TBox box{std::min(shared.Left, other.Left), std::min(shared.Top, other.Top), std::max(shared.Right, other.Right),
           std::max(shared.Bottom, other.Bottom)};
  shared.SetBox(box);
  if (shape == kShapeRectangle || shape == kShapeEllipse || shape == kShapeDiamond) {
    // Redraws the figure over the whole union box, replacing the bits of the smaller one; or-ing
    // two ellipses would not give the ellipse of the union.
    FillShape(shared, box, shape);
    return;
  }
  // The images may differ in size, so just the area both masks have is visited. Bits are added and
  // never cleared.
  int32_t w = std::min(shared.Width, other.Width), h = std::min(shared.Height, other.Height);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (other.Solid(x, y)) shared.Set(x, y, true);
}

}  // namespace vorlan
