// Any bytes as an INI file: reading, changing and writing it back must
// neither crash nor lose what was written. The first bytes choose the
// section, key and value that the change uses.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

#include "library/ini_file.h"

namespace {

// A name or value the file syntax can carry: no line breaks, no blanks at
// either end, no quotes around it, no "=" in names, no "[" or ";" first.
std::string Clean(std::string_view raw, bool name) {
  std::string out;
  for (char c : raw) {
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t' || c == '"' || c == '\'') continue;
    if (name && (c == '=' || c == ']')) continue;
    out.push_back(c);
  }
  while (!out.empty() && (out[0] == '[' || out[0] == ';')) out.erase(0, 1);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t a = size > 0 ? data[0] % 8 : 0, b = size > 1 ? data[1] % 8 : 0, c = size > 2 ? data[2] % 8 : 0;
  size_t start = size < 3 ? size : 3;
  std::string section = Clean(bytes.substr(start, a), true);
  std::string key = Clean(bytes.substr(std::min(size, start + a), b), true);
  std::string value = Clean(bytes.substr(std::min(size, start + a + b), c), false);
  if (key.empty()) key = "k";

  vorlan::CIniDocument doc = vorlan::CIniDocument::Parse(bytes);
  if (doc.Serialize() != bytes) std::abort();  // reading alone changes nothing
  doc.SectionExists(section);
  doc.Read(section, key);

  doc.Write(section, key, value);
  vorlan::CIniDocument again = vorlan::CIniDocument::Parse(doc.Serialize());
  auto back = again.Read(section, key);
  if (!back || *back != value) std::abort();
  // Deleting must leave a document that still reads and writes.
  again.DeleteKey(section, key);
  again.DeleteSection(section);
  again.Write(section, key, value);
  if (vorlan::CIniDocument::Parse(again.Serialize()).Read(section, key) != value) std::abort();
  return 0;
}
