#pragma once
// Paths: control points that instances follow, the polyline computed from
// them (straight segments or a smooth curve, open or closed), and positions
// along it by a fraction of its length.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vorlan {

class CStream;

struct TPathPoint {
  double X = 0;
  double Y = 0;
  double Speed = 100;  // percent of the instance's path speed
  bool operator==(const TPathPoint&) const = default;
};

struct TComputedPoint {
  double X = 0;
  double Y = 0;
  double Speed = 100;
  double Distance = 0;  // along the polyline from its first point
};

enum : int32_t { kPathStraight = 0, kPathSmooth = 1 };

class CPath {
 public:
  const std::vector<TPathPoint>& Points() const { return points_; }
  int32_t PathKind() const { return kind_; }
  bool Closed() const { return closed_; }
  int32_t Precision() const { return precision_; }
  const std::vector<TComputedPoint>& Computed() const { return computed_; }
  double Length() const { return length_; }
  int32_t PointCount() const { return static_cast<int32_t>(points_.size()); }

  // Every change recomputes the polyline at once.
  void SetKind(int64_t kind);            // outside 0..1 becomes 0
  void SetClosed(bool closed);
  void SetPrecision(int64_t precision);  // clamped to 0..8
  // The values exactly as given, as a stored record holds them.
  void SetStored(int32_t kind, bool closed, int32_t precision, std::vector<TPathPoint> points);

  TPathPoint GetPoint(int64_t n) const;  // (0, 0, 100) outside the list
  int32_t AddPoint(double x, double y, double speed);
  void InsertPoint(int64_t n, double x, double y, double speed);  // 0 <= n <= count
  void ChangePoint(int64_t n, double x, double y, double speed);
  void DeletePoint(int64_t n);
  void ClearPoints();
  void Append(const CPath& other);
  void Assign(const CPath& other);

  void Reverse();
  void Mirror();
  void Flip();
  void Rotate(double angle);
  void Scale(double xscale, double yscale);
  void Shift(double dx, double dy);

  // The point at fraction t (clamped to 0..1) of the length.
  TPathPoint PositionAt(double t) const;
  double XAt(double t) const { return PositionAt(t).X; }
  double YAt(double t) const { return PositionAt(t).Y; }
  double SpeedAt(double t) const { return PositionAt(t).Speed; }

  // What drawing the path draws: line strips through PositionAt at every
  // 4 pixels or so of the length, moved by (x, y) when `absolute`, else so
  // that the path starts at (x, y). A strip ends after every 500th vertex
  // and the next begins at that same vertex. None for a path shorter than
  // 2 pixels.
  std::vector<std::vector<TPathPoint>> LineStrips(double x, double y, bool absolute) const;

  // The middle of the bounding box of the control points; (0, 0) without.
  void Centre(double& cx, double& cy) const;

 private:
  void Compute();
  void Subdivide(int32_t depth, const TPathPoint& a, const TPathPoint& b, const TPathPoint& c);
  void Add(const TPathPoint& p) { computed_.push_back({p.X, p.Y, p.Speed, 0}); }
  // PositionAt, searching for the segment from `segment` on (which it
  // updates), for callers that ask for growing fractions.
  TPathPoint PositionFrom(double t, size_t& segment) const;

  std::vector<TPathPoint> points_;
  int32_t kind_ = kPathStraight;
  bool closed_ = true;
  int32_t precision_ = 4;
  std::vector<TComputedPoint> computed_;
  double length_ = 0;
};

// The path record of game data (version 530): kind, closed, precision and
// the points, taken as stored. False (path unchanged) on any fault; never
// throws.
bool ReadPath(CStream& stream, CPath& path);
void WritePath(CStream& stream, const CPath& path);

}  // namespace vorlan
