// Files and folders by name, file names, included files, other programs,
// the command line, the environment and the disks.
#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/numbers.h"
#include "library/file_builtins.h"
#include "library/file_functions.h"
#include "library/file_names.h"
#include "library/library_state.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "startup/included_files.h"

extern char** environ;

namespace vorlan {

// in_word is kept apart from word so that an empty pair of quotes still yields an argument: a "" b
// gives three words, the middle one empty. Quotes may open inside a word, so "my file"x becomes
// the single word my filex. A quote left open runs to the end of the text.
std::vector<std::string> SplitCommandArguments(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word.push_back(c);
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

namespace {

bool SameNameIgnoringCase(const char* a, size_t a_len, const std::string& b) {
  // The lengths are compared first because a points into a "NAME=value" string and does not end
  // after the name; without that check a mere prefix of b could match.
  return a_len == b.size() && strncasecmp(a, b.c_str(), a_len) == 0;
}

// A variable that is set but empty counts as unset here, which lets EnvOr go on to its fallback.
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

std::string EnvOr(const char* name, const std::string& fallback) {
  const char* v = Env(name);
  return v ? v : fallback;
}

}  // namespace

std::string EnvironmentVariable(const std::string& name) {
  if (name.empty() || name.find('=') != std::string::npos) return std::string();
  // The exact spelling comes first, so that it wins when two variables differ only in case.
  if (const char* exact = Env(name.c_str())) return exact;
  // This scan also finds a variable that is set to nothing, which Env passes over. It then gives
  // "" and the local equivalents below are not tried.
  for (char** e = environ; e && *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq && SameNameIgnoringCase(*e, static_cast<size_t>(eq - *e), name)) return eq + 1;
  }
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::string home = EnvOr("HOME", "/tmp");
  if (upper == "TEMP" || upper == "TMP") return EnvOr("TMPDIR", "/tmp");
  // USER, then LOGNAME, then "".
  if (upper == "USERNAME") return EnvOr("USER", EnvOr("LOGNAME", ""));
  if (upper == "USERPROFILE") return home;
  if (upper == "APPDATA") return EnvOr("XDG_CONFIG_HOME", JoinPath(home, ".config"));
  if (upper == "LOCALAPPDATA") return EnvOr("XDG_DATA_HOME", JoinPath(home, ".local/share"));
  return std::string();
}

namespace file_builtins {

// Gives the built-ins one common signature. Apart from the disk functions, the bodies index args
// without looking at argc, so the caller must supply the arguments they use. Functions that have
// nothing to report leave result untouched.
#define BUILTIN(name) \
  void name(CInstance& self, CInstance& other, int32_t argc, RValue& result, const RValue* args)

// ------------------------------------------------------ files and folders

BUILTIN(file_exists) { result = IsRegularFile(HostPath(args[0].StdString())) ? 1.0 : 0.0; }

// Secure mode judges the name as the game wrote it, before HostPath translates it. The outcome of
// the deletion is not passed on to the game.
BUILTIN(file_delete) {
  std::string name = args[0].StdString();
  if (Lib(self).SecureMode && LeavesCurrentFolder(name)) {
    Error(self, "In Secure mode you cannot delete file " + name);
    return;
  }
  DeleteHostFile(HostPath(name));
}

// One name outside the current folder is enough to refuse, since a rename changes both places: the
// old name goes and the new one appears.
BUILTIN(file_rename) {
  std::string from = args[0].StdString(), to = args[1].StdString();
  if (Lib(self).SecureMode && (LeavesCurrentFolder(from) || LeavesCurrentFolder(to))) {
    Error(self, "In Secure mode you cannot rename file " + from + " into " + to);
    return;
  }
  RenameNoReplace(HostPath(from), HostPath(to));
}

// Secure mode applies to the source too, although a copy only reads it.
BUILTIN(file_copy) {
  std::string from = args[0].StdString(), to = args[1].StdString();
  if (Lib(self).SecureMode && (LeavesCurrentFolder(from) || LeavesCurrentFolder(to))) {
    Error(self, "In Secure mode you cannot copy file " + from + " to " + to);
    return;
  }
  CopyHostFile(HostPath(from), HostPath(to));
}

BUILTIN(directory_exists) { result = IsDirectory(HostPath(args[0].StdString())) ? 1.0 : 0.0; }

BUILTIN(directory_create) {
  std::string name = args[0].StdString();
  if (Lib(self).SecureMode && LeavesCurrentFolder(name)) {
    Error(self, "In Secure mode you cannot create directory " + name);
    return;
  }
  MakeFolders(HostPath(name));
}

// The search is held in the library state, not by the calling instance. There is thus one at a
// time, and starting a second ends the first, whichever instance began it.
BUILTIN(file_find_first) {
  result = RValue::String(Lib(self).Search.First(args[0].StdString(), RoundToInt(args[1].Real())));
}

BUILTIN(file_find_next) { result = RValue::String(Lib(self).Search.Next()); }

BUILTIN(file_find_close) { Lib(self).Search.Close(); }

// Three answers: -1 when the attributes cannot be had, 1 when at least one of the asked bits is
// set, else 0. With bits 3, asking for 6 gives 1 because bit 2 is shared, while asking for 4 gives
// 0.
BUILTIN(file_attributes) {
  int32_t bits = HostAttributes(HostPath(args[0].StdString()));
  result = bits < 0 ? -1.0 : (bits & RoundToInt(args[1].Real())) != 0 ? 1.0 : 0.0;
}

BUILTIN(filename_name) { result = RValue::String(FilenameName(args[0].Str())); }
BUILTIN(filename_path) { result = RValue::String(FilenamePath(args[0].Str())); }
BUILTIN(filename_dir) { result = RValue::String(FilenameDir(args[0].Str())); }
BUILTIN(filename_drive) { result = RValue::String(FilenameDrive(args[0].Str())); }
BUILTIN(filename_ext) { result = RValue::String(FilenameExt(args[0].Str())); }
BUILTIN(filename_change_ext) { result = RValue::String(FilenameChangeExt(args[0].Str(), args[1].Str())); }

// --------------------------------------------------------- included files

// The included file of that name, or null.
CDataFile* IncludedFile(CInstance& self, const std::string& name) {
  CLibraryState& lib = Lib(self);
  // AttachLibrary copies both pointers from its setup, and either may be null; the game then
  // simply has no included files.
  if (!lib.IncludedFiles || !lib.IncludedFileList) return nullptr;
  int32_t index = lib.IncludedFiles->Find(name);
  if (index < 0 || static_cast<size_t>(index) >= lib.IncludedFileList->size()) return nullptr;
  // Points into the list itself, so the exporting and discarding functions work on the shared
  // entry and not on a copy. The pointer must not be kept across a change in the list's size.
  return &(*lib.IncludedFileList)[static_cast<size_t>(index)];
}

BUILTIN(export_include_file) {
  CDataFile* file = IncludedFile(self, args[0].StdString());
  if (!file) {
    Error(self, "Trying to export non-existing file.");
    return;
  }
  Lib(self).IncludedFiles->Export(*file);
}

BUILTIN(export_include_file_location) {
  CDataFile* file = IncludedFile(self, args[0].StdString());
  if (!file) {
    Error(self, "Trying to export non-existing file.");
    return;
  }
  // Here the game picks the destination, so secure mode refuses every location, even one inside
  // the current folder. A missing file is reported before this check.
  if (Lib(self).SecureMode) {
    Error(self, "In secure mode you cannot export a file to a location.");
    return;
  }
  Lib(self).IncludedFiles->WriteTo(*file, args[1].StdString());
}

BUILTIN(discard_include_file) {
  CDataFile* file = IncludedFile(self, args[0].StdString());
  if (!file) {
    Error(self, "Trying to discard non-existing file.");
    return;
  }
  Lib(self).IncludedFiles->Discard(*file);
}

// --------------------------------------------------------------- programs

// A program named by the game: a file in the working folder or at a path
// runs as that file; a bare name is looked up on PATH.
std::string ProgramFile(const std::string& name) {
  std::string host = HostPath(name);
  if (IsPathName(name)) return host;
  // The "./" marks the name as a path; a name without any slash would be looked up on PATH
  // instead, and the file in the working folder could be missed.
  if (IsRegularFile(host)) return "./" + host;
  return name;
}

BUILTIN(execute_program) {
  std::string prog = args[0].StdString();
  CLibraryState& lib = Lib(self);
  if (lib.SecureMode) {
    Error(self, "In Secure mode you cannot execute program " + prog);
    return;
  }
  std::vector<std::string> argv = SplitCommandArguments(args[1].Str());
  // The program goes in front only after the arguments are split, so blanks in its own name do not
  // break it into several words.
  argv.insert(argv.begin(), ProgramFile(prog));
  if (!lib.Launcher.Run(argv, args[2].Real() >= 0.5, lib.ProcessMessages)) Error(self, "Cannot execute " + prog);
}

// Takes one of two routes: a regular file with execute permission is started directly, and
// everything else is handed to the desktop. The parameters in args[1] matter only on the first
// route. A failure on either gives the same error.
BUILTIN(execute_shell) {
  std::string prog = args[0].StdString();
  CLibraryState& lib = Lib(self);
  if (lib.SecureMode) {
    Error(self, "In Secure mode you cannot execute program " + prog);
    return;
  }
  bool started;
  std::string host = HostPath(prog);
  if (IsRegularFile(host) && access(host.c_str(), X_OK) == 0) {
    // A program: run it with the parameters.
    std::vector<std::string> argv = SplitCommandArguments(args[1].Str());
    argv.insert(argv.begin(), IsPathName(prog) ? host : "./" + host);
    started = lib.Launcher.Run(argv, false, {});
  } else {
    // A document, folder or address: the desktop decides what opens it.
    bool address = prog.find("://") != std::string::npos || prog.rfind("mailto:", 0) == 0;
    // An address is passed on as written; only file names go through the HostPath translation.
    started = lib.Launcher.OpenDocument(address ? prog : host);
  }
  if (!started) Error(self, "Cannot execute " + prog);
}

BUILTIN(parameter_count) { result = static_cast<double>(Lib(self).Parameters.size()); }

// Number 0 is the program itself, which parameter_count does not count. With two parameters, 1 and
// 2 give Parameters[0] and Parameters[1], while 3 or a negative number gives "".
BUILTIN(parameter_string) {
  CLibraryState& lib = Lib(self);
  int32_t n = RoundToInt(args[0].Real());
  if (n == 0) result = RValue::String(lib.ProgramPath);
  else if (n > 0 && static_cast<size_t>(n) <= lib.Parameters.size()) result = RValue::String(lib.Parameters[n - 1]);
  else result = RValue::String("");
}

BUILTIN(environment_get_variable) { result = RValue::String(EnvironmentVariable(args[0].StdString())); }

// ------------------------------------------------------------------ disks

// The folder that stands for a drive: the first letter of the argument, or
// with none the working folder. Drive C is the system's own disk even
// before a game has put anything in its folder.
bool DriveFolder(int32_t argc, const RValue* args, std::string& folder) {
  std::string_view drive = argc > 0 ? args[0].Str() : std::string_view();
  if (drive.empty()) {
    folder = ".";
    return true;
  }
  // Only the first character counts, so "d", "D:" and "d:\games" all mean drive D. The cast to
  // unsigned char is needed because toupper is undefined for negative values.
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(drive[0])));
  if (letter < 'A' || letter > 'Z') return false;
  folder = DriveRoot(letter);
  if (IsDirectory(folder)) return true;
  if (letter != 'C') return false;
  // Climbs to the nearest parent that exists, to have something on the right disk to measure:
  // /a/b/c is tried as /a/b, then /a, then "/". Each pass shortens the path, and reaching "/" ends
  // the loop.
  while (!folder.empty() && !IsDirectory(folder)) {
    size_t slash = folder.rfind('/');
    folder = slash == std::string::npos || slash == 0 ? "/" : folder.substr(0, slash);
    if (folder == "/") break;
  }
  return !folder.empty();
}

// Shared by disk_free and disk_size, since one DiskSpace call yields both figures. An unusable
// drive and a failed query both give -1, which no real size can be mistaken for.
void DiskBytes(int32_t argc, const RValue* args, RValue& result, bool free_bytes) {
  std::string folder;
  double total = 0, free = 0;
  if (!DriveFolder(argc, args, folder) || !DiskSpace(folder, total, free)) {
    result = -1.0;
    return;
  }
  result = free_bytes ? free : total;
}

BUILTIN(disk_free) { DiskBytes(argc, args, result, true); }
BUILTIN(disk_size) { DiskBytes(argc, args, result, false); }

#undef BUILTIN

}  // namespace file_builtins
}  // namespace vorlan
