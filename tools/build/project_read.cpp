// Project folder to game data: the build direction.
#include <cctype>

#include "base/codepage.h"
#include "build/extension_project.h"
#include "build/graphic_kinds.h"
#include "build/project.h"
#include "build/project_files.h"
#include "build/project_json.h"
#include "build/sound_project.h"
#include "build/project_resources.h"
#include "build/settings_fields.h"
#include "graphics/png_io.h"

namespace vorlan::builder {

namespace fs = std::filesystem;

namespace {

// The index is the moment number stored in a trigger, so the order matters.
const char* const kMomentNames[] = {"step", "begin_step", "end_step"};

// Fills one GameData from one project folder. Every fault is thrown, usually as a ProjectError
// that names the manifest field, while problems that do not stop the build go to the caller's
// warnings. It holds that list by reference, so the list must outlive the reader.
class ProjectReader {
 public:
  ProjectReader(fs::path folder, std::vector<std::string>& warnings)
      : folder_(std::move(folder)), warnings_(warnings) {}

  // The order of the sections follows their references, not their order in the manifest. Triggers
  // and graphics come before the objects that name them, and the room order comes after the rooms.
  // A missing optional section leaves the default in the game.
  void Read(GameData& game) {
    Json manifest = LoadManifest();
    ExpectObject(manifest, "");
    ExpectKnownKeys(manifest,
                    {"format", "game_id", "guid", "debug_mode", "settings", "extension_packages", "triggers",
                     "constants", "sounds", "sprites", "backgrounds", "paths", "scripts", "fonts", "time_lines",
                     "objects", "rooms", "last_instance_id", "last_tile_id", "included_files",
                     "game_information", "library_init_code", "room_order"},
                    "");
    int32_t format = AsInt32(Required(manifest, "format", ""), "format");
    // Only the exact version is accepted; both older and newer ones are refused before anything is
    // stored in the game.
    if (format != kProjectFormatVersion)
      ManifestError("format", "version " + std::to_string(format) + " is not supported (this builder reads " +
                                  std::to_string(kProjectFormatVersion) + ")");
    if (const Json* v = Member(manifest, "game_id")) game.GameId = AsInt32(*v, "game_id");
    if (const Json* v = Member(manifest, "guid")) game.Guid = Guid(*v, "guid");
    if (const Json* v = Member(manifest, "debug_mode")) game.DebugMode = AsBool(*v, "debug_mode");
    if (const Json* v = Member(manifest, "settings")) Settings(*v, "settings", game.Settings);
    if (const Json* v = Member(manifest, "extension_packages")) {
      ResourceReadContext ctx(folder_, warnings_);
      ReadExtensionPackages(*v, ctx, game.ExtensionPackages);
    }
    // Has to precede the object files, whose trigger events look up names in game.Triggers.
    if (const Json* v = Member(manifest, "triggers")) Triggers(*v, "triggers", game);
    if (const Json* v = Member(manifest, "constants")) Constants(*v, "constants", game);
    if (const Json* v = Member(manifest, "scripts")) Scripts(*v, "scripts", game);
    if (const Json* v = Member(manifest, "sounds")) {
      ResourceReadContext ctx(folder_, warnings_);
      ReadSounds(*v, ctx, game.Sounds);
    }
    // Sprites must be in the game before ReadTimeLinesObjectsRooms, because object files resolve
    // their sprite and mask against that table.
    ReadGraphicKinds(manifest, folder_, warnings_, game);
    // Both last ids are set before the rooms are read, because numbering instances and tiles
    // without an id starts from them. Set afterwards, they would overwrite the values that
    // numbering had raised.
    if (const Json* v = Member(manifest, "last_instance_id")) game.LastInstanceId = AsInt32(*v, "last_instance_id");
    if (const Json* v = Member(manifest, "last_tile_id")) game.LastTileId = AsInt32(*v, "last_tile_id");
    ReadTimeLinesObjectsRooms(folder_, manifest, game, warnings_);
    if (const Json* v = Member(manifest, "included_files")) IncludedFiles(*v, "included_files", game);
    // A null here means the same as leaving the field out: there is no game information file to
    // load.
    if (const Json* v = Member(manifest, "game_information"); v && !v->is_null())
      game.GameInformation = BinaryFile(*v, "game_information");
    if (const Json* v = Member(manifest, "library_init_code")) {
      const Json& list = ExpectArray(*v, "library_init_code");
      for (size_t i = 0; i < list.size(); ++i)
        game.LibraryInitCode.push_back(TextFile(list[i], ElementPath("library_init_code", i)));
    }
    // Stays after the rooms, since each entry is checked against game.Rooms. Unlike most sections
    // it is required.
    RoomOrder(Required(manifest, "room_order", ""), "room_order", game);
  }

 private:
  Json LoadManifest() {
    fs::path path = folder_ / "game.json";
    std::error_code ec;
    // With the error code overload, a failed query does not throw but counts as not existing, so
    // it ends in this message too.
    if (!fs::exists(path, ec)) throw ProjectError("game.json: missing; a project folder holds its game.json");
    std::vector<uint8_t> bytes = ReadBinaryFile(path, "game.json");
    try {
      return Json::parse(bytes.begin(), bytes.end());
    } catch (const Json::parse_error& e) {
      // Drop the library's "[json.exception.parse_error.101] " prefix.
      std::string what = e.what();
      // The offset of 2 steps over the bracket and the space. If the library's text has no such
      // prefix, it is shown whole.
      size_t close = what.find("] ");
      throw ProjectError("game.json: not valid JSON: " +
                         (close == std::string::npos ? what : what.substr(close + 2)));
    }
  }

  // A game string from the manifest: UTF-8 there, Windows-1252 in the game.
  std::string GameString(const Json& value, const std::string& path) {
    // The loss is found by converting back: if the round trip does not give the original text,
    // some character had no Windows-1252 form. The build goes on with the replaced text and a
    // warning.
    std::string text = AsText(value, path);
    std::string bytes = Utf8ToCp1252(text);
    if (Cp1252ToUtf8(bytes) != text)
      warnings_.push_back("game.json: " + path + ": characters that Windows-1252 cannot hold were replaced");
    return bytes;
  }

  // Besides the resolved path this fills shown, the label for later messages, such as
  // "scripts/a.gml (game.json: scripts[0].file)". It names both the file and the field that asked
  // for it.
  fs::path File(const Json& value, const std::string& path, std::string& shown) {
    std::string relative = AsText(value, path);
    fs::path file = ResolveProjectPath(folder_, relative, "game.json: " + path);
    shown = relative + " (game.json: " + path + ")";
    return file;
  }

  std::string TextFile(const Json& value, const std::string& path) {
    std::string shown;
    fs::path file = File(value, path, shown);
    std::string text = ReadTextFile(file, shown, warnings_);
    // Recorded under the path as the manifest writes it, not the resolved one, together with the
    // text that ReadTextFile returned.
    CodeFileLog::Record(AsText(value, path), text);
    return text;
  }

  std::vector<uint8_t> BinaryFile(const Json& value, const std::string& path) {
    std::string shown;
    fs::path file = File(value, path, shown);
    return ReadBinaryFile(file, shown);
  }

  // Dashes and braces are dropped wherever they stand, and the other characters must be exactly 32
  // hexadecimal digits in either case. Bytes are stored in the order of the text: a value starting
  // "0A1B" gives 0x0A and then 0x1B, with no swapping of groups.
  static std::array<uint8_t, 16> Guid(const Json& value, const std::string& path) {
    std::string hex;
    for (char c : AsText(value, path))
      if (c != '-' && c != '{' && c != '}') hex.push_back(c);
    std::array<uint8_t, 16> guid{};
    // The length test guards the loop: with 32 characters the highest index read is 2 * 15 + 1 =
    // 31, and with any other length the loop does not run.
    bool ok = hex.size() == 32;
    for (size_t i = 0; ok && i < 16; ++i) {
      auto digit = [&](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      };
      int hi = digit(hex[2 * i]), lo = digit(hex[2 * i + 1]);
      ok = hi >= 0 && lo >= 0;
      guid[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    // Partly filled bytes never reach the caller, because a bad digit ends in this throw.
    if (!ok) ManifestError(path, "expected 32 hexadecimal digits");
    return guid;
  }

  // Driven by the table from SettingsFields: the key selects an entry, and the entry's member
  // pointer tells both the type and the place in GameSettings. Settings that are not listed keep
  // their defaults.
  void Settings(const Json& value, const std::string& path, GameSettings& settings) {
    ExpectObject(value, path);
    for (auto it = value.begin(); it != value.end(); ++it) {
      const SettingsField* field = nullptr;
      for (const SettingsField& f : SettingsFields())
        if (it.key() == f.Name) field = &f;
      std::string at = FieldPath(path, it.key());
      if (!field) ManifestError(at, "unknown setting");
      // An entry that is neither a flag nor a number is treated as an image, so a new type of
      // setting needs its own branch before the null test. For an image, null clears the picture
      // and a text is the path of a PNG file.
      if (field->Flag) {
        settings.*field->Flag = AsBool(it.value(), at);
      } else if (field->Number) {
        settings.*field->Number = AsInt32(it.value(), at);
      } else if (it.value().is_null()) {
        (settings.*field->Image).reset();
      } else {
        std::string shown;
        fs::path file = File(it.value(), at, shown);
        TBitmap32 image;
        if (!LoadPng(file.string(), image)) throw ProjectError(shown + ": not a PNG image that can be read");
        // The player decodes a stored picture without alpha as opaque; doing
        // the same here keeps a rebuilt game byte for byte the same.
        image.OpaqueIfNoAlpha();
        settings.*field->Image = std::move(image);
      }
    }
    // Waits until the loop is done, because the bar images may stand before ShowProgressBar in the
    // manifest. This only warns; the loaded images are not removed here.
    if (!settings.ShowProgressBar && (settings.BarBackImage || settings.BarFrontImage))
      warnings_.push_back("game.json: " + path +
                          ": the bar images are left out because ShowProgressBar is false");
  }

  // An entry's position in the list is the trigger's index, which trigger events store as their
  // number.
  void Triggers(const Json& value, const std::string& path, GameData& game) {
    const Json& list = ExpectArray(value, path);
    for (size_t i = 0; i < list.size(); ++i) {
      std::string at = ElementPath(path, i);
      if (list[i].is_null()) {
        // A null entry keeps its slot. Skipping it would shift every later trigger down by one and
        // point events at the wrong ones.
        game.Triggers.push_back(nullptr);
        continue;
      }
      ExpectObject(list[i], at);
      ExpectKnownKeys(list[i], {"name", "moment", "constant", "condition"}, at);
      auto t = std::make_unique<TriggerRecord>();
      t->Name = GameString(Required(list[i], "name", at), FieldPath(at, "name"));
      if (const Json* m = Member(list[i], "moment")) t->Moment = Moment(*m, FieldPath(at, "moment"));
      if (const Json* c = Member(list[i], "constant")) t->ConstantName = GameString(*c, FieldPath(at, "constant"));
      t->Condition = TextFile(Required(list[i], "condition", at), FieldPath(at, "condition"));
      game.Triggers.push_back(std::move(t));
    }
  }

  // Names map to 0, 1 and 2 by their position in kMomentNames. A number is taken as it stands,
  // without a range check, while an unknown name is an error.
  static int32_t Moment(const Json& value, const std::string& path) {
    if (value.is_string()) {
      for (int32_t m = 0; m < 3; ++m)
        if (value.get<std::string>() == kMomentNames[m]) return m;
      ManifestError(path, "expected \"step\", \"begin_step\", \"end_step\" or a number");
    }
    return AsInt32(value, path);
  }

  // The value is kept as text and not evaluated here. The list order is kept, and a repeated name
  // is not refused.
  void Constants(const Json& value, const std::string& path, GameData& game) {
    const Json& list = ExpectArray(value, path);
    for (size_t i = 0; i < list.size(); ++i) {
      std::string at = ElementPath(path, i);
      ExpectObject(list[i], at);
      ExpectKnownKeys(list[i], {"name", "value"}, at);
      ConstantDefinition c;
      c.Name = GameString(Required(list[i], "name", at), FieldPath(at, "name"));
      const Json& v = Required(list[i], "value", at);
      // GameString would refuse a bare number as well, but this earlier test can show the author
      // the expected form: 10 is an error, "10" is accepted.
      if (!v.is_string())
        ManifestError(FieldPath(at, "value"), "expected the value as a text in quotes, such as \"10\"");
      c.ValueText = GameString(v, FieldPath(at, "value"));
      game.Constants.push_back(std::move(c));
    }
  }

  void Scripts(const Json& value, const std::string& path, GameData& game) {
    const Json& list = ExpectArray(value, path);
    // Sized first, so that each script can be set at its list position and a null entry leaves its
    // slot empty without moving the others.
    game.Scripts.Resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
      std::string at = ElementPath(path, i);
      if (list[i].is_null()) continue;
      ExpectObject(list[i], at);
      ExpectKnownKeys(list[i], {"name", "file"}, at);
      std::string name = GameString(Required(list[i], "name", at), FieldPath(at, "name"));
      auto script = std::make_unique<ScriptRecord>();
      script->Source = TextFile(Required(list[i], "file", at), FieldPath(at, "file"));
      game.Scripts.Set(i, std::move(name), std::move(script));
    }
  }

  // Reads each file's record and makes sure that its storage flags and its data agree.
  void IncludedFiles(const Json& value, const std::string& path, GameData& game) {
    const Json& list = ExpectArray(value, path);
    for (size_t i = 0; i < list.size(); ++i) {
      std::string at = ElementPath(path, i);
      const Json& entry = list[i];
      ExpectObject(entry, at);
      ExpectKnownKeys(entry,
                      {"name", "source_path", "source_size", "stored", "store_in_game", "data", "export",
                       "export_folder", "overwrite", "free_after_export", "remove_at_end"},
                      at);
      CDataFile f;
      f.FileName = GameString(Required(entry, "name", at), FieldPath(at, "name"));
      // These three helpers leave the target untouched when the key is absent, so the value set
      // before the call acts as the default.
      auto text = [&](const char* key, std::string& out) {
        if (const Json* v = Member(entry, key)) out = GameString(*v, FieldPath(at, key));
      };
      auto flag = [&](const char* key, bool& out) {
        if (const Json* v = Member(entry, key)) out = AsBool(*v, FieldPath(at, key));
      };
      auto number = [&](const char* key, int32_t& out) {
        if (const Json* v = Member(entry, key)) out = AsInt32(*v, FieldPath(at, key));
      };
      text("source_path", f.SourcePath);
      number("source_size", f.SourceSize);
      const Json* data = Member(entry, "data");
      // Giving "data" is enough to mark a file as stored. The two flags are read afterwards so
      // that they can override this, and both must be final before HasData is asked.
      f.Stored = f.StoreInGame = data != nullptr;
      flag("stored", f.Stored);
      flag("store_in_game", f.StoreInGame);
      if (f.HasData()) {
        // A mismatch is an error in both directions: data that is needed but not given, and data
        // given for an entry that would not hold it.
        if (!data) ManifestError(FieldPath(at, "data"), "missing: a stored file needs its data");
        f.Data = BinaryFile(*data, FieldPath(at, "data"));
      } else if (data) {
        ManifestError(FieldPath(at, "data"), "given, but the file is not stored in the game");
      }
      number("export", f.ExportKind);
      text("export_folder", f.ExportFolder);
      flag("overwrite", f.Overwrite);
      flag("free_after_export", f.FreeAfterExport);
      flag("remove_at_end", f.RemoveAtEnd);
      game.IncludedFiles.push_back(std::move(f));
    }
  }

  // Turns the list into room indices in the order given. A room can be named by text or by index,
  // and a room listed twice is added twice.
  void RoomOrder(const Json& value, const std::string& path, GameData& game) {
    const Json& list = ExpectArray(value, path);
    if (list.empty()) ManifestError(path, "the game needs at least one room");
    for (size_t i = 0; i < list.size(); ++i) {
      std::string at = ElementPath(path, i);
      if (list[i].is_string()) {
        // Converted before the search because room names are held as Windows-1252; the error
        // message shows the original UTF-8 text instead.
        std::string name = GameString(list[i], at);
        int32_t index = game.Rooms.Find(name);
        if (index < 0) ManifestError(at, "no room is named \"" + list[i].get<std::string>() + "\"");
        game.RoomOrder.push_back(index);
      } else if (list[i].is_number_integer()) {
        int32_t index = AsInt32(list[i], at);
        // The player refuses a room order that names a missing room.
        if (!game.Rooms.Exists(index)) ManifestError(at, "no room has index " + std::to_string(index));
        game.RoomOrder.push_back(index);
      } else {
        ManifestError(at, "expected a room name in quotes");
      }
    }
  }

  fs::path folder_;
  std::vector<std::string>& warnings_;
};

}  // namespace

// Turns every exception derived from std::exception into false and a message in error. After a
// failure the game may be partly filled and should not be used, and warnings gathered so far stay
// in the list. On success error is left as it was.
bool ReadProject(const fs::path& folder, GameData& game, std::string& error, std::vector<std::string>& warnings,
                 std::vector<CodeFile>* code_files) {
  // Created before the reader, so it exists while TextFile records through the static
  // CodeFileLog::Record.
  CodeFileLog log(code_files);
  try {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) throw ProjectError("not a folder");
    // The readers append to several lists, so anything left in the game would end up in front of
    // the new entries. A path that is not a folder fails earlier and leaves the game as it was.
    game = GameData();
    ProjectReader(folder, warnings).Read(game);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace vorlan::builder
