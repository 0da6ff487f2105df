/*
 * Moves time lines, objects and rooms between the manifest with its resource files and the game
 * data tables. Reading takes two passes for each kind: ReadNames fills the table with named
 * default resources and returns their file paths, then ReadFiles loads those files into them. All
 * names are entered before any file is opened, and rooms come last so that missing ids can be
 * numbered across the whole game. Writing goes through WriteKind, which gives a file only to
 * resources that differ from the default.
 */
#include "build/project_resources.h"

#include <algorithm>

#include "build/project_resource_kinds.h"

namespace vorlan::builder {

namespace fs = std::filesystem;

namespace {

// Describes one kind of resource for the templates below. The member pointer selects its table in
// GameData, so the same code serves all three kinds.
template <typename T>
struct Kind {
  const char* Key;         // the manifest list, and the folder under the project
  const char* FileName;    // of each resource's JSON file
  const char* Fallback;    // folder name when nothing of the resource's name is usable
  ResourceTable<T> GameData::*Table;
};

const Kind<CTimeLine> kTimeLines{"time_lines", "time_line.json", "time_line", &GameData::TimeLines};
const Kind<CObject> kObjects{"objects", "object.json", "object", &GameData::Objects};
const Kind<CRoom> kRooms{"rooms", "room.json", "room", &GameData::Rooms};

// The manifest entry of each resource: a name and, unless the resource has
// every field at its default, its file.
template <typename T>
std::vector<std::string> ReadNames(const Json& manifest, const Kind<T>& kind, GameData& game,
                                   std::vector<std::string>& warnings) {
  // Runs parallel to the table, one entry for each list position. An empty string means that there
  // is no file to read, either because the slot is null or because the resource is all defaults.
  std::vector<std::string> files;
  const Json* value = Member(manifest, kind.Key);
  if (!value) return files;
  const Json& list = ExpectArray(*value, kind.Key);
  ResourceTable<T>& table = game.*kind.Table;
  // Sized to the list before anything is set, so positions in the manifest become resource indices
  // and null entries stay as gaps.
  table.Resize(list.size());
  files.resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    std::string at = ElementPath(kind.Key, i);
    if (list[i].is_null()) continue;
    ExpectObject(list[i], at);
    ExpectKnownKeys(list[i], {"name", "file"}, at);
    std::string path = FieldPath(at, "name");
    std::string text = AsText(Required(list[i], "name", at), path);
    std::string name = Utf8ToCp1252(text);
    if (Cp1252ToUtf8(name) != text)
      warnings.push_back("game.json: " + path + ": characters that Windows-1252 cannot hold were replaced");
    // The resource is created here with its defaults, which lets other files refer to it by name
    // and gives ReadFiles an object to fill.
    table.Set(i, std::move(name), std::make_unique<T>());
    if (const Json* file = Member(list[i], "file")) {
      files[i] = AsText(*file, FieldPath(at, "file"));
      // Without this test an empty path would look the same as no file, and the resource would
      // silently keep its defaults.
      if (files[i].empty()) ManifestError(FieldPath(at, "file"), "the file path is empty");
    }
  }
  return files;
}

// The files list must come from ReadNames for the same kind: a non-empty entry promises that the
// table holds a resource at that index. The index is also passed to the callback, which the rooms
// use to find their MissingIds.
template <typename T, typename ReadFile>
void ReadFiles(const fs::path& folder, const Kind<T>& kind, const std::vector<std::string>& files, GameData& game,
               std::vector<std::string>& warnings, ReadFile read_file) {
  ResourceTable<T>& table = game.*kind.Table;
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].empty()) continue;
    ResourceFileReader reader(folder, game, warnings);
    Json json = reader.Load(files[i], FieldPath(ElementPath(kind.Key, i), "file"));
    reader.Within([&] { read_file(reader, json, *table.Get(static_cast<int32_t>(i)), i); });
  }
}

// Numbers the instances and tiles written without an id, after the highest
// id the game holds.
void NumberMissingIds(GameData& game, const std::vector<MissingIds>& missing) {
  // Starts from the larger of the manifest's last id and the highest id in use. With a last id of
  // 100010, an instance numbered 100025 and two without an id, the new ones get 100026 and 100027.
  int32_t last_instance = game.LastInstanceId, last_tile = game.LastTileId;
  for (int32_t r = 0; r < game.Rooms.Count(); ++r)
    if (const CRoom* room = game.Rooms.Get(r)) {
      for (const RRoomInstance& inst : room->Instances) last_instance = std::max(last_instance, inst.Id);
      for (const RTile& tile : room->Tiles) last_tile = std::max(last_tile, tile.Id);
    }
  bool new_instances = false, new_tiles = false;
  for (size_t r = 0; r < missing.size(); ++r) {
    // Entries are noted only for rooms whose file was read, so the room exists whenever one of the
    // inner loops runs.
    CRoom* room = game.Rooms.Get(static_cast<int32_t>(r));
    for (size_t i : missing[r].Instances) {
      room->Instances[i].Id = ++last_instance;
      new_instances = true;
    }
    for (size_t i : missing[r].Tiles) {
      room->Tiles[i].Id = ++last_tile;
      new_tiles = true;
    }
  }
  // Raised only if a number was handed out. Otherwise the manifest's value stays as given, even if
  // some instance has a higher id.
  if (new_instances) game.LastInstanceId = last_instance;
  if (new_tiles) game.LastTileId = last_tile;
}

// Builds the manifest list of one kind and writes the resource files on the way. Whether a
// resource needs a file is decided by comparing its binary record with that of a default one, so a
// new field counts as soon as write_record covers it.
template <typename T, typename WriteRecord, typename WriteFile>
Json WriteKind(const GameData& game, const fs::path& folder, const Kind<T>& kind, WriteRecord write_record,
               WriteFile write_file) {
  const ResourceTable<T>& table = game.*kind.Table;
  CStream default_record;
  write_record(default_record, T());
  FileNameAllocator folders;
  ResourceFileWriter writer(folder, game);
  Json list = Json::array();
  for (int32_t i = 0; i < table.Count(); ++i) {
    const T* resource = table.Get(i);
    if (!resource) {
      // Keeps the gap, so the resources after it get the same index when the project is read
      // again.
      list.push_back(nullptr);
      continue;
    }
    const std::string& name = table.RawName(static_cast<size_t>(i));
    Json entry{{"name", Cp1252ToUtf8(name)}};
    CStream record;
    write_record(record, *resource);
    if (record.Bytes() != default_record.Bytes()) {
      // The folder name comes from an allocator shared by the whole list, with kind.Fallback for
      // names that give nothing usable. The result is a path such as
      // "objects/obj_wall/object.json".
      std::string dir = std::string(kind.Key) + "/" + folders.Allocate(name, kind.Fallback, "");
      std::string file = dir + "/" + kind.FileName;
      writer.WriteJson(file, write_file(writer, *resource, dir));
      entry["file"] = file;
    }
    list.push_back(entry);
  }
  return list;
}

}  // namespace

void ReadTimeLinesObjectsRooms(const fs::path& folder, const Json& manifest, GameData& game,
                               std::vector<std::string>& warnings) {
  // Every name first: actions, parents and rooms refer to objects that
  // may come later in the list.
  std::vector<std::string> time_line_files = ReadNames(manifest, kTimeLines, game, warnings);
  std::vector<std::string> object_files = ReadNames(manifest, kObjects, game, warnings);
  std::vector<std::string> room_files = ReadNames(manifest, kRooms, game, warnings);

  ReadFiles(folder, kTimeLines, time_line_files, game, warnings,
            [](ResourceFileReader& r, const Json& json, CTimeLine& t, size_t) { ReadTimeLineFile(r, json, t); });
  ReadFiles(folder, kObjects, object_files, game, warnings,
            [](ResourceFileReader& r, const Json& json, CObject& o, size_t) { ReadObjectFile(r, json, o); });
  // The player refuses a game whose parents go round in a circle.
  int32_t cycle = FindParentCycle(game.Objects);
  if (cycle >= 0) {
    // Points to the object's own file if it has one, otherwise to its entry in the manifest.
    std::string where = object_files[static_cast<size_t>(cycle)].empty()
                            ? "game.json: " + ElementPath("objects", static_cast<size_t>(cycle))
                            : object_files[static_cast<size_t>(cycle)] + ": parent";
    throw ProjectError(where + ": the chain of parents of \"" + Cp1252ToUtf8(game.Objects.Name(cycle)) +
                       "\" comes back to it");
  }
  // One entry for each position in the room list, so the index given to the callback fits even
  // when some rooms are null or have no file.
  std::vector<MissingIds> missing(room_files.size());
  ReadFiles(folder, kRooms, room_files, game, warnings,
            [&](ResourceFileReader& r, const Json& json, CRoom& room, size_t i) {
              ReadRoomFile(r, json, room, missing[i]);
            });
  // Done after the last room, because an id given in a later room could otherwise be handed out a
  // second time.
  NumberMissingIds(game, missing);
}

// Json keeps insertion order, so for keys not yet in the manifest the order of these lines is
// their order in game.json.
void WriteTimeLinesObjectsRooms(const GameData& game, const fs::path& folder, Json& manifest) {
  manifest[kTimeLines.Key] = WriteKind(game, folder, kTimeLines, WriteTimeLine, WriteTimeLineFile);
  manifest[kObjects.Key] = WriteKind(game, folder, kObjects, WriteObject, WriteObjectFile);
  manifest[kRooms.Key] = WriteKind(game, folder, kRooms, WriteRoom, WriteRoomFile);
}

}  // namespace vorlan::builder
