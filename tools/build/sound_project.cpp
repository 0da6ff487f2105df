#include "build/sound_project.h"

#include <cctype>

namespace vorlan::builder {

namespace {

const std::vector<const char*> kKinds = {"normal", "background", "3d", "multimedia"};

// The data file keeps the sound's own extension when it is a plain one, so
// the file opens in any sound editor; anything else is stored as .bin.
std::string DataExtension(const std::string& file_type) {
  if (file_type.size() < 2 || file_type.size() > 6 || file_type[0] != '.') return ".bin";
  std::string ext = ".";
  for (size_t i = 1; i < file_type.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(file_type[i]);
    if (!std::isalnum(c)) return ".bin";
    ext += static_cast<char>(std::tolower(c));
  }
  return ext;
}

}  // namespace

void ReadSounds(const Json& value, ResourceReadContext& ctx, ResourceTable<CSound>& table) {
  ReadResourceList<CSound>(
      value, "sounds", ctx, table,
      {"name", "kind", "file", "file_name", "file_type", "effects", "volume", "pan", "preload"},
      [&](const Json& e, const std::string& at, CSound& s) {
        s.Kind = sound_kind::kNormal;
        // The game data allows any kind; a number keeps one the names do not cover.
        if (const Json* v = Member(e, "kind")) s.Kind = AsNamed(*v, FieldPath(at, "kind"), kKinds, true);
        if (const Json* v = Member(e, "file"); v && !v->is_null()) {
          std::string shown;
          std::filesystem::path path = ctx.File(*v, FieldPath(at, "file"), shown);
          s.Data = ReadBinaryFile(path, shown);
          // By default the sound is known by the name of its file.
          s.FileName = FileNameOnly(ctx.GameString(*v, FieldPath(at, "file")));
          s.FileType = FileExtension(s.FileName);
        }
        if (const Json* v = Member(e, "file_name")) s.FileName = ctx.GameString(*v, FieldPath(at, "file_name"));
        if (const Json* v = Member(e, "file_type")) s.FileType = ctx.GameString(*v, FieldPath(at, "file_type"));
        if (const Json* v = Member(e, "effects")) s.Effects = AsInt32(*v, FieldPath(at, "effects"));
        if (const Json* v = Member(e, "volume")) s.Volume = AsReal(*v, FieldPath(at, "volume"));
        if (const Json* v = Member(e, "pan")) s.Pan = AsReal(*v, FieldPath(at, "pan"));
        if (const Json* v = Member(e, "preload")) s.Preload = AsBool(*v, FieldPath(at, "preload"));
      });
}

Json WriteSounds(const ResourceTable<CSound>& table, ResourceWriteContext& files,
                 const std::filesystem::path& folder) {
  return WriteResourceList<CSound>(table, [&](const CSound& s, const std::string& name, Json& e) {
    e["kind"] = NamedJson(s.Kind, kKinds);
    if (s.Data) {
      std::string file = files.AllocateFile("sounds", name, "sound", DataExtension(s.FileType));
      WriteBinaryFile(folder / file, *s.Data);
      e["file"] = file;
    } else {
      e["file"] = nullptr;
    }
    // Both are stored as the game had them, whatever the data file is called.
    e["file_name"] = Cp1252Name(s.FileName);
    e["file_type"] = Cp1252Name(s.FileType);
    e["effects"] = s.Effects;
    e["volume"] = RealJson(s.Volume);
    e["pan"] = RealJson(s.Pan);
    e["preload"] = s.Preload;
  });
}

}  // namespace vorlan::builder
