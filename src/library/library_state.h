#pragma once
// What the file, registry, INI, date and system functions of one running
// game keep between calls, and what the start-up tells them about the game.
// Open files, the search and the INI file live as long as the run: room
// changes and restarts leave them alone.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "library/binary_file.h"
#include "library/file_search.h"
#include "library/ini_file.h"
#include "library/registry.h"
#include "library/text_file.h"
#include "platform/clipboard.h"
#include "platform/program_launcher.h"

namespace vorlan {

class CIncludedFiles;
struct CDataFile;

inline constexpr int32_t kFileSlotCount = 32;

class CLibraryState {
 public:
  CLibraryState();
  ~CLibraryState();
  CLibraryState(const CLibraryState&) = delete;
  CLibraryState& operator=(const CLibraryState&) = delete;

  // --- Set once by the start-up ---------------------------------------
  // Refuses writing outside the working folder, running programs and
  // writing foreign registry keys (see ReadSecureMode in registry.h).
  bool SecureMode = false;
  // The game's arguments (not counting the program) and the path that
  // parameter_string(0) gives.
  std::string ProgramPath;
  std::vector<std::string> Parameters;
  // The included files of the game data; the list is the one CIncludedFiles
  // works on. Null: the game carries none.
  CIncludedFiles* IncludedFiles = nullptr;
  std::vector<CDataFile>* IncludedFileList = nullptr;
  // The temporary folder of this run (temp_directory); empty when none.
  std::string TempFolder;

  // --- Hooks of other subsystems (all optional) -------------------------
  // The local date and time now as a date-time real; tests put a fixed
  // clock here. Default: the system clock in the local time zone.
  std::function<double()> Clock;
  // Called while execute_program waits, every 50 ms, so the game window
  // stays responsive.
  std::function<void()> ProcessMessages;
  // The game window's system handle.
  std::function<double()> WindowHandle;
  // Adds a line to the debug window's messages; unset without debug mode.
  std::function<void(const std::string&)> DebugMessage;
  // Shows the program title (task bar); the title is kept in Title too.
  std::function<void(const std::string&)> SetTitle;
  std::string Title;

  // --- State of the functions -------------------------------------------
  // Index 0 is unused: file ids are 1 to 32.
  std::array<std::unique_ptr<CBinaryFile>, kFileSlotCount + 1> BinaryFiles;
  std::array<std::unique_ptr<CTextFile>, kFileSlotCount + 1> TextFiles;
  std::unique_ptr<CTextFile> SingleTextFile;
  CFileSearch Search;
  std::unique_ptr<CIniFile> Ini;
  CRegistry Registry;
  ProgramLauncher Launcher;
  Clipboard ClipboardText;

  // The local date-time now, through Clock.
  double Now() const;
};

}  // namespace vorlan
