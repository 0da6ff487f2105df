/*
 * Moves project files between disk and the form the game stores. Text passes through the binary
 * read and write functions, with character set and line ends converted on the way: reading turns
 * UTF-8 into Windows-1252 and then completes CR LF, and writing undoes this in reverse order.
 * Path, read and write faults are thrown as ProjectError. Separately, a per-thread log collects
 * code texts while a CodeFileLog lives, and an allocator remembers the names it has handed out.
 */
#include "build/project_files.h"

#include <cctype>
#include <fstream>
#include <iterator>

#include "base/codepage.h"

namespace vorlan::builder {

namespace fs = std::filesystem;

fs::path ResolveProjectPath(const fs::path& project, const std::string& relative, const std::string& where) {
  std::string text = relative;
  for (char& c : text)
    if (c == '\\') c = '/';
  if (text.empty()) throw ProjectError(where + ": the file path is empty");
  // Catches "C:x" as well as "C:/x"; the test is on the text, so it holds on systems where a drive
  // letter means nothing to the path class.
  bool drive = text.size() >= 2 && std::isalpha(static_cast<unsigned char>(text[0])) && text[1] == ':';
  if (text[0] == '/' || drive)
    throw ProjectError(where + ": \"" + relative + "\" must be a path inside the project folder");
  fs::path rel(text);
  // Whole path parts are compared, so a name such as "a..b.txt" passes while "a/../b.txt" is
  // refused, even though it would end up inside the folder.
  for (const fs::path& part : rel)
    if (part == "..")
      throw ProjectError(where + ": \"" + relative + "\" must not leave the project folder");
  return project / rel;
}

std::vector<uint8_t> ReadBinaryFile(const fs::path& path, const std::string& shown_name) {
  std::error_code ec;
  // Asked first because some systems let a folder be opened as a stream, and the fault would then
  // show up later or not at all.
  if (fs::is_directory(path, ec)) throw ProjectError(shown_name + ": is a folder, not a file");
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ProjectError(shown_name + ": cannot open the file");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw ProjectError(shown_name + ": cannot read the file");
  return bytes;
}

void WriteBinaryFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  // The error code is not looked at: if the folder could not be made, opening the file fails and
  // the test at the end reports it.
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a full disk can show only here; the stream must be tested after
  // this.
  out.close();
  if (!out) throw ProjectError(path.string() + ": cannot write the file");
}

std::string ReadTextFile(const fs::path& path, const std::string& shown_name, std::vector<std::string>& warnings) {
  std::vector<uint8_t> bytes = ReadBinaryFile(path, shown_name);
  std::string text(bytes.begin(), bytes.end());
  // Must go before the comparison below, or the mark itself would count as a replaced character.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::string game_text = Utf8ToCp1252(text);
  // Converting back and comparing reveals any loss: a replaced character comes back different from
  // what was read.
  if (Cp1252ToUtf8(game_text) != text)
    warnings.push_back(shown_name + ": characters that Windows-1252 cannot hold (or bytes that are not UTF-8) "
                       "were replaced");
  return ToStoredLineEnds(game_text);
}

void WriteTextFile(const fs::path& path, const std::string& cp1252_text) {
  std::string text = Cp1252ToUtf8(ToDiskLineEnds(cp1252_text));
  WriteBinaryFile(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::string ToStoredLineEnds(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    // "a\nb\r\n" becomes "a\r\nb\r\n"; pairs that are already complete stay as they are.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

std::string ToDiskLineEnds(const std::string& text) {
  // One bare LF leaves the whole text untouched, its CR LF pairs included.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return text;
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
  return out;
}

namespace {
// Null while no log is active on this thread; Record then does nothing.
thread_local std::vector<CodeFile>* code_file_log = nullptr;
}  // namespace

// Keeps the log that was active before, so logs can nest; they must end in reverse order of their
// creation, on the same thread.
CodeFileLog::CodeFileLog(std::vector<CodeFile>* files) : previous_(code_file_log) { code_file_log = files; }

CodeFileLog::~CodeFileLog() { code_file_log = previous_; }

void CodeFileLog::Record(const std::string& path, const std::string& text) {
  if (code_file_log) code_file_log->push_back({path, text});
}

namespace {

bool IsReservedOnWindows(const std::string& lower_stem) {
  static const std::set<std::string> kReserved = {"con", "prn", "aux", "nul"};
  if (kReserved.count(lower_stem)) return true;
  return lower_stem.size() == 4 && (lower_stem.rfind("com", 0) == 0 || lower_stem.rfind("lpt", 0) == 0) &&
         lower_stem[3] >= '1' && lower_stem[3] <= '9';
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string FileNameAllocator::Allocate(const std::string& stem, const std::string& fallback,
                                        const std::string& extension) {
  constexpr size_t kMaxStem = 60;
  std::string safe;
  bool kept_any = false;
  for (unsigned char c : stem) {
    if (safe.size() >= kMaxStem) break;
    // A dot is kept only after another character, so ".a" becomes "_a".
    bool keep = c < 0x80 && (std::isalnum(c) || c == '_' || c == '-' || (c == '.' && !safe.empty()));
    kept_any = kept_any || keep;
    safe.push_back(keep ? static_cast<char>(c) : '_');
  }
  while (!safe.empty() && safe.back() == '.') safe.pop_back();
  if (!kept_any || safe.empty()) safe = fallback;
  std::string base = safe;
  // "con.txt" is as reserved as "con", and so is "con.x.txt".
  if (IsReservedOnWindows(Lower(base.substr(0, base.find('.'))))) base += "_";
  std::string name = base;
  // After "Door.txt", a request for "door" gives "door_2.txt", then "door_3.txt". The extension is
  // part of the comparison, so "door.png" is still free. The number comes on top of the
  // 60-character limit.
  for (int k = 2; used_.count(Lower(name + extension)); ++k) name = base + "_" + std::to_string(k);
  used_.insert(Lower(name + extension));
  return name + extension;
}

}  // namespace vorlan::builder
