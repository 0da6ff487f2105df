// Event names as error messages and the debug window show them.
#include <gtest/gtest.h>

#include "resources/event_name.h"

namespace vorlan {
namespace {

// Checks the text that stands for an event's kind and number, and for a key code, by comparing
// tables of inputs with exact strings. Object and trigger names are fetched through callbacks in
// EventNameLookup, so the tests supply small ones of their own and need no loaded game. Values
// outside the known ranges must give a placeholder text, which is why both tables hold numbers on
// either side of a range's edge.
struct NameCase {
  int32_t kind;
  int32_t number;
  const char* want;
};

// Only object 1 and trigger 0 have names here. The callbacks report a missing entry differently:
// ObjectName returns the placeholder text itself, while TriggerName returns false and leaves it to
// EventName to write "<Deleted>".
EventNameLookup TwoObjectsOneTrigger() {
  EventNameLookup lookup;
  lookup.ObjectName = [](int32_t i) { return i == 1 ? std::string("obj_wall") : std::string("<undefined>"); };
  lookup.TriggerName = [](int32_t i, std::string& name) {
    if (i != 0) return false;
    name = "trig_many";
    return true;
  };
  return lookup;
}

TEST(EventName, NamesEveryKindAndItsNumbers) {
  // What number means depends on kind: an alarm for 2, an object for 4, a key code for 5, 9 and
  // 10, a trigger for 11. Kinds 6 and 7 have gaps inside their ranges, so 12, 20 and 59 are
  // unknown mouse events although 21 and 61 are named.
  const NameCase cases[] = {
      {0, 0, "Create Event"},
      {1, 0, "Destroy Event"},
      {2, 0, "Alarm Event for alarm 0"},
      {2, 11, "Alarm Event for alarm 11"},
      {3, 0, " Step Event"},  // the normal step keeps its leading space
      {3, 1, "Begin Step Event"},
      {3, 2, "End Step Event"},
      {3, 3, "<unknown> Step Event"},
      {4, 1, "Collision Event with object obj_wall"},
      {4, 7, "Collision Event with object <undefined>"},
      {5, 65, "Keyboard Event for A-key Key"},
      {5, 0, "Keyboard Event for <no key> Key"},
      {6, 0, "Mouse Event for Left Button"},
      {6, 11, "Mouse Event for Mouse Leave"},
      {6, 12, "Mouse Event for <unknown>"},
      {6, 20, "Mouse Event for <unknown>"},
      {6, 21, "Mouse Event for Joystick 1 Button 1"},
      {6, 43, "Mouse Event for Joystick 2 Button 8"},
      {6, 50, "Mouse Event for Glob Left Button"},
      {6, 58, "Mouse Event for Glob Middle Released"},
      {6, 59, "Mouse Event for <unknown>"},
      {6, 61, "Mouse Event for Mouse Wheel Down"},
      {6, 62, "Mouse Event for <unknown>"},
      {6, -1, "Mouse Event for <unknown>"},
      {7, 9, "Other Event: No More Health"},
      {7, 10, "Other Event: User Defined 0"},
      {7, 25, "Other Event: User Defined 15"},
      {7, 26, "Other Event: <unknown>"},
      {7, 30, "Other Event: Close Button"},
      {7, 47, "Other Event: Outside View 7"},
      {7, 50, "Other Event: Boundary View 0"},
      {7, 58, "Other Event: <unknown>"},
      {8, 0, "Draw Event"},
      {9, 112, "Key Press Event for F1 Key"},
      {10, 96, "Key Release Event for Keypad 0 Key"},
      {11, 0, "Trigger Event: trig_many"},
      {11, 3, "Trigger Event: <Deleted>"},
      {12, 0, "<Unknown Event>"},
      {-1, 0, "<Unknown Event>"},
      {100000, 5, "<Unknown Event>"},
  };
  EventNameLookup lookup = TwoObjectsOneTrigger();
  for (const NameCase& c : cases) EXPECT_EQ(EventName(c.kind, c.number, lookup), c.want) << c.kind << "/" << c.number;
}

// With the lookup argument left out there are no callbacks to ask, and the result must be the same
// placeholders as for a missing object or trigger.
TEST(EventName, WithoutLookupsNamesNoObjectAndNoTrigger) {
  EXPECT_EQ(EventName(4, 0), "Collision Event with object <undefined>");
  EXPECT_EQ(EventName(11, 0), "Trigger Event: <Deleted>");
}

TEST(KeyName, CoversEveryRangeAndItsEdges) {
  // The last code, 97 + 256 = 353, would turn into 97, a keypad digit, if it were cut down to one
  // byte; it has to stay unknown.
  const std::pair<int32_t, const char*> cases[] = {
      {0, "<no key>"},   {1, "<any key>"},  {2, "<unknown>"},    {8, "<Backspace>"}, {13, "<Enter>"},
      {18, "<Alt>"},     {27, "<Escape>"},  {32, "<Space>"},     {33, "<Page Up>"},  {36, "<Home>"},
      {37, "<Left>"},    {40, "<Down>"},    {45, "<Insert>"},    {46, "<Delete>"},   {47, "<unknown>"},
      {48, "0-key"},     {57, "9-key"},     {58, "<unknown>"},   {64, "<unknown>"},  {65, "A-key"},
      {90, "Z-key"},     {91, "<unknown>"}, {96, "Keypad 0"},    {105, "Keypad 9"},  {106, "Keypad *"},
      {107, "Keypad +"}, {108, "<unknown>"}, {109, "Keypad -"},  {110, "Keypad ."},  {111, "Keypad /"},
      {112, "F1"},       {123, "F12"},      {124, "<unknown>"},  {-5, "<unknown>"},  {97 + 256, "<unknown>"},
  };
  for (const auto& [code, want] : cases) EXPECT_EQ(KeyName(code), want) << code;
}

}  // namespace
}  // namespace vorlan
