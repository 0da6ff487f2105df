/*
 * Records keys, characters, mouse buttons and the wheel as they arrive, for later queries by code.
 * The down tables last until the release, while the pressed, released and wheel flags gather until
 * EndStep wipes them. Keys pass through the map on arrival, so the tables hold mapped codes and
 * CheckKey does not map again.
 */
#include "input/input_state.h"

namespace vorlan {

CInputState::CInputState() { UnsetMap(); }

void CInputState::OnKeyDown(int32_t key) {
  const int32_t c = Mapped(key);
  if (!IsKeyCode(c)) return;
  keyboard_key = keyboard_lastkey = c;
  // Auto-repeat keeps the key down: it counts as pressed only once.
  if (!KeyDown[static_cast<size_t>(c)]) KeyPressed[static_cast<size_t>(c)] = true;
  KeyDown[static_cast<size_t>(c)] = true;
}

void CInputState::OnKeyUp(int32_t key) {
  const int32_t c = Mapped(key);
  // A key mapped to a code beyond the tables is let go of without a trace.
  if (!IsKeyCode(c)) return;
  // Letting go of an earlier key leaves keyboard_key on the newer one. keyboard_lastkey is not
  // touched.
  if (c == keyboard_key) keyboard_key = 0;
  KeyDown[static_cast<size_t>(c)] = false;
  KeyReleased[static_cast<size_t>(c)] = true;
}

void CInputState::OnCharacter(uint8_t ch) {
  keyboard_lastchar = ch;
  // The cut comes before the new character is added, so the string can stand one over the limit.
  if (keyboard_string.size() > kKeyboardStringLimit)
    keyboard_string.erase(0, keyboard_string.size() - kKeyboardStringLimit);
  // Backspace takes off the last character; other codes below 32 change keyboard_lastchar alone.
  if (ch == 8) {
    if (!keyboard_string.empty()) keyboard_string.pop_back();
  } else if (ch >= 32) {
    keyboard_string.push_back(static_cast<char>(ch));
  }
}

void CInputState::OnMouseDown(int32_t button) {
  if (button < 1 || button > 3) return;
  mouse_button = mouse_lastbutton = button;
  MouseDown[static_cast<size_t>(button)] = true;
  MousePressed[static_cast<size_t>(button)] = true;
}

void CInputState::OnMouseUp(int32_t button) {
  if (button < 1 || button > 3) return;
  // Becomes 0 even if another button is still held; MouseDown still shows that one.
  mouse_button = 0;
  MouseDown[static_cast<size_t>(button)] = false;
  MouseReleased[static_cast<size_t>(button)] = true;
}

void CInputState::OnWheel(int32_t delta) {
  if (delta > 0) WheelUp = true;
  if (delta < 0) WheelDown = true;
}

bool CInputState::CheckKey(const std::array<bool, kKeyCount>& table, int32_t key) {
  // These two codes ask about the whole table, including codes below 8.
  if (key == vk::kNoKey || key == vk::kAnyKey) {
    bool any = false;
    for (bool b : table) any = any || b;
    return key == vk::kAnyKey ? any : !any;
  }
  return IsKeyCode(key) && table[static_cast<size_t>(key)];
}

// -1 asks for any button and 0 for none; entry 0 of the table is not looked at.
bool CInputState::CheckButton(const std::array<bool, 4>& table, int32_t button) {
  const bool any = table[1] || table[2] || table[3];
  if (button == -1) return any;
  if (button == 0) return !any;
  return button >= 1 && button <= 3 && table[static_cast<size_t>(button)];
}

void CInputState::SetMap(int32_t key, int32_t code) {
  if (IsKeyCode(key)) KeyMap[static_cast<size_t>(key)] = code;
}

int32_t CInputState::GetMap(int32_t key) const { return IsKeyCode(key) ? KeyMap[static_cast<size_t>(key)] : key; }

void CInputState::UnsetMap() {
  for (int32_t k = 0; k < kKeyCount; ++k) KeyMap[static_cast<size_t>(k)] = k;
}

void CInputState::ClearKey(int32_t key) {
  if (!IsKeyCode(key)) return;
  KeyDown[static_cast<size_t>(key)] = KeyPressed[static_cast<size_t>(key)] = KeyReleased[static_cast<size_t>(key)] =
      false;
}

void CInputState::ClearButton(int32_t button) {
  if (button < 1 || button > 3) return;
  MouseDown[static_cast<size_t>(button)] = MousePressed[static_cast<size_t>(button)] =
      MouseReleased[static_cast<size_t>(button)] = false;
}

// Also drops held keys and typed text, unlike EndStep, but leaves the key map alone.
void CInputState::Clear() {
  keyboard_string.clear();
  keyboard_key = keyboard_lastkey = 0;
  keyboard_lastchar = 0;
  KeyDown.fill(false);
  KeyPressed.fill(false);
  KeyReleased.fill(false);
  mouse_button = mouse_lastbutton = 0;
  MouseDown.fill(false);
  MousePressed.fill(false);
  MouseReleased.fill(false);
  WheelUp = WheelDown = false;
}

void CInputState::EndStep() {
  KeyPressed.fill(false);
  KeyReleased.fill(false);
  MousePressed.fill(false);
  MouseReleased.fill(false);
  WheelUp = WheelDown = false;
}

}  // namespace vorlan
