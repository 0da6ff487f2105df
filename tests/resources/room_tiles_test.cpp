// Tile operations of rooms: lookups by point, id and depth, deleting,
// layers and the depth order.
#include <gtest/gtest.h>

#include <cmath>

#include "resources/room.h"

namespace vorlan {
namespace {

// Builds rooms of plain tiles through AddTile and checks lookups, deletion, layer changes and
// sorting on the room's tile list. Most tests start from FourTiles and identify tiles by id, since
// deleting or sorting changes the index a tile has. Lookup by point and deletion by point follow
// different rules for edges and for depth 0, so one cannot stand in for the other. The id counter
// belongs to the caller: AddTile raises it and gives the new tile the raised value.
RTile Tile(double x, double y, int32_t w, int32_t h, double depth) {
  RTile t;
  t.X = x;
  t.Y = y;
  t.Width = w;
  t.Height = h;
  t.Depth = depth;
  return t;
}

// Tile ids 11..14: a background tile, a foreground tile, one of depth 0
// and a second background tile overlapping the first.
CRoom FourTiles() {
  CRoom r;
  int32_t last = 10;
  r.AddTile(Tile(0, 0, 10, 10, 5), last);
  r.AddTile(Tile(20, 0, 10, 10, -5), last);
  r.AddTile(Tile(40, 0, 10, 10, 0), last);
  r.AddTile(Tile(5, 5, 10, 10, 5), last);
  return r;
}

// Keeps list order, so a comparison checks which tiles remain and also the order they are in.
std::vector<int32_t> Ids(const CRoom& r) {
  std::vector<int32_t> ids;
  for (const RTile& t : r.Tiles) ids.push_back(t.Id);
  return ids;
}

// An area includes its left and top edges but not its right and bottom ones: tile 11 covers 0 up
// to, not including, 10. At (7, 7) tiles 11 and 14 both hold the point and the earlier one in the
// list is returned.
TEST(RoomTiles, FindTileAtHalfOpenAreasByLayer) {
  struct Case {
    const char* what;
    double x, y;
    bool foreground;
    int32_t want_id;  // -1: none
  };
  const Case cases[] = {
      {"top-left corner", 0, 0, false, 11},
      {"inside, first in list order wins", 7, 7, false, 11},
      {"only the later tile", 12, 12, false, 14},
      {"right edge is outside", 10, 3, false, -1},
      {"bottom edge is outside", 3, 10, false, -1},
      {"just inside the right edge", 9.999, 3, false, 11},
      {"foreground tile as foreground", 25, 5, true, 12},
      {"foreground tile is not background", 25, 5, false, -1},
      {"background tile is not foreground", 3, 3, true, -1},
      {"depth 0 is background", 45, 5, false, 13},
      {"depth 0 is not foreground", 45, 5, true, -1},
      {"left of everything", -1, 0, false, -1},
  };
  for (const Case& c : cases) {
    CRoom r = FourTiles();
    int32_t index = r.FindTileAt(c.x, c.y, c.foreground);
    EXPECT_EQ(index < 0 ? -1 : r.Tiles[static_cast<size_t>(index)].Id, c.want_id) << c.what;
    // LastFoundTile is compared on a hit only; these cases do not fix what a miss leaves in it.
    if (index >= 0) {
      EXPECT_EQ(r.LastFoundTile, index) << c.what;
    }
  }
}

// Here the right and bottom edges count as inside and every match goes, not just the first: at
// (10, 10) both tile 11, which ends there, and tile 14, which spans 5 to 15, are removed.
TEST(RoomTiles, DeleteTilesAtIncludesEdgesAndDepthZeroInBothModes) {
  struct Case {
    const char* what;
    double x, y;
    bool foreground;
    std::vector<int32_t> left;
  };
  const Case cases[] = {
      {"right edge is inside", 10, 3, false, {12, 13, 14}},
      {"bottom-right corner", 10, 10, false, {12, 13}},
      {"foreground only", 25, 10, true, {11, 13, 14}},
      {"foreground spares background", 5, 5, true, {11, 12, 13, 14}},
      {"depth 0 as foreground", 50, 10, true, {11, 12, 14}},
      {"depth 0 as background", 40, 0, false, {11, 12, 14}},
      {"nothing there", 100, 100, false, {11, 12, 13, 14}},
  };
  for (const Case& c : cases) {
    CRoom r = FourTiles();
    r.DeleteTilesAt(c.x, c.y, c.foreground);
    EXPECT_EQ(Ids(r), c.left) << c.what;
  }
}

TEST(RoomTiles, IdsComeFromTheCounterAndAreFoundAgain) {
  CRoom r;
  int32_t last = 10000007;  // the last tile id of the game file
  EXPECT_EQ(r.AddTile(Tile(0, 0, 1, 1, 0), last), 10000008);
  EXPECT_EQ(r.AddTile(Tile(0, 0, 1, 1, 0), last), 10000009);
  EXPECT_EQ(last, 10000009);
  EXPECT_EQ(r.LastFoundTile, 1);
  EXPECT_EQ(r.FindTileById(10000008), 0);
  EXPECT_EQ(r.LastFoundTile, 0);
  EXPECT_EQ(r.FindTileById(10000008), 0) << "through the cache";
  EXPECT_EQ(r.FindTileById(5), -1);
  // Tile 10000009 moves from index 1 to index 0, so a remembered index must be checked against the
  // id now stored there.
  r.DeleteTile(0);
  EXPECT_EQ(r.FindTileById(10000008), -1) << "a stale cache entry is not trusted";
  EXPECT_EQ(r.FindTileById(10000009), 0);
  r.DeleteTile(7);  // outside the list: nothing
  EXPECT_EQ(r.Tiles.size(), 1u);
  r.ClearTiles();
  EXPECT_TRUE(r.Tiles.empty());
  EXPECT_EQ(r.FindTileById(10000009), -1);
}

TEST(RoomTiles, LayerOperationsTouchExactlyOneDepth) {
  CRoom r = FourTiles();
  r.HideTileLayer(5);
  EXPECT_FALSE(r.Tiles[0].Visible);
  EXPECT_TRUE(r.Tiles[1].Visible);
  EXPECT_FALSE(r.Tiles[3].Visible);
  r.ShowTileLayer(5);
  EXPECT_TRUE(r.Tiles[0].Visible && r.Tiles[3].Visible);
  // Tile 11 moves from (0, 0) to (100, -1) and tile 14 from (5, 5) to (105, 4); the point lookups
  // below rely on these positions.
  r.ShiftTileLayer(5, 100, -1);
  EXPECT_EQ(r.Tiles[0].X, 100);
  EXPECT_EQ(r.Tiles[3].Y, 4);
  EXPECT_EQ(r.Tiles[1].X, 20);
  EXPECT_EQ(r.FindTileInLayerAt(5, 100, -1), 0);
  EXPECT_EQ(r.FindTileInLayerAt(5, 110, 0), -1) << "half-open";
  EXPECT_EQ(r.FindTileInLayerAt(-5, 100, 0), -1);
  // Layers are matched by exact depth, so afterwards layer 5 is empty and the calls below must
  // name 5.5.
  r.SetTileLayerDepth(5, 5.5);
  EXPECT_EQ(r.Tiles[0].Depth, 5.5);
  EXPECT_EQ(r.FindTileInLayerAt(5, 100, 0), -1);
  r.DeleteTilesInLayerAt(5.5, 110, 9);
  // The first tile's right edge is outside; the second, now at (105, 4), holds the point.
  EXPECT_EQ(Ids(r), (std::vector<int32_t>{11, 12, 13}));
  r.DeleteTileLayer(5.5);
  EXPECT_EQ(Ids(r), (std::vector<int32_t>{12, 13}));
}

TEST(RoomTiles, SortByDepthIsStableDeepestFirst) {
  CRoom r;
  int32_t last = 0;
  // Ids 1 to 7 follow the list. NaN compares false with every number, so a plain "greater than" is
  // no valid sort order here; tile 5 is expected last, and the equal depths of tiles 2 and 4, and
  // of 1 and 6, keep their order.
  for (double depth : {0.0, 10.0, -3.0, 10.0, std::nan(""), 0.0, 7.5}) r.AddTile(Tile(0, 0, 1, 1, depth), last);
  r.SortTilesByDepth();
  EXPECT_EQ(Ids(r), (std::vector<int32_t>{2, 4, 7, 1, 6, 3, 5}));
  CRoom sorted = r;
  r.SortTilesByDepth();
  EXPECT_EQ(Ids(r), Ids(sorted));
}

}  // namespace
}  // namespace vorlan
