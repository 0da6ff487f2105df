#pragma once
// The system's keyboard, mouse, game window messages and joysticks, seen
// through SDL and translated into the terms games use: virtual-key codes,
// Windows-1252 characters, buttons 1 (left), 2 (right), 3 (middle) and
// joystick positions 0..65535. The only input code that talks to SDL.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorlan {

struct PlatformInputEvent {
  enum Kind {
    kKeyDown,
    kKeyUp,
    kCharacter,   // Byte: one Windows-1252 character (control characters too)
    kMouseMove,   // X, Y: client-area point
    kMouseDown,   // Button
    kMouseUp,     // Button
    kWheel,       // Delta: positive up, negative down
    kClose,       // the window's close button
    kFocusGained,
    kFocusLost,
    kResized,
    kExposed,
  };
  Kind Type = kKeyDown;
  int32_t Key = 0;
  // For shift, control and alt: the key of the side (160..165), which
  // games can only ask for directly; 0 otherwise.
  int32_t SideKey = 0;
  uint8_t Byte = 0;
  int32_t X = 0, Y = 0;
  int32_t Button = 0;
  int32_t Delta = 0;
};

// What a joystick reports: positions 0..65535 with the centre at 32767 or
// 32768, the buttons held as a bit mask, and the point-of-view hat in
// hundredths of a degree (65535 when centred).
struct PlatformJoystickState {
  std::string Name;
  int32_t Axes = 0;
  int32_t Buttons = 0;
  bool HasPov = false;
  std::array<int32_t, 6> Axis{32767, 32767, 32767, 32767, 32767, 32767};
  uint32_t ButtonMask = 0;
  int32_t Pov = 65535;
};

class PlatformInputDevice {
 public:
  // With `systemJoysticks`, the system's joysticks and game controllers
  // (virtual ones too) are opened; without, none is ever seen.
  explicit PlatformInputDevice(bool systemJoysticks);
  ~PlatformInputDevice();
  PlatformInputDevice(const PlatformInputDevice&) = delete;
  PlatformInputDevice& operator=(const PlatformInputDevice&) = delete;

  // Appends the pending window and input events. Nothing happens while no
  // part of SDL that delivers events is running.
  void Poll(std::vector<PlatformInputEvent>& out);

  // Joystick 0 or 1 of the system; false when there is none to read.
  bool ReadJoystick(int32_t index, PlatformJoystickState& state);

  bool NumLock() const;
  void SetNumLock(bool on);

 private:
  // Closes joysticks that were unplugged and opens newly plugged ones into
  // the free numbers.
  void RefreshJoysticks();
  struct Opened;
  bool joysticksStarted_ = false;
  std::unique_ptr<Opened> opened_;
};

// The virtual-key code of an SDL key (keycode and scancode as SDL gives
// them), 0 for keys games cannot see. With NumLock off the keypad gives the
// movement keys.
int32_t VirtualKeyFromSdl(int32_t keycode, int32_t scancode, bool numLock);

}  // namespace vorlan
