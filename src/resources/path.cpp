/*
 * Turns editable control points into a polyline with running distances, and answers positions
 * along it by fraction of length. Every edit that takes effect ends in Compute, which rebuilds the
 * polyline and length from the control points, so queries never see a stale curve. Position
 * queries and line strips read only the computed data, while transforms and saving work on the
 * control points. Loading keeps unusual stored values as they are and limits them only when
 * computing.
 */
#include "resources/path.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numbers>

#include "base/numbers.h"
#include "gamedata/stream.h"

namespace vorlan {

namespace {

constexpr int32_t kPathVersion = 530;
constexpr int32_t kMaxPrecision = 8;
constexpr size_t kPointRecordSize = 24;

TPathPoint Mid(const TPathPoint& a, const TPathPoint& b) {
  return {(a.X + b.X) / 2, (a.Y + b.Y) / 2, (a.Speed + b.Speed) / 2};
}

// The sign is tested first, because a negative number cast to unsigned would become huge.
bool InList(int64_t n, size_t size) { return n >= 0 && static_cast<uint64_t>(n) < size; }

}  // namespace

void CPath::SetKind(int64_t kind) {
  // Anything but smooth becomes straight, whereas SetStored keeps the value, so a loaded record is
  // written back with its own kind and precision.
  kind_ = kind == kPathSmooth ? kPathSmooth : kPathStraight;
  Compute();
}

void CPath::SetClosed(bool closed) {
  closed_ = closed;
  Compute();
}

void CPath::SetPrecision(int64_t precision) {
  precision_ = static_cast<int32_t>(std::clamp<int64_t>(precision, 0, kMaxPrecision));
  Compute();
}

void CPath::SetStored(int32_t kind, bool closed, int32_t precision, std::vector<TPathPoint> points) {
  kind_ = kind;
  closed_ = closed;
  precision_ = precision;
  points_ = std::move(points);
  Compute();
}

TPathPoint CPath::GetPoint(int64_t n) const {
  return InList(n, points_.size()) ? points_[static_cast<size_t>(n)] : TPathPoint{0, 0, 100};
}

int32_t CPath::AddPoint(double x, double y, double speed) {
  points_.push_back({x, y, speed});
  Compute();
  return static_cast<int32_t>(points_.size()) - 1;
}

void CPath::InsertPoint(int64_t n, double x, double y, double speed) {
  // Unlike InList this admits n equal to the count, which appends the point.
  if (n < 0 || static_cast<uint64_t>(n) > points_.size()) return;
  points_.insert(points_.begin() + static_cast<ptrdiff_t>(n), TPathPoint{x, y, speed});
  Compute();
}

void CPath::ChangePoint(int64_t n, double x, double y, double speed) {
  if (!InList(n, points_.size())) return;
  points_[static_cast<size_t>(n)] = {x, y, speed};
  Compute();
}

void CPath::DeletePoint(int64_t n) {
  if (!InList(n, points_.size())) return;
  points_.erase(points_.begin() + static_cast<ptrdiff_t>(n));
  Compute();
}

void CPath::ClearPoints() {
  points_.clear();
  Compute();
}

void CPath::Append(const CPath& other) {
  if (other.points_.empty()) return;
  // Copied first: the other path may be this one.
  std::vector<TPathPoint> more = other.points_;
  points_.insert(points_.end(), more.begin(), more.end());
  Compute();
}

void CPath::Assign(const CPath& other) {
  // Assigning a path to itself changes nothing, so the recompute is skipped.
  if (&other == this) return;
  kind_ = other.kind_;
  closed_ = other.closed_;
  precision_ = other.precision_;
  points_ = other.points_;
  Compute();
}

// The box decides, not the average: X values 0, 10 and 100 give 50.
void CPath::Centre(double& cx, double& cy) const {
  cx = cy = 0;
  if (points_.empty()) return;
  double min_x = points_[0].X, max_x = min_x, min_y = points_[0].Y, max_y = min_y;
  for (const TPathPoint& p : points_) {
    min_x = std::min(min_x, p.X);
    max_x = std::max(max_x, p.X);
    min_y = std::min(min_y, p.Y);
    max_y = std::max(max_y, p.Y);
  }
  cx = (min_x + max_x) / 2;
  cy = (min_y + max_y) / 2;
}

void CPath::Reverse() {
  std::reverse(points_.begin(), points_.end());
  Compute();
}

void CPath::Mirror() {
  double cx, cy;
  Centre(cx, cy);
  // With X from 10 to 30 the centre is 20, so 10 becomes 30 and 30 becomes 10. The box stays the
  // same, and a second call restores the points.
  for (TPathPoint& p : points_) p.X = 2 * cx - p.X;
  Compute();
}

void CPath::Flip() {
  double cx, cy;
  Centre(cx, cy);
  for (TPathPoint& p : points_) p.Y = 2 * cy - p.Y;
  Compute();
}

void CPath::Rotate(double angle) {
  double cx, cy;
  Centre(cx, cy);
  // The angle is in degrees. At 90, a point 10 to the right of the centre moves to 10 less in Y,
  // which is counterclockwise where Y grows downwards.
  double a = angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
  for (TPathPoint& p : points_) {
    double x = p.X - cx, y = p.Y - cy;
    p.X = cx + c * x + s * y;
    p.Y = cy + c * y - s * x;
  }
  Compute();
}

void CPath::Scale(double xscale, double yscale) {
  double cx, cy;
  Centre(cx, cy);
  // The centre was taken before the loop and stays fixed while points move. A negative factor also
  // mirrors the path, and two zero factors put all points on the centre.
  for (TPathPoint& p : points_) {
    p.X = cx + (p.X - cx) * xscale;
    p.Y = cy + (p.Y - cy) * yscale;
  }
  Compute();
}

void CPath::Shift(double dx, double dy) {
  for (TPathPoint& p : points_) {
    p.X += dx;
    p.Y += dy;
  }
  Compute();
}

// Halves a quadratic curve from a to c with control point b. For (0, 0), (8, 0), (8, 8) the middle
// q is (6, 2). A half is split further only while its outer end is more than 4 units from b, and
// depth d adds at most 2^d - 1 points. Adding q between the two calls keeps the points in order
// along the curve; the ends a and c are not added here.
void CPath::Subdivide(int32_t depth, const TPathPoint& a, const TPathPoint& b, const TPathPoint& c) {
  if (depth <= 0) return;
  TPathPoint q{(a.X + 2 * b.X + c.X) / 4, (a.Y + 2 * b.Y + c.Y) / 4, (a.Speed + 2 * b.Speed + c.Speed) / 4};
  double abx = a.X - b.X, aby = a.Y - b.Y;
  if (abx * abx + aby * aby > 16) Subdivide(depth - 1, a, Mid(a, b), q);
  Add(q);
  double bcx = b.X - c.X, bcy = b.Y - c.Y;
  if (bcx * bcx + bcy * bcy > 16) Subdivide(depth - 1, q, Mid(b, c), c);
}

void CPath::Compute() {
  computed_.clear();
  length_ = 0;
  const size_t n = points_.size();
  if (kind_ != kPathSmooth) {
    for (const TPathPoint& p : points_) Add(p);
    if (closed_ && n > 0) Add(points_[0]);
  } else if (n > 0) {
    // A stored record may carry any precision; beyond the editor's range the
    // curve would only take longer, without bound.
    int32_t depth = std::clamp(precision_, 0, kMaxPrecision);
    if (!closed_) Add(points_[0]);
    // Each segment bends around the middle one of three successive points. A closed path has one
    // per point, with indices wrapping: of three points, the last segment uses 2, 0 and 1. An open
    // path has two fewer, and with under three points it is just its first and last point.
    size_t segments = closed_ ? n : (n >= 3 ? n - 2 : 0);
    for (size_t i = 0; i < segments; ++i) {
      const TPathPoint& p0 = points_[i % n];
      const TPathPoint& p1 = points_[(i + 1) % n];
      const TPathPoint& p2 = points_[(i + 2) % n];
      Subdivide(depth, Mid(p0, p1), p1, Mid(p1, p2));
    }
    if (closed_) {
      // The closing point is the first computed one, not a control point, since the smooth curve
      // need not pass through those. At precision 0 a closed curve has no points, hence the test.
      if (!computed_.empty()) computed_.push_back(computed_.front());
    } else {
      Add(points_[n - 1]);
    }
  }
  // Points (0, 0), (3, 4) and (3, 19) get the distances 0, 5 and 20, and the length is 20.
  for (size_t i = 0; i < computed_.size(); ++i) {
    if (i > 0) {
      double dx = computed_[i].X - computed_[i - 1].X, dy = computed_[i].Y - computed_[i - 1].Y;
      length_ += std::sqrt(dx * dx + dy * dy);
    }
    computed_[i].Distance = length_;
  }
}

TPathPoint CPath::PositionAt(double t) const {
  size_t segment = 0;
  return PositionFrom(t, segment);
}

// The search only moves forward, so a segment index kept from an earlier call is valid only for an
// equal or larger t.
TPathPoint CPath::PositionFrom(double t, size_t& segment) const {
  if (computed_.empty()) return {0, 0, 100};
  auto point = [&](size_t i) { return TPathPoint{computed_[i].X, computed_[i].Y, computed_[i].Speed}; };
  // A path without length has no segment to interpolate in, so its first point stands for every t.
  if (computed_.size() == 1 || length_ == 0) return point(0);
  t = std::clamp(t, 0.0, 1.0);
  // A NaN passes through clamp unchanged and is caught here, before it can reach the search.
  if (std::isnan(t) || t == 0) return point(0);
  if (t == 1) return point(computed_.size() - 1);
  double d = t * length_;
  // The limit of size - 2 keeps i + 1 inside the list. With distances 0, 5 and 20, t = 0.5 gives d
  // = 10, which moves on to segment 1; there f is 5 / 15, so the result lies a third of the way,
  // at (3, 9) for the points (3, 4) and (3, 19).
  size_t i = std::min(segment, computed_.size() - 2);
  while (i + 2 < computed_.size() && d >= computed_[i + 1].Distance) ++i;
  segment = i;
  const TComputedPoint &a = computed_[i], &b = computed_[i + 1];
  double span = b.Distance - a.Distance;
  // Points that coincide give a segment of no length, which would divide by zero below.
  if (span == 0) return point(i);
  double f = (d - a.Distance) / span;
  return {a.X + (b.X - a.X) * f, a.Y + (b.Y - a.Y) * f, a.Speed + (b.Speed - a.Speed) * f};
}

std::vector<std::vector<TPathPoint>> CPath::LineStrips(double x, double y, bool absolute) const {
  std::vector<std::vector<TPathPoint>> strips;
  double dx = x, dy = y;
  if (!absolute) {
    TPathPoint start = PositionAt(0);
    dx -= start.X;
    dy -= start.Y;
  }
  // A path millions of pixels long gains nothing from more vertices than
  // this, and a stored one can be long enough to exhaust memory.
  constexpr int64_t kMaxSamples = 1000000;
  int64_t n = std::min(RoundToInt64(length_ / 4), kMaxSamples);
  if (n <= 0) return strips;
  strips.emplace_back();
  // The samples move forward along the path, so the segment search goes on
  // from where the previous sample found its segment.
  size_t segment = 0;
  for (int64_t i = 0; i <= n; ++i) {
    TPathPoint p = PositionFrom(double(i) / double(n), segment);
    p.X += dx;
    p.Y += dy;
    strips.back().push_back(p);
    // The shared vertex keeps the drawn line unbroken. A length of 4000 gives n = 1000 and two
    // strips of 501 vertices; the test i < n avoids a last strip of a single point.
    if (i >= 1 && i % 500 == 0 && i < n) strips.push_back({p});
  }
  return strips;
}

bool ReadPath(CStream& s, CPath& path) {
  try {
    if (s.ReadInteger() != kPathVersion) return false;
    int32_t kind = s.ReadInteger();
    bool closed = s.ReadBoolean();
    int32_t precision = s.ReadInteger();
    int32_t n = s.ReadInteger();
    // Checked before allocating, so a damaged count cannot ask for more points than the data
    // holds: 100 bytes left allow 4. Dividing avoids an overflow that multiplying n could cause.
    if (n < 0 || static_cast<size_t>(n) > s.Remaining() / kPointRecordSize) return false;
    // Read into a local list, so data that ends partway leaves the path as it was.
    std::vector<TPathPoint> points(static_cast<size_t>(n));
    for (TPathPoint& p : points) {
      p.X = s.ReadReal();
      p.Y = s.ReadReal();
      p.Speed = s.ReadReal();
    }
    path.SetStored(kind, closed, precision, std::move(points));
    return true;
  } catch (const StreamReadError&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The order must match ReadPath. Only the control points are written, since the polyline is
// computed again on loading.
void WritePath(CStream& s, const CPath& path) {
  s.WriteInteger(kPathVersion);
  s.WriteInteger(path.PathKind());
  s.WriteBoolean(path.Closed());
  s.WriteInteger(path.Precision());
  s.WriteInteger(path.PointCount());
  for (const TPathPoint& p : path.Points()) {
    s.WriteReal(p.X);
    s.WriteReal(p.Y);
    s.WriteReal(p.Speed);
  }
}

}  // namespace vorlan
