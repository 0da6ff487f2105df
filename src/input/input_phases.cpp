// The input phases of the step (special keys, keyboard, joystick and mouse
// events) and the input subsystem's place in the runner.
#include <cmath>
#include <filesystem>

#include "base/numbers.h"
#include "code/code_state.h"
#include "gamedata/game_data.h"
#include "graphics/graphics.h"
#include "input/input.h"
#include "input/input_functions.h"
#include "platform/paths.h"
#include "resources/event_name.h"
#include "resources/sprite.h"
#include "runtime/event_system.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runner.h"
#include "runtime/save_game.h"

namespace vorlan {

namespace {

// Mouse event numbers.
constexpr int32_t kNoButton = 3;
constexpr int32_t kMousePressedFirst = 4;   // 4, 5, 6: left, right, middle pressed
constexpr int32_t kMouseReleasedFirst = 7;  // 7, 8, 9
constexpr int32_t kMouseEnter = 10;
constexpr int32_t kMouseLeave = 11;
constexpr int32_t kAnyPressed = 12;
constexpr int32_t kAnyReleased = 13;
constexpr int32_t kFirstJoystickLeft = 16;
constexpr int32_t kFirstJoystickButton = 21;
// The second joystick's events lie 15 above the first one's: directions 16..19 become 31..34, and
// buttons 21..28 become 36..43.
constexpr int32_t kSecondJoystickShift = 15;
constexpr int32_t kGlobalButtonBase = 49;    // + button: 50, 51, 52
constexpr int32_t kGlobalPressedBase = 52;   // + button: 53, 54, 55
constexpr int32_t kGlobalReleasedBase = 55;  // + button: 56, 57, 58
constexpr int32_t kWheelUp = 60;
constexpr int32_t kWheelDown = 61;
// Joystick positions beyond these count as pushed.
constexpr int32_t kLowPosition = 20000;
constexpr int32_t kHighPosition = 44001;

// The first screenshot number tried.
constexpr int32_t kFirstScreenshot = 100;

}  // namespace

// Works from the last key recorded and takes one action at most per call. keyboard_lastkey keeps
// its value after the key is let go, so a branch zeroes it before acting; otherwise the same
// action would run again on the next call.
void CInput::SpecialKeys() {
  const GameData* game = runner_.Game();
  if (game == nullptr) return;
  const GameSettings& s = game->Settings;
  int32_t& key = State.keyboard_lastkey;
  if (key == vk::kF1 && s.LetF1ShowInfo && ShowGameInformation) {
    key = 0;
    ShowGameInformation();
    // Drops whatever input is recorded by the time the information returns, so that none of it
    // carries over into the game's events.
    State.Clear();
  } else if (key == vk::kEscape && s.LetEscEndGame) {
    key = 0;
    runner_.Loop().SetRoomRequest(room_request::kEnd);
  } else if (key == vk::kF4 && s.LetF4SwitchFullScreen) {
    key = 0;
    Display& screen = runner_.Graphics().Screen;
    screen.SetFullScreen(!screen.IsFullScreen);
  } else if (key == vk::kF5 && s.LetF5SaveF6Load) {
    key = 0;
    SaveGame(runner_, QuickSaveName(*game));
  } else if (key == vk::kF6 && s.LetF5SaveF6Load) {
    key = 0;
    LoadGame(runner_, QuickSaveName(*game));
  } else if (key == vk::kF9 && s.LetF9Screenshot) {
    key = 0;
    SaveNumberedScreenshot(runner_);
  }
}

// Takes the first free number from 100 on: with 100 and 102 present, the next picture is
// screenshot101.png. The existence check is the non-throwing form, which gives false on an error,
// so a failed check ends the search and goes on to the save.
void SaveNumberedScreenshot(Runner& runner) {
  for (int32_t n = kFirstScreenshot;; ++n) {
    const std::string name = "screenshot" + std::to_string(n) + ".png";
    std::error_code error;
    if (!std::filesystem::exists(HostPath(name), error)) {
      SaveScreenshot(runner, name);
      break;
    }
  }
}

void CInput::KeyboardEvents() {
  CEventSystem& events = runner_.Events();
  auto pass = [&](int32_t kind, auto counts) {
    bool any = false;
    // Codes 0..7 are neither dispatched nor counted, so a pass in which code 5 alone is set still
    // ends with the no-key event.
    for (int32_t k = 8; k < kKeyCount; ++k) {
      // The tables are read as the loop goes, so an event that clears a key further on also
      // cancels that key's turn in this pass.
      if (!counts(static_cast<size_t>(k))) continue;
      any = true;
      // Codes past 128 have no event of their own: the dispatch finds none.
      events.DispatchEvent(kind, k);
    }
    events.DispatchEvent(kind, any ? vk::kAnyKey : vk::kNoKey);
  };
  // A key pressed and let go within one step is still seen as held.
  pass(event_kind::kKeyboard, [this](size_t k) { return State.KeyDown[k] || State.KeyPressed[k]; });
  pass(event_kind::kKeyPress, [this](size_t k) { return State.KeyPressed[k]; });
  pass(event_kind::kKeyRelease, [this](size_t k) { return State.KeyReleased[k]; });
}

// Pushed directions and held buttons raise their events on each call, with no memory of the call
// before. The two axes are tested apart, so a diagonal push gives two events.
void CInput::JoystickEvents() {
  CEventSystem& events = runner_.Events();
  for (int32_t j = 0; j < 2; ++j) {
    PlatformJoystickState s;
    if (!ReadJoystick(j == 0 ? 1 : 2, s)) continue;
    const int32_t shift = j == 0 ? 0 : kSecondJoystickShift;
    const int32_t x = s.Axis[0], y = s.Axis[1];
    // A position from 20000 to 44000 raises nothing. On the second joystick, x at 50000 gives
    // event 16 + 1 + 15 = 32.
    if (x < kLowPosition) events.DispatchEvent(event_kind::kMouse, kFirstJoystickLeft + shift);
    if (x >= kHighPosition) events.DispatchEvent(event_kind::kMouse, kFirstJoystickLeft + 1 + shift);
    if (y < kLowPosition) events.DispatchEvent(event_kind::kMouse, kFirstJoystickLeft + 2 + shift);
    if (y >= kHighPosition) events.DispatchEvent(event_kind::kMouse, kFirstJoystickLeft + 3 + shift);
    // Bits 0..7 of the mask raise events and higher ones none: bit 2 on the second joystick gives
    // 21 + 2 + 15 = 38.
    for (int32_t b = 0; b < 8; ++b)
      if ((s.ButtonMask & (uint32_t{1} << b)) != 0)
        events.DispatchEvent(event_kind::kMouse, kFirstJoystickButton + b + shift);
  }
}

bool CInput::Covers(const CInstance& inst, int32_t x, int32_t y) const {
  if (!inst.Active()) return false;
  // Both edges belong to the box: with left 10 and right 20, x may be 10 through 20. The + 1 is
  // done in 64 bits so that an edge at the top of the 32-bit range cannot overflow.
  if (!(inst.bbox_left <= x && int64_t{x} < int64_t{inst.bbox_right} + 1 && inst.bbox_top <= y &&
        int64_t{y} < int64_t{inst.bbox_bottom} + 1))
    return false;
  const CSprite* sprite = inst.MaskSprite();
  // Without a mask image there is nothing to hit, even for a point inside the box.
  if (sprite == nullptr || sprite->ImageCount() == 0) return false;
  TInstanceTransform t;
  t.X = inst.x;
  t.Y = inst.y;
  t.Box = {inst.bbox_left, inst.bbox_top, inst.bbox_right, inst.bbox_bottom};
  t.XScale = inst.image_xscale;
  t.YScale = inst.image_yscale;
  t.Angle = inst.image_angle;
  // The image number is rounded down, so an image_index of 2.9 tests image 2.
  return sprite->HitPoint(t, RoundToInt64(std::floor(inst.image_index)), x, y);
}

void CInput::MouseUnder(int32_t number, int32_t x, int32_t y) {
  CEventSystem& events = runner_.Events();
  events.ForEachListed(event_kind::kMouse, number, [&](int32_t o) {
    CodeState::InstanceBuffer buffer(runner_.Code());
    std::vector<CInstance*>& list = buffer.List();
    const std::vector<CInstance*>& now = runner_.Instances().ObjectInstances(o);
    // The loop needs its own copy, because an event may create or destroy instances and so change
    // the list behind `now`. Covers is asked at each instance's turn, so one made inactive by an
    // earlier event is passed over.
    list.assign(now.begin(), now.end());
    for (CInstance* inst : list)
      if (Covers(*inst, x, y)) events.PerformEvent(inst, inst, event_kind::kMouse, number);
  });
}

// For the right button (b = 2) the numbers are 1 and 51 while held, 5, 12 and 54 when pressed, 8,
// 13 and 57 when released. Numbers given to MouseUnder need the cursor over the instance;
// dispatched ones do not.
void CInput::MouseEvents() {
  CEventSystem& events = runner_.Events();
  // The old position must be kept before CursorRoom overwrites it, since the enter and leave tests
  // compare the two.
  previousX_ = roomX_;
  previousY_ = roomY_;
  CursorRoom(roomX_, roomY_);
  const int32_t x = roomX_, y = roomY_;
  bool held = false;
  for (int32_t b = 1; b <= 3; ++b) {
    // Pressed counts as held too, so a click that starts and ends within one step still gets its
    // held events.
    if (!State.MouseDown[static_cast<size_t>(b)] && !State.MousePressed[static_cast<size_t>(b)]) continue;
    held = true;
    MouseUnder(b - 1, x, y);
    events.DispatchEvent(event_kind::kMouse, kGlobalButtonBase + b);
  }
  if (!held) MouseUnder(kNoButton, x, y);
  for (int32_t b = 1; b <= 3; ++b) {
    if (!State.MousePressed[static_cast<size_t>(b)]) continue;
    MouseUnder(kMousePressedFirst + b - 1, x, y);
    // Sent once per button, so two buttons pressed in one step raise it twice.
    events.DispatchEvent(event_kind::kMouse, kAnyPressed);
    events.DispatchEvent(event_kind::kMouse, kGlobalPressedBase + b);
  }
  for (int32_t b = 1; b <= 3; ++b) {
    if (!State.MouseReleased[static_cast<size_t>(b)]) continue;
    MouseUnder(kMouseReleasedFirst + b - 1, x, y);
    events.DispatchEvent(event_kind::kMouse, kAnyReleased);
    events.DispatchEvent(event_kind::kMouse, kGlobalReleasedBase + b);
  }
  const int32_t px = previousX_, py = previousY_;
  // Both points are tested against the instance as it stands now. The cursor's movement therefore
  // makes a crossing, while an instance sliding under a resting cursor makes none.
  auto crossing = [&](int32_t number, bool entering) {
    events.ForEachListed(event_kind::kMouse, number, [&](int32_t o) {
      CodeState::InstanceBuffer buffer(runner_.Code());
      std::vector<CInstance*>& list = buffer.List();
      const std::vector<CInstance*>& now = runner_.Instances().ObjectInstances(o);
      list.assign(now.begin(), now.end());
      for (CInstance* inst : list) {
        const bool in = Covers(*inst, x, y), was = Covers(*inst, px, py);
        if (entering ? (in && !was) : (was && !in)) events.PerformEvent(inst, inst, event_kind::kMouse, number);
      }
    });
  };
  crossing(kMouseEnter, true);
  crossing(kMouseLeave, false);
  if (State.WheelUp) events.DispatchEvent(event_kind::kMouse, kWheelUp);
  if (State.WheelDown) events.DispatchEvent(event_kind::kMouse, kWheelDown);
}

void SaveScreenshot(Runner& runner, const std::string& file) {
  if (file.empty()) {
    runner.ShowRuntimeError("Trying to save screen to empty image file name.", false);
    return;
  }
  // An empty string back means the picture was saved; other text is the message to show.
  const std::string problem = runner.Graphics().SaveScreen(file, true, 0, 0, 0, 0);
  if (!problem.empty()) runner.ShowRuntimeError(problem, false);
}

// The hooks keep references to the runner and its input, so both must outlive them.
void AttachInput(Runner& runner) {
  CInput& input = runner.Input();
  RuntimeHooks& hooks = runner.Hooks();
  // Every step counts for the script, a suspended one too: a scripted
  // focus change must be able to end the suspension.
  hooks.StepSuspended = [&runner, &input] {
    input.StartStep();
    if (input.DialogShown && input.DialogShown()) return true;
    const GameData* game = runner.Game();
    return game != nullptr && game->Settings.FreezeOnLoseFocus && !input.WindowActive();
  };
  hooks.SpecialKeys = [&input] { input.SpecialKeys(); };
  // Held keys survive EndStep, and a release that happens while another window has the focus may
  // not arrive here; clearing keeps such keys from staying down.
  hooks.ClearInputIfInactive = [&input] {
    if (!input.WindowActive()) input.State.Clear();
  };
  hooks.KeyboardEvents = [&input] { input.KeyboardEvents(); };
  hooks.JoystickEvents = [&input] { input.JoystickEvents(); };
  hooks.MouseEvents = [&input] { input.MouseEvents(); };
  hooks.EndStepInput = [&input] { input.State.EndStep(); };
  hooks.ProcessMessages = [&input] { input.ProcessMessages(); };
  hooks.ClearInput = [&input] { input.State.Clear(); };
  // The file name is asked for when the hook runs, not when it is attached.
  hooks.LoadGame = [&runner] { LoadGame(runner, runner.Loop().LoadFile()); };
  InstallInputVariables(runner.Code().Builtins);
}

}  // namespace vorlan
