// Rooms in the project: settings, creation code as a text file, background
// layers, views, instances (object by name, position, creation code) and
// tiles. Layers and views list only the fields that differ from a new
// room's; trailing layers and views that are all defaults are left out.
#include "base/numbers.h"
#include "build/project_resource_kinds.h"

namespace vorlan::builder {

namespace {

// Whole-number fields of a record, by key. Room records store positions,
// speeds and depths as whole numbers.
template <typename Record>
struct IntField {
  const char* Key;
  int32_t Record::*Field;
};
// Pairs a key with a member held as double. The file still carries whole numbers for these:
// ReadLayer reads them through WholeNumber and WriteLayer rounds them.
template <typename Record>
struct RealField {
  const char* Key;
  double Record::*Field;
};
template <typename Record>
struct BoolField {
  const char* Key;
  bool Record::*Field;
};

// ReadLayer and WriteLayer both walk these layer tables, so a field added here is read and written
// at once. Its key must also go into the list that ReadLayer hands to ExpectKnownKeys.
const BoolField<CBack> kLayerBools[] = {{"visible", &CBack::Visible},   {"foreground", &CBack::Foreground},
                                        {"htiled", &CBack::HTiled},     {"vtiled", &CBack::VTiled},
                                        {"stretch", &CBack::Stretch}};
const RealField<CBack> kLayerReals[] = {
    {"x", &CBack::X}, {"y", &CBack::Y}, {"hspeed", &CBack::HSpeed}, {"vspeed", &CBack::VSpeed}};

const IntField<CView> kViewInts[] = {
    {"xview", &CView::XView},     {"yview", &CView::YView},     {"wview", &CView::WView},
    {"hview", &CView::HView},     {"xport", &CView::XPort},     {"yport", &CView::YPort},
    {"wport", &CView::WPort},     {"hport", &CView::HPort},     {"hborder", &CView::HBorder},
    {"vborder", &CView::VBorder}, {"hspeed", &CView::HSpeed},   {"vspeed", &CView::VSpeed}};

const IntField<RTile> kTileInts[] = {{"left", &RTile::Left},
                                     {"top", &RTile::Top},
                                     {"width", &RTile::Width},
                                     {"height", &RTile::Height}};

// Goes through AsInt32 before widening, so positions, speeds and depths obey the same rules as the
// integer fields. A double holds every int32 exactly, so nothing is lost here.
double WholeNumber(const Json& value, const std::string& path) { return AsInt32(value, path); }

// Only keys present in the file touch the layer; the others keep the value b came with, which is
// how a short entry stands for a mostly default layer. The at argument is the path for messages,
// such as backgrounds[2].
void ReadLayer(ResourceFileReader& r, const Json& value, const std::string& at, CBack& b) {
  ExpectObject(value, at);
  ExpectKnownKeys(value,
                  {"visible", "foreground", "background", "x", "y", "htiled", "vtiled", "hspeed", "vspeed", "stretch"},
                  at);
  for (const auto& f : kLayerBools)
    if (const Json* v = Member(value, f.Key)) b.*f.Field = AsBool(*v, FieldPath(at, f.Key));
  for (const auto& f : kLayerReals)
    if (const Json* v = Member(value, f.Key)) b.*f.Field = WholeNumber(*v, FieldPath(at, f.Key));
  if (const Json* v = Member(value, "background"))
    b.BackgroundIndex = r.Reference(r.Game().Backgrounds, "background", *v, FieldPath(at, "background"));
}

// Compares each field with a freshly built CBack. A layer that matches it becomes {}, which
// ReadLayer accepts and which leaves the layer at its defaults, so it can hold a place before a
// later layer.
Json WriteLayer(const GameData& game, const CBack& b) {
  const CBack d;
  Json out = Json::object();
  for (const auto& f : kLayerBools) PutUnlessDefault(out, f.Key, b.*f.Field, d.*f.Field);
  if (b.BackgroundIndex != d.BackgroundIndex)
    out["background"] = ResourceFileWriter::Reference(game.Backgrounds, b.BackgroundIndex);
  // Both sides are rounded before they are compared, so a difference that the file could not show
  // is not written. With a default of 0, a value of 0.3 rounds to 0 and its key is left out.
  for (const auto& f : kLayerReals) PutUnlessDefault(out, f.Key, RoundToInt(b.*f.Field), RoundToInt(d.*f.Field));
  return out;
}

// Works like ReadLayer: absent keys leave the view as it was. The object may be given as a bare
// index, and unlike in ReadInstance that index is not checked against the object table.
void ReadView(ResourceFileReader& r, const Json& value, const std::string& at, CView& v) {
  ExpectObject(value, at);
  ExpectKnownKeys(value,
                  {"visible", "xview", "yview", "wview", "hview", "xport", "yport", "wport", "hport", "hborder",
                   "vborder", "hspeed", "vspeed", "object"},
                  at);
  if (const Json* f = Member(value, "visible")) v.Visible = AsBool(*f, FieldPath(at, "visible"));
  for (const auto& f : kViewInts)
    if (const Json* x = Member(value, f.Key)) v.*f.Field = AsInt32(*x, FieldPath(at, f.Key));
  if (const Json* f = Member(value, "object"))
    v.Object = r.Reference(r.Game().Objects, "object", *f, FieldPath(at, "object"));
}

// The defaults come from a new CView, the same source the reader relies on for absent keys.
// Changing a default in CView therefore changes the meaning of project files that leave that key
// out.
Json WriteView(const GameData& game, const CView& v) {
  const CView d;
  Json out = Json::object();
  PutUnlessDefault(out, "visible", v.Visible, d.Visible);
  for (const auto& f : kViewInts) PutUnlessDefault(out, f.Key, v.*f.Field, d.*f.Field);
  if (v.Object != d.Object) out["object"] = ResourceFileWriter::Reference(game.Objects, v.Object);
  return out;
}

// Fills the array from its start; an absent list or the places past a short one leave their items
// untouched. N comes from the array type, so the limit follows the room's declaration.
template <typename Item, size_t N, typename Read>
void ReadFixedList(const Json& file, const char* key, std::array<Item, N>& items, Read read) {
  const Json* list = Member(file, key);
  if (!list) return;
  ExpectArray(*list, key);
  // This must come before the loop, which would otherwise index past the end of items.
  if (list->size() > N) ManifestError(key, "a room has " + std::to_string(N) + " of them");
  for (size_t i = 0; i < list->size(); ++i) read((*list)[i], ElementPath(key, i), items[i]);
}

// Position in the list is the slot number, so only defaults at the end can be dropped. With 8
// items where only item 2 differs, used falls from 8 to 3 and three entries are written, the first
// two as empty objects. The equality test is exact, so an item that differs only by a fraction
// still counts as used.
template <typename Item, size_t N, typename Write>
Json WriteFixedList(const std::array<Item, N>& items, Write write) {
  size_t used = N;
  while (used > 0 && items[used - 1] == Item()) --used;
  Json list = Json::array();
  for (size_t i = 0; i < used; ++i) list.push_back(write(items[i]));
  return list;
}

// Reports through has_id whether the file gave an id, rather than reserving some id value to mean
// none. The object is the one required field; position and code may be left out.
void ReadInstance(ResourceFileReader& r, const Json& value, const std::string& at, RRoomInstance& inst, bool& has_id) {
  ExpectObject(value, at);
  ExpectKnownKeys(value, {"id", "object", "x", "y", "code"}, at);
  has_id = false;
  if (const Json* v = Member(value, "id")) {
    inst.Id = AsInt32(*v, FieldPath(at, "id"));
    has_id = true;
  }
  std::string object_path = FieldPath(at, "object");
  const Json& object = Required(value, "object", at);
  // Reference would accept null and return -1, so null is caught first to give a plainer message.
  if (object.is_null()) r.Fail(object_path, "an instance needs an object");
  // A name has been looked up by the time this returns, but a number comes back unchecked. With no
  // object 7 in the table, "object": 7 passes here and is stopped by the Exists test that follows.
  inst.ObjectIndex = r.Reference(r.Game().Objects, "object", object, object_path);
  // The player refuses a room whose instance has no object to belong to.
  if (!r.Game().Objects.Exists(inst.ObjectIndex))
    r.Fail(object_path, "no object has index " + std::to_string(inst.ObjectIndex));
  if (const Json* v = Member(value, "x")) inst.X = WholeNumber(*v, FieldPath(at, "x"));
  if (const Json* v = Member(value, "y")) inst.Y = WholeNumber(*v, FieldPath(at, "y"));
  if (const Json* v = Member(value, "code")) inst.CreationCode = r.TextFile(*v, FieldPath(at, "code"));
}

// The background key is required, but its value is held to less than an instance's object: null is
// stored as -1 and a number is kept without checking that such a background exists.
void ReadTile(ResourceFileReader& r, const Json& value, const std::string& at, RTile& tile, bool& has_id) {
  ExpectObject(value, at);
  ExpectKnownKeys(value, {"id", "background", "x", "y", "left", "top", "width", "height", "depth"}, at);
  has_id = false;
  if (const Json* v = Member(value, "id")) {
    tile.Id = AsInt32(*v, FieldPath(at, "id"));
    has_id = true;
  }
  tile.Background = r.Reference(r.Game().Backgrounds, "background", Required(value, "background", at),
                                FieldPath(at, "background"));
  if (const Json* v = Member(value, "x")) tile.X = WholeNumber(*v, FieldPath(at, "x"));
  if (const Json* v = Member(value, "y")) tile.Y = WholeNumber(*v, FieldPath(at, "y"));
  for (const auto& f : kTileInts)
    if (const Json* v = Member(value, f.Key)) tile.*f.Field = AsInt32(*v, FieldPath(at, f.Key));
  if (const Json* v = Member(value, "depth")) tile.Depth = WholeNumber(*v, FieldPath(at, "depth"));
}

}  // namespace

// Expects a room at its defaults, since absent keys change nothing. Ids are not handed out here:
// the positions of instances and tiles without one are collected in missing for the caller. The
// sprites, backgrounds and objects that names refer to must be in the game data already, or
// Reference fails.
void ReadRoomFile(ResourceFileReader& r, const Json& file, CRoom& room, MissingIds& missing) {
  ExpectObject(file, "");
  ExpectKnownKeys(file,
                  {"caption", "width", "height", "speed", "persistent", "background_color", "draw_background_color",
                   "creation_code", "backgrounds", "views_enabled", "views", "instances", "tiles"},
                  "");
  if (const Json* v = Member(file, "caption")) room.Caption = r.GameString(*v, "caption");
  if (const Json* v = Member(file, "width")) room.Width = AsInt32(*v, "width");
  if (const Json* v = Member(file, "height")) room.Height = AsInt32(*v, "height");
  if (const Json* v = Member(file, "speed")) room.Speed = AsInt32(*v, "speed");
  if (const Json* v = Member(file, "persistent")) room.Persistent = AsBool(*v, "persistent");
  if (const Json* v = Member(file, "background_color")) room.BackColor = AsInt32(*v, "background_color");
  if (const Json* v = Member(file, "draw_background_color"))
    room.DrawBackColor = AsBool(*v, "draw_background_color");
  if (const Json* v = Member(file, "creation_code")) room.CreationCode = r.TextFile(*v, "creation_code");
  ReadFixedList(file, "backgrounds", room.Backgrounds,
                [&](const Json& v, const std::string& at, CBack& b) { ReadLayer(r, v, at, b); });
  if (const Json* v = Member(file, "views_enabled")) room.ViewsEnabled = AsBool(*v, "views_enabled");
  ReadFixedList(file, "views", room.Views,
                [&](const Json& v, const std::string& at, CView& view) { ReadView(r, v, at, view); });
  if (const Json* v = Member(file, "instances")) {
    const Json& list = ExpectArray(*v, "instances");
    // Sized up front so that each entry is read in place and keeps its position from the file;
    // missing.Instances refers to these positions.
    room.Instances.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      bool has_id = false;
      ReadInstance(r, list[i], ElementPath("instances", i), room.Instances[i], has_id);
      // Records the list position, not an id. If the first of three instances has an id and the
      // other two do not, this collects 1 and 2.
      if (!has_id) missing.Instances.push_back(i);
    }
  }
  if (const Json* v = Member(file, "tiles")) {
    const Json& list = ExpectArray(*v, "tiles");
    room.Tiles.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      bool has_id = false;
      ReadTile(r, list[i], ElementPath("tiles", i), room.Tiles[i], has_id);
      if (!has_id) missing.Tiles.push_back(i);
    }
  }
}

// Writes the room's code files as it goes and returns the JSON that names them. Top-level fields
// are written even at their defaults; only layers and views are shortened. One allocator serves
// the creation code and the instances because their files share a folder.
Json WriteRoomFile(ResourceFileWriter& w, const CRoom& room, const std::string& folder) {
  const GameData& game = w.Game();
  FileNameAllocator names;
  Json out = Json::object();
  out["caption"] = Cp1252ToUtf8(room.Caption);
  out["width"] = room.Width;
  out["height"] = room.Height;
  out["speed"] = room.Speed;
  out["persistent"] = room.Persistent;
  out["background_color"] = room.BackColor;
  out["draw_background_color"] = room.DrawBackColor;
  if (!room.CreationCode.empty()) {
    // The path includes the folder because the reader's TextFile resolves it from the project
    // folder, not from where the room's JSON lies.
    std::string file = folder + "/" + names.Allocate("creation_code", "creation_code", ".txt");
    w.WriteText(file, room.CreationCode);
    out["creation_code"] = file;
  }
  out["backgrounds"] = WriteFixedList(room.Backgrounds, [&](const CBack& b) { return WriteLayer(game, b); });
  out["views_enabled"] = room.ViewsEnabled;
  out["views"] = WriteFixedList(room.Views, [&](const CView& v) { return WriteView(game, v); });
  Json instances = Json::array();
  for (const RRoomInstance& inst : room.Instances) {
    // The id is written for each instance, so reading the file back keeps it instead of listing
    // the instance as missing one.
    Json i{{"id", inst.Id},
           {"object", ResourceFileWriter::Reference(game.Objects, inst.ObjectIndex)},
           {"x", RoundToInt(inst.X)},
           {"y", RoundToInt(inst.Y)}};
    if (!inst.CreationCode.empty()) {
      // The id makes the file easy to match to its instance: instance 100005 asks for the name
      // instance_100005.
      std::string file = folder + "/" + names.Allocate("instance_" + std::to_string(inst.Id), "instance", ".txt");
      w.WriteText(file, inst.CreationCode);
      i["code"] = file;
    }
    instances.push_back(i);
  }
  out["instances"] = instances;
  Json tiles = Json::array();
  for (const RTile& t : room.Tiles) {
    Json j{{"id", t.Id},
           {"background", ResourceFileWriter::Reference(game.Backgrounds, t.Background)},
           {"x", RoundToInt(t.X)},
           {"y", RoundToInt(t.Y)}};
    // Tile fields are written without comparing them with defaults, so each tile entry is complete
    // by itself.
    for (const auto& f : kTileInts) j[f.Key] = t.*f.Field;
    j["depth"] = RoundToInt(t.Depth);
    tiles.push_back(j);
  }
  out["tiles"] = tiles;
  return out;
}

}  // namespace vorlan::builder
