/*
 * Keeps an INI file as a list of raw lines with their line ends, answers lookups by scanning them,
 * and edits single lines so that Serialize gives the others back byte for byte. CIniDocument works
 * purely in memory; CIniFile loads a fresh one for each operation and, after a change, saves it
 * whole through ReplaceFile. A lookup finds the section header first, then searches for the key up
 * to the next header. There is no index or cache to keep in step with the lines.
 */
#include "library/ini_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "platform/atomic_file.h"

namespace vorlan {

namespace {

// INI files are small; a bigger one is not read rather than exhausting
// memory, and never rewritten (which would lose it).
constexpr size_t kMaxIniBytes = size_t{64} << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The result is a view into the caller's text, valid only as long as that text. Line ends need no
// trimming, since Parse has already split them off.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Trims both sides, so names passed in by a caller may carry blanks too. Only A to Z are folded,
// independent of the locale; other bytes must be equal.
bool SameName(std::string_view a, std::string_view b) {
  a = Trim(a);
  b = Trim(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// "[name]" (the closing bracket may be missing): true with the name.
bool SectionHeader(std::string_view line, std::string_view& name) {
  line = Trim(line);
  if (line.empty() || line[0] != '[') return false;
  line.remove_prefix(1);
  size_t close = line.find(']');
  name = Trim(close == std::string_view::npos ? line : line.substr(0, close));
  return true;
}

// "key=value": true with both, trimmed.
bool KeyLine(std::string_view line, std::string_view& key, std::string_view& value) {
  line = Trim(line);
  if (line.empty() || line[0] == ';' || line[0] == '[') return false;
  // The first '=' divides the line, so "a=b=c" is key "a" with value "b=c".
  size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(line.substr(0, eq));
  value = Trim(line.substr(eq + 1));
  return true;
}

// Removes one outer pair only. The size check keeps a lone quote from counting as both ends.
// Blanks inside the quotes survive, because trimming was done before.
std::string Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  return std::string(value);
}

}  // namespace

CIniDocument CIniDocument::Parse(std::string_view bytes) {
  CIniDocument doc;
  bool style_known = false;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", pos);
    Line line;
    if (end == std::string_view::npos) {
      line.Text = std::string(bytes.substr(pos));
      pos = bytes.size();
    } else {
      line.Text = std::string(bytes.substr(pos, end - pos));
      // "\r\n" is taken as one ending; as two it would add an empty line between every pair of
      // lines.
      size_t ending = bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1;
      line.Ending = std::string(bytes.substr(end, ending));
      pos = end + ending;
      if (!style_known) {
        // The first ending found becomes the style for added lines. A document without any keeps
        // the "\r\n" default.
        doc.newline_ = line.Ending;
        style_known = true;
      }
    }
    doc.lines_.push_back(std::move(line));
  }
  return doc;
}

std::string CIniDocument::Serialize() const {
  std::string out;
  for (const Line& line : lines_) {
    out += line.Text;
    out += line.Ending;
  }
  return out;
}

long CIniDocument::FindSection(std::string_view section) const {
  std::string_view name;
  for (size_t i = 0; i < lines_.size(); ++i)
    if (SectionHeader(lines_[i].Text, name) && SameName(name, section)) return static_cast<long>(i);
  return -1;
}

// The next header of any name ends the section, and without one the end of the document does. For
// a header directly followed by another, the result is header + 1.
size_t CIniDocument::SectionEnd(size_t header) const {
  std::string_view name;
  size_t i = header + 1;
  while (i < lines_.size() && !SectionHeader(lines_[i].Text, name)) ++i;
  return i;
}

long CIniDocument::FindKey(size_t header, std::string_view key) const {
  std::string_view k, v;
  size_t end = SectionEnd(header);
  for (size_t i = header + 1; i < end; ++i)
    if (KeyLine(lines_[i].Text, k, v) && SameName(k, key)) return static_cast<long>(i);
  return -1;
}

bool CIniDocument::SectionExists(std::string_view section) const { return FindSection(section) >= 0; }

bool CIniDocument::KeyExists(std::string_view section, std::string_view key) const {
  long header = FindSection(section);
  return header >= 0 && FindKey(static_cast<size_t>(header), key) >= 0;
}

std::optional<std::string> CIniDocument::Read(std::string_view section, std::string_view key) const {
  long header = FindSection(section);
  if (header < 0) return std::nullopt;
  long at = FindKey(static_cast<size_t>(header), key);
  if (at < 0) return std::nullopt;
  std::string_view k, v;
  KeyLine(lines_[static_cast<size_t>(at)].Text, k, v);
  // k and v are views into the stored line, while Unquote returns a copy. CIniFile::Read depends
  // on this, as its document is gone when it returns.
  return Unquote(v);
}

void CIniDocument::AddLine(size_t at, std::string text) {
  // The line before the new one must end, whatever it did before.
  if (at > 0 && lines_[at - 1].Ending.empty()) lines_[at - 1].Ending = newline_;
  lines_.insert(lines_.begin() + static_cast<long>(at), Line{std::move(text), newline_});
}

void CIniDocument::Write(std::string_view section, std::string_view key, std::string_view value) {
  std::string text = std::string(key) + "=" + std::string(value);
  long header = FindSection(section);
  if (header < 0) {
    // A blank line sets the new section apart, unless the document is empty or already ends with a
    // blank line.
    if (!lines_.empty() && !Trim(lines_.back().Text).empty()) AddLine(lines_.size(), std::string());
    AddLine(lines_.size(), "[" + std::string(section) + "]");
    AddLine(lines_.size(), std::move(text));
    return;
  }
  long at = FindKey(static_cast<size_t>(header), key);
  if (at >= 0) {
    // The line's Ending is left alone, so a file with mixed line ends stays mixed and a last line
    // without one stays so.
    lines_[static_cast<size_t>(at)].Text = std::move(text);
    return;
  }
  // After the section's last line that is not blank, so that the blank
  // lines separating it from the next section stay where they are.
  size_t insert = SectionEnd(static_cast<size_t>(header));
  while (insert > static_cast<size_t>(header) + 1 && Trim(lines_[insert - 1].Text).empty()) --insert;
  // With the header at 0, a key at 1, a blank line at 2 and the next header at 3, insert starts at
  // 3 and steps back to 2. It never goes above the line after the header.
  AddLine(insert, std::move(text));
}

bool CIniDocument::DeleteKey(std::string_view section, std::string_view key) {
  long header = FindSection(section);
  if (header < 0) return false;
  long at = FindKey(static_cast<size_t>(header), key);
  if (at < 0) return false;
  // Erases the first match only; if the key was duplicated, Read then finds the next one.
  lines_.erase(lines_.begin() + at);
  return true;
}

bool CIniDocument::DeleteSection(std::string_view section) {
  long header = FindSection(section);
  if (header < 0) return false;
  size_t end = SectionEnd(static_cast<size_t>(header));
  lines_.erase(lines_.begin() + header, lines_.begin() + static_cast<long>(end));
  return true;
}

bool CIniFile::Load(CIniDocument& doc) const {
  FILE* f = std::fopen(path_.c_str(), "rbe");
  if (!f) {
    doc = CIniDocument();
    return errno == ENOENT;
  }
  std::string bytes;
  char buffer[65536];
  bool ok = true;
  // fread returns 0 both at the end and on an error, so ferror has to tell them apart after the
  // loop.
  while (true) {
    size_t n = std::fread(buffer, 1, sizeof buffer, f);
    if (n == 0) break;
    // Tested before appending, so bytes never grows past the limit.
    if (bytes.size() + n > kMaxIniBytes) {
      ok = false;
      break;
    }
    bytes.append(buffer, n);
  }
  if (std::ferror(f)) ok = false;
  std::fclose(f);
  // After a failure doc is empty, so the read methods, which ignore the result, report sections
  // and keys as absent.
  doc = ok ? CIniDocument::Parse(bytes) : CIniDocument();
  return ok;
}

bool CIniFile::Save(const CIniDocument& doc) const { return ReplaceFile(path_, doc.Serialize()); }

bool CIniFile::SectionExists(std::string_view section) const {
  CIniDocument doc;
  Load(doc);
  return doc.SectionExists(section);
}

bool CIniFile::KeyExists(std::string_view section, std::string_view key) const {
  CIniDocument doc;
  Load(doc);
  return doc.KeyExists(section, key);
}

std::optional<std::string> CIniFile::Read(std::string_view section, std::string_view key) const {
  CIniDocument doc;
  Load(doc);
  return doc.Read(section, key);
}

bool CIniFile::Write(std::string_view section, std::string_view key, std::string_view value) {
  CIniDocument doc;
  // Stopping here protects the file: saving after a failed load would replace its whole content
  // with the one new key.
  if (!Load(doc)) return false;
  doc.Write(section, key, value);
  return Save(doc);
}

bool CIniFile::DeleteKey(std::string_view section, std::string_view key) {
  CIniDocument doc;
  if (!Load(doc)) return false;
  // When there was nothing to delete, Save is skipped and the file is not touched. False can
  // therefore mean that as well as a failed read or write.
  return doc.DeleteKey(section, key) && Save(doc);
}

bool CIniFile::DeleteSection(std::string_view section) {
  CIniDocument doc;
  if (!Load(doc)) return false;
  return doc.DeleteSection(section) && Save(doc);
}

}  // namespace vorlan
