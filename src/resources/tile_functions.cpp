// tile_* built-in functions: the tiles of the running room, found by id.
#include "resources/resource_function_support.h"
#include "runtime/game_loop.h"

namespace vorlan::resfn {

namespace {

using Args = const RValue*;

// The running room (a stand-in between rooms).
CRoom& Room(CInstance& self) { return self.runner().Loop().RoomSettings(); }

// The tile with that id; null after reporting when there is none.
RTile* Tile(CInstance& self, const RValue& id) {
  // The result points into the room's own list, so writing through it changes the running room
  // directly.
  CRoom& room = Room(self);
  const int32_t index = room.FindTileById(Int(id));
  if (index < 0) {
    Error(self, "Tile does not exist.");
    return nullptr;
  }
  return &room.Tiles[size_t(index)];
}

// Turns a plain field reader into a built-in function, with the reader fixed at compile time so
// that the table can hold an ordinary function pointer. For an unknown tile the error is reported
// and r is not written.
template <double (*Field)(const RTile&)>
void Getter(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (const RTile* t = Tile(self, a[0])) r.SetReal(Field(*t));
}
double XOf(const RTile& t) { return t.X; }
double YOf(const RTile& t) { return t.Y; }
double LeftOf(const RTile& t) { return t.Left; }
double TopOf(const RTile& t) { return t.Top; }
double WidthOf(const RTile& t) { return t.Width; }
double HeightOf(const RTile& t) { return t.Height; }
double DepthOf(const RTile& t) { return t.Depth; }
double VisibleOf(const RTile& t) { return t.Visible ? 1 : 0; }
double XScaleOf(const RTile& t) { return t.XScale; }
double YScaleOf(const RTile& t) { return t.YScale; }
double BlendOf(const RTile& t) { return t.Blend; }
double AlphaOf(const RTile& t) { return t.Alpha; }
double BackgroundOf(const RTile& t) { return t.Background; }

// The counterpart for writing. The id is consumed here and the rest is passed on as a + 1, so the
// setters below count their own arguments from 0: in tile_set_scale the x scale is a[1] for the
// script call and a[0] in SetScale.
template <void (*Set)(RTile&, Args)>
void Setter(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (RTile* t = Tile(self, a[0])) Set(*t, a + 1);
}
void SetVisible(RTile& t, Args a) { t.Visible = Flag(a[0]); }
// The region is stored through Int, while position, scale, depth and alpha go through Real.
void SetRegion(RTile& t, Args a) {
  t.Left = Int(a[0]);
  t.Top = Int(a[1]);
  t.Width = Int(a[2]);
  t.Height = Int(a[3]);
}
void SetPosition(RTile& t, Args a) {
  t.X = Real(a[0]);
  t.Y = Real(a[1]);
}
void SetDepth(RTile& t, Args a) { t.Depth = Real(a[0]); }
void SetScale(RTile& t, Args a) {
  t.XScale = Real(a[0]);
  t.YScale = Real(a[1]);
}
void SetBlend(RTile& t, Args a) { t.Blend = Int(a[0]); }
void SetAlpha(RTile& t, Args a) { t.Alpha = Real(a[0]); }

// Without a game no background exists, so a true result also tells the caller that Game(self) is
// not null.
bool BackgroundExists(CInstance& self, const RValue& index) {
  GameData* game = Game(self);
  return game != nullptr && game->Backgrounds.Exists(Int64(index));
}

void F_tile_set_background(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  // Written out instead of using Setter because checking the background needs self, which a setter
  // does not receive. The tile is looked up first, so when both are unknown the tile is the one
  // reported, and the old background stays in place on either error.
  RTile* t = Tile(self, a[0]);
  if (t == nullptr) return;
  if (!BackgroundExists(self, a[1])) return Error(self, "Background does not exist.");
  t->Background = Int(a[1]);
}

void F_tile_add(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  // Checked before anything is built, so a refused call adds no tile and leaves r alone. Passing
  // the check also makes the use of Game(self) at the end valid.
  if (!BackgroundExists(self, a[0])) return Error(self, "Background does not exist.");
  RTile tile;
  tile.Background = Int(a[0]);
  tile.Left = Int(a[1]);
  tile.Top = Int(a[2]);
  tile.Width = Int(a[3]);
  tile.Height = Int(a[4]);
  tile.X = Real(a[5]);
  tile.Y = Real(a[6]);
  tile.Depth = Real(a[7]);
  // The id counter handed over belongs to the game and not to the room. The script receives what
  // AddTile returns. Fields not assigned above, such as scale and blend, keep the defaults of
  // RTile.
  r.SetReal(Room(self).AddTile(tile, Game(self)->LastTileId));
}

void F_tile_exists(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  // Asks the room directly and not through Tile, because an unknown id is an ordinary answer here
  // and must not raise an error.
  r.SetReal(Room(self).FindTileById(Int(a[0])) >= 0 ? 1 : 0);
}

void F_tile_delete(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  CRoom& room = Room(self);
  // Tile would give a pointer, but DeleteTile wants the index, so the lookup and its error are
  // repeated here.
  const int32_t index = room.FindTileById(Int(a[0]));
  if (index < 0) return Error(self, "Tile does not exist.");
  room.DeleteTile(index);
}

void F_tile_find(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  CRoom& room = Room(self);
  const int32_t index = room.FindTileAt(Int(a[0]), Int(a[1]), Flag(a[2]));
  // No tile at the position gives 0, unlike tile_layer_find, which gives -1. Scripts can tell the
  // two apart, so keep them different.
  r.SetReal(index >= 0 ? room.Tiles[size_t(index)].Id : 0);
}

void F_tile_delete_at(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  Room(self).DeleteTilesAt(Int(a[0]), Int(a[1]), Flag(a[2]));
}

// The layer functions take the layer as a real number, the same conversion that sets a tile's
// Depth, and leave all the work to the room. They report no error of their own.
void F_tile_layer_hide(CInstance& self, CInstance&, int32_t, RValue&, Args a) { Room(self).HideTileLayer(Real(a[0])); }
void F_tile_layer_show(CInstance& self, CInstance&, int32_t, RValue&, Args a) { Room(self).ShowTileLayer(Real(a[0])); }
void F_tile_layer_delete(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  Room(self).DeleteTileLayer(Real(a[0]));
}
void F_tile_layer_shift(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  Room(self).ShiftTileLayer(Real(a[0]), Real(a[1]), Real(a[2]));
}
void F_tile_layer_find(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  CRoom& room = Room(self);
  // The layer comes first and the position after it, both as reals, whereas tile_find converts its
  // position with Int.
  const int32_t index = room.FindTileInLayerAt(Real(a[0]), Real(a[1]), Real(a[2]));
  r.SetReal(index >= 0 ? room.Tiles[size_t(index)].Id : -1);
}
void F_tile_layer_delete_at(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  Room(self).DeleteTilesInLayerAt(Real(a[0]), Real(a[1]), Real(a[2]));
}
void F_tile_layer_depth(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  Room(self).SetTileLayerDepth(Real(a[0]), Real(a[1]));
}

// The last number is the argument count. The functions read their arguments without looking at the
// count they are passed, so it must cover the highest index used: tile_add reads a[0] to a[7] and
// needs 8, and a setter needs one more than its own arguments for the id.
const FunctionTableEntry kTable[] = {
    {"tile_get_x", Getter<XOf>, 1},
    {"tile_get_y", Getter<YOf>, 1},
    {"tile_get_left", Getter<LeftOf>, 1},
    {"tile_get_top", Getter<TopOf>, 1},
    {"tile_get_width", Getter<WidthOf>, 1},
    {"tile_get_height", Getter<HeightOf>, 1},
    {"tile_get_depth", Getter<DepthOf>, 1},
    {"tile_get_visible", Getter<VisibleOf>, 1},
    {"tile_get_xscale", Getter<XScaleOf>, 1},
    {"tile_get_yscale", Getter<YScaleOf>, 1},
    {"tile_get_blend", Getter<BlendOf>, 1},
    {"tile_get_alpha", Getter<AlphaOf>, 1},
    {"tile_get_background", Getter<BackgroundOf>, 1},
    {"tile_set_visible", Setter<SetVisible>, 2},
    {"tile_set_background", F_tile_set_background, 2},
    {"tile_set_region", Setter<SetRegion>, 5},
    {"tile_set_position", Setter<SetPosition>, 3},
    {"tile_set_depth", Setter<SetDepth>, 2},
    {"tile_set_scale", Setter<SetScale>, 3},
    {"tile_set_blend", Setter<SetBlend>, 2},
    {"tile_set_alpha", Setter<SetAlpha>, 2},
    {"tile_add", F_tile_add, 8},
    {"tile_find", F_tile_find, 3},
    {"tile_exists", F_tile_exists, 1},
    {"tile_delete", F_tile_delete, 1},
    {"tile_delete_at", F_tile_delete_at, 3},
    {"tile_layer_hide", F_tile_layer_hide, 1},
    {"tile_layer_show", F_tile_layer_show, 1},
    {"tile_layer_delete", F_tile_layer_delete, 1},
    {"tile_layer_shift", F_tile_layer_shift, 3},
    {"tile_layer_find", F_tile_layer_find, 3},
    {"tile_layer_delete_at", F_tile_layer_delete_at, 3},
    {"tile_layer_depth", F_tile_layer_depth, 2},
};

}  // namespace

// The table is static, so the pointer stays valid for the whole run; count is written for the
// caller to know where it ends.
const FunctionTableEntry* TileFunctions(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan::resfn
