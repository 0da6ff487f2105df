#pragma once
// How errors of game code reach the player: the error window, the log file
// "game_errors.log", error_occurred and error_last, and for fatal errors the
// end of the game. The game's settings DisplayErrors, WriteErrors and
// AbortOnErrors steer what happens.
#include <memory>
#include <string>
#include <vector>

namespace vorlan {

class Runner;
class BuiltinVariableTable;

// The text kept by the error window: every message shown during the run,
// each after an empty line and a rule, one line per carriage-return piece.
class CErrorMemo {
 public:
  void Add(const std::string& text);
  void Clear() { lines_.clear(); }
  // The lines joined by CRLF, as the window shows and copies them.
  std::string Text() const;
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
};

// The window that shows errors. Show is modal and returns true when the
// player chose to ignore the error; a fatal error offers no Ignore. The
// memo already holds text, the newest message.
class CErrorWindow {
 public:
  virtual ~CErrorWindow() = default;
  virtual bool Show(const std::string& text, CErrorMemo& memo, bool allowIgnore) = 0;
};

// Without a screen: prints the newest text to standard error and ignores a
// non-fatal error.
std::unique_ptr<CErrorWindow> MakeHeadlessErrorWindow();
// A message box with Abort, Ignore, Copy and Clear; falls back to standard
// error where no message box can be shown.
std::unique_ptr<CErrorWindow> MakeDesktopErrorWindow();

class CErrorReporter {
 public:
  explicit CErrorReporter(Runner& runner);
  ~CErrorReporter();
  CErrorReporter(const CErrorReporter&) = delete;
  CErrorReporter& operator=(const CErrorReporter&) = delete;

  // Puts the heading of the current event (or time-line moment) in front of
  // message and reports it.
  void ShowRuntimeError(const std::string& message, bool fatal, bool display = true);
  // Shows, logs, records and, when fatal, ends the game. With display false
  // the window is left out and the error counts as ignored.
  void ReportError(const std::string& text, bool fatal, bool display = true);
  // The full text ShowRuntimeError reports for message.
  std::string FormatRuntimeError(const std::string& message, bool fatal) const;

  // Writes a line to the log whatever the settings say: for notices the
  // player needs to see although no game code failed.
  void WriteNotice(const std::string& text) { WriteLog(text); }

  void SetWindow(std::unique_ptr<CErrorWindow> window);
  CErrorMemo& Memo() { return memo_; }

  bool ErrorOccurred = false;
  std::string LastErrorMessage;
  bool FirstLogWrite = true;
  bool Aborting = false;
  // Relative to the current folder, as the game's other files.
  std::string LogPath = "game_errors.log";

 private:
  void WriteLog(const std::string& text);

  Runner& runner_;
  CErrorMemo memo_;
  std::unique_ptr<CErrorWindow> window_;
};

// Gives error_occurred and error_last their accessors.
void InstallErrorVariables(BuiltinVariableTable& table);

}  // namespace vorlan
