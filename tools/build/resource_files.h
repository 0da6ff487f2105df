#pragma once
// What the readable forms of time lines, objects and rooms share: each
// resource is a JSON file in its own folder beside the text files of its
// code, and refers to sprites, backgrounds and objects by name.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/codepage.h"
#include "build/project_files.h"
#include "build/project_json.h"
#include "gamedata/game_data.h"

namespace vorlan::builder {

// Reads one resource file and the files it names. Faults name the resource
// file and the field: "objects/obj/object.json: events[0].number: ...".
class ResourceFileReader {
 public:
  ResourceFileReader(const std::filesystem::path& folder, const GameData& game, std::vector<std::string>& warnings)
      : folder_(folder), game_(game), warnings_(warnings) {}

  // Parses the JSON file named by the manifest field `manifest_path`.
  Json Load(const std::string& relative, const std::string& manifest_path);
  const std::string& File() const { return file_; }

  // Throws "FILE: PATH: MESSAGE".
  [[noreturn]] void Fail(const std::string& path, const std::string& message) const;
  // Runs `read`, rewording faults that the shared JSON helpers word for
  // game.json so that they name this file.
  template <typename Read>
  void Within(Read read) {
    try {
      read();
    } catch (const ProjectError& e) {
      std::string text = e.what();
      const std::string manifest = "game.json: ";
      if (text.rfind(manifest, 0) == 0) throw ProjectError(file_ + ": " + text.substr(manifest.size()));
      throw;
    }
  }

  // A game string given in UTF-8.
  std::string GameString(const Json& value, const std::string& path);
  // The content of the text file the value names.
  std::string TextFile(const Json& value, const std::string& path);

  // A reference to a resource: a name (the first resource of that name),
  // a number (its index, kept as it is) or null (-1, none). `what` names
  // the kind in messages ("sprite").
  template <typename T>
  int32_t Reference(const ResourceTable<T>& table, const char* what, const Json& value, const std::string& path) {
    if (value.is_null()) return -1;
    if (value.is_string()) {
      int32_t index = table.Find(GameString(value, path));
      if (index < 0) Fail(path, std::string("no ") + what + " is named \"" + value.get<std::string>() + "\"");
      return index;
    }
    if (value.is_number_integer()) return AsInt32(value, path);
    const char* article = std::string("aeiou").find(what[0]) == std::string::npos ? "a " : "an ";
    Fail(path, std::string("expected ") + article + what + " name in quotes, a number or null");
  }

  const GameData& Game() const { return game_; }
  std::vector<std::string>& Warnings() { return warnings_; }

 private:
  std::filesystem::path folder_;
  const GameData& game_;
  std::vector<std::string>& warnings_;
  std::string file_;
};

// Writes resource files: JSON and the text files of code.
class ResourceFileWriter {
 public:
  ResourceFileWriter(const std::filesystem::path& folder, const GameData& game) : folder_(folder), game_(game) {}

  void WriteJson(const std::string& relative, const Json& value);
  void WriteText(const std::string& relative, const std::string& cp1252_text);

  // The reference a reader turns back into `index`: null for -1, the name
  // when it leads back to this index, else the number.
  template <typename T>
  static Json Reference(const ResourceTable<T>& table, int32_t index) {
    if (index == -1) return nullptr;
    if (table.Exists(index) && table.Find(table.Name(index)) == index) return Cp1252ToUtf8(table.Name(index));
    return index;
  }

  const GameData& Game() const { return game_; }

 private:
  std::filesystem::path folder_;
  const GameData& game_;
};

// A bool, whole number or text field that is written only when it differs
// from its default; used to keep hand-editable files short.
template <typename V>
void PutUnlessDefault(Json& object, const char* key, const V& value, const V& fallback) {
  if (!(value == fallback)) object[key] = value;
}

}  // namespace vorlan::builder
