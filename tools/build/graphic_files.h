#pragma once
// What the readable forms of sprites, backgrounds, paths and fonts share:
// the folder they are read from or written to, game strings, PNG files and
// the list framing of a resource table in game.json.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "build/project_files.h"
#include "build/project_json.h"
#include "gamedata/resource_table.h"
#include "graphics/bitmap32.h"

namespace vorlan::builder {

// A game string (Windows-1252) as the UTF-8 text the manifest holds.
std::string Cp1252Name(const std::string& game_string);

class ResourceReadContext {
 public:
  ResourceReadContext(std::filesystem::path folder, std::vector<std::string>& warnings)
      : folder_(std::move(folder)), warnings_(warnings) {}

  // UTF-8 in the manifest, Windows-1252 in the game; a warning when some
  // character has no Windows-1252 byte.
  std::string GameString(const Json& value, const std::string& path);
  // The file a manifest path names; `shown` is how messages name it.
  std::filesystem::path File(const Json& value, const std::string& path, std::string& shown);
  // A PNG file named by the manifest, as a 32-bit picture.
  TBitmap32 Png(const Json& value, const std::string& path);
  void Warn(const std::string& text) { warnings_.push_back(text); }

 private:
  std::filesystem::path folder_;
  std::vector<std::string>& warnings_;
};

class ResourceWriteContext {
 public:
  explicit ResourceWriteContext(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // A file name in `subfolder` (such as "sprites") for a game string,
  // unique within that folder; the relative path is returned.
  std::string AllocateFile(const std::string& subfolder, const std::string& stem, const std::string& fallback,
                           const std::string& extension);
  // Writes a non-empty picture to a relative path.
  void WritePng(const std::string& relative, const TBitmap32& image);

 private:
  std::filesystem::path folder_;
  std::map<std::string, FileNameAllocator> names_;
};

// The framing every resource list shares: the position is the index, null
// keeps an empty slot, each entry is an object with a "name" and `keys`.
// `read_one` fills the resource from the entry.
template <typename T>
void ReadResourceList(const Json& value, const std::string& key, ResourceReadContext& ctx, ResourceTable<T>& table,
                      std::initializer_list<const char*> keys,
                      const std::function<void(const Json&, const std::string&, T&)>& read_one) {
  const Json& list = ExpectArray(value, key);
  table.Resize(list.size());
  for (size_t i = 0; i < list.size(); ++i) {
    std::string at = ElementPath(key, i);
    if (list[i].is_null()) continue;
    ExpectObject(list[i], at);
    ExpectKnownKeys(list[i], keys, at);
    std::string name = ctx.GameString(Required(list[i], "name", at), FieldPath(at, "name"));
    auto resource = std::make_unique<T>();
    read_one(list[i], at, *resource);
    table.Set(i, std::move(name), std::move(resource));
  }
}

// Writes the list: null for an empty slot, else {"name": ...} completed by
// `write_one` (which gets the Windows-1252 name, for file names).
template <typename T>
Json WriteResourceList(const ResourceTable<T>& table,
                       const std::function<void(const T&, const std::string&, Json&)>& write_one) {
  Json list = Json::array();
  for (int32_t i = 0; i < table.Count(); ++i) {
    const T* resource = table.Get(i);
    if (!resource) {
      list.push_back(nullptr);
      continue;
    }
    const std::string& name = table.RawName(static_cast<size_t>(i));
    Json entry = Json::object();
    entry["name"] = Cp1252Name(name);
    write_one(*resource, name, entry);
    list.push_back(std::move(entry));
  }
  return list;
}

// Helpers for fields.
int32_t AsInt32In(const Json& value, const std::string& path, int32_t low, int32_t high);
// A real: a JSON number, or "inf", "-inf", "nan" for the values JSON lacks.
double AsReal(const Json& value, const std::string& path);
Json RealJson(double value);
// A list of exactly `count` whole numbers.
std::vector<int32_t> AsInt32List(const Json& value, const std::string& path, size_t count);
// A name among `names` (its position), or a whole number when
// `numbers_allowed`.
int32_t AsNamed(const Json& value, const std::string& path, const std::vector<const char*>& names,
                bool numbers_allowed);
Json NamedJson(int32_t value, const std::vector<const char*>& names);

}  // namespace vorlan::builder
