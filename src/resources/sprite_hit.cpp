// Pixel hit tests: room pixels are mapped into a sub-image's mask under the
// instance's position, origin, scale and rotation.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "base/numbers.h"
#include "resources/sprite.h"

namespace vorlan {

namespace {

struct Region {
  int64_t Left, Top, Right, Bottom;
};

// Maps room pixels into one mask. Unrotated instances take the shortcuts
// (plain offsets when unscaled); every form gives the same pixels.
class MaskMapping {
 public:
  MaskMapping(const TMask& mask, const CSprite& sprite, const TInstanceTransform& t)
      : mask_(mask),
        x_(RoundToInt(t.X)),
        y_(RoundToInt(t.Y)),
        ox_(sprite.XOrigin),
        oy_(sprite.YOrigin),
        sx_(t.XScale),
        sy_(t.YScale) {
    if (t.Angle != 0) {
      double theta = -t.Angle * std::numbers::pi / 180;
      cos_ = std::cos(theta);
      sin_ = std::sin(theta);
      mode_ = kRotated;
    } else if (t.XScale != 1 || t.YScale != 1) {
      mode_ = kScaled;
    }
  }

  bool Solid(int32_t x, int32_t y) const {
    if (mode_ == kPlain) return mask_.Solid(int64_t{x} - x_ + ox_, int64_t{y} - y_ + oy_);
    if (mode_ == kScaled) return At(ox_ + (double(x) - x_) / sx_, oy_ + (double(y) - y_) / sy_);
    return SolidAt(x, y);
  }

  // Unrotated mappings read one mask column per room column (and one row
  // per room row): the walks below test one pixel per run of equal cells.
  bool Separable() const { return mode_ != kRotated; }
  // The mask column room column x reads, -1 before the mask and Width past
  // it; never decreasing or never increasing along x.
  int64_t Column(int64_t x) const {
    if (mode_ == kPlain) return Clamp(x - x_ + ox_, mask_.Width);
    return Clamp(ox_ + (double(x) - x_) / sx_, mask_.Width);
  }
  int64_t Row(int64_t y) const {
    if (mode_ == kPlain) return Clamp(y - y_ + oy_, mask_.Height);
    return Clamp(oy_ + (double(y) - y_) / sy_, mask_.Height);
  }

  // The room pixels the mask can cover, a pixel wider on every side.
  Region Extent() const {
    const double xs[2] = {-double(ox_), double(mask_.Width) - ox_};
    const double ys[2] = {-double(oy_), double(mask_.Height) - oy_};
    double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
    for (double mx : xs)
      for (double my : ys) {
        // The inverse of SolidAt's sampling.
        const double dx = mx * sx_, dy = my * sy_;
        const double rx = x_ + dx * cos_ - dy * sin_, ry = y_ + dx * sin_ + dy * cos_;
        left = std::min(left, rx);
        right = std::max(right, rx);
        top = std::min(top, ry);
        bottom = std::max(bottom, ry);
      }
    // A NaN corner (scale 0 times infinity) tells nothing: keep everything.
    if (std::isnan(left) || std::isnan(right) || std::isnan(top) || std::isnan(bottom))
      return {INT64_MIN, INT64_MIN, INT64_MAX, INT64_MAX};
    return {SaturatingStart(left), SaturatingStart(top), SaturatingEnd(right), SaturatingEnd(bottom)};
  }

  // The rotation form, for samples that are not whole pixels.
  bool SolidAt(double x, double y) const {
    double dx = x - x_, dy = y - y_;
    return At(ox_ + (dx * cos_ + dy * sin_) / sx_, oy_ + (dy * cos_ - dx * sin_) / sy_);
  }

 private:
  enum Mode { kPlain, kScaled, kRotated };

  static int64_t Clamp(int64_t m, int32_t size) { return std::clamp<int64_t>(m, -1, size); }
  static int64_t Clamp(double m, int32_t size) {
    if (std::isnan(m)) return -1;
    return std::clamp<int64_t>(FloorToInt64(m), -1, size);
  }
  static int64_t SaturatingStart(double v) {
    const int64_t s = FloorToInt64(v);
    return s == INT64_MIN ? s : s - 1;
  }
  static int64_t SaturatingEnd(double v) {
    const int64_t e = FloorToInt64(v);
    return e == INT64_MAX ? e : e + 1;
  }

  // A scale of 0 maps to infinities or NaN: the range check comes before any
  // conversion, and NaN fails it.
  bool At(double mx, double my) const {
    mx = std::floor(mx);
    my = std::floor(my);
    if (!(mx >= 0 && mx < mask_.Width && my >= 0 && my < mask_.Height)) return false;
    return mask_.Solid(static_cast<int64_t>(mx), static_cast<int64_t>(my));
  }

  const TMask& mask_;
  int32_t x_, y_, ox_, oy_;
  double sx_, sy_;
  double cos_ = 1, sin_ = 0;
  Mode mode_ = kPlain;
};

Region Intersect(const TBox& box, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  return {std::max<int64_t>(box.Left, left), std::max<int64_t>(box.Top, top), std::min<int64_t>(box.Right, right),
          std::min<int64_t>(box.Bottom, bottom)};
}

Region Clip(const Region& r, const Region& extent) {
  return {std::max(r.Left, extent.Left), std::max(r.Top, extent.Top), std::min(r.Right, extent.Right),
          std::min(r.Bottom, extent.Bottom)};
}

template <typename Test>
bool AnyPixel(const Region& r, Test test) {
  for (int64_t x = r.Left; x <= r.Right; ++x)
    for (int64_t y = r.Top; y <= r.Bottom; ++y)
      if (test(static_cast<int32_t>(x), static_cast<int32_t>(y))) return true;
  return false;
}

// The first coordinate of each run of [from, to] on which the cell
// function gives one value. Cell functions are monotonic, so a run's end is
// found by bisection with the very function the test uses.
template <typename Cell>
std::vector<int64_t> RunStarts(int64_t from, int64_t to, Cell cell) {
  std::vector<int64_t> starts;
  for (int64_t at = from; at <= to;) {
    starts.push_back(at);
    const auto value = cell(at);
    int64_t lo = at, hi = to;  // equal at lo; find the last such
    while (lo < hi) {
      const int64_t mid = lo + (hi - lo + 1) / 2;
      if (cell(mid) == value)
        lo = mid;
      else
        hi = mid - 1;
    }
    if (lo == INT64_MAX) break;
    at = lo + 1;
  }
  return starts;
}

// Whether test holds at some pixel of r, for unrotated mappings: one pixel
// per block of equal cells (of every mapping) stands for the whole block.
template <typename Test>
bool AnyCell(const Region& r, Test test, const MaskMapping& a, const MaskMapping& b) {
  if (r.Left > r.Right || r.Top > r.Bottom) return false;
  const auto columns = [&](int64_t x) { return std::pair(a.Column(x), b.Column(x)); };
  const auto rows = [&](int64_t y) { return std::pair(a.Row(y), b.Row(y)); };
  const std::vector<int64_t> xs = RunStarts(r.Left, r.Right, columns);
  const std::vector<int64_t> ys = RunStarts(r.Top, r.Bottom, rows);
  for (int64_t x : xs)
    for (int64_t y : ys)
      if (test(static_cast<int32_t>(x), static_cast<int32_t>(y))) return true;
  return false;
}

}  // namespace

bool CSprite::HitPoint(const TInstanceTransform& t, int64_t subimage, int32_t x, int32_t y) const {
  const TMask* mask = MaskFor(subimage);
  return mask && MaskMapping(*mask, *this, t).Solid(x, y);
}

bool CSprite::HitRectangle(const TInstanceTransform& t, int64_t subimage, int32_t left, int32_t top, int32_t right,
                           int32_t bottom) const {
  const TMask* mask = MaskFor(subimage);
  if (!mask) return false;
  MaskMapping map(*mask, *this, t);
  Region r = Clip(Intersect(t.Box, std::min(left, right), std::min(top, bottom), std::max(left, right),
                            std::max(top, bottom)),
                  map.Extent());
  auto solid = [&](int32_t x, int32_t y) { return map.Solid(x, y); };
  return map.Separable() ? AnyCell(r, solid, map, map) : AnyPixel(r, solid);
}

bool CSprite::HitEllipse(const TInstanceTransform& t, int64_t subimage, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) const {
  if (left == right || top == bottom) return HitRectangle(t, subimage, left, top, right, bottom);
  const TMask* mask = MaskFor(subimage);
  if (!mask) return false;
  MaskMapping map(*mask, *this, t);
  double l = std::min(left, right), r = std::max(left, right);
  double tp = std::min(top, bottom), b = std::max(top, bottom);
  double cx = (l + r) / 2, cy = (tp + b) / 2, rx = (r - l) / 2, ry = (b - tp) / 2;
  Region region = Clip(Intersect(t.Box, int64_t(l), int64_t(tp), int64_t(r), int64_t(b)), map.Extent());
  return AnyPixel(region, [&](int32_t x, int32_t y) {
    double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1 && map.Solid(x, y);
  });
}

bool CSprite::HitLine(const TInstanceTransform& t, int64_t subimage, int32_t x1, int32_t y1, int32_t x2,
                      int32_t y2) const {
  if (x1 == x2 || y1 == y2)
    return HitRectangle(t, subimage, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  const TMask* mask = MaskFor(subimage);
  if (!mask) return false;
  MaskMapping map(*mask, *this, t);
  double dx = double(x2) - x1, dy = double(y2) - y1;
  if (std::fabs(dx) < std::fabs(dy)) {
    if (y1 > y2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    int64_t from = std::max<int64_t>({t.Box.Top, y1, map.Extent().Top});
    int64_t to = std::min<int64_t>({t.Box.Bottom, y2, map.Extent().Bottom});
    for (int64_t y = from; y <= to; ++y)
      if (map.SolidAt(x1 + (double(y) - y1) * (double(x2) - x1) / (double(y2) - y1), double(y))) return true;
  } else {
    if (x1 > x2) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    int64_t from = std::max<int64_t>({t.Box.Left, x1, map.Extent().Left});
    int64_t to = std::min<int64_t>({t.Box.Right, x2, map.Extent().Right});
    for (int64_t x = from; x <= to; ++x)
      if (map.SolidAt(double(x), y1 + (double(x) - x1) * (double(y2) - y1) / (double(x2) - x1))) return true;
  }
  return false;
}

bool CSprite::HitSprite(const TInstanceTransform& t, int64_t subimage, const CSprite& other,
                        const TInstanceTransform& other_t, int64_t other_subimage) const {
  const TMask* mask = MaskFor(subimage);
  const TMask* other_mask = other.MaskFor(other_subimage);
  if (!mask || !other_mask) return false;
  MaskMapping map(*mask, *this, t), other_map(*other_mask, other, other_t);
  Region r = Intersect(t.Box, other_t.Box.Left, other_t.Box.Top, other_t.Box.Right, other_t.Box.Bottom);
  r = Clip(Clip(r, map.Extent()), other_map.Extent());
  auto both = [&](int32_t x, int32_t y) { return map.Solid(x, y) && other_map.Solid(x, y); };
  if (map.Separable() && other_map.Separable()) return AnyCell(r, both, map, other_map);
  return AnyPixel(r, both);
}

}  // namespace vorlan
