#pragma once
// What reading and writing a project folder share: the error that carries a
// message naming the file and field, paths inside the folder, text files in
// UTF-8 that hold Windows-1252 game strings, and safe file names.
#include <cstdint>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlan::builder {

// A fault in a project folder or while writing one. The text is the whole
// message for the user ("game.json: scripts[2].file: ..."). Never leaves
// ReadProject or WriteProject.
class ProjectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The file a relative manifest path names inside the project folder.
// `where` names the manifest field for the message. Absolute paths and ".."
// are refused: a project describes only its own folder. Backslashes count
// as folder separators, so paths written on Windows work too.
std::filesystem::path ResolveProjectPath(const std::filesystem::path& project, const std::string& relative,
                                         const std::string& where);

std::vector<uint8_t> ReadBinaryFile(const std::filesystem::path& path, const std::string& shown_name);
void WriteBinaryFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// A text file's UTF-8 content as Windows-1252 bytes with CR LF line ends
// (see WriteTextFile). A leading byte-order
// mark is dropped (no Windows-1252 text turns into one, so nothing is lost).
// When some character has no Windows-1252 byte, it becomes '?' and a
// warning naming the file is added.
std::string ReadTextFile(const std::filesystem::path& path, const std::string& shown_name,
                         std::vector<std::string>& warnings);
// Writes Windows-1252 bytes as UTF-8. Code is stored with CR LF line ends,
// which the language's line numbers and error carets count on; on disk a
// project has plain LF. A text that already holds a bare LF is written as
// it stands, so that no line end is lost.
void WriteTextFile(const std::filesystem::path& path, const std::string& cp1252_text);

// Line ends between the two forms: every LF not preceded by CR gets one,
// and back, CR LF becomes LF when the text has no bare LF.
std::string ToStoredLineEnds(const std::string& text);
std::string ToDiskLineEnds(const std::string& text);

// A text file of code the reader met: its path inside the project and its
// text as stored in the game (CR LF).
struct CodeFile {
  std::string Path;
  std::string Text;
};

// While one lives, every code text file read is added to `files` (the
// code check compiles them and points into them).
class CodeFileLog {
 public:
  explicit CodeFileLog(std::vector<CodeFile>* files);
  ~CodeFileLog();
  CodeFileLog(const CodeFileLog&) = delete;
  CodeFileLog& operator=(const CodeFileLog&) = delete;
  static void Record(const std::string& path, const std::string& text);

 private:
  std::vector<CodeFile>* previous_;
};

// Hands out file names in one folder: made of letters, digits, '_', '-' and
// '.', never a name that Windows reserves, unique even on a file system that
// ignores letter case. The same sequence of requests gives the same names.
class FileNameAllocator {
 public:
  // `stem` is a game string (Windows-1252); `fallback` is used when nothing
  // of it survives.
  std::string Allocate(const std::string& stem, const std::string& fallback, const std::string& extension);

 private:
  std::set<std::string> used_;  // lower case
};

}  // namespace vorlan::builder
