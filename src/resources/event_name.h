#pragma once
// Event kinds and the names the player shows for events (error messages,
// the debug window): EventName and KeyName.
#include <cstdint>
#include <functional>
#include <string>

namespace vorlan {

namespace event_kind {
inline constexpr int32_t kCreate = 0;
inline constexpr int32_t kDestroy = 1;
inline constexpr int32_t kAlarm = 2;
inline constexpr int32_t kStep = 3;
inline constexpr int32_t kCollision = 4;
inline constexpr int32_t kKeyboard = 5;
inline constexpr int32_t kMouse = 6;
inline constexpr int32_t kOther = 7;
inline constexpr int32_t kDraw = 8;
inline constexpr int32_t kKeyPress = 9;
inline constexpr int32_t kKeyRelease = 10;
inline constexpr int32_t kTrigger = 11;
// Objects have one event list per kind 0..kLast.
inline constexpr int32_t kLast = 11;
inline constexpr int32_t kCount = 12;
// The event context of a time-line moment (never an object event).
inline constexpr int32_t kTimeLineMoment = 100000;
}  // namespace event_kind

// Where EventName finds the names of objects and triggers.
struct EventNameLookup {
  // The object's name; "<undefined>" when the index names no object.
  std::function<std::string(int32_t index)> ObjectName;
  // False when the index names no trigger.
  std::function<bool(int32_t index, std::string& name)> TriggerName;
};

// The name of a key code, "<unknown>" for a code without one.
std::string KeyName(int32_t code);
// The name of a mouse or other event number, "<unknown>" when it has none.
std::string MouseEventName(int32_t number);
std::string OtherEventName(int32_t number);
// The name of event (kind, number); lookups left empty name no object and
// no trigger.
std::string EventName(int32_t kind, int32_t number, const EventNameLookup& lookup = {});

}  // namespace vorlan
