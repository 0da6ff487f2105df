// Reading input scripts: the events each line stands for, and the message
// for each kind of bad line.
#include <gtest/gtest.h>

#include <string>

#include "input/input_script.h"

namespace vorlan {
namespace {

// One event as a short text, so that cases read as they are written.
std::string Describe(const RScriptEvent& e) {
  // The step number leads each description, so the expected strings check the step of an event and
  // the order of events as well as their contents.
  std::string step = std::to_string(e.Step) + " ";
  switch (e.Type) {
    // Scripts number joysticks from 1 but events number them from 0: "joystick 2 connect 2 8 pov"
    // reads as "joy1 connect 2 8 pov". The word pov appears only when HasPov is set.
    case RScriptEvent::kJoystickConnect:
      return step + "joy" + std::to_string(e.Joystick) + " connect " + std::to_string(e.Axes) + " " +
             std::to_string(e.Buttons) + (e.HasPov ? " pov " : " ") + e.Name;
    case RScriptEvent::kJoystickDisconnect: return step + "joy" + std::to_string(e.Joystick) + " disconnect";
    // The axis letter has become an index by now, so "axis y 65535" on joystick 2 gives "joy1 axis
    // 1=65535".
    case RScriptEvent::kJoystickAxis:
      return step + "joy" + std::to_string(e.Joystick) + " axis " + std::to_string(e.Index) + "=" +
             std::to_string(e.Value);
    // Unlike the joystick number, the button number stays as written: "joystick 1 button 32 down"
    // gives "joy0 button 32=1", where the value 1 means down.
    case RScriptEvent::kJoystickButton:
      return step + "joy" + std::to_string(e.Joystick) + " button " + std::to_string(e.Index) + "=" +
             std::to_string(e.Value);
    // Angles are held in hundredths of a degree, so 90 gives 9000, and centre gives 65535, which
    // no angle from 0 to 359 can reach.
    case RScriptEvent::kJoystickPov: return step + "joy" + std::to_string(e.Joystick) + " pov " + std::to_string(e.Value);
    // Keyboard, mouse and window events leave the first switch here, and their details are then
    // read from the nested Input.
    case RScriptEvent::kInput: break;
  }
  const PlatformInputEvent& i = e.Input;
  switch (i.Type) {
    case PlatformInputEvent::kKeyDown: return step + "down " + std::to_string(i.Key);
    case PlatformInputEvent::kKeyUp: return step + "up " + std::to_string(i.Key);
    case PlatformInputEvent::kCharacter: return step + "char " + std::to_string(i.Byte);
    case PlatformInputEvent::kMouseMove: return step + "move " + std::to_string(i.X) + "," + std::to_string(i.Y);
    case PlatformInputEvent::kMouseDown: return step + "press " + std::to_string(i.Button);
    case PlatformInputEvent::kMouseUp: return step + "release " + std::to_string(i.Button);
    case PlatformInputEvent::kWheel: return step + "wheel " + std::to_string(i.Delta);
    case PlatformInputEvent::kClose: return step + "close";
    case PlatformInputEvent::kFocusLost: return step + "focus lost";
    case PlatformInputEvent::kFocusGained: return step + "focus gained";
    // An event type without a text of its own shows as "?", which makes the comparison fail
    // visibly instead of dropping the event.
    default: return step + "?";
  }
}

// The name becomes part of the test's name, so it must be unique in its table and hold only
// letters, digits and underscores.
struct GoodCase {
  const char* name;
  const char* text;
  const char* events;  // Describe of each, joined by " | "
};

class InputScriptGood : public ::testing::TestWithParam<GoodCase> {};

TEST_P(InputScriptGood, Reads) {
  CInputScript script;
  std::string error;
  // A refused script ends the case here with the parser's message, before any events are compared.
  ASSERT_TRUE(script.Parse(GetParam().text, error)) << error;
  std::string all;
  // The separator goes in front of every event but the first, so a script without events would
  // give an empty string.
  for (const RScriptEvent& e : script.Events()) all += (all.empty() ? "" : " | ") + Describe(e);
  EXPECT_EQ(all, GetParam().events);
}

// A key or click line gives two events in the same step, down then up. Sorting by step is stable:
// steps 3, 1, 3, 1 become 1, 1, 3, 3 with each pair in file order. Typed text is read as UTF-8 and
// turned into single bytes, so the three bytes of the euro sign give one character, 128, its code
// in Windows-1252.
const GoodCase kGood[] = {
    {"keys", "1 key_down vk_left\n2 key_up 37\n3 key a\n4 key 55", "1 down 37 | 2 up 37 | 3 down 65 | 3 up 65 | 4 down 55 | 4 up 55"},
    {"comments_and_blanks", "# start\n\n  5 key_down vk_f5   # save\r\n", "5 down 116"},
    {"sorted_by_step_keeping_order", "3 key_down A\n1 key_down B\n3 key_up A\n1 key_up B",
     "1 down 66 | 1 up 66 | 3 down 65 | 3 up 65"},
    {"text_with_escapes", "2 text \"a\\b\\\"\\x41\\\\\"", "2 char 97 | 2 char 8 | 2 char 34 | 2 char 65 | 2 char 92"},
    {"text_in_utf8", "2 text \"\xC3\xA9\xE2\x82\xAC\"", "2 char 233 | 2 char 128"},
    {"mouse", "1 mouse_move 10 -5\n1 mouse_down left\n2 mouse_up right\n3 click middle\n4 wheel -2",
     "1 move 10,-5 | 1 press 1 | 2 release 2 | 3 press 3 | 3 release 3 | 4 wheel -2"},
    {"window", "1 close\n2 focus lost\n3 focus gained", "1 close | 2 focus lost | 3 focus gained"},
    {"joysticks",
     "1 joystick 2 connect 2 8 pov \"Pad\"\n2 joystick 2 axis y 65535\n3 joystick 1 button 32 down\n"
     "4 joystick 1 pov 90\n5 joystick 1 pov centre\n6 joystick 2 disconnect",
     "1 joy1 connect 2 8 pov Pad | 2 joy1 axis 1=65535 | 3 joy0 button 32=1 | 4 joy0 pov 9000 | "
     "5 joy0 pov 65535 | 6 joy1 disconnect"},
};

INSTANTIATE_TEST_SUITE_P(Cases, InputScriptGood, ::testing::ValuesIn(kGood),
                         [](const auto& info) { return std::string(info.param.name); });

// The error is the whole expected message, line prefix included, so rewording a message in the
// parser means changing its row here.
struct BadCase {
  const char* name;
  const char* text;
  const char* error;
};

class InputScriptBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(InputScriptBad, NamesLineAndProblem) {
  CInputScript script;
  std::string error;
  // Parse must return false as well as fill in the error; the message alone is not enough.
  EXPECT_FALSE(script.Parse(GetParam().text, error));
  EXPECT_EQ(error, GetParam().error);
}

const BadCase kBad[] = {
    {"no_step", "key_down A", "line 1: a line starts with a step number of 1 or more"},
    {"step_zero", "0 key_down A", "line 1: a line starts with a step number of 1 or more"},
    {"step_only", "\n4", "line 2: an event must follow the step number"},
    {"unknown_event", "1 jump", "line 1: unknown event jump"},
    {"unknown_key", "1 key_down vk_lefty", "line 1: unknown key vk_lefty"},
    {"key_code_too_big", "1 key 256", "line 1: unknown key 256"},
    {"key_without_key", "1 key_up", "line 1: key_up takes one key"},
    {"unquoted_text", "1 text abc", "line 1: text takes one quoted string"},
    {"open_string", "1 text \"abc", "line 1: unterminated string"},
    {"bad_escape", "1 text \"\\q\"", "line 1: unknown escape \\q"},
    {"bad_hex", "1 text \"\\x4\"", "line 1: \\x needs two hexadecimal digits"},
    {"mouse_move_words", "1 mouse_move 1 two", "line 1: mouse_move takes two whole numbers"},
    {"button", "1 mouse_down fourth", "line 1: unknown mouse button fourth (left, right or middle)"},
    {"wheel_zero", "1 wheel 0", "line 1: wheel takes a whole number other than 0 (up positive, down negative)"},
    {"joystick_three", "1 joystick 3 disconnect", "line 1: joystick takes a joystick number 1 or 2 first"},
    {"joystick_axis", "1 joystick 1 axis w 5", "line 1: joystick axis takes x, y, z, r, u or v and a position 0..65535"},
    {"joystick_position", "1 joystick 1 axis x 70000",
     "line 1: joystick axis takes x, y, z, r, u or v and a position 0..65535"},
    {"joystick_button", "1 joystick 1 button 33 down", "line 1: joystick button takes a button 1..32 and down or up"},
    {"joystick_pov", "1 joystick 1 pov 360", "line 1: joystick pov takes an angle 0..359 or centre"},
    {"later_line", "1 key A\n2 key B\n3 close now", "line 3: close takes nothing"},
};

INSTANTIATE_TEST_SUITE_P(Cases, InputScriptBad, ::testing::ValuesIn(kBad),
                         [](const auto& info) { return std::string(info.param.name); });

// Load reports an unreadable file with its path and no line number, since no line was reached.
TEST(InputScriptFile, MissingFileIsNamed) {
  CInputScript script;
  std::string error;
  EXPECT_FALSE(script.Load("/nonexistent/input.txt", error));
  EXPECT_EQ(error, "Cannot read the input file /nonexistent/input.txt");
}

}  // namespace
}  // namespace vorlan
