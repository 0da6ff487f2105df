// Untextured shapes. Their vertices sit on the given coordinates with no
// half-pixel offset: pixel centres are whole numbers.
#include <algorithm>
#include <cmath>

#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/draw.h"

namespace vorlan {

namespace {

constexpr int32_t kWhite = 16777215;
constexpr int32_t kGrey = 8421504;
constexpr int32_t kBlack = 0;

// Sorted corners with the far edges nudged so that the last row and column
// of pixels are covered when they are whole numbers.
void SortAndNudge(double& x1, double& y1, double& x2, double& y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
  // A right edge at 10 becomes 10.01, which puts pixel centre 10 inside the shape; an edge at 10.5
  // is left alone.
  if (x2 == std::floor(x2)) x2 += 0.01;
  if (y2 == std::floor(y2)) y2 += 0.01;
}

}  // namespace

void CDraw::Point(double x, double y, uint32_t c) {
  if (!Ready()) return;
  // Reserve may return null, in which case nothing is drawn.
  RVertex* out = device_.Reserve(PrimClass::Points, 0, 1);
  if (out) *out = V(x, y, c);
}

void CDraw::Line(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2) {
  if (!Ready()) return;
  RVertex* out = device_.Reserve(PrimClass::Lines, 0, 2);
  if (!out) return;
  out[0] = V(x1, y1, c1);
  out[1] = V(x2, y2, c2);
}

void CDraw::LineWidth(double x1, double y1, double x2, double y2, double w, uint32_t c1, uint32_t c2) {
  if (!Ready()) return;
  const double len = std::hypot(x2 - x1, y2 - y1);
  // A line without length has no direction, and the divisions below would be by zero.
  if (len == 0) return;
  // (nx, ny) is perpendicular to the line and half the width long. From (0, 0) to (10, 0) with
  // width 4 it is (0, 2), so the quad spans y -2 to 2.
  const double nx = -(y2 - y1) / len * w / 2;
  const double ny = (x2 - x1) / len * w / 2;
  const RVertex v[4] = {V(x1 + nx, y1 + ny, c1), V(x2 + nx, y2 + ny, c2), V(x2 - nx, y2 - ny, c2),
                        V(x1 - nx, y1 - ny, c1)};
  AddFan(v, 4);
}

void CDraw::Rectangle(double x1, double y1, double x2, double y2, uint32_t c1, uint32_t c2, uint32_t c3,
                      uint32_t c4, bool outline) {
  if (!Ready()) return;
  SortAndNudge(x1, y1, x2, y2);
  // The colours are assigned after sorting, so c1 belongs to the corner with the smallest x and y
  // however the caller ordered them. The fifth vertex only closes the outline.
  const RVertex v[5] = {V(x1, y1, c1), V(x2, y1, c2), V(x2, y2, c3), V(x1, y2, c4), V(x1, y1, c1)};
  if (outline)
    AddLineStrip(v, 5);
  else
    AddFan(v, 4);
}

void CDraw::Triangle(double x1, double y1, double x2, double y2, double x3, double y3, uint32_t c1, uint32_t c2,
                     uint32_t c3, bool outline) {
  if (!Ready()) return;
  const RVertex v[4] = {V(x1, y1, c1), V(x2, y2, c2), V(x3, y3, c3), V(x1, y1, c1)};
  if (outline)
    AddLineStrip(v, 4);
  else
    AddFan(v, 3);
}

void CDraw::Ellipse(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t rim, bool outline) {
  if (!Ready()) return;
  const double cx = (x1 + x2) / 2;
  const double cy = (y1 + y2) / 2;
  const double rx = std::fabs(x1 - x2) / 2;
  const double ry = std::fabs(y1 - y2) / 2;
  const int32_t n = precision_;
  // The filled form is the larger user of the scratch buffer, with n + 2 vertices: the centre and
  // n + 1 rim points. It reads the cosine and sine tables up to index n, which must repeat index 0
  // for the rim to close.
  RVertex* v = scratch_.data();
  if (outline) {
    // Closed: from the last segment's start round to it again.
    v[0] = V(cx + rx * cos_[n - 1], cy + ry * sin_[n - 1], rim);
    for (int32_t i = 0; i < n; ++i) v[i + 1] = V(cx + rx * cos_[i], cy + ry * sin_[i], rim);
    AddLineStrip(v, n + 1);
  } else {
    v[0] = V(cx, cy, centre);
    for (int32_t i = 0; i <= n; ++i) v[i + 1] = V(cx + rx * cos_[i], cy + ry * sin_[i], rim);
    AddFan(v, n + 2);
  }
}

void CDraw::RoundRect(double x1, double y1, double x2, double y2, uint32_t centre, uint32_t rim, bool outline) {
  if (!Ready()) return;
  SortAndNudge(x1, y1, x2, y2);
  // cw and ch are the corner diameters, at most 10 and less when the rectangle itself is smaller.
  const double cw = std::min(10.0, x2 - x1);
  const double ch = std::min(10.0, y2 - y1);
  const double cx = (x1 + x2) / 2;
  const double cy = (y1 + y2) / 2;
  // gx and gy lead from the middle to the centres of the corner arcs. For x from 0 to 100 the
  // nudged width is 100.01, so gx is 45.005, and adding the corner radius of 5 reaches the edge.
  const double gx = (x2 - x1) / 2 - cw / 2;
  const double gy = (y2 - y1) / 2 - ch / 2;
  const int32_t n = precision_;
  // The quarters meet properly only if n is a multiple of 4. With n = 24 the arcs cover indexes 0
  // to 6, 6 to 12, 12 to 18 and 18 to 24, seven points each.
  const int32_t q = n / 4;
  RVertex* v = scratch_.data();
  int32_t k = 0;
  v[k++] = V(cx, cy, centre);
  auto arc = [&](int32_t from, int32_t to, double ox, double oy) {
    for (int32_t i = from; i <= to; ++i) v[k++] = V(ox + cw / 2 * cos_[i], oy + ch / 2 * sin_[i], rim);
  };
  arc(0, q, cx + gx, cy + gy);
  arc(q, n / 2, cx - gx, cy + gy);
  arc(n / 2, 3 * q, cx - gx, cy - gy);
  arc(3 * q, n, cx + gx, cy - gy);
  // v[1] is the first rim point; v[0] is the centre, which the outline leaves out.
  v[k++] = v[1];
  // k = n + 6: the centre, n + 4 rim points and the closing one.
  if (outline)
    AddLineStrip(v + 1, k - 1);
  else
    AddFan(v, k);
}

void CDraw::Arrow(double x1, double y1, double x2, double y2, double size) {
  if (!Ready()) return;
  const double len = std::hypot(x2 - x1, y2 - y1);
  if (len == 0) return;
  // The head is never longer than the line itself.
  size = std::min(size, len);
  const double dx = (x2 - x1) * size / len;
  const double dy = (y2 - y1) * size / len;
  Line(x1, y1, x2, y2, DrawColor, DrawColor);
  // The head is two thirds as wide as it is long: an arrow from (0, 0) to (30, 0) with size 12 has
  // its back corners at (18, 4) and (18, -4).
  Triangle(x2, y2, x2 - dx - dy / 3, y2 - dy + dx / 3, x2 - dx + dy / 3, y2 - dy - dx / 3, DrawColor, DrawColor,
           DrawColor, false);
}

void CDraw::Button(double x1, double y1, double x2, double y2, bool up) {
  if (!Ready()) return;
  const uint32_t light = WithAlpha(up ? kWhite : kGrey);
  const uint32_t dark = WithAlpha(up ? kGrey : kWhite);
  // Two triangles split along a diagonal give the light and dark edges. The face then covers all
  // but a border of 2, and a pressed button swaps the two shades.
  Triangle(x1, y1, x2, y1, x1, y2, light, light, light, false);
  Triangle(x1, y2, x2, y1, x2, y2, dark, dark, dark, false);
  FilledRect(x1 + 2, y1 + 2, x2 - 2, y2 - 2, DrawColor);
}

void CDraw::Healthbar(double x1, double y1, double x2, double y2, double amount, int32_t backcol, int32_t mincol,
                      int32_t maxcol, int32_t direction, bool showback, bool showborder) {
  if (!Ready()) return;
  const uint32_t black = WithAlpha(kBlack);
  if (showback) {
    FilledRect(x1, y1, x2, y2, WithAlpha(backcol));
    if (showborder) Rectangle(x1, y1, x2, y2, black, black, black, black, true);
  }
  amount = std::clamp(amount, 0.0, 100.0);
  const double w = amount / 100;
  double bx1 = x1, by1 = y1, bx2 = x2, by2 = y2;
  // The direction picks the edge that stays fixed: 1 right, 2 top, 3 bottom, otherwise left. At
  // amount 25 and x from 0 to 200, direction 1 fills 150 to 200.
  switch (direction) {
    case 1: bx1 = x2 - (x2 - x1) * w; break;
    case 2: by2 = y1 + (y2 - y1) * w; break;
    case 3: by1 = y2 - (y2 - y1) * w; break;
    default: bx2 = x1 + (x2 - x1) * w; break;
  }
  // The colour runs from mincol to the midpoint over 0 to 50 and on to maxcol over 50 to 100.
  // Amount 75 is thus halfway between midpoint and maxcol.
  const int64_t mid = MergeColors(mincol, maxcol, 0.5);
  const int64_t col =
      amount > 50 ? MergeColors(mid, maxcol, (amount - 50) / 50) : MergeColors(mincol, mid, amount / 50);
  FilledRect(bx1, by1, bx2, by2, WithAlpha(static_cast<int32_t>(col)));
  // This border surrounds only the filled part; the one above surrounds the full background.
  if (showborder) Rectangle(bx1, by1, bx2, by2, black, black, black, black, true);
}

void CDraw::PathPoints(const std::vector<std::pair<double, double>>& points) {
  if (!Ready() || points.size() < 2) return;
  // Strips of at most 500 segments, each starting where the last ended.
  size_t start = 0;
  while (start + 1 < points.size()) {
    const size_t end = std::min(start + 500, points.size() - 1);
    // Each segment takes two vertices of its own. 1201 points make 1200 segments, reserved as
    // 1000, 1000 and 400 vertices.
    RVertex* out = device_.Reserve(PrimClass::Lines, 0, static_cast<int32_t>(2 * (end - start)));
    if (!out) return;
    for (size_t i = start; i < end; ++i) {
      *out++ = V(points[i].first, points[i].second, DrawColor);
      *out++ = V(points[i + 1].first, points[i + 1].second, DrawColor);
    }
    start = end;
  }
}

}  // namespace vorlan
