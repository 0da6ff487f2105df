/*
 * Reads and writes rooms in two record formats and copies rooms within the room table. The
 * game-file record holds whole numbers and the placed instances. The saved-game record keeps
 * fractions, scales and blending, and leaves the instances to callbacks of the runtime. The
 * streams carry no field names, so each reader must take its fields in exactly the order its
 * writer puts them. Counts are checked before they index an array or size a vector.
 */
#include "resources/room.h"

#include <memory>

#include "base/numbers.h"

namespace vorlan {

namespace {

// x, y, object, id and an empty creation code.
constexpr size_t kMinInstanceSize = 5 * 4;
// Nine integers of four bytes make 36 bytes for each tile.
constexpr size_t kTileRecordSize = 9 * 4;

// The bound protects the fixed arrays of layers and views. A smaller count is accepted, and the
// remaining entries keep their default values.
bool LayerCountOk(int32_t n, int32_t max) { return n >= 0 && n <= max; }

// Room records store positions, speeds and depths as whole numbers.
int32_t Whole(double v) { return RoundToInt(v); }

void ReadLayer(CStream& s, CBack& b, const CRoom& room, const RoomReadContext& context) {
  b.Visible = s.ReadBoolean();
  b.Foreground = s.ReadBoolean();
  b.BackgroundIndex = s.ReadInteger();
  b.X = s.ReadInteger();
  b.Y = s.ReadInteger();
  b.HTiled = s.ReadBoolean();
  b.VTiled = s.ReadBoolean();
  b.HSpeed = s.ReadInteger();
  b.VSpeed = s.ReadInteger();
  b.Stretch = s.ReadBoolean();
  // The record has no blend, alpha or scale for a layer, so they get neutral values here and only
  // stretching changes the scale.
  b.Blend = kWhite;
  b.Alpha = 1;
  b.XScale = b.YScale = 1;
  int32_t w = 0, h = 0;
  // Stretching becomes a scale: a background 320 wide in a room 640 wide gets XScale 2. It needs
  // the room size, so ReadSettings must run before the layers are read. A width or height below 1
  // keeps scale 1 and avoids a division by zero.
  if (b.Stretch && context.BackgroundSize && context.BackgroundSize(b.BackgroundIndex, w, h)) {
    if (w >= 1) b.XScale = static_cast<double>(room.Width) / w;
    if (h >= 1) b.YScale = static_cast<double>(room.Height) / h;
  }
}

void ReadView(CStream& s, CView& v) {
  v.Visible = s.ReadBoolean();
  v.XView = s.ReadInteger();
  v.YView = s.ReadInteger();
  v.WView = s.ReadInteger();
  v.HView = s.ReadInteger();
  v.XPort = s.ReadInteger();
  v.YPort = s.ReadInteger();
  v.WPort = s.ReadInteger();
  v.HPort = s.ReadInteger();
  v.HBorder = s.ReadInteger();
  v.VBorder = s.ReadInteger();
  v.HSpeed = s.ReadInteger();
  v.VSpeed = s.ReadInteger();
  v.Object = s.ReadInteger();
  // The game-file record has no angle, unlike the saved one.
  v.Angle = 0;
}

// The view fields are written in two parts because the saved record puts the angle between them,
// while the game-file record runs straight through.
void WriteViewPorts(CStream& s, const CView& v) {
  s.WriteInteger(v.XView);
  s.WriteInteger(v.YView);
  s.WriteInteger(v.WView);
  s.WriteInteger(v.HView);
  s.WriteInteger(v.XPort);
  s.WriteInteger(v.YPort);
  s.WriteInteger(v.WPort);
  s.WriteInteger(v.HPort);
}

void WriteViewFollow(CStream& s, const CView& v) {
  s.WriteInteger(v.HBorder);
  s.WriteInteger(v.VBorder);
  s.WriteInteger(v.HSpeed);
  s.WriteInteger(v.VSpeed);
  s.WriteInteger(v.Object);
}

// Both record formats share these settings, so a change here must be matched in WriteSettings and
// alters both formats.
void ReadSettings(CStream& s, CRoom& r) {
  r.Caption = s.ReadString();
  r.Width = s.ReadInteger();
  r.Height = s.ReadInteger();
  r.Speed = s.ReadInteger();
  r.Persistent = s.ReadBoolean();
  r.BackColor = s.ReadInteger();
  r.DrawBackColor = s.ReadBoolean();
  r.CreationCode = s.ReadString();
}

void WriteSettings(CStream& s, const CRoom& r) {
  s.WriteString(r.Caption);
  s.WriteInteger(r.Width);
  s.WriteInteger(r.Height);
  s.WriteInteger(r.Speed);
  s.WriteBoolean(r.Persistent);
  s.WriteInteger(r.BackColor);
  s.WriteBoolean(r.DrawBackColor);
  s.WriteString(r.CreationCode);
}

}  // namespace

int32_t CRoom::AddInstance(double x, double y, int32_t object, int32_t& last_instance_id) {
  RRoomInstance inst;
  inst.X = x;
  inst.Y = y;
  inst.ObjectIndex = object;
  // The counter holds the last id used, so it is advanced first: from 100 the new instance gets
  // 101 and the counter stays at 101.
  inst.Id = ++last_instance_id;
  Instances.push_back(std::move(inst));
  return last_instance_id;
}

bool ReadRoom(CStream& s, CRoom& r, const RoomReadContext& context) {
  // The room is reset before the version is checked and is then filled in place, so after a false
  // result it holds defaults or a partly read room.
  r.Reset();
  if (s.ReadInteger() != kRoomRecordVersion) return false;
  ReadSettings(s, r);
  int32_t layers = s.ReadInteger();
  if (!LayerCountOk(layers, kRoomLayerCount)) return false;
  for (int32_t i = 0; i < layers; ++i) ReadLayer(s, r.Backgrounds[static_cast<size_t>(i)], r, context);
  r.ViewsEnabled = s.ReadBoolean();
  int32_t views = s.ReadInteger();
  if (!LayerCountOk(views, kRoomViewCount)) return false;
  for (int32_t i = 0; i < views; ++i) ReadView(s, r.Views[static_cast<size_t>(i)]);

  int32_t n = s.ReadInteger();
  // Each instance takes at least 20 bytes, so with 100 bytes left a count above 5 is refused.
  // Without this bound a damaged count could make resize ask for a huge amount of memory.
  if (n < 0 || static_cast<size_t>(n) > s.Remaining() / kMinInstanceSize) return false;
  r.Instances.resize(static_cast<size_t>(n));
  for (RRoomInstance& inst : r.Instances) {
    inst.X = s.ReadInteger();
    inst.Y = s.ReadInteger();
    inst.ObjectIndex = s.ReadInteger();
    inst.Id = s.ReadInteger();
    inst.CreationCode = s.ReadString();
    // One instance of an unknown object rejects the whole room, not just that instance.
    if (context.ObjectExists && !context.ObjectExists(inst.ObjectIndex)) return false;
  }

  int32_t t = s.ReadInteger();
  // The same bound for tiles, here with a fixed record size: 72 bytes left allow at most two.
  if (t < 0 || static_cast<size_t>(t) > s.Remaining() / kTileRecordSize) return false;
  r.Tiles.resize(static_cast<size_t>(t));
  for (RTile& tile : r.Tiles) {
    tile.X = s.ReadInteger();
    tile.Y = s.ReadInteger();
    tile.Background = s.ReadInteger();
    tile.Left = s.ReadInteger();
    tile.Top = s.ReadInteger();
    tile.Width = s.ReadInteger();
    tile.Height = s.ReadInteger();
    tile.Depth = s.ReadInteger();
    tile.Id = s.ReadInteger();
  }
  return true;
}

// Writes the full number of layers and views even if fewer were read. Layer scales, blending and
// view angles are not stored, nor are the scale, blending and visibility of tiles, so changes to
// them do not survive this format.
void WriteRoom(CStream& s, const CRoom& r) {
  s.WriteInteger(kRoomRecordVersion);
  WriteSettings(s, r);
  s.WriteInteger(kRoomLayerCount);
  for (const CBack& b : r.Backgrounds) {
    s.WriteBoolean(b.Visible);
    s.WriteBoolean(b.Foreground);
    s.WriteInteger(b.BackgroundIndex);
    // Fractions are lost here: a layer at 10.4 is written as 10.
    s.WriteInteger(Whole(b.X));
    s.WriteInteger(Whole(b.Y));
    s.WriteBoolean(b.HTiled);
    s.WriteBoolean(b.VTiled);
    s.WriteInteger(Whole(b.HSpeed));
    s.WriteInteger(Whole(b.VSpeed));
    // The flag is stored in place of the scales, which ReadLayer works out again from the sizes.
    s.WriteBoolean(b.Stretch);
  }
  s.WriteBoolean(r.ViewsEnabled);
  s.WriteInteger(kRoomViewCount);
  for (const CView& v : r.Views) {
    s.WriteBoolean(v.Visible);
    WriteViewPorts(s, v);
    WriteViewFollow(s, v);
  }
  s.WriteInteger(static_cast<int32_t>(r.Instances.size()));
  for (const RRoomInstance& inst : r.Instances) {
    s.WriteInteger(Whole(inst.X));
    s.WriteInteger(Whole(inst.Y));
    s.WriteInteger(inst.ObjectIndex);
    s.WriteInteger(inst.Id);
    s.WriteString(inst.CreationCode);
  }
  s.WriteInteger(static_cast<int32_t>(r.Tiles.size()));
  for (const RTile& tile : r.Tiles) {
    s.WriteInteger(Whole(tile.X));
    s.WriteInteger(Whole(tile.Y));
    s.WriteInteger(tile.Background);
    s.WriteInteger(tile.Left);
    s.WriteInteger(tile.Top);
    s.WriteInteger(tile.Width);
    s.WriteInteger(tile.Height);
    s.WriteInteger(Whole(tile.Depth));
    s.WriteInteger(tile.Id);
  }
}

// Positions, speeds and depths are written as reals, so a layer that has scrolled to 10.4 comes
// back at 10.4. The scales are stored directly and the stretch flag is left out.
void WriteSavedRoom(CStream& s, const CRoom& r, const std::function<void(CStream&)>& write_instances) {
  s.WriteInteger(kSavedRoomVersion);
  WriteSettings(s, r);
  s.WriteInteger(kRoomLayerCount);
  for (const CBack& b : r.Backgrounds) {
    s.WriteBoolean(b.Visible);
    s.WriteBoolean(b.Foreground);
    s.WriteInteger(b.BackgroundIndex);
    s.WriteReal(b.X);
    s.WriteReal(b.Y);
    s.WriteBoolean(b.HTiled);
    s.WriteBoolean(b.VTiled);
    s.WriteReal(b.XScale);
    s.WriteReal(b.YScale);
    s.WriteReal(b.HSpeed);
    s.WriteReal(b.VSpeed);
    s.WriteInteger(b.Blend);
    s.WriteReal(b.Alpha);
  }
  s.WriteBoolean(r.ViewsEnabled);
  s.WriteInteger(kRoomViewCount);
  for (const CView& v : r.Views) {
    s.WriteBoolean(v.Visible);
    WriteViewPorts(s, v);
    s.WriteReal(v.Angle);
    WriteViewFollow(s, v);
  }
  if (write_instances) {
    write_instances(s);
  } else {
    // Two zero counts stand for no active and no deactivated instances, which keeps the tile count
    // where the reader expects it.
    s.WriteInteger(0);
    s.WriteInteger(0);
  }
  s.WriteInteger(static_cast<int32_t>(r.Tiles.size()));
  for (const RTile& t : r.Tiles) {
    s.WriteReal(t.X);
    s.WriteReal(t.Y);
    s.WriteInteger(t.Background);
    s.WriteInteger(t.Left);
    s.WriteInteger(t.Top);
    s.WriteInteger(t.Width);
    s.WriteInteger(t.Height);
    s.WriteReal(t.Depth);
    s.WriteInteger(t.Id);
    s.WriteReal(t.XScale);
    s.WriteReal(t.YScale);
    s.WriteInteger(t.Blend);
    s.WriteReal(t.Alpha);
    s.WriteBoolean(t.Visible);
  }
}

bool ReadSavedRoom(CStream& s, CRoom& r, const std::function<bool(CStream&)>& read_instances) {
  if (s.ReadInteger() != kSavedRoomVersion) return false;
  // Everything is read into a local room, so a fault on the way leaves r as it was. Fields the
  // record lacks, such as Stretch, keep their defaults.
  CRoom room;
  ReadSettings(s, room);
  int32_t layers = s.ReadInteger();
  if (!LayerCountOk(layers, kRoomLayerCount)) return false;
  for (int32_t i = 0; i < layers; ++i) {
    CBack& b = room.Backgrounds[static_cast<size_t>(i)];
    b.Visible = s.ReadBoolean();
    b.Foreground = s.ReadBoolean();
    b.BackgroundIndex = s.ReadInteger();
    b.X = s.ReadReal();
    b.Y = s.ReadReal();
    b.HTiled = s.ReadBoolean();
    b.VTiled = s.ReadBoolean();
    b.XScale = s.ReadReal();
    b.YScale = s.ReadReal();
    b.HSpeed = s.ReadReal();
    b.VSpeed = s.ReadReal();
    b.Blend = s.ReadInteger();
    b.Alpha = s.ReadReal();
  }
  room.ViewsEnabled = s.ReadBoolean();
  int32_t views = s.ReadInteger();
  if (!LayerCountOk(views, kRoomViewCount)) return false;
  for (int32_t i = 0; i < views; ++i) {
    CView& v = room.Views[static_cast<size_t>(i)];
    v.Visible = s.ReadBoolean();
    v.XView = s.ReadInteger();
    v.YView = s.ReadInteger();
    v.WView = s.ReadInteger();
    v.HView = s.ReadInteger();
    v.XPort = s.ReadInteger();
    v.YPort = s.ReadInteger();
    v.WPort = s.ReadInteger();
    v.HPort = s.ReadInteger();
    v.Angle = s.ReadReal();
    v.HBorder = s.ReadInteger();
    v.VBorder = s.ReadInteger();
    v.HSpeed = s.ReadInteger();
    v.VSpeed = s.ReadInteger();
    v.Object = s.ReadInteger();
  }
  // The callback must consume exactly what its writer wrote, since the tile count follows
  // directly. Without a callback both counts must be zero, because nothing here could skip the
  // instance records.
  if (read_instances ? !read_instances(s) : (s.ReadInteger() != 0 || s.ReadInteger() != 0)) return false;
  int32_t t = s.ReadInteger();
  // Seven integers and the visible flag count four bytes each and six reals eight, 80 in all, so
  // 160 bytes left allow at most two tiles.
  constexpr size_t kSavedTileSize = 8 * 4 + 6 * 8;
  if (t < 0 || static_cast<size_t>(t) > s.Remaining() / kSavedTileSize) return false;
  room.Tiles.resize(static_cast<size_t>(t));
  for (RTile& tile : room.Tiles) {
    tile.X = s.ReadReal();
    tile.Y = s.ReadReal();
    tile.Background = s.ReadInteger();
    tile.Left = s.ReadInteger();
    tile.Top = s.ReadInteger();
    tile.Width = s.ReadInteger();
    tile.Height = s.ReadInteger();
    tile.Depth = s.ReadReal();
    tile.Id = s.ReadInteger();
    tile.XScale = s.ReadReal();
    tile.YScale = s.ReadReal();
    tile.Blend = s.ReadInteger();
    tile.Alpha = s.ReadReal();
    tile.Visible = s.ReadBoolean();
  }
  // The placed instances of a running room are live instances now, held by
  // the runtime.
  r = std::move(room);
  return true;
}

int32_t DuplicateRoom(RoomTable& rooms, int32_t source) {
  const CRoom* from = rooms.Get(source);
  if (!from) return -1;
  // Copied before Add, so the source pointer is no longer needed once the table grows. A missing
  // source has already returned, without adding a slot.
  CRoom copy = *from;
  int32_t index = rooms.Add();
  *rooms.Get(index) = std::move(copy);
  return index;
}

bool AssignRoom(RoomTable& rooms, int32_t destination, int32_t source) {
  if (destination < 0 || destination >= rooms.Count() || source < 0 || source >= rooms.Count()) return false;
  // Starts with a new room's values, which remain when the source slot is empty. An existing
  // destination is then reset to them rather than removed.
  CRoom copy;
  if (const CRoom* from = rooms.Get(source)) copy = *from;
  if (CRoom* to = rooms.Get(destination)) {
    *to = std::move(copy);
  } else {
    auto index = static_cast<size_t>(destination);
    // The slot keeps its own raw name; only the room's contents come from the source.
    rooms.Set(index, rooms.RawName(index), std::make_unique<CRoom>(std::move(copy)));
  }
  return true;
}

}  // namespace vorlan
