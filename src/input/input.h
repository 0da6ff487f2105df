#pragma once
// The input subsystem of one running game: the keyboard and mouse state,
// the joysticks, the messages of the game window (or a replayed input
// script), the input phases of the step and the special keys.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "input/input_script.h"
#include "input/input_state.h"
#include "platform/input_device.h"

namespace vorlan {

class CInstance;
class Runner;

class CInput {
 public:
  explicit CInput(Runner& runner);
  ~CInput();
  CInput(const CInput&) = delete;
  CInput& operator=(const CInput&) = delete;

  CInputState State;

  // --- what other subsystems provide (unset: absent)
  // F1: shows the game information.
  std::function<void()> ShowGameInformation;
  // True while the game information or a splash window is shown: the
  // window's input then does not reach the game.
  std::function<bool()> DialogShown;
  // Sees the keys, buttons, wheel and close messages first while set; true
  // when it took the message (a splash or the game information did).
  std::function<bool(const PlatformInputEvent&)> DialogInput;

  // --- sources
  // A player at the keyboard: the system's joysticks are opened and the
  // waiting functions wait for the window. Without it (headless runs,
  // tests) only a script delivers input, and a wait that nothing can end
  // returns at once.
  void UseSystemDevices(bool on);
  bool Interactive() const { return interactive_; }
  // Events by step number, replayed from the next step on (step 1 is the
  // first step after the script is set).
  void SetScript(const CInputScript& script);
  // Handles pending window messages and queued synthetic keys.
  void ProcessMessages();
  // One message, as the window's handlers take it.
  void Handle(const PlatformInputEvent& event);
  // A key-down or key-up that reaches the handlers with the next messages.
  void QueueKey(int32_t key, bool down);

  // --- the step
  // Counts the step, delivers its scripted events, then the special keys.
  void StartStep();
  void SpecialKeys();
  void KeyboardEvents();
  void JoystickEvents();
  void MouseEvents();
  bool WindowActive() const { return active_; }

  // --- queries
  // The cursor in room pixels: through the window's region and the view
  // under it.
  void CursorRoom(int32_t& x, int32_t& y) const;
  // The cursor in client-area pixels, as the last message left it.
  int32_t CursorClientX() const { return cursorX_; }
  int32_t CursorClientY() const { return cursorY_; }
  // Joystick id 2 is the second, any other id the first; false when it
  // cannot be read.
  bool ReadJoystick(int32_t id, PlatformJoystickState& state);
  // The key held or pressed since the last ask, whatever the key tables
  // say (codes before the key map; 1, 2, 4 are the left, right and middle
  // mouse buttons).
  bool CheckDirect(int32_t key);
  bool NumLock() const;
  // Synthesises a NumLock press when the state differs.
  void SetNumLock(bool on);
  // Processes messages until `done` holds, sleeping 50 ms between rounds.
  void WaitUntil(const std::function<bool()>& done);

  // --- modal forms of the player (messages, questions, menus)
  // While set, key, character, mouse button, wheel and close messages go
  // here instead of to the game; the cursor still moves.
  std::function<void(const PlatformInputEvent&)> ModalInput;
  // One round of a modal form: the pending messages, or when a script is
  // playing and nothing came, its next step at once. False when nothing
  // can come any more (no player and the script is used up).
  bool PumpModal();
  // True when a player or a script with steps left can still send input.
  bool InputCanCome() const { return interactive_ || nextScript_ < script_.size(); }

 private:
  void CloseButton();
  void ApplyScriptEvent(const RScriptEvent& event);
  // Delivers the events of the next scripted step now; false when none
  // remain.
  bool DeliverNextScriptStep();
  bool Covers(const CInstance& inst, int32_t x, int32_t y) const;
  // Performs the mouse event for the instances of the listed objects that
  // cover (or, with `covers` false, do not need to cover) the point.
  void MouseUnder(int32_t number, int32_t x, int32_t y);

  Runner& runner_;
  std::unique_ptr<PlatformInputDevice> device_;
  bool interactive_ = false;
  std::vector<PlatformInputEvent> queued_;
  std::vector<RScriptEvent> script_;
  size_t nextScript_ = 0;
  int64_t stepNumber_ = 0;
  // Joysticks a script has taken over; a taken one without a state is
  // unplugged.
  std::array<bool, 2> scriptedJoystick_{false, false};
  std::array<std::optional<PlatformJoystickState>, 2> joystickState_;
  std::array<bool, kKeyCount> physicalDown_{};
  std::array<bool, kKeyCount> physicalPressed_{};
  bool numLock_ = false;
  bool active_ = true;
  int32_t cursorX_ = 0, cursorY_ = 0;
  int32_t roomX_ = 0, roomY_ = 0;
  int32_t previousX_ = 0, previousY_ = 0;
};

// Makes the runner's input subsystem take part in the step and the loop,
// and lets code read and write the input variables.
void AttachInput(Runner& runner);

// F9 and the snapshot action: the screen to a PNG (name ending in ".png",
// any case) or a Windows bitmap file; nothing without a screen.
void SaveScreenshot(Runner& runner, const std::string& file);
// F9: the screen to the first free "screenshotNNN.png", from 100 up.
void SaveNumberedScreenshot(Runner& runner);

}  // namespace vorlan
