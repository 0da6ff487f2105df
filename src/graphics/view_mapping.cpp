/*
 * Converts positions between the room and the screen region through views, and moves views after a
 * followed point. FollowPoint treats both axes alike: find the goal from the borders, keep it in
 * the room, then limit the speed. PortToRoom and RoomToPortPoint are opposite mappings that scale
 * first and then turn around the centre, and ViewsPortToRoom picks the view to use from the filled
 * entries of the map.
 */
#include "graphics/view_mapping.h"

#include <cmath>

#include "base/numbers.h"
#include "resources/room.h"

namespace vorlan {

namespace {

constexpr double kStraight = 0.01;  // degrees below which a view is not turned

// One axis of FollowPoint: position, size, border and the point.
int32_t FollowAxis(int32_t pos, int32_t size, int32_t border, int32_t point) {
  // Borders that meet in the middle leave no free zone, so the view centres on the point. The
  // doubling is done in 64 bits because a large border would overflow.
  if (2 * static_cast<int64_t>(border) >= size) return point - size / 2;
  if (point - border < pos) return point - border;
  // With a position of 0, size 320 and border 32, a point at 300 moves the view to 12.
  if (pos + size < point + border) return point + border - size;
  return pos;
}

int32_t LimitAxis(int32_t pos, int32_t size, int32_t roomSize) {
  if (pos < 0) pos = 0;
  // Applied after the left limit and so wins over it: a view of 320 in a room of 300 ends at -20.
  if (roomSize < pos + size) pos = roomSize - size;
  return pos;
}

int32_t LimitSpeed(int32_t old, int32_t goal, int32_t speed) {
  // A negative speed means no limit, while 0 holds the view still.
  if (speed < 0) return goal;
  if (goal > old + speed) return old + speed;
  if (goal < old - speed) return old - speed;
  return goal;
}

}  // namespace

int32_t RViewMouseMap::ActiveCount() const {
  int32_t n = 0;
  for (const RViewMouseEntry& e : Entries) n += e.Active ? 1 : 0;
  return n;
}

void RViewMouseMap::Deactivate(int32_t entry) {
  if (entry >= 0 && entry < static_cast<int32_t>(Entries.size())) Entries[static_cast<size_t>(entry)].Active = false;
}

void RViewMouseMap::Fill(int32_t entry, const CView& v) {
  if (entry < 0 || entry >= static_cast<int32_t>(Entries.size())) return;
  Entries[static_cast<size_t>(entry)] = RViewMouseEntry{true,       double(v.XView), double(v.YView), double(v.WView),
                                                        double(v.HView), double(v.XPort), double(v.YPort),
                                                        double(v.WPort), double(v.HPort), v.Angle};
}

void FollowPoint(CView& view, int32_t ix, int32_t iy, int32_t roomWidth, int32_t roomHeight) {
  int32_t nx = FollowAxis(view.XView, view.WView, view.HBorder, ix);
  int32_t ny = FollowAxis(view.YView, view.HView, view.VBorder, iy);
  nx = LimitAxis(nx, view.WView, roomWidth);
  ny = LimitAxis(ny, view.HView, roomHeight);
  // The speed limit comes last, so a view outside the room returns gradually instead of jumping.
  view.XView = LimitSpeed(view.XView, nx, view.HSpeed);
  view.YView = LimitSpeed(view.YView, ny, view.VSpeed);
}

void PortToRoom(const RViewMouseEntry& e, int32_t mx, int32_t my, int32_t& x, int32_t& y) {
  if (e.WPort == 0 || e.HPort == 0) {
    x = mx;
    y = my;
    return;
  }
  // Distance from the port's edge, scaled to room units: 100 pixels into a port 640 wide that
  // shows 320 gives 50.
  const double t1 = (mx - e.XPort) * e.WView / e.WPort;
  const double t2 = (my - e.YPort) * e.HView / e.HPort;
  if (std::fabs(e.Angle) < kStraight) {
    x = RoundToInt(e.XView + t1);
    y = RoundToInt(e.YView + t2);
    return;
  }
  const double u = t1 - e.WView / 2;
  const double w = t2 - e.HView / 2;
  // The opposite sign to RoomToPortPoint, which undoes the view's turn.
  const double a = -e.Angle * M_PI / 180.0;
  x = RoundToInt(e.XView + e.WView / 2 + u * std::cos(a) + w * std::sin(a));
  y = RoundToInt(e.YView + e.HView / 2 - u * std::sin(a) + w * std::cos(a));
}

bool RoomToPortPoint(const RViewMouseEntry& e, double x, double y, int32_t& px, int32_t& py) {
  if (e.WView == 0 || e.HView == 0) {
    px = RoundToInt(x);
    py = RoundToInt(y);
    return false;
  }
  const double t1 = (x - e.XView) * e.WPort / e.WView;
  const double t2 = (y - e.YView) * e.HPort / e.HView;
  if (std::fabs(e.Angle) < kStraight) {
    px = RoundToInt(e.XPort + t1);
    py = RoundToInt(e.YPort + t2);
    return true;
  }
  const double u = t1 - e.WPort / 2;
  const double w = t2 - e.HPort / 2;
  const double a = e.Angle * M_PI / 180.0;
  px = RoundToInt(e.XPort + e.WPort / 2 + u * std::cos(a) + w * std::sin(a));
  py = RoundToInt(e.YPort + e.HPort / 2 - u * std::sin(a) + w * std::cos(a));
  return true;
}

void ViewsPortToRoom(const RViewMouseMap& map, int32_t mx, int32_t my, int32_t& x, int32_t& y) {
  // The answer when no entry is active.
  x = mx;
  y = my;
  for (int32_t i = static_cast<int32_t>(map.Entries.size()) - 1; i >= 0; --i) {
    const RViewMouseEntry& e = map.Entries[static_cast<size_t>(i)];
    if (!e.Active) continue;
    PortToRoom(e, mx, my, x, y);
    // If no rectangle holds its answer, x and y keep the last one computed. The rectangle is
    // tested unturned, with its right and bottom edges excluded.
    if (e.XView <= x && x < e.XView + e.WView && e.YView <= y && y < e.YView + e.HView) return;
  }
}

}  // namespace vorlan
