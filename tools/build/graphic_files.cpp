/*
 * Supplies what the readers and writers of graphic resources share: text conversion, file lookup,
 * PNG input and output, and checked conversion of JSON fields. The two contexts carry the project
 * folder, and the writing one also remembers the file names already given out. Field helpers come
 * in pairs, such as AsReal with RealJson and AsNamed with NamedJson, and a change to one side
 * needs the same change to the other.
 */
#include "build/graphic_files.h"

#include <cmath>
#include <limits>

#include "base/codepage.h"
#include "graphics/png_io.h"

namespace vorlan::builder {

namespace fs = std::filesystem;

std::string ResourceReadContext::GameString(const Json& value, const std::string& path) {
  std::string text = AsText(value, path);
  std::string bytes = Utf8ToCp1252(text);
  // Converting back and comparing reveals any loss: "é" returns unchanged, while a Greek "Ω" has
  // no byte in Windows-1252 and comes back different. The build continues with the replaced text.
  if (Cp1252ToUtf8(bytes) != text)
    Warn("game.json: " + path + ": characters that Windows-1252 cannot hold were replaced");
  return bytes;
}

fs::path ResourceReadContext::File(const Json& value, const std::string& path, std::string& shown) {
  std::string relative = AsText(value, path);
  fs::path file = ResolveProjectPath(folder_, relative, "game.json: " + path);
  // Messages need both names: the file as the manifest spells it and the field that mentions it.
  shown = relative + " (game.json: " + path + ")";
  return file;
}

TBitmap32 ResourceReadContext::Png(const Json& value, const std::string& path) {
  std::string shown;
  fs::path file = File(value, path, shown);
  std::error_code ec;
  // Tested apart from decoding, so that a missing file and a damaged picture give different
  // messages. With the error code, a failed lookup counts as no file instead of throwing its own
  // exception.
  if (!fs::is_regular_file(file, ec)) throw ProjectError(shown + ": cannot open the file");
  TBitmap32 image;
  if (!LoadPng(file.string(), image)) throw ProjectError(shown + ": not a PNG image that can be read");
  return image;
}

std::string ResourceWriteContext::AllocateFile(const std::string& subfolder, const std::string& stem,
                                               const std::string& fallback, const std::string& extension) {
  // The first use of a subfolder creates its allocator. Names are unique within one subfolder
  // only, so "sprites" and "fonts" can each hold a file of the same name.
  return subfolder + "/" + names_[subfolder].Allocate(stem, fallback, extension);
}

void ResourceWriteContext::WritePng(const std::string& relative, const TBitmap32& image) {
  fs::path file = folder_ / relative;
  std::error_code ec;
  // The result is not examined here; if the folder could not be made, saving fails and reports the
  // file.
  fs::create_directories(file.parent_path(), ec);
  if (!SavePng(file.string(), image)) throw ProjectError(file.string() + ": cannot write the file");
}

int32_t AsInt32In(const Json& value, const std::string& path, int32_t low, int32_t high) {
  int32_t v = AsInt32(value, path);
  // Both limits are allowed values: with 0 and 255, 255 passes and 256 is an error.
  if (v < low || v > high)
    ManifestError(path, "expected a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                            ", found " + std::to_string(v));
  return v;
}

double AsReal(const Json& value, const std::string& path) {
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    if (s == "inf") return std::numeric_limits<double>::infinity();
    if (s == "-inf") return -std::numeric_limits<double>::infinity();
    if (s == "nan") return std::numeric_limits<double>::quiet_NaN();
  }
  // Reached by other types and by strings that are none of the three words. There is no return
  // after it, so ManifestError must not come back.
  ManifestError(path, "expected a number (or \"inf\", \"-inf\", \"nan\")");
}

Json RealJson(double value) {
  // JSON has no form for these values, so they travel as the words that AsReal accepts.
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  return value;
}

std::vector<int32_t> AsInt32List(const Json& value, const std::string& path, size_t count) {
  const Json& list = ExpectArray(value, path);
  if (list.size() != count)
    ManifestError(path, "expected a list of " + std::to_string(count) + " whole numbers, found " +
                            std::to_string(list.size()) + " items");
  std::vector<int32_t> out;
  // Each item is converted under its own path, so an error names the item and not just the list.
  for (size_t i = 0; i < count; ++i) out.push_back(AsInt32(list[i], ElementPath(path, i)));
  return out;
}

int32_t AsNamed(const Json& value, const std::string& path, const std::vector<const char*>& names,
                bool numbers_allowed) {
  if (value.is_string()) {
    // The position in the list is the stored number, so reordering the names changes what projects
    // mean. A string that matches nothing falls through to the error below.
    for (size_t i = 0; i < names.size(); ++i)
      if (value.get_ref<const std::string&>() == names[i]) return static_cast<int32_t>(i);
  } else if (numbers_allowed && value.is_number_integer()) {
    return AsInt32(value, path);
  }
  std::string expected;
  // Builds the list for the message: three names read "a", "b" or "c", with commas before all but
  // the last.
  for (size_t i = 0; i < names.size(); ++i)
    expected += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + std::string("\"") + names[i] + "\"";
  ManifestError(path, "expected " + expected + (numbers_allowed ? " or a whole number" : ""));
}

Json NamedJson(int32_t value, const std::vector<const char*>& names) {
  // A number without a name stays a number. AsNamed reads it back only when numbers are allowed.
  if (value >= 0 && static_cast<size_t>(value) < names.size()) return names[static_cast<size_t>(value)];
  return value;
}

std::string Cp1252Name(const std::string& game_string) { return Cp1252ToUtf8(game_string); }

}  // namespace vorlan::builder
