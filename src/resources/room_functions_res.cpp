// room_* built-in functions that change room definitions. The running room
// and the kept copies of persistent rooms are copies of their own and do
// not change; a changed definition shows the next time the room starts
// anew.
#include "resources/resource_function_support.h"
#include "runtime/instance.h"

namespace vorlan::resfn {

namespace {

using Args = const RValue*;

// Numbers from here on name instances, never objects.
constexpr int32_t kMaxObjectIndex = 100000;

CRoom* Room(CInstance& self, const RValue& index) {
  GameData* game = Game(self);
  return game != nullptr ? game->Rooms.Get(Int64(index)) : nullptr;
}

void F_room_exists(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self)) ExistsResult(g->Rooms, a[0], r);
}
void F_room_name(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (GameData* g = Game(self))
    NameResult(g->Rooms, a[0], r);
  else
    r.SetString("<undefined>");
}

template <void (*Set)(CRoom&, Args)>
void Setter(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CRoom* room = Room(self, a[0])) Set(*room, a + 1);
}
void SetWidth(CRoom& room, Args a) { room.Width = Int(a[0]); }
void SetHeight(CRoom& room, Args a) { room.Height = Int(a[0]); }
void SetCaption(CRoom& room, Args a) { room.Caption = a[0].StdString(); }
void SetPersistent(CRoom& room, Args a) { room.Persistent = Flag(a[0]); }
void SetCode(CRoom& room, Args a) { room.CreationCode = a[0].StdString(); }
void SetViewsEnabled(CRoom& room, Args a) { room.ViewsEnabled = Flag(a[0]); }
void SetBackColor(CRoom& room, Args a) {
  room.BackColor = Int(a[0]);
  room.DrawBackColor = Flag(a[1]);
}

void SetBackground(CRoom& room, Args a) {
  const int32_t layer = Int(a[0]);
  if (layer < 0 || layer >= kRoomLayerCount) return;
  CBack& b = room.Backgrounds[size_t(layer)];
  b.Visible = Flag(a[1]);
  b.Foreground = Flag(a[2]);
  b.BackgroundIndex = Int(a[3]);
  b.X = Real(a[4]);
  b.Y = Real(a[5]);
  b.HTiled = Flag(a[6]);
  b.VTiled = Flag(a[7]);
  b.XScale = 1;
  b.YScale = 1;
  b.HSpeed = Real(a[8]);
  b.VSpeed = Real(a[9]);
  b.Alpha = Real(a[10]);
  // The scales are set outright: the layer no longer stretches.
  b.Stretch = false;
}

void SetView(CRoom& room, Args a) {
  const int32_t view = Int(a[0]);
  if (view < 0 || view >= kRoomViewCount) return;
  CView& v = room.Views[size_t(view)];
  v.Visible = Flag(a[1]);
  v.XView = Int(a[2]);
  v.YView = Int(a[3]);
  v.WView = Int(a[4]);
  v.HView = Int(a[5]);
  v.XPort = Int(a[6]);
  v.YPort = Int(a[7]);
  v.WPort = Int(a[8]);
  v.HPort = Int(a[9]);
  v.HBorder = Int(a[10]);
  v.VBorder = Int(a[11]);
  v.HSpeed = Int(a[12]);
  v.VSpeed = Int(a[13]);
  v.Object = Int(a[14]);
}

void F_room_add(CInstance& self, CInstance&, int32_t, RValue& r, Args) {
  if (GameData* g = Game(self)) r.SetReal(g->Rooms.Add());
}

void F_room_duplicate(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  if (Room(self, a[0]) == nullptr) return Error(self, "Trying to duplicate non-existing room.");
  r.SetReal(DuplicateRoom(Game(self)->Rooms, Int(a[0])));
}

void F_room_assign(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  GameData* game = Game(self);
  const int64_t to = Int64(a[0]), from = Int64(a[1]);
  const bool inside = game != nullptr && to >= 0 && to < game->Rooms.Count() && from >= 0 &&
                      from < game->Rooms.Count();
  if (!inside || !AssignRoom(game->Rooms, static_cast<int32_t>(to), static_cast<int32_t>(from)))
    Error(self, "Error assigning a room.");
}

void F_room_instance_add(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  CRoom* room = Room(self, a[0]);
  if (room == nullptr) return r.SetReal(-1);
  // One id counter for instances made at run time and instances placed
  // here, so no id is handed out twice.
  CInstanceDirectory& instances = self.runner().Instances();
  int32_t last = instances.LastInstanceId();
  if (!instances.IdsLeft()) {
    Error(self, "Cannot add another instance: every instance id has been used.");
    return r.SetReal(-1);
  }
  // The object is not checked (it may be added later), but a number that
  // can never name an object is kept as none: the room's per-object lists
  // are sized by the object numbers they meet.
  int32_t object = Int(a[3]);
  if (object < 0 || object >= kMaxObjectIndex) object = -1;
  const int32_t id = room->AddInstance(Real(a[1]), Real(a[2]), object, last);
  instances.SetLastInstanceId(last);
  r.SetReal(id);
}

void F_room_instance_clear(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CRoom* room = Room(self, a[0])) room->Instances.clear();
}

// room_tile_add and room_tile_add_ext; `failure` is what they give when
// the background is missing.
void AddTile(CInstance& self, RValue& r, Args a, bool ext, double failure) {
  GameData* game = Game(self);
  if (game == nullptr || !game->Backgrounds.Exists(Int64(a[1]))) {
    Error(self, "Background does not exist.");
    return r.SetReal(failure);
  }
  CRoom* room = game->Rooms.Get(Int64(a[0]));
  if (room == nullptr) return r.SetReal(failure);
  RTile tile;
  tile.Background = Int(a[1]);
  tile.Left = Int(a[2]);
  tile.Top = Int(a[3]);
  tile.Width = Int(a[4]);
  tile.Height = Int(a[5]);
  tile.X = Real(a[6]);
  tile.Y = Real(a[7]);
  tile.Depth = Real(a[8]);
  if (ext) {
    tile.XScale = Real(a[9]);
    tile.YScale = Real(a[10]);
    tile.Alpha = Real(a[11]);
  }
  r.SetReal(room->AddTile(tile, game->LastTileId));
}

void F_room_tile_add(CInstance& self, CInstance&, int32_t, RValue& r, Args a) { AddTile(self, r, a, false, -1); }
void F_room_tile_add_ext(CInstance& self, CInstance&, int32_t, RValue& r, Args a) { AddTile(self, r, a, true, 0); }

void F_room_tile_clear(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CRoom* room = Room(self, a[0])) room->ClearTiles();
}

const FunctionTableEntry kTable[] = {
    {"room_name", F_room_name, 1},
    {"room_exists", F_room_exists, 1},
    {"room_get_name", F_room_name, 1},
    {"room_set_width", Setter<SetWidth>, 2},
    {"room_set_height", Setter<SetHeight>, 2},
    {"room_set_caption", Setter<SetCaption>, 2},
    {"room_set_persistent", Setter<SetPersistent>, 2},
    {"room_set_code", Setter<SetCode>, 2},
    {"room_set_background_color", Setter<SetBackColor>, 3},
    {"room_set_background", Setter<SetBackground>, 12},
    {"room_set_view", Setter<SetView>, 16},
    {"room_set_view_enabled", Setter<SetViewsEnabled>, 2},
    {"room_add", F_room_add, 0},
    {"room_duplicate", F_room_duplicate, 1},
    {"room_assign", F_room_assign, 2},
    {"room_instance_add", F_room_instance_add, 4},
    {"room_instance_clear", F_room_instance_clear, 1},
    {"room_tile_add", F_room_tile_add, 9},
    {"room_tile_add_ext", F_room_tile_add_ext, 12},
    {"room_tile_clear", F_room_tile_clear, 1},
};

}  // namespace

const FunctionTableEntry* RoomDefinitionFunctions(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

}  // namespace vorlan::resfn
