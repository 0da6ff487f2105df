#pragma once
// What the start-up tells the library functions about the game being run:
// its path and arguments, the temporary folder, the included files and the
// secure mode read from the user store. Also gives the built-in variables
// that show these values their getters.
#include <string>
#include <vector>

namespace vorlan {

class Runner;
class CIncludedFiles;
struct CDataFile;

struct LibrarySetup {
  // The file that holds the game (the player itself for a standalone game).
  std::string ProgramPath;
  std::vector<std::string> Parameters;
  // Empty when no temporary folder could be made.
  std::string TempFolder;
  CIncludedFiles* IncludedFiles = nullptr;
  std::vector<CDataFile>* IncludedFileList = nullptr;
};

// Reads secure mode once (and hands it to the included files), keeps the
// rest in the runner's library state and installs the variables.
void AttachLibrary(Runner& runner, const LibrarySetup& setup);

}  // namespace vorlan
