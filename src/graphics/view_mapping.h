#pragma once
// The arithmetic of views: following an instance inside borders and at a
// limited speed, and turning region (port) points into room points and back
// through rotated and scaled views. Pure functions over plain records so
// that the room drawing, the mouse functions and tests share them.
#include <array>
#include <cstdint>

namespace vorlan {

struct CView;

// One view as the mouse sees it: what it showed when the room was last
// drawn.
struct RViewMouseEntry {
  bool Active = false;
  double XView = 0, YView = 0, WView = 0, HView = 0;
  double XPort = 0, YPort = 0, WPort = 0, HPort = 0;
  double Angle = 0;
};

// Only entries 0..7 are ever filled (one per view); the rest exist so that
// the search from the top keeps its shape.
struct RViewMouseMap {
  std::array<RViewMouseEntry, 32> Entries{};
  int32_t ActiveCount() const;
  void Deactivate(int32_t entry);
  void Fill(int32_t entry, const CView& view);
};

// Moves a view so that the point (ix, iy) (the followed instance's
// position, already rounded) stays inside its borders, then keeps it inside
// the room and limits the move to the view's speeds.
void FollowPoint(CView& view, int32_t ix, int32_t iy, int32_t roomWidth, int32_t roomHeight);

// A region point to a room point through one view. A view with a zero-sized
// port gives the region point back.
void PortToRoom(const RViewMouseEntry& entry, int32_t mx, int32_t my, int32_t& x, int32_t& y);
// A room point to a region point through one view; false (the point only
// rounded) when the view has no size.
bool RoomToPortPoint(const RViewMouseEntry& entry, double x, double y, int32_t& px, int32_t& py);
// A region point to a room point through the view under it: entries are
// tried from the top; the first whose view rectangle holds the answer wins,
// else the answer of the lowest active entry. Without active entries the
// region point itself.
void ViewsPortToRoom(const RViewMouseMap& map, int32_t mx, int32_t my, int32_t& x, int32_t& y);

}  // namespace vorlan
