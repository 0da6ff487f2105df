#pragma once
// The keyboard and mouse state of one game: what the window's messages (or
// a replayed script) left behind since the last step, and the handlers that
// fill it. The step turns it into events; built-in functions read it.
#include <array>
#include <cstdint>
#include <string>

#include "input/key_codes.h"

namespace vorlan {

inline constexpr size_t kKeyboardStringLimit = 1024;

class CInputState {
 public:
  CInputState();

  // Indexed by key code (after the key map).
  std::array<bool, kKeyCount> KeyDown{};
  std::array<bool, kKeyCount> KeyPressed{};
  std::array<bool, kKeyCount> KeyReleased{};
  // Entry k: the code a physical key k stands for; any integer a game sets.
  std::array<int32_t, kKeyCount> KeyMap{};
  int32_t keyboard_key = 0;
  int32_t keyboard_lastkey = 0;
  // One byte; 0 when no character was typed since the last clear.
  uint8_t keyboard_lastchar = 0;
  std::string keyboard_string;

  // Indexed by button 1 (left), 2 (right), 3 (middle); entry 0 unused.
  std::array<bool, 4> MouseDown{};
  std::array<bool, 4> MousePressed{};
  std::array<bool, 4> MouseReleased{};
  int32_t mouse_button = 0;
  int32_t mouse_lastbutton = 0;
  bool WheelUp = false;
  bool WheelDown = false;

  // The message handlers. Keys are physical codes, mapped here; a code
  // outside 0..255 (before or after the map) touches no table.
  void OnKeyDown(int32_t key);
  void OnKeyUp(int32_t key);
  void OnCharacter(uint8_t ch);
  // Button 1..3; others are ignored.
  void OnMouseDown(int32_t button);
  void OnMouseUp(int32_t button);
  // Positive: turned up; negative: down.
  void OnWheel(int32_t delta);

  // keyboard_check and its kin over one of the key tables: 0 no key held,
  // 1 any key, 0..255 that key, anything else false.
  static bool CheckKey(const std::array<bool, kKeyCount>& table, int32_t key);
  // mouse_check_button and its kin: -1 any, 0 none, 1..3 that button.
  static bool CheckButton(const std::array<bool, 4>& table, int32_t button);

  void SetMap(int32_t key, int32_t code);
  int32_t GetMap(int32_t key) const;
  void UnsetMap();

  // The three tables of one key, or of one button.
  void ClearKey(int32_t key);
  void ClearButton(int32_t button);
  // Everything but the key map.
  void Clear();
  // The end of a step: pressed and released keys and buttons, wheel.
  void EndStep();

  // The key's code after the map, or -1 when the key has no entry.
  int32_t Mapped(int32_t key) const { return IsKeyCode(key) ? KeyMap[static_cast<size_t>(key)] : -1; }
};

}  // namespace vorlan
