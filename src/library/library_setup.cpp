/*
 * Fills the runner's library state from the startup settings and connects a handful of read-only
 * built-in variables to it. AttachLibrary runs once the runner exists; the getters look the state
 * up again through the instance at each read, so they show its current values and store nothing
 * themselves.
 */
#include "library/library_setup.h"

#include <filesystem>

#include "code/builtin_variables.h"
#include "code/code_state.h"
#include "gamedata/game_data.h"
#include "library/library_state.h"
#include "library/registry.h"
#include "runtime/instance.h"
#include "runtime/runner.h"
#include "startup/included_files.h"

namespace vorlan {

namespace {

CLibraryState& Lib(CInstance& i) { return i.runner().Library(); }

bool GetSecureMode(CInstance& i, int32_t, RValue& out) {
  out = RValue(Lib(i).SecureMode ? 1.0 : 0.0);
  return true;
}
bool GetTempDirectory(CInstance& i, int32_t, RValue& out) {
  out = RValue::String(Lib(i).TempFolder);
  return true;
}
// The game's own folder: for a game played through the launcher that is
// where its file lies, not where the player is installed, so games find
// the files they ship beside them.
bool GetProgramDirectory(CInstance& i, int32_t, RValue& out) {
  const std::string& path = Lib(i).ProgramPath;
  // "/games/demo/game" gives "/games/demo", without a final slash.
  size_t slash = path.find_last_of('/');
  out = RValue::String(slash == std::string::npos ? std::string() : path.substr(0, slash));
  return true;
}
bool GetGameId(CInstance& i, int32_t, RValue& out) {
  const GameData* game = i.runner().Game();
  // Without a loaded game the id reads as 0, so the getter works at any time.
  out = RValue(game != nullptr ? static_cast<double>(game->GameId) : 0.0);
  return true;
}
bool GetDebugMode(CInstance& i, int32_t, RValue& out) {
  const GameData* game = i.runner().Game();
  out = RValue(game != nullptr && game->DebugMode ? 1.0 : 0.0);
  return true;
}

struct Accessor {
  const char* name;
  BuiltinGetter getter;
};
constexpr Accessor kAccessors[] = {
    {"secure_mode", GetSecureMode},     {"temp_directory", GetTempDirectory},
    {"program_directory", GetProgramDirectory}, {"game_id", GetGameId},
    {"debug_mode", GetDebugMode},
};

// Tidies the path by its text alone: "/games/a/../b" becomes "/games/b" without the disk being
// consulted. On an error the path is kept as given.
std::string Absolute(const std::string& path) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

}  // namespace

void AttachLibrary(Runner& runner, const LibrarySetup& setup) {
  CLibraryState& lib = runner.Library();
  // Made absolute here so that a later change of working folder does not alter program_directory.
  lib.ProgramPath = Absolute(setup.ProgramPath);
  lib.Parameters = setup.Parameters;
  lib.TempFolder = setup.TempFolder;
  lib.IncludedFiles = setup.IncludedFiles;
  lib.IncludedFileList = setup.IncludedFileList;
  if (const GameData* game = runner.Game()) lib.Registry.SetGameId(game->GameId);
  lib.SecureMode = ReadSecureMode(lib.Registry.Store());
  // Uses the mode just read, so this must follow the line above; otherwise the included files
  // would get a stale value.
  if (setup.IncludedFiles != nullptr) setup.IncludedFiles->SetSecureMode(lib.SecureMode);
  BuiltinVariableTable& table = runner.Code().Builtins;
  // The null setter leaves these variables without a way to assign them.
  for (const Accessor& a : kAccessors) table.SetAccessors(table.Find(a.name), a.getter, nullptr);
}

}  // namespace vorlan
