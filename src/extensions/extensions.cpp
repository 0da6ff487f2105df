/*
 * Makes a game's extension packages usable: their files are unpacked, constants defined, library
 * functions bound and source functions compiled, and calls then go by function id.
 * PrepareExtensionPackages has to come first, since it copies the packages and fills entries_, the
 * table from id to runnable function. StartGame then runs the game's library code and after it the
 * packages' initialization functions; FinalizeExtensionPackages runs their closing ones. Entries
 * point into packages_, so that vector must not change while they are in use. A library that
 * cannot be loaded costs only a notice, but source that does not compile stops the preparation.
 */
#include "extensions/extensions.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "code/code.h"
#include "gamedata/game_data.h"
#include "library/library_state.h"
#include "runtime/game_setup.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// Ids beyond this cannot be function ids: 500000 + id must stay an int32.
constexpr int32_t kLargestUsableId = 1 << 24;

// Strips control characters as well as blanks, since everything up to code 32 counts as space.
std::string Trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return std::string(s.substr(b, e - b));
}

// Names and counts as the game data gives them, made ready to use.
void NormalizeFunction(CExtensionFunction& f) {
  f.Name = Trim(f.Name);
  f.ExternalName = Trim(f.ExternalName);
  // After trimming, so an external name of blanks also falls back to the function's own name.
  if (f.ExternalName.empty()) f.ExternalName = f.Name;
  // DefineDllFunction refuses strings among five or more arguments, so all types become 2 here,
  // which PrepareFunctions passes on as real.
  if (f.ArgCount >= 5) f.ArgTypes.fill(2);
  if (f.ResultType != 1) f.ResultType = 2;
}

// Writes bytes to a new file in a folder the runner made; an existing link
// is never followed.
bool WriteNewFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the bytes, so the loop goes on from where it stopped.
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // close comes first in the test so that it runs even after a short write, and its own failure
  // also counts, as the system may report a write error only then.
  return close(fd) == 0 && done == bytes.size();
}

bool MakePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) == 0) return true;
  struct stat st;
  // A folder that is already there will do. lstat looks at the name itself, so a link to a folder
  // is refused.
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Both kinds of slash and the colon are refused, whichever system the name was made for. Callers
// append the name to a folder path, and "." or ".." would lead to that folder or its parent.
bool IsPlainFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (unsigned char c : name)
    if (c < ' ' || c == '/' || c == '\\' || c == ':') return false;
  return true;
}

// Text up to the first "#define" at the start of a line is dropped; from there each such line
// opens a section named by the rest of the line. "#define f", "x = 1", "y = 2" gives the name "f"
// with the body "x = 1\r\ny = 2".
std::vector<std::pair<std::string, std::string>> SplitSourceSections(std::string_view text) {
  // Lines end at CR LF as the tool writes them; a bare CR or LF ends one
  // too, so a file saved with other line ends still splits.
  std::vector<std::string_view> lines;
  size_t start = 0;
  // Runs one step past the end so that the last line is stored without a line end after it. In
  // "a\r\nb", the CR at 1 ends "a", the LF is skipped, and "b" is stored at i = 4.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (i + 1 < text.size() && text[i] == '\r' && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  std::vector<std::pair<std::string, std::string>> sections;
  bool first = true;
  for (std::string_view line : lines) {
    if (line.substr(0, 7) == "#define") {
      sections.emplace_back(Trim(line.substr(7)), std::string());
      first = true;
      continue;
    }
    if (sections.empty()) continue;
    std::string& body = sections.back().second;
    // A flag rather than a test for an empty body, so a blank first line still counts and keeps
    // later line numbers right.
    if (!first) body += "\r\n";
    body += line;
    first = false;
  }
  return sections;
}

CExtensions::CExtensions(Runner& runner) : runner_(runner) {}

// The pointer in the code state is cleared only if it is still this object, so a newer one that
// has taken its place stays registered.
CExtensions::~CExtensions() {
  // Compiled code belongs to the game's code state; drop it before the
  // libraries go.
  if (runner_.Code().Extensions == this) runner_.Code().Extensions = nullptr;
  entries_.clear();
}

bool CExtensions::SecureMode() const { return runner_.Library().SecureMode; }

void CExtensions::Notice(const std::string& text) {
  std::fprintf(stderr, "%s\n", text.c_str());
  if (notice_) notice_(text);
}

// Source text goes straight into CodeText, while library and other files are written to disk.
// External names must already be trimmed, because section names are and the two are compared
// exactly. A path in libraryPaths stays empty unless that file is a library and was written in
// full.
void CExtensions::WriteFiles(CExtensionPackage& package, const std::string& tempFolder,
                             std::vector<std::string>& libraryPaths) {
  libraryPaths.assign(package.Files.size(), std::string());
  bool needsContents = false;
  for (const CExtensionFile& file : package.Files) needsContents |= file.Kind != extension_kind::kActions;
  if (!needsContents) return;
  std::vector<std::vector<uint8_t>> contents = DecodeExtensionContents(package);
  // Names come from the game data: only plain names are written, so no
  // file lands outside the package's own folder.
  const bool folderOk = IsPlainFileName(package.FolderName);
  if (!folderOk)
    Notice("Extension package " + package.Name + ": the folder name \"" + package.FolderName +
           "\" is not a plain name; its files are not written");
  const std::string folder = tempFolder + "/" + package.FolderName;
  const bool made = folderOk && MakePrivateFolder(folder);
  for (size_t i = 0; i < package.Files.size(); ++i) {
    CExtensionFile& file = package.Files[i];
    // Handled before the folder is considered, so source functions work even when the package's
    // folder could not be made.
    if (file.Kind == extension_kind::kSource) {
      const std::string text(contents[i].begin(), contents[i].end());
      for (const auto& [name, body] : SplitSourceSections(text))
        for (CExtensionFunction& f : file.Functions)
          if (f.ExternalName == name) f.CodeText = body;
      continue;
    }
    if (file.Kind != extension_kind::kLibrary && file.Kind != extension_kind::kOther) continue;
    if (!made) continue;
    if (!IsPlainFileName(file.FileName)) {
      Notice("Extension package " + package.Name + ": the file name \"" + file.FileName +
             "\" is not a plain name; the file is not written");
      continue;
    }
    const std::string path = folder + "/" + file.FileName;
    if (WriteNewFile(path, contents[i]) && file.Kind == extension_kind::kLibrary) libraryPaths[i] = path;
  }
}

void CExtensions::DefineConstants() {
  for (const CExtensionPackage& package : packages_)
    for (const CExtensionFile& file : package.Files)
      for (const CExtensionConstant& c : file.Constants) DefineConstant(runner_, c.Name, c.ValueText, message_);
}

bool CExtensions::PrepareFunctions(const std::vector<std::vector<std::string>>& libraryPaths) {
  CodeState& code = runner_.Code();
  // Found in a pass of its own; CallExtensionFunction uses it to turn away ids beyond every
  // package's range.
  largestId_ = -1;
  for (const CExtensionPackage& package : packages_)
    for (const CExtensionFile& file : package.Files)
      for (const CExtensionFunction& f : file.Functions)
        if (f.Id >= 0 && f.Id <= kLargestUsableId && f.Id > largestId_) largestId_ = f.Id;
  for (size_t p = 0; p < packages_.size(); ++p) {
    const CExtensionPackage& package = packages_[p];
    for (size_t i = 0; i < package.Files.size(); ++i) {
      const CExtensionFile& file = package.Files[i];
      for (const CExtensionFunction& f : file.Functions) {
        if (f.Id < 0 || f.Id > kLargestUsableId) continue;
        Entry& entry = entries_[f.Id];
        // When two functions share an id, the later one replaces everything the earlier one set.
        entry = Entry();
        entry.Package = &package;
        entry.Function = &f;
        if (file.Kind == extension_kind::kLibrary) {
          entry.FromLibrary = true;
          const std::string& path = libraryPaths[p][i];
          // The file was not written, so there is nothing to load; the entry stays marked as a
          // library function, and the other functions are still prepared.
          if (path.empty()) continue;
          int32_t types[kMaxDllArguments + 1];
          // Only type 1 is a string; every other code becomes a real.
          for (size_t k = 0; k <= kMaxDllArguments; ++k) types[k] = f.ArgTypes[k] == 1 ? kDllString : kDllReal;
          std::string why;
          entry.DllIndex = dlls_.DefineDllFunction(path, f.ExternalName, f.CallConvention == 12 ? 0 : 1,
                                                   f.ResultType == 1 ? kDllString : kDllReal, types, f.ArgCount,
                                                   &why);
          // A library that fails to load fails again for each of its functions, so the path is
          // remembered and the notice given once. A function missing from a loaded library leaves
          // why empty and gives no notice.
          if (entry.DllIndex < 0 && !why.empty() && reported_.insert(path).second)
            Notice("Cannot load " + file.FileName + " of extension package " + package.Name + ": " + why +
                   "; its functions give 0");
        } else if (file.Kind == extension_kind::kSource && !f.CodeText.empty()) {
          entry.Code = std::make_unique<CCode>(code, f.CodeText, false);
          entry.InLanguage = true;
          if (!entry.Code->Compile()) {
            // The message is read before ClearError wipes it. Returning false leaves the remaining
            // functions without entries.
            runner_.ReportError("COMPILATION ERROR in extension package " + package.Name + "\r" + code.LastErrorText(),
                                true);
            code.ClearError();
            return false;
          }
        }
      }
    }
  }
  return true;
}

bool CExtensions::PrepareExtensionPackages(const std::string& tempFolder) {
  const GameData* game = runner_.Game();
  runner_.Code().Extensions = this;
  if (game == nullptr) return true;
  // Old entries point into the old packages, so both are emptied together before anything new is
  // built.
  packages_.clear();
  entries_.clear();
  std::vector<std::vector<std::string>> libraryPaths(game->ExtensionPackages.size());
  packages_.reserve(game->ExtensionPackages.size());
  try {
    for (size_t p = 0; p < game->ExtensionPackages.size(); ++p) {
      // A copy, so trimming names, storing code and dropping the packed contents leave the game
      // data as it was.
      CExtensionPackage& package = packages_.emplace_back(game->ExtensionPackages[p]);
      for (CExtensionFile& file : package.Files)
        for (CExtensionFunction& f : file.Functions) NormalizeFunction(f);
      WriteFiles(package, tempFolder, libraryPaths[p]);
      package.Contents.clear();
    }
  } catch (const std::exception&) {
    if (message_) message_("Failed to load the game data. File seems corrupted.");
    // Decoding damaged contents can throw; the packages copied so far stay, but no entries have
    // been made for them.
    return false;
  }
  // Constants come before PrepareFunctions so that package code is compiled with them already
  // defined.
  DefineConstants();
  // Package code may call the game's scripts, which are known by name
  // before any code is compiled.
  RegisterScripts(runner_);
  return PrepareFunctions(libraryPaths);
}

// Names match exactly, letter case included, and the first match in package order wins. Ids
// outside the usable range are passed over, as PrepareFunctions makes no entry for them.
int32_t CExtensions::FindExtensionFunction(std::string_view name) {
  for (const CExtensionPackage& package : packages_)
    for (const CExtensionFile& file : package.Files)
      for (const CExtensionFunction& f : file.Functions)
        if (f.Name == name && f.Id >= 0 && f.Id <= kLargestUsableId) return f.Id;
  return -1;
}

int32_t CExtensions::ExtensionFunctionArgCount(int32_t id) {
  auto it = entries_.find(id);
  // Unlike the name lookup, this needs the entry, so it gives -100 for every id until
  // PrepareFunctions has reached it.
  return it == entries_.end() ? -100 : it->second.Function->ArgCount;
}

std::string CExtensions::ExtensionFunctionName(int32_t id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? std::string() : it->second.Function->Name;
}

// Runs a library function through the DLL table, or source code in an argument frame of its own.
// False means the call failed and the last error text is set, which is empty when the id leads to
// nothing runnable. A library call with the wrong number of arguments is no failure: it gives 0
// and returns true.
bool CExtensions::CallExtensionFunction(int32_t id, CInstance& self, CInstance& other, RValue& result,
                                        const RValue* args, int32_t argc) {
  CodeState& code = runner_.Code();
  if (id < 0 || id > largestId_) {
    code.SetLastErrorText("");
    return false;
  }
  if (SecureMode()) {
    code.SetLastErrorText("In secure mode you cannot use extension packages.");
    return false;
  }
  auto it = entries_.find(id);
  if (it == entries_.end()) {
    code.SetLastErrorText("");
    return false;
  }
  Entry& entry = it->second;
  if (!entry.InLanguage) {
    // Functions of other files have nothing to run.
    if (!entry.FromLibrary) {
      code.SetLastErrorText("");
      return false;
    }
    // A library function that could not be defined gives 0.
    dlls_.CallDllFunction(entry.DllIndex, argc, args, result);
    return true;
  }
  if (argc < 0) argc = 0;
  // Arguments past the limit are dropped, not reported.
  if (argc > kMaxArguments) argc = kMaxArguments;
  ArgumentFrame copies;
  for (int32_t k = 0; k < argc; ++k) copies.Next() = args[k];
  // Makes the copies the current arguments; the frame returned here has to go back through
  // LeaveArguments on success and failure alike, or the caller would go on with the wrong
  // arguments.
  ArgumentFrame* previous = code.EnterArguments(copies);
  result.SetReal(0.0);
  const bool ok = code.Execute(&self, &other, *entry.Code, result);
  if (!ok) {
    result = RValue::String("ERROR");
    code.PrefixLastError("In extension function " + entry.Function->Name + ":\r");
  }
  code.LeaveArguments(previous);
  return ok;
}

// Runs the function each file names for the start or the end, in package order, and stops at the
// first failure, so later files are not run.
bool CExtensions::RunFileFunctions(bool initialization) {
  for (const CExtensionPackage& package : packages_) {
    for (const CExtensionFile& file : package.Files) {
      const std::string& wanted = initialization ? file.InitFunction : file.FinalFunction;
      if (wanted.empty()) continue;
      // Tested only once a file asks for a function, so packages that name none cause no error in
      // secure mode.
      if (SecureMode()) {
        runner_.ShowRuntimeError("In secure mode you cannot use extension packages.", true);
        return false;
      }
      const CExtensionFunction* found = nullptr;
      for (const CExtensionFunction& f : file.Functions)
        if (found == nullptr && f.Name == wanted) found = &f;
      if (found == nullptr) {
        runner_.ShowRuntimeError(
            std::string(initialization ? "Could not locate initialization function "
                                       : "Could not locate finalization function ") +
                wanted,
            true);
        return false;
      }
      CInstance scratch(runner_, 0, -1);
      RValue result;
      // A library function that could not be bound still returns true, so a missing library does
      // not stop the game here.
      if (!CallExtensionFunction(found->Id, scratch, scratch, result, nullptr, 0)) {
        runner_.ShowRuntimeError(runner_.Code().LastErrorText(), true);
        runner_.Code().ClearError();
        return false;
      }
    }
  }
  return true;
}

bool CExtensions::InitializeExtensionPackages() { return RunFileFunctions(true); }
bool CExtensions::FinalizeExtensionPackages() { return RunFileFunctions(false); }

// Code that does not compile ends the run with false. An error while the code runs does not: the
// outcome of ExecuteOrReport is not looked at, and the next text follows.
bool CExtensions::RunLibraryInitCode() {
  const GameData* game = runner_.Game();
  if (game == nullptr) return true;
  CodeState& code = runner_.Code();
  for (const std::string& text : game->LibraryInitCode) {
    if (text.empty()) continue;
    CCode program(code, text, false);
    if (!program.Compile()) {
      runner_.ReportError("COMPILATION ERROR in library initialization code\r" + code.LastErrorText(), true);
      code.ClearError();
      return false;
    }
    // An instance of no object, made for this run only.
    CInstance scratch(runner_, 0, -1);
    RValue result;
    code.ExecuteOrReport(&scratch, &scratch, program, result);
  }
  return true;
}

// The order counts: package initialization runs only after all library code has compiled and run.
bool CExtensions::StartGame() { return RunLibraryInitCode() && InitializeExtensionPackages(); }

}  // namespace vorlan
