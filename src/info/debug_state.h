#pragma once
// The debug window of a game built in debug mode, apart from how it is
// drawn: the watch list and its values, the run controls, executing code,
// the room speed, the information windows and their texts, the messages of
// show_debug_message and the status bar. The window (platform/) shows this
// state and calls these commands; headless runs and tests call them
// directly.
#include <cstdint>
#include <string>
#include <vector>

#include "code/value.h"

namespace vorlan {

class Runner;

// How the debug window shows a value: strings unchanged; reals as integers
// when whole, else with the fewest of 2, 4, 6 or 8 decimals that hold them
// (10 when none does), at most 10 significant digits.
std::string DebugValueText(const RValue& value);
// "name:" padded with spaces to 20 characters, the value text, CR LF;
// characters with code 0 are dropped.
std::string DebugValueLine(const std::string& name, const RValue& value);
// 32 underscores and CR LF.
std::string DebugSeparatorLine();

inline constexpr int32_t kMaxLocalWindows = 100;

struct RDebugInfoWindow {
  std::string Caption;
  std::string Text;
  bool Visible = false;
  // Local variables windows: the instance id, or -1 with the object name.
  int32_t InstanceId = -1;
  std::string ObjectName;
};

class CDebugState {
 public:
  explicit CDebugState(Runner& runner);

  // --- watches: grid rows 1 .. RowCount() - 2; the last row stays empty
  struct RWatch {
    std::string Expression;
    std::string Value;
  };
  const std::vector<RWatch>& Watches() const { return watches_; }
  int32_t RowCount() const { return static_cast<int32_t>(watches_.size()) + 2; }
  // Add with the answer of the question (nothing for an empty answer).
  void AddWatch(const std::string& expression);
  // Change of `row` (the empty last row adds).
  void ChangeWatch(int32_t row, const std::string& expression);
  void DeleteWatch(int32_t row);
  void ClearWatches();
  // Every line of the file becomes a watch after the others; false with
  // the system's message when the file cannot be read.
  bool LoadWatches(const std::string& path, std::string& error);
  bool SaveWatches(const std::string& path, std::string& error) const;

  // --- run controls (each does nothing when it does not apply)
  void Run();
  void Pause();
  void Step();
  void Restart();
  void Stop();
  bool CanRun() const;    // Run and Step
  bool CanPause() const;
  bool CanStop() const;   // Restart and Stop

  // Execute Code: the text is remembered; false when it does not compile
  // (the window then says "COMPILE ERROR"). Errors while it runs are not
  // shown.
  bool ExecuteCode(const std::string& text);
  std::string ExecuteText;
  // Set Speed: a text that is not an integer leaves the speed as it is.
  void SetSpeed(const std::string& text);
  int32_t CurrentSpeed() const;

  // --- information windows
  RDebugInfoWindow& GlobalsWindow() { return globals_; }
  RDebugInfoWindow& InstancesWindow() { return instances_; }
  RDebugInfoWindow& MessagesWindow() { return messages_; }
  std::vector<RDebugInfoWindow>& LocalWindows() { return locals_; }
  void ShowGlobals();
  void ShowInstances();
  void ShowMessages();
  // The answer is an instance id or an object name; false when a 101st
  // window would be needed (nothing is opened then).
  bool ShowLocals(const std::string& answer);
  void AddDebugMessage(const std::string& text);

  // --- status bar
  std::string StatusFps, StatusInstances, StatusMouse;

  // Fills the status bar, the watch values and the visible windows' texts.
  void Refresh();

  // The texts of the information windows now (also for tests).
  std::string GlobalsText();
  std::string LocalsText(const RDebugInfoWindow& window);
  std::string InstancesText();
  std::string MouseInstanceText();

 private:
  static RDebugInfoWindow Window(const char* caption) {
    RDebugInfoWindow w;
    w.Caption = caption;
    return w;
  }
  RValue Builtin(const char* name, class CInstance& instance);
  Runner& runner_;
  std::vector<RWatch> watches_;
  RDebugInfoWindow globals_ = Window("Global Variables");
  RDebugInfoWindow instances_ = Window("All Instances");
  RDebugInfoWindow messages_ = Window("Messages");
  std::vector<RDebugInfoWindow> locals_;
};

}  // namespace vorlan
