// Game data to project folder: the unpack direction.
#include <cstdio>

#include "base/codepage.h"
#include "build/extension_project.h"
#include "build/graphic_kinds.h"
#include "build/project.h"
#include "build/project_files.h"
#include "build/project_json.h"
#include "build/project_resources.h"
#include "build/settings_fields.h"
#include "build/sound_project.h"
#include "graphics/png_io.h"

namespace vorlan::builder {

namespace fs = std::filesystem;

namespace {

// Indexed by a trigger's Moment, so the order matters: 0 is step, 1 is begin_step and 2 is
// end_step.
const char* const kMomentNames[] = {"step", "begin_step", "end_step"};

// Gives 32 lowercase digits in the order the bytes are stored, without dashes or regrouping.
std::string HexGuid(const std::array<uint8_t, 16>& guid) {
  std::string text;
  for (uint8_t b : guid) {
    // Two digits and the terminating zero. The zero padding keeps 0x0a as "0a", so each byte takes
    // exactly two places.
    char pair[3];
    std::snprintf(pair, sizeof pair, "%02x", b);
    text += pair;
  }
  return text;
}

// Builds the manifest in memory while its helpers write the files that the manifest names. It
// holds the game by reference, so the game data must outlive it, and it expects the folder to
// exist already.
class ProjectWriter {
 public:
  ProjectWriter(const GameData& game, fs::path folder) : game_(game), folder_(std::move(folder)) {}

  // The manifest is written last, after the files it refers to. If a step throws, the folder is
  // left without a game.json rather than with one that names files never written.
  void Write() {
    Json manifest;
    manifest["format"] = kProjectFormatVersion;
    manifest["game_id"] = game_.GameId;
    manifest["guid"] = HexGuid(game_.Guid);
    manifest["debug_mode"] = game_.DebugMode;
    manifest["settings"] = Settings();
    manifest["extension_packages"] = WriteExtensionPackages(game_.ExtensionPackages, folder_);
    manifest["triggers"] = Triggers();
    manifest["constants"] = Constants();
    ResourceWriteContext soundFiles(folder_);
    manifest["sounds"] = WriteSounds(game_.Sounds, soundFiles, folder_);
    GraphicKindsWriter graphic(game_, folder_);
    manifest["sprites"] = graphic.Sprites();
    manifest["backgrounds"] = graphic.Backgrounds();
    manifest["paths"] = graphic.Paths();
    manifest["scripts"] = Scripts();
    manifest["fonts"] = graphic.Fonts();
    // Unlike the other steps, this one puts its own lists into the manifest, so it takes the
    // manifest instead of returning a value.
    WriteTimeLinesObjectsRooms(game_, folder_, manifest);
    manifest["last_instance_id"] = game_.LastInstanceId;
    manifest["last_tile_id"] = game_.LastTileId;
    manifest["included_files"] = IncludedFiles();
    manifest["game_information"] = GameInformation();
    manifest["library_init_code"] = LibraryInitCode();
    manifest["room_order"] = RoomOrder();
    std::string text = PrintJson(manifest);
    WriteBinaryFile(folder_ / "game.json", std::vector<uint8_t>(text.begin(), text.end()));
  }

 private:
  static Json Utf8(const std::string& game_string) { return Cp1252ToUtf8(game_string); }

  void Bytes(const std::string& relative, const std::vector<uint8_t>& bytes) {
    WriteBinaryFile(folder_ / relative, bytes);
  }

  // Walks the shared field table, where each entry has one of Flag, Number or Image set. The last
  // branch relies on that: an entry with neither of the first two is taken as an image.
  Json Settings() {
    const GameSettings& s = game_.Settings;
    Json out = Json::object();
    for (const SettingsField& f : SettingsFields()) {
      if (f.Flag) {
        out[f.Name] = s.*f.Flag;
      } else if (f.Number) {
        out[f.Name] = s.*f.Number;
      } else {
        const std::optional<TBitmap32>& image = s.*f.Image;
        // Bar images are stored only with the bar shown; one kept without
        // it would not survive a build.
        bool stored = image && !image->Empty() &&
                      (f.Image == &GameSettings::LoadingImage || s.ShowProgressBar);
        if (stored) {
          std::error_code ec;
          // The error code is not examined here; if the folder could not be made, SavePng fails
          // next and the throw reports the path.
          fs::create_directories((folder_ / f.ImageFile).parent_path(), ec);
          if (!SavePng((folder_ / f.ImageFile).string(), *image))
            throw ProjectError((folder_ / f.ImageFile).string() + ": cannot write the file");
          out[f.Name] = f.ImageFile;
        } else {
          // An image that is not stored still gets its key, with null. With the progress bar off,
          // both bar images end up here even if they hold pixels.
          out[f.Name] = nullptr;
        }
      }
    }
    return out;
  }

  // Empty slots are written as null so that the triggers after them keep their index.
  Json Triggers() {
    Json list = Json::array();
    FileNameAllocator names;
    for (const auto& t : game_.Triggers) {
      if (!t) {
        list.push_back(nullptr);
        continue;
      }
      std::string file = "triggers/" + names.Allocate(t->Name, "trigger", ".txt");
      WriteTextFile(folder_ / file, t->Condition);
      // Moments with a name are written by name, so 1 becomes "begin_step". A value outside 0 to 2
      // is kept as its number, and the test also keeps the array access in range.
      Json moment = t->Moment >= 0 && t->Moment <= 2 ? Json(kMomentNames[t->Moment]) : Json(t->Moment);
      list.push_back(Json{{"name", Utf8(t->Name)},
                          {"moment", moment},
                          {"constant", Utf8(t->ConstantName)},
                          {"condition", file}});
    }
    return list;
  }

  Json Constants() {
    Json list = Json::array();
    for (const auto& c : game_.Constants) list.push_back(Json{{"name", Utf8(c.Name)}, {"value", Utf8(c.ValueText)}});
    return list;
  }

  // The list position is the script's index, so a deleted script leaves a null in its place
  // instead of moving later ones down.
  Json Scripts() {
    Json list = Json::array();
    FileNameAllocator names;
    for (int32_t i = 0; i < game_.Scripts.Count(); ++i) {
      const ScriptRecord* script = game_.Scripts.Get(i);
      if (!script) {
        list.push_back(nullptr);
        continue;
      }
      const std::string& name = game_.Scripts.RawName(static_cast<size_t>(i));
      std::string file = "scripts/" + names.Allocate(name, "script", ".txt");
      WriteTextFile(folder_ / file, script->Source);
      list.push_back(Json{{"name", Utf8(name)}, {"file", file}});
    }
    return list;
  }

  Json IncludedFiles() {
    Json list = Json::array();
    FileNameAllocator names;
    for (const CDataFile& f : game_.IncludedFiles) {
      Json entry{{"name", Utf8(f.FileName)},
                 {"source_path", Utf8(f.SourcePath)},
                 {"source_size", f.SourceSize},
                 {"stored", f.Stored},
                 {"store_in_game", f.StoreInGame}};
      // The data key appears only when the record carries content; the other fields, source_size
      // and stored among them, are copied as they are and not worked out from the data.
      if (f.HasData()) {
        std::string file = "included/" + names.Allocate(f.FileName, "file", "");
        Bytes(file, f.Data);
        entry["data"] = file;
      }
      entry["export"] = f.ExportKind;
      entry["export_folder"] = Utf8(f.ExportFolder);
      entry["overwrite"] = f.Overwrite;
      entry["free_after_export"] = f.FreeAfterExport;
      entry["remove_at_end"] = f.RemoveAtEnd;
      list.push_back(entry);
    }
    return list;
  }

  // The block is written as raw bytes, without conversion, and the manifest gets null when there
  // is none.
  Json GameInformation() {
    if (game_.GameInformation.empty()) return nullptr;
    Bytes("raw/game_information.bin", game_.GameInformation);
    return "raw/game_information.bin";
  }

  // These pieces have no names, so each file is named by its position, 0.txt onward, and the list
  // keeps their order.
  Json LibraryInitCode() {
    Json list = Json::array();
    for (size_t i = 0; i < game_.LibraryInitCode.size(); ++i) {
      std::string file = "library_init/" + std::to_string(i) + ".txt";
      WriteTextFile(folder_ / file, game_.LibraryInitCode[i]);
      list.push_back(file);
    }
    return list;
  }

  Json RoomOrder() {
    // A room is named when the name leads back to it; otherwise (a missing
    // room, or a name an earlier room also has) its index is kept.
    Json list = Json::array();
    // If rooms 0 and 3 are both called "a", Find gives 0, so an order of 3, 0 is written as 3,
    // "a".
    for (int32_t index : game_.RoomOrder) {
      const auto& rooms = game_.Rooms;
      if (rooms.Exists(index) && rooms.Find(rooms.Name(index)) == index)
        list.push_back(Utf8(rooms.Name(index)));
      else
        list.push_back(index);
    }
    return list;
  }

  const GameData& game_;
  fs::path folder_;
};

}  // namespace

// Turns exceptions into a false result with the message in error. Only a new or empty folder is
// accepted, so existing files are not mixed with the project's. Files written before a fault are
// left in place, and a second try needs an empty folder again.
bool WriteProject(const GameData& game, const fs::path& folder, std::string& error) {
  try {
    std::error_code ec;
    // With an error code passed in, a failed query returns false instead of throwing. A folder
    // that cannot be queried goes on to create_directories, whose error is checked.
    if (fs::exists(folder, ec)) {
      if (!fs::is_directory(folder, ec)) throw ProjectError(folder.string() + ": exists and is not a folder");
      if (!fs::is_empty(folder, ec)) throw ProjectError(folder.string() + ": the folder is not empty");
    }
    // The return value is also false when the folder already exists, so only ec tells a failure
    // apart.
    fs::create_directories(folder, ec);
    if (ec) throw ProjectError(folder.string() + ": cannot create the folder: " + ec.message());
    ProjectWriter(game, folder).Write();
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace vorlan::builder
