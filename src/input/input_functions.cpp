/*
 * Connects game code to the input subsystem, as callable functions and as readable and writable
 * variables. Both reach CInput through the calling instance's runner and keep no state of their
 * own. Checks read what earlier message handling left in the input state, so they change only
 * after messages are processed; the clearing, waiting and io_handle functions process messages
 * themselves. InputFunctionTable hands out the functions, and InstallInputVariables ties the
 * accessors to variables that the given table already knows.
 */
#include "input/input_functions.h"

#include <iterator>
#include <string>

#include "base/numbers.h"
#include "code/builtin_variables.h"
#include "input/input.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// Gives every function the one signature the table expects. The F_ prefix must match the one in
// ENTRY.
#define INPUT_BUILTIN(name) \
  void F_##name(CInstance& self, CInstance& other, int32_t argc, RValue& result, const RValue* args)

// The helpers read args without looking at argc, so the counts in kTable must cover the highest
// index a function uses.
int32_t Int(const RValue* args, int i) { return RoundToInt(args[i].Real()); }
// True from 0.5 up: 0.5 counts as true, while 0.4 and negative numbers count as false.
bool Flag(const RValue* args, int i) { return args[i].Real() >= 0.5; }
CInput& In(CInstance& self) { return self.runner().Input(); }
void Put(RValue& result, bool b) { result.SetReal(b ? 1 : 0); }

// Arguments that are not used by every implementation.
#define UNUSED_ARGS (void)other, (void)argc, (void)args

INPUT_BUILTIN(keyboard_get_numlock) {
  UNUSED_ARGS;
  Put(result, In(self).NumLock());
}
INPUT_BUILTIN(keyboard_set_numlock) {
  UNUSED_ARGS;
  // Has no effect when NumLock is already in the wanted state; otherwise a key press and release
  // are queued as well.
  In(self).SetNumLock(Flag(args, 0));
}
INPUT_BUILTIN(keyboard_key_press) {
  UNUSED_ARGS;
  (void)result;
  // Only queued: keyboard_check does not see the key until messages are next handled, for instance
  // through io_handle.
  In(self).QueueKey(Int(args, 0), true);
}
INPUT_BUILTIN(keyboard_key_release) {
  UNUSED_ARGS;
  (void)result;
  In(self).QueueKey(Int(args, 0), false);
}
INPUT_BUILTIN(keyboard_set_map) {
  UNUSED_ARGS;
  (void)result;
  In(self).State.SetMap(Int(args, 0), Int(args, 1));
}
INPUT_BUILTIN(keyboard_get_map) {
  UNUSED_ARGS;
  result.SetReal(In(self).State.GetMap(Int(args, 0)));
}
INPUT_BUILTIN(keyboard_unset_map) {
  UNUSED_ARGS;
  (void)result;
  In(self).State.UnsetMap();
}
INPUT_BUILTIN(keyboard_check) {
  UNUSED_ARGS;
  // This check and the next two differ only in the table they pass: keys held, pressed or
  // released.
  Put(result, CInputState::CheckKey(In(self).State.KeyDown, Int(args, 0)));
}
INPUT_BUILTIN(keyboard_check_pressed) {
  UNUSED_ARGS;
  Put(result, CInputState::CheckKey(In(self).State.KeyPressed, Int(args, 0)));
}
INPUT_BUILTIN(keyboard_check_released) {
  UNUSED_ARGS;
  Put(result, CInputState::CheckKey(In(self).State.KeyReleased, Int(args, 0)));
}
INPUT_BUILTIN(keyboard_check_direct) {
  UNUSED_ARGS;
  // Not a pure query. It uses up the pressed mark, so two calls after one short tap give 1 and
  // then 0.
  Put(result, In(self).CheckDirect(Int(args, 0)));
}
INPUT_BUILTIN(mouse_check_button) {
  UNUSED_ARGS;
  Put(result, CInputState::CheckButton(In(self).State.MouseDown, Int(args, 0)));
}
INPUT_BUILTIN(mouse_check_button_pressed) {
  UNUSED_ARGS;
  Put(result, CInputState::CheckButton(In(self).State.MousePressed, Int(args, 0)));
}
INPUT_BUILTIN(mouse_check_button_released) {
  UNUSED_ARGS;
  Put(result, CInputState::CheckButton(In(self).State.MouseReleased, Int(args, 0)));
}
INPUT_BUILTIN(mouse_wheel_up) {
  UNUSED_ARGS;
  Put(result, In(self).State.WheelUp);
}
INPUT_BUILTIN(mouse_wheel_down) {
  UNUSED_ARGS;
  Put(result, In(self).State.WheelDown);
}

// Joysticks: what can be read now, or nothing.
bool Joy(CInstance& self, const RValue* args, PlatformJoystickState& s) { return In(self).ReadJoystick(Int(args, 0), s); }

INPUT_BUILTIN(joystick_exists) {
  UNUSED_ARGS;
  PlatformJoystickState s;
  // A joystick exists when its state can be read right now, so one that a script unplugged gives
  // 0.
  Put(result, Joy(self, args, s));
}
INPUT_BUILTIN(joystick_direction) {
  UNUSED_ARGS;
  PlatformJoystickState s;
  if (!Joy(self, args, s)) {
    // The same value as a centred stick, so the result can't tell a missing joystick from an idle
    // one.
    result.SetReal(101);
    return;
  }
  const int32_t x = s.Axis[0], y = s.Axis[1];
  // The result is a numeric keypad key code, with 96 for key 0. Values from 20000 to 44000 count
  // as the middle of an axis. A centred stick gives 96 + 3 + 2 = 101, key 5; pushed fully up and
  // left, with both axes at 0, it gives 96 + 6 + 1 = 103, key 7.
  const int32_t row = y < 20000 ? 6 : y < 44001 ? 3 : 0;
  const int32_t column = x < 20000 ? 1 : x < 44001 ? 2 : 3;
  result.SetReal(96 + row + column);
}
INPUT_BUILTIN(joystick_name) {
  UNUSED_ARGS;
  PlatformJoystickState s;
  // An unreadable joystick has an empty name; the axis and button counts give 0 in that case.
  result.SetString(Joy(self, args, s) ? s.Name : std::string());
}
INPUT_BUILTIN(joystick_axes) {
  UNUSED_ARGS;
  PlatformJoystickState s;
  result.SetReal(Joy(self, args, s) ? s.Axes : 0);
}
INPUT_BUILTIN(joystick_buttons) {
  UNUSED_ARGS;
  PlatformJoystickState s;
  result.SetReal(Joy(self, args, s) ? s.Buttons : 0);
}
INPUT_BUILTIN(joystick_has_pov) {
  UNUSED_ARGS;
  PlatformJoystickState s;
  // HasPov is looked at only after a successful read.
  Put(result, Joy(self, args, s) && s.HasPov);
}
INPUT_BUILTIN(joystick_check_button) {
  UNUSED_ARGS;
  PlatformJoystickState s;
  const int32_t b = Int(args, 1);
  // The range is tested before the shift, because shifting by a negative amount or by 32 and more
  // is undefined. Button 1 is bit 0.
  Put(result, b >= 1 && b <= 32 && Joy(self, args, s) && (s.ButtonMask & (uint32_t{1} << (b - 1))) != 0);
}
void AxisPosition(CInstance& self, RValue& result, const RValue* args, size_t axis) {
  PlatformJoystickState s;
  // Maps the raw value to about -1 to 1: 0 gives -1, 32767 gives 0 and 65535 gives just over 1. An
  // unreadable joystick gives 0, like a centred axis.
  result.SetReal(Joy(self, args, s) ? s.Axis[axis] / 32767.0 - 1 : 0);
}
INPUT_BUILTIN(joystick_xpos) {
  UNUSED_ARGS;
  AxisPosition(self, result, args, 0);
}
INPUT_BUILTIN(joystick_ypos) {
  UNUSED_ARGS;
  AxisPosition(self, result, args, 1);
}
INPUT_BUILTIN(joystick_zpos) {
  UNUSED_ARGS;
  AxisPosition(self, result, args, 2);
}
INPUT_BUILTIN(joystick_rpos) {
  UNUSED_ARGS;
  AxisPosition(self, result, args, 3);
}
INPUT_BUILTIN(joystick_upos) {
  UNUSED_ARGS;
  AxisPosition(self, result, args, 4);
}
INPUT_BUILTIN(joystick_vpos) {
  UNUSED_ARGS;
  AxisPosition(self, result, args, 5);
}
INPUT_BUILTIN(joystick_pov) {
  UNUSED_ARGS;
  PlatformJoystickState s;
  // The raw value is in hundredths of a degree: 9000 gives 90. Anything above 360 degrees, such as
  // the raw 65535, means no direction and gives -1, as does an unreadable joystick.
  if (!Joy(self, args, s) || s.Pov / 100.0 > 360) {
    result.SetReal(-1);
    return;
  }
  result.SetReal(s.Pov / 100.0);
}

INPUT_BUILTIN(keyboard_clear) {
  UNUSED_ARGS;
  (void)result;
  CInput& input = In(self);
  // Pending messages are handled first, otherwise a press still waiting would set the key again
  // right after the clear. The other two clearing functions do the same.
  input.ProcessMessages();
  input.State.ClearKey(Int(args, 0));
}
INPUT_BUILTIN(mouse_clear) {
  UNUSED_ARGS;
  (void)result;
  CInput& input = In(self);
  input.ProcessMessages();
  input.State.ClearButton(Int(args, 0));
}
INPUT_BUILTIN(io_clear) {
  UNUSED_ARGS;
  (void)result;
  CInput& input = In(self);
  input.ProcessMessages();
  input.State.Clear();
}
INPUT_BUILTIN(io_handle) {
  UNUSED_ARGS;
  (void)result;
  In(self).ProcessMessages();
}
INPUT_BUILTIN(keyboard_wait) {
  UNUSED_ARGS;
  (void)result;
  CInput& input = In(self);
  // Reset so that a key from before the call does not end the wait. A key message still pending
  // does end it, as WaitUntil handles messages before its first test.
  input.State.keyboard_lastkey = 0;
  input.WaitUntil([&input] { return input.State.keyboard_lastkey != 0; });
}
INPUT_BUILTIN(mouse_wait) {
  UNUSED_ARGS;
  (void)result;
  CInput& input = In(self);
  // Unlike keyboard_wait this resets nothing, so a mouse_lastbutton that is already set ends the
  // wait after one round of messages.
  input.WaitUntil([&input] { return input.State.mouse_lastbutton != 0; });
}

// Builds the name string and the function from one token, so the two can't drift apart.
#define ENTRY(name, count) {#name, F_##name, count}

// A new function needs an entry here, with its argument count, to be handed out by
// InputFunctionTable.
const FunctionTableEntry kTable[] = {
    ENTRY(keyboard_get_numlock, 0),
    ENTRY(keyboard_set_numlock, 1),
    ENTRY(keyboard_key_press, 1),
    ENTRY(keyboard_key_release, 1),
    ENTRY(keyboard_set_map, 2),
    ENTRY(keyboard_get_map, 1),
    ENTRY(keyboard_unset_map, 0),
    ENTRY(keyboard_check, 1),
    ENTRY(keyboard_check_pressed, 1),
    ENTRY(keyboard_check_released, 1),
    ENTRY(keyboard_check_direct, 1),
    ENTRY(mouse_check_button, 1),
    ENTRY(mouse_check_button_pressed, 1),
    ENTRY(mouse_check_button_released, 1),
    ENTRY(mouse_wheel_up, 0),
    ENTRY(mouse_wheel_down, 0),
    ENTRY(joystick_exists, 1),
    ENTRY(joystick_direction, 1),
    ENTRY(joystick_name, 1),
    ENTRY(joystick_axes, 1),
    ENTRY(joystick_buttons, 1),
    ENTRY(joystick_has_pov, 1),
    ENTRY(joystick_check_button, 2),
    ENTRY(joystick_xpos, 1),
    ENTRY(joystick_ypos, 1),
    ENTRY(joystick_zpos, 1),
    ENTRY(joystick_rpos, 1),
    ENTRY(joystick_upos, 1),
    ENTRY(joystick_vpos, 1),
    ENTRY(joystick_pov, 1),
    ENTRY(keyboard_clear, 1),
    ENTRY(mouse_clear, 1),
    ENTRY(io_clear, 0),
    ENTRY(io_handle, 0),
    ENTRY(keyboard_wait, 0),
    ENTRY(mouse_wait, 0),
};

#undef ENTRY

// --- variables

CInputState& St(CInstance& i) { return i.runner().Input().State; }
bool PutReal(RValue& out, double v) {
  out = RValue(v);
  return true;
}

// Worked out anew at each read, so the value follows the view under the cursor even when the mouse
// itself has not moved.
bool Get_mouse_x(CInstance& i, int32_t, RValue& out) {
  int32_t x = 0, y = 0;
  i.runner().Input().CursorRoom(x, y);
  return PutReal(out, x);
}
bool Get_mouse_y(CInstance& i, int32_t, RValue& out) {
  int32_t x = 0, y = 0;
  i.runner().Input().CursorRoom(x, y);
  return PutReal(out, y);
}

// Makes a getter and setter pair for a whole-number field of the same name in the input state. The
// setter rounds the value and changes only that field, leaving the tables of held and pressed keys
// alone.
#define INT_STATE(name)                                                      \
  bool Get_##name(CInstance& i, int32_t, RValue& out) { return PutReal(out, St(i).name); } \
  bool Set_##name(CInstance& i, int32_t, const RValue& v) {                 \
    St(i).name = RoundToInt(v.Real());                                      \
    return true;                                                            \
  }
INT_STATE(mouse_button)
INT_STATE(mouse_lastbutton)
INT_STATE(keyboard_key)
INT_STATE(keyboard_lastkey)
#undef INT_STATE

bool Get_keyboard_lastchar(CInstance& i, int32_t, RValue& out) {
  const uint8_t ch = St(i).keyboard_lastchar;
  // Code 0 stands for no character and reads as an empty string, not as a string holding a zero
  // byte.
  out = RValue::String(ch == 0 ? std::string() : std::string(1, static_cast<char>(ch)));
  return true;
}
bool Set_keyboard_lastchar(CInstance& i, int32_t, const RValue& v) {
  const std::string text = v.StdString();
  // Only the first byte is kept: assigning "abc" stores "a", and an empty string stores 0.
  St(i).keyboard_lastchar = text.empty() ? 0 : static_cast<uint8_t>(text[0]);
  return true;
}
bool Get_keyboard_string(CInstance& i, int32_t, RValue& out) {
  out = RValue::String(St(i).keyboard_string);
  return true;
}
bool Set_keyboard_string(CInstance& i, int32_t, const RValue& v) {
  St(i).keyboard_string = v.StdString();
  return true;
}

struct Accessors {
  const char* name;
  BuiltinGetter getter;
  // Null for variables that have no setter here, such as mouse_x and mouse_y.
  BuiltinSetter setter;
};

const Accessors kVariables[] = {
    {"mouse_x", Get_mouse_x, nullptr},
    {"mouse_y", Get_mouse_y, nullptr},
    {"mouse_button", Get_mouse_button, Set_mouse_button},
    {"mouse_lastbutton", Get_mouse_lastbutton, Set_mouse_lastbutton},
    {"keyboard_key", Get_keyboard_key, Set_keyboard_key},
    {"keyboard_lastkey", Get_keyboard_lastkey, Set_keyboard_lastkey},
    {"keyboard_lastchar", Get_keyboard_lastchar, Set_keyboard_lastchar},
    {"keyboard_string", Get_keyboard_string, Set_keyboard_string},
};

}  // namespace

// The array has static storage, so the pointer stays valid and the caller must not free it.
const FunctionTableEntry* InputFunctionTable(size_t& count) {
  count = std::size(kTable);
  return kTable;
}

void InstallInputVariables(BuiltinVariableTable& table) {
  for (const Accessors& a : kVariables) {
    const int32_t id = table.Find(a.name);
    // Names the table does not know are skipped, so a misspelt entry in kVariables would simply
    // stay unattached.
    if (id >= 0) table.SetAccessors(id, a.getter, a.setter);
  }
}

}  // namespace vorlan
