// View arithmetic: following inside borders and at limited speeds, and the
// mouse through scaled and rotated views.
#include <gtest/gtest.h>

#include "graphics/view_mapping.h"
#include "resources/room.h"

namespace vorlan {
namespace {

// Checks the arithmetic that moves a view after a point and carries the mouse between window and
// room coordinates. Table rows pair an input view or entry, built by the View and Entry helpers,
// with results worked out by hand, and the row's text names it on failure. Later tests send points
// through RoomToPortPoint and back through PortToRoom, then let ViewsPortToRoom choose among the
// entries of one map that is changed step by step.
struct FollowCase {
  const char* what;
  CView view;
  int32_t ix, iy;
  int32_t roomW, roomH;
  int32_t wantX, wantY;
};

// The speeds default to -1, which lets the view jump the whole distance, so rows about borders see
// the full move after one call.
CView View(int32_t x, int32_t y, int32_t w, int32_t h, int32_t hborder, int32_t vborder, int32_t hspeed = -1,
           int32_t vspeed = -1) {
  CView v;
  v.Visible = true;
  v.XView = x;
  v.YView = y;
  v.WView = w;
  v.HView = h;
  v.HBorder = hborder;
  v.VBorder = vborder;
  v.HSpeed = hspeed;
  v.VSpeed = vspeed;
  return v;
}

TEST(FollowPoint, Table) {
  // A crossed border puts the point exactly on it: on the left 120 - 32 = 88, on the right 290 +
  // 32 - 200 = 122. The room limits come after that: 990 + 32 - 200 = 822 is cut to 1000 - 200 =
  // 800. The right limit wins over the left one, so a 640 wide view in a 400 wide room ends at 400
  // - 640 = -240. Speed 4 cuts a wanted move of 200 to 4.
  const FollowCase cases[] = {
      {"inside the borders: no move", View(100, 100, 200, 150, 32, 32), 200, 170, 1000, 1000, 100, 100},
      {"past the left border", View(100, 100, 200, 150, 32, 32), 120, 170, 1000, 1000, 88, 100},
      {"past the right border", View(100, 100, 200, 150, 32, 32), 290, 170, 1000, 1000, 122, 100},
      {"past the top and bottom borders", View(100, 100, 200, 150, 32, 40), 200, 245, 1000, 1000, 100, 135},
      {"border half the width centres", View(0, 0, 200, 150, 100, 75), 500, 400, 1000, 1000, 400, 325},
      {"room's left and top edges", View(50, 50, 200, 150, 32, 32), 10, 10, 1000, 1000, 0, 0},
      {"room's right edge", View(700, 0, 200, 150, 32, 32), 990, 20, 1000, 1000, 800, 0},
      {"view wider than the room ends negative", View(0, 0, 640, 480, 32, 32), 200, 200, 400, 480, -240, 0},
      {"speed 4 moves 4 a step", View(0, 0, 200, 150, 32, 32, 4, 4), 368, 200, 2000, 2000, 4, 4},
      {"speed 4 backwards", View(500, 500, 200, 150, 32, 32, 4, 4), 300, 300, 2000, 2000, 496, 496},
      {"speed -1 jumps", View(0, 0, 200, 150, 32, 32, -1, -1), 368, 200, 2000, 2000, 200, 82},
      {"speed 0 never moves", View(0, 0, 200, 150, 32, 32, 0, 0), 368, 200, 2000, 2000, 0, 0},
  };
  for (const FollowCase& c : cases) {
    // FollowPoint changes the view in place, so each row works on a copy of its constant input.
    CView v = c.view;
    FollowPoint(v, c.ix, c.iy, c.roomW, c.roomH);
    EXPECT_EQ(v.XView, c.wantX) << c.what;
    EXPECT_EQ(v.YView, c.wantY) << c.what;
  }
}

RViewMouseEntry Entry(double xv, double yv, double wv, double hv, double xp, double yp, double wp, double hp,
                      double angle = 0) {
  return RViewMouseEntry{true, xv, yv, wv, hv, xp, yp, wp, hp, angle};
}

struct MouseCase {
  const char* what;
  RViewMouseEntry e;
  int32_t mx, my;
  int32_t wantX, wantY;
};

TEST(PortToRoom, Table) {
  // The mouse is taken relative to the port, scaled by view size over port size and added to the
  // view's corner; an angle then turns it about the view's centre. At 90 degrees, (150, 100) lies
  // 50 right of the centre (100, 100) and ends 50 below it, at (100, 150).
  const MouseCase cases[] = {
      {"same size, moved", Entry(100, 50, 320, 240, 0, 0, 320, 240), 10, 20, 110, 70},
      {"port offset", Entry(0, 0, 320, 240, 320, 0, 320, 240), 330, 20, 10, 20},
      {"port twice the view", Entry(0, 0, 320, 240, 0, 0, 640, 480), 101, 51, 50, 26},  // 50.5, 25.5: ties even
      {"view twice the port", Entry(0, 0, 640, 480, 0, 0, 320, 240), 10, 10, 20, 20},
      {"zero port width gives the region point", Entry(0, 0, 320, 240, 0, 0, 0, 240), 7, 9, 7, 9},
      {"turned 90 degrees", Entry(0, 0, 200, 200, 0, 0, 200, 200, 90), 150, 100, 100, 150},
      {"turned 90 degrees, centre stays", Entry(0, 0, 200, 200, 0, 0, 200, 200, 90), 100, 100, 100, 100},
      {"turned 180 degrees", Entry(0, 0, 200, 100, 0, 0, 200, 100, 180), 20, 10, 180, 90},
      {"tiny angle counts as straight", Entry(0, 0, 200, 200, 0, 0, 200, 200, 0.005), 150, 100, 150, 100},
  };
  for (const MouseCase& c : cases) {
    // No row expects -1, so an output that PortToRoom left unwritten would fail the comparison.
    int32_t x = -1, y = -1;
    PortToRoom(c.e, c.mx, c.my, x, y);
    EXPECT_EQ(x, c.wantX) << c.what;
    EXPECT_EQ(y, c.wantY) << c.what;
  }
}

TEST(RoomToPortPoint, IsTheInverseOfPortToRoom) {
  const RViewMouseEntry entries[] = {
      Entry(100, 50, 320, 240, 0, 0, 320, 240),     Entry(0, 0, 320, 240, 320, 10, 640, 480),
      Entry(40, 30, 200, 200, 10, 10, 200, 200, 90), Entry(40, 30, 200, 100, 10, 10, 400, 200, 180),
      Entry(0, 0, 300, 300, 0, 0, 300, 300, 30),
  };
  for (const RViewMouseEntry& e : entries) {
    for (int32_t rx : {0, 37, 150}) {
      for (int32_t ry : {0, 61, 99}) {
        int32_t px = 0, py = 0;
        // The offsets stay inside each entry's view, and they are added to the view's corner
        // because RoomToPortPoint takes room coordinates.
        ASSERT_TRUE(RoomToPortPoint(e, e.XView + rx, e.YView + ry, px, py));
        int32_t bx = 0, by = 0;
        PortToRoom(e, px, py, bx, by);
        // Rounding to port pixels loses at most a scale's worth.
        EXPECT_NEAR(bx, e.XView + rx, 1.0 + e.WView / e.WPort) << "angle " << e.Angle;
        EXPECT_NEAR(by, e.YView + ry, 1.0 + e.HView / e.HPort) << "angle " << e.Angle;
      }
    }
  }
  int32_t px = 0, py = 0;
  // A view of zero width cannot be scaled, so the call returns false yet still writes both
  // outputs.
  EXPECT_FALSE(RoomToPortPoint(Entry(0, 0, 0, 100, 0, 0, 100, 100), 3.6, 4.5, px, py));
  EXPECT_EQ(px, 4);
  EXPECT_EQ(py, 4);  // only rounded, ties to even
}

TEST(ViewsPortToRoom, ThroughTheViewUnderTheMouse) {
  RViewMouseMap map;
  int32_t x = 0, y = 0;
  ViewsPortToRoom(map, 12, 34, x, y);  // no views: the region point
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 34);

  // Two ports side by side showing different parts of the room.
  map.Entries[0] = Entry(0, 0, 320, 480, 0, 0, 320, 480);
  // The second port starts at window x 320 and shows the room from x 1000, so mouse x 330 is 10
  // into it and gives 1010.
  map.Entries[1] = Entry(1000, 0, 320, 480, 320, 0, 320, 480);
  ViewsPortToRoom(map, 10, 10, x, y);
  EXPECT_EQ(x, 10);
  ViewsPortToRoom(map, 330, 10, x, y);
  EXPECT_EQ(x, 1010);

  // Overlapping ports: the higher view wins where its view holds the point.
  map.Entries[1] = Entry(500, 0, 320, 480, 0, 0, 320, 480);
  ViewsPortToRoom(map, 10, 10, x, y);
  EXPECT_EQ(x, 510);

  // Outside every view: the answer of the lowest active view.
  map.Entries[0] = Entry(0, 0, 100, 100, 0, 0, 100, 100);
  map.Entries[1] = Entry(500, 0, 100, 100, 0, 0, 100, 100);
  // At x 200 the mouse is past both 100 wide views. Entry 0 answers with its own mapping carried
  // on beyond its edge, not with a clamped value.
  ViewsPortToRoom(map, 200, 10, x, y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(map.ActiveCount(), 2);
  map.Deactivate(0);
  // With entry 0 inactive, entry 1 is the lowest active one and gives 500 + 200 = 700.
  ViewsPortToRoom(map, 200, 10, x, y);
  EXPECT_EQ(x, 700);
}

}  // namespace
}  // namespace vorlan
