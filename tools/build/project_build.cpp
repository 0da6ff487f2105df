/*
 * Reads a project folder and, on request, compiles its code, printing all findings to one stream;
 * a reading fault ends the work before any check.
 */
#include "build/project_build.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "build/project.h"
#include "build/project_check.h"

namespace vorlan::builder {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string ReadWholeFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

bool ReadCheckedProject(const fs::path& folder, bool check, GameData& game, std::ostream& err,
                        const std::string& program) {
  std::string error;
  std::vector<std::string> warnings;
  std::vector<CodeFile> code_files;
  bool ok = ReadProject(folder, game, error, warnings, &code_files);
  // Printed before the result is tested, so warnings gathered ahead of a reading fault still show.
  for (const std::string& w : warnings) err << program << ": warning: " << folder.string() << ": " << w << "\n";
  if (!ok) {
    err << program << ": " << folder.string() << ": " << error << "\n";
    return false;
  }
  if (!check) return true;
  std::vector<CodeProblem> problems = CheckProjectCode(game, code_files, ReadWholeFile(folder / "game.json"));
  if (problems.empty()) return true;
  for (CodeProblem& p : problems) {
    // Folder "demo/." with file "code/a.txt" prints as "demo/code/a.txt".
    p.File = (folder / p.File).lexically_normal().string();
    err << p.Text() << "\n";
  }
  err << program << ": " << problems.size() << (problems.size() == 1 ? " error" : " errors")
      << " in the code of " << folder.string() << "\n";
  return false;
}

bool IsVorlanPlayer(const std::vector<uint8_t>& file) {
  // Put together here so that this program does not carry the marker itself.
  std::string marker = std::string("VORLAN") + "-PLAYER" + "-MARKER-1";
  return std::search(file.begin(), file.end(), marker.begin(), marker.end()) != file.end();
}

}  // namespace vorlan::builder
