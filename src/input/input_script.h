#pragma once
// Scripted input: key, text, mouse, wheel, window and joystick events by
// step number, replayed exactly (docs/input-format.md describes the text
// form). Used for tests and recorded play, with or without a window.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/input_device.h"

namespace vorlan {

struct RScriptEvent {
  enum Kind {
    kInput,             // Input holds a window or input event
    kJoystickConnect,   // Joystick, Axes, Buttons, HasPov, Name
    kJoystickDisconnect,
    kJoystickAxis,      // Index 0..5 (x, y, z, r, u, v), Value 0..65535
    kJoystickButton,    // Index 1..32, Value 1 held / 0 let go
    kJoystickPov,       // Value in hundredths of a degree, 65535 centred
  };
  int64_t Step = 1;
  Kind Type = kInput;
  PlatformInputEvent Input;
  int32_t Joystick = 0;  // 0 the first, 1 the second
  int32_t Index = 0;
  int32_t Value = 0;
  int32_t Axes = 0;
  int32_t Buttons = 0;
  bool HasPov = false;
  std::string Name;
  int32_t Line = 0;  // where the event was written
};

// The events in the order they are delivered: by step, then as written.
class CInputScript {
 public:
  // Parses the text; false with `error` naming the line and the problem.
  bool Parse(const std::string& text, std::string& error);
  // Reads and parses a file; errors name the file.
  bool Load(const std::string& path, std::string& error);

  const std::vector<RScriptEvent>& Events() const { return events_; }
  bool Empty() const { return events_.empty(); }

 private:
  std::vector<RScriptEvent> events_;
};

}  // namespace vorlan
