/*
 * Turns numeric event codes into the text shown to people. EventName picks a phrase by event kind
 * and passes the number to whatever suits that kind: KeyName for the three keyboard kinds,
 * MouseEventName and OtherEventName for theirs, and the caller's lookups for collisions and
 * triggers. No state is kept between calls, and a number without a name yields placeholder text in
 * angle brackets instead of an error.
 */
#include "resources/event_name.h"

namespace vorlan {

namespace {

const char kUnknown[] = "<unknown>";

// Indexed by number; null marks a number without an event of its own.
const char* const kMouseNames[] = {
    "Left Button", "Right Button", "Middle Button", "No Button", "Left Pressed", "Right Pressed",
    "Middle Pressed", "Left Released", "Right Released", "Middle Released", "Mouse Enter", "Mouse Leave",
    nullptr, nullptr, nullptr, nullptr,
    "Joystick 1 Left", "Joystick 1 Right", "Joystick 1 Up", "Joystick 1 Down", nullptr,
    "Joystick 1 Button 1", "Joystick 1 Button 2", "Joystick 1 Button 3", "Joystick 1 Button 4",
    "Joystick 1 Button 5", "Joystick 1 Button 6", "Joystick 1 Button 7", "Joystick 1 Button 8",
    nullptr, nullptr,
    "Joystick 2 Left", "Joystick 2 Right", "Joystick 2 Up", "Joystick 2 Down", nullptr,
    "Joystick 2 Button 1", "Joystick 2 Button 2", "Joystick 2 Button 3", "Joystick 2 Button 4",
    "Joystick 2 Button 5", "Joystick 2 Button 6", "Joystick 2 Button 7", "Joystick 2 Button 8",
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    "Glob Left Button", "Glob Right Button", "Glob Middle Button", "Glob Left Pressed", "Glob Right Pressed",
    "Glob Middle Pressed", "Glob Left Released", "Glob Right Released", "Glob Middle Released", nullptr,
    "Mouse Wheel Up", "Mouse Wheel Down",
};
// Names are found by position, so one entry too many or too few would shift the names after it;
// the count stops that at compile time. The last valid number is 61, "Mouse Wheel Down".
static_assert(sizeof kMouseNames / sizeof kMouseNames[0] == 62);

const char* const kOtherNames[] = {
    "Outside Room", "Intersect Boundary", "Game Start", "Game End", "Room Start", "Room End",
    "No More Lives", "Animation End", "End Of Path", "No More Health",
};

// Taking the array by reference lets N come from the table itself, so the bound cannot drift from
// its length.
template <size_t N>
std::string FromTable(const char* const (&table)[N], int32_t number) {
  // The range is tested before the table is read, and the null test keeps a gap from reaching the
  // std::string constructor, which must not get a null pointer. Numbers 12 (a gap) and 62 (past
  // the end) both give kUnknown.
  if (number < 0 || static_cast<size_t>(number) >= N || table[number] == nullptr) return kUnknown;
  return table[number];
}

}  // namespace

std::string KeyName(int32_t code) {
  switch (code) {
    case 0: return "<no key>";
    case 1: return "<any key>";
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 16: return "<Shift>";
    case 17: return "<Ctrl>";
    case 18: return "<Alt>";
    case 27: return "<Escape>";
    case 32: return "<Space>";
    case 33: return "<Page Up>";
    case 34: return "<Page Down>";
    case 35: return "<End>";
    case 36: return "<Home>";
    case 37: return "<Left>";
    case 38: return "<Up>";
    case 39: return "<Right>";
    case 40: return "<Down>";
    case 45: return "<Insert>";
    case 46: return "<Delete>";
    case 106: return "Keypad *";
    case 107: return "Keypad +";
    case 109: return "Keypad -";
    case 110: return "Keypad .";
    case 111: return "Keypad /";
    default: break;
  }
  // Here the code is also the ASCII value of the digit or capital letter, so it converts straight
  // to a character: 48 gives "0-key" and 65 gives "A-key".
  if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90)) return std::string(1, static_cast<char>(code)) + "-key";
  // 96 gives "Keypad 0" and 105 gives "Keypad 9".
  if (code >= 96 && code <= 105) return "Keypad " + std::to_string(code - 96);
  // 112 gives "F1" and 123 gives "F12".
  if (code >= 112 && code <= 123) return "F" + std::to_string(code - 111);
  return kUnknown;
}

std::string MouseEventName(int32_t number) { return FromTable(kMouseNames, number); }

std::string OtherEventName(int32_t number) {
  // The limit 9 is tied by hand to the ten entries of kOtherNames; change both together.
  if (number >= 0 && number <= 9) return kOtherNames[number];
  // The numbered groups count from zero: 10 gives "User Defined 0", 25 gives "User Defined 15".
  if (number >= 10 && number <= 25) return "User Defined " + std::to_string(number - 10);
  if (number == 30) return "Close Button";
  if (number >= 40 && number <= 47) return "Outside View " + std::to_string(number - 40);
  if (number >= 50 && number <= 57) return "Boundary View " + std::to_string(number - 50);
  return kUnknown;
}

std::string EventName(int32_t kind, int32_t number, const EventNameLookup& lookup) {
  using namespace event_kind;
  switch (kind) {
    case kCreate: return "Create Event";
    case kDestroy: return "Destroy Event";
    case kAlarm: return "Alarm Event for alarm " + std::to_string(number);
    case kStep: {
      const char* word = number == 0 ? "" : number == 1 ? "Begin" : number == 2 ? "End" : kUnknown;
      return std::string(word) + " Step Event";
    }
    case kCollision:
      // Calling an empty std::function throws, so the lookup is tested first.
      return "Collision Event with object " +
             (lookup.ObjectName ? lookup.ObjectName(number) : std::string("<undefined>"));
    case kKeyboard: return "Keyboard Event for " + KeyName(number) + " Key";
    case kMouse: return "Mouse Event for " + MouseEventName(number);
    case kOther: return "Other Event: " + OtherEventName(number);
    case kDraw: return "Draw Event";
    case kKeyPress: return "Key Press Event for " + KeyName(number) + " Key";
    case kKeyRelease: return "Key Release Event for " + KeyName(number) + " Key";
    case kTrigger: {
      std::string name;
      // The name is used only when the lookup returns true; a missing lookup and an unknown
      // trigger end in the same text.
      if (lookup.TriggerName && lookup.TriggerName(number, name)) return "Trigger Event: " + name;
      return "Trigger Event: <Deleted>";
    }
    default: return "<Unknown Event>";
  }
}

}  // namespace vorlan
