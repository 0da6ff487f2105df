#pragma once
// INI files: "[section]" lines, each followed by "key=value" lines.
//
// Reading: blanks and tabs around names and values do not count, a value
// wrapped in a pair of matching quotes loses them, names compare without
// regard to ASCII letter case, the first of duplicate sections or keys
// wins, and lines starting with ";" are comments. Lines that are neither a
// section nor a key are kept but mean nothing.
//
// Writing changes only the lines it must: other lines, comments, spacing
// and line ends stay as they were.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

class CIniDocument {
 public:
  static CIniDocument Parse(std::string_view bytes);
  std::string Serialize() const;

  bool SectionExists(std::string_view section) const;
  bool KeyExists(std::string_view section, std::string_view key) const;
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;

  // Replaces the key's line, or adds it after the last line of the section,
  // or adds the section at the end of the file.
  void Write(std::string_view section, std::string_view key, std::string_view value);
  // False when there was nothing to delete.
  bool DeleteKey(std::string_view section, std::string_view key);
  // Removes the header and every line up to the next section.
  bool DeleteSection(std::string_view section);

 private:
  struct Line {
    std::string Text;
    std::string Ending;  // "\r\n", "\n", "\r" or "" for a last line without one
  };
  // Index of the first header of the section, or -1.
  long FindSection(std::string_view section) const;
  // One past the section's last line.
  size_t SectionEnd(size_t header) const;
  // Index of the key's line in the section starting at header, or -1.
  long FindKey(size_t header, std::string_view key) const;
  void AddLine(size_t at, std::string text);

  std::vector<Line> lines_;
  std::string newline_ = "\r\n";
};

// The INI file open through ini_open: every read looks at the file as it is
// now, every change is written to it at once.
class CIniFile {
 public:
  explicit CIniFile(std::string host_path) : path_(std::move(host_path)) {}
  const std::string& Path() const { return path_; }

  bool SectionExists(std::string_view section) const;
  bool KeyExists(std::string_view section, std::string_view key) const;
  std::optional<std::string> Read(std::string_view section, std::string_view key) const;
  // False when the file could not be read or written.
  bool Write(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);
  bool DeleteSection(std::string_view section);

 private:
  // False when the file exists but cannot be read (or is absurdly large);
  // a missing file is an empty document.
  bool Load(CIniDocument& doc) const;
  bool Save(const CIniDocument& doc) const;

  std::string path_;
};

}  // namespace vorlan
