// Where input comes from: the window's messages, queued synthetic keys and
// replayed scripts, and the queries that read devices.
#include "input/input.h"

#include <chrono>
#include <thread>

#include "gamedata/game_data.h"
#include "graphics/graphics.h"
#include "graphics/view_mapping.h"
#include "resources/event_name.h"
#include "runtime/event_system.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// The direct-state code of a mouse button (the system's own numbering).
int32_t ButtonKey(int32_t button) { return button == 3 ? vk::kMiddleButton : button; }

}  // namespace

// Starts without system devices; UseSystemDevices(true) switches them on.
CInput::CInput(Runner& runner) : runner_(runner), device_(std::make_unique<PlatformInputDevice>(false)) {}

CInput::~CInput() = default;

void CInput::UseSystemDevices(bool on) {
  // Asking for the current mode again keeps the device and whatever state it holds.
  if (on == interactive_) return;
  interactive_ = on;
  device_ = std::make_unique<PlatformInputDevice>(on);
}

void CInput::SetScript(const CInputScript& script) {
  // The events must be in ascending step order, because delivery stops at the first one that
  // belongs to a later step.
  script_ = script.Events();
  nextScript_ = 0;
  stepNumber_ = 0;
}

void CInput::ProcessMessages() {
  std::vector<PlatformInputEvent> events;
  device_->Poll(events);
  for (const PlatformInputEvent& e : events) Handle(e);
  // Keys queued by handlers or functions while these run wait for the
  // next round, as messages posted during a message would.
  std::vector<PlatformInputEvent> queued;
  // Taking the list out first also keeps the loop valid, since a handler that calls QueueKey would
  // otherwise grow the vector being walked.
  queued.swap(queued_);
  for (const PlatformInputEvent& e : queued) Handle(e);
}

void CInput::QueueKey(int32_t key, bool down) {
  PlatformInputEvent e;
  e.Type = down ? PlatformInputEvent::kKeyDown : PlatformInputEvent::kKeyUp;
  e.Key = key;
  queued_.push_back(e);
}

// Window, focus and cursor messages are dealt with first, whatever is open. The rest is offered to
// ModalInput, then to DialogInput, and reaches the game's state only when neither takes it and no
// dialog is shown.
void CInput::Handle(const PlatformInputEvent& e) {
  switch (e.Type) {
    case PlatformInputEvent::kResized:
    case PlatformInputEvent::kExposed:
      if (e.Type == PlatformInputEvent::kResized)
        runner_.Graphics().Screen.OnWindowResized();
      else
        runner_.Graphics().Screen.OnWindowExposed();
      return;
    case PlatformInputEvent::kFocusGained:
      active_ = true;
      return;
    case PlatformInputEvent::kFocusLost:
      active_ = false;
      return;
    case PlatformInputEvent::kMouseMove:
      // The cursor is where it is whatever window is shown.
      cursorX_ = e.X;
      cursorY_ = e.Y;
      if (ModalInput) ModalInput(e);
      return;
    default:
      break;
  }
  // A modal form takes the message whole: neither State nor the physical key tables see it.
  if (ModalInput) {
    ModalInput(e);
    return;
  }
  // The game information and splash windows keep the game's input.
  if (DialogInput && DialogInput(e)) return;
  // Messages that the dialog did not take are dropped as well while it is shown.
  if (DialogShown && DialogShown()) return;
  // Codes outside the tables are ignored. The pressed mark is not cleared on release but stays
  // until CheckDirect reads it, so a short tap between two asks is not lost.
  auto physical = [this](int32_t key, bool down) {
    if (!IsKeyCode(key)) return;
    physicalDown_[static_cast<size_t>(key)] = down;
    if (down) physicalPressed_[static_cast<size_t>(key)] = true;
  };
  switch (e.Type) {
    case PlatformInputEvent::kKeyDown:
      physical(e.Key, true);
      // Both codes count for direct checks, while State is told only of Key.
      physical(e.SideKey, true);
      State.OnKeyDown(e.Key);
      break;
    case PlatformInputEvent::kKeyUp:
      physical(e.Key, false);
      physical(e.SideKey, false);
      State.OnKeyUp(e.Key);
      break;
    case PlatformInputEvent::kCharacter:
      State.OnCharacter(e.Byte);
      break;
    case PlatformInputEvent::kMouseDown:
      physical(ButtonKey(e.Button), true);
      State.OnMouseDown(e.Button);
      break;
    case PlatformInputEvent::kMouseUp:
      physical(ButtonKey(e.Button), false);
      State.OnMouseUp(e.Button);
      break;
    case PlatformInputEvent::kWheel:
      State.OnWheel(e.Delta);
      break;
    case PlatformInputEvent::kClose:
      CloseButton();
      break;
    default:
      break;
  }
}

// Without a loaded game, or when its settings say so, closing counts as pressing Escape. Otherwise
// the close button event is performed and the game decides what happens.
void CInput::CloseButton() {
  const GameData* game = runner_.Game();
  if (game == nullptr || game->Settings.TreatCloseAsEsc) {
    State.KeyPressed[vk::kEscape] = true;
    State.keyboard_key = State.keyboard_lastkey = vk::kEscape;
    return;
  }
  runner_.Events().PerformEventAll(event_kind::kOther, other_event::kCloseButton);
}

void CInput::ApplyScriptEvent(const RScriptEvent& e) {
  if (e.Type == RScriptEvent::kInput) {
    // Scripted input takes the same route as window messages, so modal forms and dialogs catch it
    // too.
    Handle(e.Input);
    return;
  }
  const size_t j = static_cast<size_t>(e.Joystick);
  // From the first scripted event on, ReadJoystick answers from the script's state for this
  // joystick and no longer asks the device.
  scriptedJoystick_[j] = true;
  std::optional<PlatformJoystickState>& state = joystickState_[j];
  if (e.Type == RScriptEvent::kJoystickDisconnect) {
    state.reset();
    return;
  }
  // Connecting replaces a state that is already there. An axis, button or direction change without
  // one, also after a disconnect, first makes a joystick with 6 axes and 32 buttons.
  if (e.Type == RScriptEvent::kJoystickConnect || !state) {
    // A change to a joystick never connected plugs in a full one first.
    PlatformJoystickState fresh;
    fresh.Name = e.Type == RScriptEvent::kJoystickConnect ? e.Name : "Scripted joystick";
    fresh.Axes = e.Type == RScriptEvent::kJoystickConnect ? e.Axes : 6;
    fresh.Buttons = e.Type == RScriptEvent::kJoystickConnect ? e.Buttons : 32;
    fresh.HasPov = e.Type == RScriptEvent::kJoystickConnect ? e.HasPov : true;
    state = fresh;
  }
  switch (e.Type) {
    case RScriptEvent::kJoystickAxis:
      state->Axis[static_cast<size_t>(e.Index)] = e.Value;
      break;
    case RScriptEvent::kJoystickButton:
      // Buttons count from 1: button 1 is bit 0 and button 32 is bit 31.
      if (e.Value != 0)
        state->ButtonMask |= uint32_t{1} << (e.Index - 1);
      else
        state->ButtonMask &= ~(uint32_t{1} << (e.Index - 1));
      break;
    case RScriptEvent::kJoystickPov:
      state->Pov = e.Value;
      break;
    default:
      break;
  }
}

// Delivers all events sharing the next step number and leaves stepNumber_ alone. If step 5 is
// handed over while the game is at step 3, StartStep finds those events already used when it gets
// to 5.
bool CInput::DeliverNextScriptStep() {
  if (nextScript_ >= script_.size()) return false;
  const int64_t step = script_[nextScript_].Step;
  while (nextScript_ < script_.size() && script_[nextScript_].Step == step) ApplyScriptEvent(script_[nextScript_++]);
  return true;
}

void CInput::StartStep() {
  ++stepNumber_;
  // Compares with <= so that events numbered before the current step are still delivered rather
  // than blocking the script.
  while (nextScript_ < script_.size() && script_[nextScript_].Step <= stepNumber_)
    ApplyScriptEvent(script_[nextScript_++]);
}

void CInput::CursorRoom(int32_t& x, int32_t& y) const {
  CGraphics& g = runner_.Graphics();
  // Without a window the cursor position is used as the region position unchanged.
  int32_t rx = cursorX_, ry = cursorY_;
  if (g.Screen.HasWindow()) g.Screen.Layout().ClientToRegion(cursorX_, cursorY_, rx, ry);
  // Through the view under the cursor, as the room was last drawn.
  ViewsPortToRoom(g.ViewMouse, rx, ry, x, y);
}

bool CInput::ReadJoystick(int32_t id, PlatformJoystickState& state) {
  const size_t j = id == 2 ? 1 : 0;
  if (scriptedJoystick_[j]) {
    // Taken over by a script but without a state means unplugged.
    if (!joystickState_[j]) return false;
    state = *joystickState_[j];
    return true;
  }
  return device_->ReadJoystick(static_cast<int32_t>(j), state);
}

// Reading uses up the pressed mark: after a quick tap the first call gives true and the second
// false, while a held key gives true every time.
bool CInput::CheckDirect(int32_t key) {
  if (!IsKeyCode(key)) return false;
  const size_t k = static_cast<size_t>(key);
  const bool result = physicalDown_[k] || physicalPressed_[k];
  physicalPressed_[k] = false;
  return result;
}

// Without system devices NumLock is a flag of this object, so a run does not depend on the
// machine's keyboard.
bool CInput::NumLock() const { return interactive_ ? device_->NumLock() : numLock_; }

void CInput::SetNumLock(bool on) {
  if (NumLock() == on) return;
  // The state changes at once, but the handlers see the key press and release only in the next
  // round of messages.
  QueueKey(vk::kNumLock, true);
  QueueKey(vk::kNumLock, false);
  if (interactive_)
    device_->SetNumLock(on);
  else
    numLock_ = on;
}

void CInput::WaitUntil(const std::function<bool()>& done) {
  // Messages already waiting are handled before the first test, so they can end the wait without a
  // sleep.
  ProcessMessages();
  while (!done()) {
    // A script hands over its next step at once; without a player nothing
    // else could ever end the wait.
    if (!DeliverNextScriptStep()) {
      // Returns with the condition still unmet, so callers must not take it as fulfilled.
      if (!interactive_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ProcessMessages();
  }
}

// Handles window messages before the script, so a step is handed over only when none came. Keys
// queued with QueueKey are not handled here and wait for ProcessMessages.
bool CInput::PumpModal() {
  std::vector<PlatformInputEvent> events;
  device_->Poll(events);
  for (const PlatformInputEvent& e : events) Handle(e);
  if (!events.empty()) return true;
  if (DeliverNextScriptStep()) return true;
  if (!interactive_) return false;
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  // Nothing came this round, but a player can still act, so the form should keep pumping.
  return true;
}

}  // namespace vorlan
