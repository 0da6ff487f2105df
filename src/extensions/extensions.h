#pragma once
// Extension packages of a running game: their files written under the
// temporary folder, their constants, their functions (from shared
// libraries or in the game language) called like built-in functions, and
// their initialization and finalization at every game start and end. Also
// the library initialization code the game data carries.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "code/code_state.h"
#include "extensions/dll_table.h"
#include "gamedata/extension_record.h"

namespace vorlan {

class CCode;
class Runner;

class CExtensions final : public CExtensionHost {
 public:
  explicit CExtensions(Runner& runner);
  ~CExtensions() override;
  CExtensions(const CExtensions&) = delete;
  CExtensions& operator=(const CExtensions&) = delete;

  // The definitions of external_define and of the packages' libraries.
  CDllTable& Dlls() { return dlls_; }

  // Where start-up messages go (a plain message box), and where notices
  // about package files that cannot serve go besides standard error.
  void SetMessageSink(std::function<void(const std::string&)> sink) { message_ = std::move(sink); }
  void SetNoticeSink(std::function<void(const std::string&)> sink) { notice_ = std::move(sink); }

  // Start-up: writes the packages' files into `tempFolder`, defines their
  // constants and library functions and compiles their source functions.
  // False (after reporting why) when the game cannot start.
  bool PrepareExtensionPackages(const std::string& tempFolder);
  // Game start: the library initialization code, then the packages'
  // initialization functions; false when the game must not start.
  bool StartGame();
  bool InitializeExtensionPackages();
  bool FinalizeExtensionPackages();
  bool RunLibraryInitCode();

  // CExtensionHost
  int32_t FindExtensionFunction(std::string_view name) override;
  int32_t ExtensionFunctionArgCount(int32_t id) override;
  bool CallExtensionFunction(int32_t id, CInstance& self, CInstance& other, RValue& result, const RValue* args,
                             int32_t argc) override;
  std::string ExtensionFunctionName(int32_t id) const;

  const std::vector<CExtensionPackage>& Packages() const { return packages_; }

 private:
  struct Entry {
    const CExtensionPackage* Package = nullptr;
    const CExtensionFunction* Function = nullptr;
    int32_t DllIndex = -1;
    bool FromLibrary = false;  // a function of a library file
    bool InLanguage = false;
    std::unique_ptr<CCode> Code;
  };

  bool SecureMode() const;
  void Notice(const std::string& text);
  void WriteFiles(CExtensionPackage& package, const std::string& tempFolder,
                  std::vector<std::string>& libraryPaths);
  void DefineConstants();
  bool PrepareFunctions(const std::vector<std::vector<std::string>>& libraryPaths);
  bool RunFileFunctions(bool initialization);

  Runner& runner_;
  CDllTable dlls_;
  std::vector<CExtensionPackage> packages_;
  std::map<int32_t, Entry> entries_;  // by Id
  int32_t largestId_ = -1;
  std::set<std::string> reported_;  // library files already named in a notice
  std::function<void(const std::string&)> message_;
  std::function<void(const std::string&)> notice_;
};

// Splits a package source file into its "#define" sections: section name
// and text, in file order.
std::vector<std::pair<std::string, std::string>> SplitSourceSections(std::string_view text);

// True when `name` is one plain file or folder name: not empty, no folder
// separator of either kind, no drive, not "." or "..", no control bytes.
bool IsPlainFileName(std::string_view name);

}  // namespace vorlan
