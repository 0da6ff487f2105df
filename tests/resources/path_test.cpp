// Paths: the computed polyline, positions along it, the point and shape
// operations, and the record.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "gamedata/stream.h"
#include "resources/path.h"

namespace vorlan {
namespace {

// SetStored keeps kind and precision as given, unlike SetKind and SetPrecision, so the cases can
// use kind 7 or precision -3.
CPath MakePath(int32_t kind, bool closed, int32_t precision, std::vector<TPathPoint> points) {
  CPath p;
  p.SetStored(kind, closed, precision, std::move(points));
  return p;
}

// Leaves out the running distance, so a computed polyline can be compared with a plain list of
// points.
std::vector<TPathPoint> Xys(const CPath& p) {
  std::vector<TPathPoint> out;
  for (const TComputedPoint& c : p.Computed()) out.push_back({c.X, c.Y, c.Speed});
  return out;
}

// A smooth path bends at a point between the midpoints of its two neighbouring segments. For
// (0,0), (100,0), (100,100) the curve runs from (50,0) to (100,50) with (100,0) as control, and
// its middle is (50 + 2*100 + 100) / 4 = 87.5 across and (0 + 0 + 50) / 4 = 12.5 down. Speed is
// blended the same way: 80, 60 and 40 give 60. Each further level of precision splits both halves
// again.
TEST(PathCompute, StraightAndSmoothPolylines) {
  const struct {
    const char* name;
    CPath path;
    std::vector<TPathPoint> computed;
    // A negative length means the case does not state one; the distances are still checked.
    double length;
  } cases[] = {
      {"straight closed returns to the start", MakePath(0, true, 4, {{0, 0, 100}, {10, 0, 50}}),
       {{0, 0, 100}, {10, 0, 50}, {0, 0, 100}}, 20},
      {"straight open", MakePath(0, false, 4, {{0, 0, 100}, {3, 4, 100}}), {{0, 0, 100}, {3, 4, 100}}, 5},
      {"any kind but 1 is straight", MakePath(7, false, 4, {{0, 0, 100}, {3, 4, 100}}),
       {{0, 0, 100}, {3, 4, 100}}, 5},
      {"no points", MakePath(0, true, 4, {}), {}, 0},
      {"smooth open with precision 0 keeps the ends",
       MakePath(1, false, 0, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}), {{0, 0, 100}, {100, 100, 100}},
       std::hypot(100, 100)},
      {"smooth open with two points has no curve", MakePath(1, false, 8, {{0, 0, 100}, {9, 0, 20}}),
       {{0, 0, 100}, {9, 0, 20}}, 9},
      {"smooth open, precision 1: the middle of the one curve",
       MakePath(1, false, 1, {{0, 0, 100}, {100, 0, 60}, {100, 100, 20}}),
       {{0, 0, 100}, {87.5, 12.5, 60}, {100, 100, 20}}, std::hypot(87.5, 12.5) + std::hypot(12.5, 87.5)},
      {"smooth open, precision 2 subdivides both halves",
       MakePath(1, false, 2, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}),
       {{0, 0, 100}, {71.875, 3.125, 100}, {87.5, 12.5, 100}, {96.875, 28.125, 100}, {100, 100, 100}}, -1},
      {"a short curve stops subdividing", MakePath(1, false, 8, {{0, 0, 100}, {2, 0, 100}, {2, 2, 100}}),
       {{0, 0, 100}, {1.75, 0.25, 100}, {2, 2, 100}}, -1},
      {"smooth closed with precision 0 computes nothing",
       MakePath(1, true, 0, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}), {}, 0},
      {"smooth closed square, precision 1: one point a corner, then the first again",
       MakePath(1, true, 1, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}}),
       {{87.5, 12.5, 100}, {87.5, 87.5, 100}, {12.5, 87.5, 100}, {12.5, 12.5, 100}, {87.5, 12.5, 100}}, 4 * 75},
      {"a stored negative precision computes no curve",
       MakePath(1, false, -3, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}), {{0, 0, 100}, {100, 100, 100}},
       std::hypot(100, 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Xys(c.path), c.computed);
    if (c.length >= 0) EXPECT_DOUBLE_EQ(c.path.Length(), c.length);
    double along = 0;
    for (size_t i = 0; i < c.path.Computed().size(); ++i) {
      if (i > 0)
        along += std::hypot(c.path.Computed()[i].X - c.path.Computed()[i - 1].X,
                            c.path.Computed()[i].Y - c.path.Computed()[i - 1].Y);
      // Each computed point must hold the sum of the straight pieces before it, starting from 0,
      // since positions along the path are found by distance.
      EXPECT_DOUBLE_EQ(c.path.Computed()[i].Distance, along);
    }
  }
}

TEST(PathCompute, StoredPrecisionBeyondEightIsBounded) {
  // A record may carry any precision; the curve must not grow without bound.
  CPath p = MakePath(1, false, 1000, {{0, 0, 100}, {1e12, 0, 100}, {1e12, 1e12, 100}});
  EXPECT_EQ(p.Precision(), 1000) << "kept as stored";
  // Eight levels of halving give 2^8 - 1 = 255 curve points, plus the two ends of the open path.
  // The huge coordinates keep the pieces long, so the rule that stops on short curves does not cut
  // the count first.
  EXPECT_EQ(p.Computed().size(), 2u + 255u);
}

// The position t is a fraction of the length, not of the number of points. The open path is 20
// long, so t = 0.75 lies 15 along: 5 into the second segment, at (10, 5), with speed halfway
// between 50 and 0. On the closed path the same distance lies on the way back to the start.
TEST(PathPosition, AlongThePolyline) {
  const CPath closed = MakePath(0, true, 4, {{0, 0, 100}, {10, 0, 50}});
  const CPath open = MakePath(0, false, 4, {{0, 0, 100}, {10, 0, 50}, {10, 10, 0}});
  const CPath single = MakePath(0, false, 4, {{5, 6, 70}});
  // Two points in one place give a length of 0, where a fraction of the length cannot be worked
  // out by division.
  const CPath still = MakePath(0, false, 4, {{5, 6, 70}, {5, 6, 10}});
  const CPath empty;
  const struct {
    const char* name;
    // The table refers to the paths declared above, so they have to outlive it.
    const CPath& path;
    double t;
    TPathPoint want;
  } cases[] = {
      {"closed, halfway is the far point", closed, 0.5, {10, 0, 50}},
      {"closed, a quarter", closed, 0.25, {5, 0, 75}},
      {"closed, three quarters on the way back", closed, 0.75, {5, 0, 75}},
      {"t = 0", closed, 0, {0, 0, 100}},
      {"t below 0 is clamped", closed, -3, {0, 0, 100}},
      {"t = 1 is the last point", open, 1, {10, 10, 0}},
      {"t above 1 is clamped", open, 7, {10, 10, 0}},
      {"open, halfway at the corner", open, 0.5, {10, 0, 50}},
      {"open, three quarters", open, 0.75, {10, 5, 25}},
      {"NaN is the start", open, std::numeric_limits<double>::quiet_NaN(), {0, 0, 100}},
      {"one point", single, 0.3, {5, 6, 70}},
      {"length 0 gives the first point", still, 0.8, {5, 6, 70}},
      {"no points", empty, 0.5, {0, 0, 100}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPathPoint got = c.path.PositionAt(c.t);
    EXPECT_DOUBLE_EQ(got.X, c.want.X);
    EXPECT_DOUBLE_EQ(got.Y, c.want.Y);
    EXPECT_DOUBLE_EQ(got.Speed, c.want.Speed);
    EXPECT_DOUBLE_EQ(c.path.XAt(c.t), c.want.X);
    EXPECT_DOUBLE_EQ(c.path.SpeedAt(c.t), c.want.Speed);
  }
}

TEST(PathEdit, SettersClampAndEveryChangeRecomputes) {
  CPath p;
  EXPECT_TRUE(p.Closed());
  EXPECT_EQ(p.Precision(), 4);
  p.SetPrecision(12);
  EXPECT_EQ(p.Precision(), 8);
  p.SetPrecision(-3);
  EXPECT_EQ(p.Precision(), 0);
  // Any kind but 1 becomes 0 in the setter, where a stored kind is kept.
  p.SetKind(5);
  EXPECT_EQ(p.PathKind(), 0);
  p.SetKind(1);
  EXPECT_EQ(p.PathKind(), 1);
  p.SetKind(0);

  EXPECT_EQ(p.AddPoint(0, 0, 100), 0);
  EXPECT_EQ(p.AddPoint(10, 0, 100), 1);
  // The closed path counts the way back, 10 + 10; opening it below leaves 10 without any other
  // call, so the setter itself recomputes.
  EXPECT_DOUBLE_EQ(p.Length(), 20);
  p.SetClosed(false);
  EXPECT_DOUBLE_EQ(p.Length(), 10);
  // A point goes in before the given index, and an index equal to the count appends. With four
  // points in place, 5 and -1 are both outside and change nothing.
  p.InsertPoint(1, 5, 5, 90);
  p.InsertPoint(3, 10, 10, 80);  // at the end
  p.InsertPoint(5, 1, 1, 1);     // past the end: nothing
  p.InsertPoint(-1, 1, 1, 1);
  ASSERT_EQ(p.PointCount(), 4);
  EXPECT_EQ(p.GetPoint(1), (TPathPoint{5, 5, 90}));
  EXPECT_EQ(p.GetPoint(3), (TPathPoint{10, 10, 80}));
  EXPECT_EQ(p.GetPoint(4), (TPathPoint{0, 0, 100}));
  EXPECT_EQ(p.GetPoint(-1), (TPathPoint{0, 0, 100}));
  p.ChangePoint(3, 10, 20, 70);
  p.ChangePoint(9, 1, 1, 1);
  EXPECT_EQ(p.GetPoint(3), (TPathPoint{10, 20, 70}));
  p.DeletePoint(1);
  p.DeletePoint(-1);
  // After the first deletion three points are left, so index 3 is now past the end and nothing is
  // removed.
  p.DeletePoint(3);
  ASSERT_EQ(p.PointCount(), 3);
  EXPECT_DOUBLE_EQ(p.Length(), 10 + 20);
  // Source and target are the same list, which grows while it is read; the three points must be
  // added once, giving six.
  p.Append(p);
  EXPECT_EQ(p.PointCount(), 6);
  p.ClearPoints();
  EXPECT_EQ(p.PointCount(), 0);
  EXPECT_DOUBLE_EQ(p.Length(), 0);

  CPath copy;
  copy.Assign(MakePath(1, false, 2, {{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}));
  EXPECT_EQ(copy.Computed().size(), 5u);
}

// The centre is the middle of the bounding box, not the average of the points: for x values 0, 4
// and 1 it is 2, so mirroring gives 4, 0 and 3. Rotating by 90 takes (1, 0) to (0, -1), which is
// counterclockwise on a screen where y grows downwards. Speeds stay with their points.
TEST(PathEdit, ShapeOperationsAboutTheCentre) {
  const struct {
    const char* name;
    void (*op)(CPath&);
    std::vector<TPathPoint> before, after;
  } cases[] = {
      {"rotate 90", [](CPath& p) { p.Rotate(90); }, {{1, 0, 100}, {-1, 0, 100}}, {{0, -1, 100}, {0, 1, 100}}},
      {"rotate about an off-origin centre", [](CPath& p) { p.Rotate(180); }, {{10, 10, 1}, {20, 30, 2}},
       {{20, 30, 1}, {10, 10, 2}}},
      {"mirror", [](CPath& p) { p.Mirror(); }, {{0, 0, 1}, {4, 1, 2}, {1, 7, 3}}, {{4, 0, 1}, {0, 1, 2}, {3, 7, 3}}},
      {"flip", [](CPath& p) { p.Flip(); }, {{0, 0, 1}, {4, 1, 2}, {1, 7, 3}}, {{0, 7, 1}, {4, 6, 2}, {1, 0, 3}}},
      {"scale", [](CPath& p) { p.Scale(2, -1); }, {{0, 0, 1}, {4, 2, 2}}, {{-2, 2, 1}, {6, 0, 2}}},
      {"shift", [](CPath& p) { p.Shift(3, -4); }, {{0, 0, 1}, {4, 2, 2}}, {{3, -4, 1}, {7, -2, 2}}},
      {"reverse", [](CPath& p) { p.Reverse(); }, {{0, 0, 1}, {4, 2, 2}, {5, 5, 3}},
       {{5, 5, 3}, {4, 2, 2}, {0, 0, 1}}},
      {"no points: nothing to do", [](CPath& p) { p.Rotate(33); }, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPath p = MakePath(0, false, 4, c.before);
    c.op(p);
    ASSERT_EQ(p.PointCount(), static_cast<int32_t>(c.after.size()));
    for (size_t i = 0; i < c.after.size(); ++i) {
      // Rotation goes through rounded sines and cosines, so coordinates are compared with a small
      // tolerance.
      EXPECT_NEAR(p.Points()[i].X, c.after[i].X, 1e-12);
      EXPECT_NEAR(p.Points()[i].Y, c.after[i].Y, 1e-12);
      EXPECT_EQ(p.Points()[i].Speed, c.after[i].Speed);
    }
    EXPECT_EQ(p.Computed().size(), c.after.size()) << "recomputed";
  }
}

// The number of samples is the length divided by 4, with halves rounded to the even number, and a
// strip has one vertex more than its samples. A length of 4000 gives 1000 samples and 1001
// vertices; the vertex where the strips meet is in both, hence 501 and 501.
TEST(PathDraw, LineStripsSampleEveryFourPixels) {
  const struct {
    const char* name;
    double length;
    std::vector<size_t> strips;  // vertices in each strip
  } cases[] = {
      {"length 8: two samples", 8, {3}},
      {"length 10: 2.5 rounds to 2", 10, {3}},
      {"length 6: 1.5 rounds to 2", 6, {3}},
      {"length 2: 0.5 rounds to 0, nothing drawn", 2, {}},
      {"a new strip after every 500th vertex", 4000, {501, 501}},
      {"the last strip is shorter", 4404, {501, 501, 102}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CPath p = MakePath(0, false, 4, {{0, 0, 100}, {c.length, 0, 100}});
    auto strips = p.LineStrips(0, 0, true);
    std::vector<size_t> sizes;
    for (const auto& s : strips) sizes.push_back(s.size());
    EXPECT_EQ(sizes, c.strips);
    // Strips share their joining vertex, or the drawn line would have a gap there.
    for (size_t i = 1; i < strips.size(); ++i) EXPECT_EQ(strips[i].front(), strips[i - 1].back());
  }
  CPath p = MakePath(0, false, 4, {{5, 7, 100}, {13, 7, 60}});
  // With false the path is moved so that its first point lands on the given position; with true,
  // further down, the position is added to the path's own coordinates, giving 105, 207.
  auto moved = p.LineStrips(100, 200, false);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0], (std::vector<TPathPoint>{{100, 200, 100}, {104, 200, 80}, {108, 200, 60}}));
  auto placed = p.LineStrips(100, 200, true);
  EXPECT_EQ(placed[0].front(), (TPathPoint{105, 207, 100}));
}

TEST(PathRecord, RoundTripAndBrokenRecords) {
  // Precision 11 is more than the setter would allow, and infinity is a value that still compares
  // equal to itself after the trip.
  CPath want = MakePath(1, false, 11, {{1.5, -2.25, 100}, {std::numeric_limits<double>::infinity(), 0, -0.0}});
  CStream s;
  WritePath(s, want);
  s.SetPosition(0);
  CPath got;
  ASSERT_TRUE(ReadPath(s, got));
  EXPECT_EQ(got.PathKind(), 1);
  EXPECT_FALSE(got.Closed());
  EXPECT_EQ(got.Precision(), 11) << "taken as stored";
  EXPECT_EQ(got.Points(), want.Points());
  EXPECT_EQ(s.Remaining(), 0u);

  // Count and number of points are separate, so a record can claim more points than it holds. Each
  // point takes three reals.
  auto record = [](int32_t version, int32_t count, size_t points) {
    CStream r;
    r.WriteInteger(version);
    r.WriteInteger(0);
    r.WriteBoolean(true);
    r.WriteInteger(4);
    r.WriteInteger(count);
    for (size_t i = 0; i < points * 3; ++i) r.WriteReal(1);
    r.SetPosition(0);
    return r;
  };
  const struct {
    const char* name;
    CStream record;
  } bad[] = {
      {"version 529", record(529, 1, 1)},
      {"negative count", record(530, -1, 1)},
      {"count past the end", record(530, 200000000, 1)},
      {"points cut short", record(530, 2, 1)},
  };
  // Each case is copied because reading moves the stream's position and the table is constant.
  for (auto c : bad) {
    SCOPED_TRACE(c.name);
    CPath kept = want;
    EXPECT_FALSE(ReadPath(c.record, kept));
    // A failed read must leave the target path as it was, even when the failure comes after the
    // header.
    EXPECT_EQ(kept.Points(), want.Points());
  }
  // The same helper with sound values is accepted, so the refusals above come from the values
  // changed.
  CStream ok = record(530, 1, 1);
  EXPECT_TRUE(ReadPath(ok, got));
}

}  // namespace
}  // namespace vorlan
