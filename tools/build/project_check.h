#pragma once
// The build-time check: every piece of a project's code compiled with the
// player's own compiler, each error pointing at the project file, line and
// column where it was made, so that a mistake shows when building and not
// when the game reaches it.
#include <string>
#include <vector>

#include "build/project_files.h"
#include "gamedata/game_data.h"

namespace vorlan::builder {

struct CodeProblem {
  std::string File;  // inside the project folder
  int Line = 1;      // 1-based, as an editor counts them in the file on disk
  int Column = 1;    // 1-based
  std::string Message;
  // "FILE:LINE:COLUMN: message"
  std::string Text() const;
};

// Compiles the game's constants (their place is found in `manifest`, the
// text of game.json) and every code file read with the project, in the
// setting the player compiles them in: resource names, scripts, constants
// and extension functions known. Nothing of the game is run.
std::vector<CodeProblem> CheckProjectCode(GameData& game, const std::vector<CodeFile>& files,
                                          const std::string& manifest);

// Where the compile error `error_text` (the player's own wording: line,
// excerpt, caret, position) stands in `stored`, the code as stored with CR
// LF; line and column are those of the file on disk (LF only). False when
// the text is not a compile error of a program.
bool LocateCompileError(const std::string& stored, const std::string& error_text, int& line, int& column,
                        std::string& message);

}  // namespace vorlan::builder
