// Games played in-process with scripted input: the keyboard, mouse,
// wheel, joystick and window events they see, step by step, and the input
// functions as code calls them.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "input/input.h"
#include "runtime/game_loop.h"
#include "runtime/runtime_game.h"

namespace vorlan::test {
namespace {

// Every event of the list traces the step count and its own kind and number.
EventDef Traced(const std::string& kind, int32_t number) {
  // The trace line is step, kind and number, as in 2 keyboard 37. The kind is fixed text, while
  // event_number is read when the event runs.
  return {kind, number, "trace(global.t, \"" + kind + "\", event_number);"};
}

// A controller that counts steps in global.t (begin step) plus the events
// given (a create event given runs after the count is set up).
ObjectDef Counter(std::vector<EventDef> events) {
  bool created = false;
  for (EventDef& e : events) {
    if (e.kind == "create") {
      // Put in front, so the case's own create code already finds the counter at 0.
      e.code = "global.t = 0; " + e.code;
      created = true;
    }
  }
  // Begin step runs ahead of the keyboard and mouse events, so their traces carry the number of
  // the step they belong to, starting at 1.
  events.insert(events.begin(), EventDef{"step", 1, "global.t += 1;"});
  if (!created) events.insert(events.begin(), EventDef{"create", 0, "global.t = 0;"});
  return {"counter", events};
}

struct ScriptedCase {
  const char* name;
  std::vector<EventDef> events;   // of the counter object
  // One input per line, led by the step it arrives in.
  const char* script;
  int32_t steps;
  // One entry per trace call, its values joined by spaces; an empty string leaves two spaces side
  // by side.
  std::vector<std::string> trace;
};

class ScriptedInput : public ::testing::TestWithParam<ScriptedCase> {};

// Plays a one-room game holding the counter alone and compares the whole trace, so an event too
// many fails like one too few. The script has to be set before Play.
TEST_P(ScriptedInput, GivesEvents) {
  const ScriptedCase& c = GetParam();
  GameDef def;
  def.objects = {Counter(c.events)};
  def.rooms = {{"room0", {{"counter", 0, 0}}}};
  PlayedGame game(def, std::string("input_") + c.name);
  CInputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse(c.script, error)) << error;
  game.runner().Input().SetScript(script);
  EXPECT_TRUE(game.Play(c.steps));
  EXPECT_EQ(game.Trace, c.trace);
  // Errors in the game code are gathered apart from the trace, which could match in spite of them.
  EXPECT_EQ(game.Errors, std::vector<std::string>());
}

// Keyboard event 1 stands for any key and 0 for none; a held key repeats keyboard but not
// key_press. In the text case two backspaces and x turn abc into ax, a tab reaches
// keyboard_lastchar but not the string, and the backspace key without text sets keyboard_lastkey
// and leaves the string. A wheel turn of 3 still gives one event. A joystick axis value is divided
// by 32767, less 1: 0 gives -1 and 65535 gives 1.000031. Directions are keypad codes: 101 is the
// centre, 100 left, 103 up and left.
const ScriptedCase kScripted[] = {
    {"press_hold_release",
     {Traced("keyboard", 37), Traced("keyboard", 32), Traced("keyboard", 1), Traced("keyboard", 0),
      Traced("key_press", 37), Traced("key_press", 1), Traced("key_release", 37), Traced("key_release", 32)},
     "2 key_down vk_left\n4 key_up vk_left\n6 key vk_space",
     7,
     {"1 keyboard 0", "2 keyboard 37", "2 keyboard 1", "2 key_press 37", "2 key_press 1", "3 keyboard 37",
      "3 keyboard 1", "4 keyboard 0", "4 key_release 37", "5 keyboard 0",
      // Down and up within one step still counts as held in that step.
      "6 keyboard 32", "6 keyboard 1", "6 key_press 1", "6 key_release 32", "7 keyboard 0"}},
    {"mapped_key_gives_the_event_of_its_code",
     {{"create", 0, "keyboard_set_map(ord('A'), 37);"}, Traced("keyboard", 37),
      Traced("keyboard", 65)},
     "2 key_down A", 2, {"2 keyboard 37"}},
    {"keys_past_128_count_only_as_any",
     {Traced("keyboard", 1), Traced("key_press", 0),
      {"step", 0, "if (keyboard_check(160)) trace(global.t, \"held\", keyboard_key);"}},
     "2 key_down vk_lshift", 2, {"1 key_press 0", "2 keyboard 1", "2 held 160"}},
    {"keyboard_string_with_backspace",
     {{"step", 2, "trace(global.t, keyboard_string, keyboard_lastchar, keyboard_lastkey);"}},
     "2 text \"abc\"\n3 text \"\\b\\bx\\t\"\n4 key vk_backspace\n5 text \"\\b\\b\\b\\b\"", 5,
     {"1   0", "2 abc c 0", "3 ax \t 0", "4 ax \t 8", "5  \b 8"}},
    {"io_clear_empties_everything",
     {{"step", 0, "if (global.t == 2) io_clear(); trace(global.t, keyboard_string, keyboard_check(1), "
                  "mouse_check_button(-1));"}},
     "1 text \"hi\"\n1 key_down A\n1 mouse_down left", 2, {"1 hi 1 1", "2  0 0"}},
    {"synthetic_keys_arrive_with_the_messages",
     {{"step", 0, "if (global.t == 1) { keyboard_key_press(ord('Q')); trace(keyboard_check(ord('Q'))); "
                  "io_handle(); trace(keyboard_check(ord('Q'))); keyboard_key_release(ord('Q')); }"
                  "if (global.t == 2) trace(keyboard_check(ord('Q')), keyboard_check_released(ord('Q')));"}},
     "", 2, {"0", "1", "0 1"}},
    {"keyboard_clear_forgets_one_key",
     {{"step", 0, "keyboard_clear(ord('A')); keyboard_clear(4000); trace(keyboard_check(ord('A')), "
                  "keyboard_check(ord('B')));"}},
     "1 key_down A\n1 key_down B", 1, {"0 1"}},
    {"direct_keys_ignore_the_map",
     {{"create", 0, "keyboard_set_map(ord('A'), ord('B'));"},
      {"step", 0, "trace(keyboard_check_direct(ord('A')), keyboard_check(ord('A')), keyboard_check(ord('B')));"}},
     "1 key_down A\n2 key_up A", 2, {"1 0 1", "0 0 0"}},
    {"direct_keys_remember_a_press_until_asked",
     {{"step", 0, "if (global.t == 2) trace(keyboard_check_direct(ord('A')), keyboard_check_direct(ord('A')));"}},
     "1 key A", 2, {"1 0"}},
    {"wheel",
     {Traced("mouse", 60), Traced("mouse", 61),
      {"step", 0, "if (mouse_wheel_up() || mouse_wheel_down()) trace(global.t, mouse_wheel_up(), mouse_wheel_down());"}},
     "2 wheel 3\n3 wheel -1\n5 wheel 1\n5 wheel -1", 6,
     {"2 mouse 60", "2 1 0", "3 mouse 61", "3 0 1", "5 mouse 60", "5 mouse 61", "5 1 1"}},
    {"global_buttons_and_click_within_a_step",
     {Traced("mouse", 50), Traced("mouse", 51), Traced("mouse", 53), Traced("mouse", 56), Traced("mouse", 58),
      Traced("mouse", 12), Traced("mouse", 13)},
     "2 click left\n3 mouse_down middle\n5 mouse_up middle", 6,
     {"2 mouse 50", "2 mouse 12", "2 mouse 53", "2 mouse 13", "2 mouse 56", "3 mouse 12", "5 mouse 13",
      "5 mouse 58"}},
    {"mouse_buttons_as_variables",
     {{"step", 0, "trace(global.t, mouse_button, mouse_lastbutton, mouse_check_button_pressed(2), "
                  "mouse_check_button_released(-1));"}},
     "2 mouse_down right\n3 mouse_up right", 4, {"1 0 0 0 0", "2 2 2 1 0", "3 0 2 0 1", "4 0 2 0 0"}},
    {"joystick",
     {Traced("mouse", 16), Traced("mouse", 17), Traced("mouse", 21), Traced("mouse", 31),
      {"step", 0, "trace(global.t, joystick_exists(1), joystick_xpos(1), joystick_direction(1), joystick_pov(1), "
                  "joystick_check_button(1, 1), joystick_name(1), joystick_axes(1), joystick_buttons(1), "
                  "joystick_has_pov(1));"}},
     "2 joystick 1 connect 2 8 pov \"Pad\"\n3 joystick 1 axis x 0\n3 joystick 1 button 1 down\n"
     "4 joystick 1 pov 90\n4 joystick 1 axis y 0\n5 joystick 1 disconnect",
     5,
     {"1 0 0 101 -1 0  0 0 0", "2 1 0 101 -1 0 Pad 2 8 1", "3 mouse 16", "3 mouse 21", "3 1 -1 100 -1 1 Pad 2 8 1",
      "4 mouse 16", "4 mouse 21", "4 1 -1 103 90 1 Pad 2 8 1", "5 0 0 101 -1 0  0 0 0"}},
    {"second_joystick",
     {Traced("mouse", 16), Traced("mouse", 34), Traced("mouse", 36),
      {"step", 0, "trace(global.t, joystick_exists(2), joystick_ypos(2), joystick_exists(1));"}},
     "2 joystick 2 axis y 65535\n2 joystick 2 button 1 down", 2,
     {"1 0 0 0", "2 mouse 34", "2 mouse 36", "2 1 1.000031 0"}},
};

// The case name becomes the end of the test name, where Google Test takes letters, digits and
// underscores, so the names must keep to those and be unique.
INSTANTIATE_TEST_SUITE_P(Cases, ScriptedInput, ::testing::ValuesIn(kScripted),
                         [](const auto& info) { return std::string(info.param.name); });

// The mouse over instances: a 16 x 16 sprite, two overlapping buttons and
// one far away.
TEST(ScriptedMouse, InstanceEventsGoToTheInstancesUnderTheCursor) {
  GameDef def;
  // 16 x 16 with its origin at the top left, so an instance at 100 covers 100 to 115.
  def.sprites = {{"spr", 16, 16, 0, 0}};
  std::vector<EventDef> events;
  // Events 0, 1, 3, 4, 7, 10 and 11 depend on the cursor and the instance's own area; 50, 53, 56
  // and 60 reach all three buttons wherever the cursor is.
  for (int32_t n : {0, 1, 3, 4, 7, 10, 11, 50, 53, 56, 60})
    events.push_back({"mouse", n, "trace(global.t, event_number, x);"});
  ObjectDef button{"button", events};
  button.sprite = "spr";
  def.objects = {Counter({}), button};
  // The buttons at 100 and 108 overlap from 108 to 115, so a cursor at x 110 is over both; the
  // third covers 300 to 315 both ways.
  def.rooms = {{"room0", {{"counter", 0, 0}, {"button", 100, 100}, {"button", 108, 100}, {"button", 300, 300}}}};
  PlayedGame game(def, "input_mouse_instances");
  CInputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("1 mouse_move 110 105\n2 click left\n3 mouse_move 302 316\n4 wheel 1\n"
                           "5 mouse_move 302 315\n5 mouse_down right",
                           error))
      << error;
  game.runner().Input().SetScript(script);
  EXPECT_TRUE(game.Play(5));
  // Within a step the trace goes by event first and by instance second. The click in step 2 gives
  // held, pressed and released in that order, each followed by its global counterpart. In step 5
  // event 3 is missing, because a button is down.
  const std::vector<std::string> expected = {
      // Step 1: no button over both; both are entered.
      "1 3 100", "1 3 108", "1 10 100", "1 10 108",
      // Step 2: pressed and released within the step.
      "2 0 100", "2 0 108", "2 50 100", "2 50 108", "2 50 300", "2 4 100", "2 4 108", "2 53 100", "2 53 108",
      "2 53 300", "2 7 100", "2 7 108", "2 56 100", "2 56 108", "2 56 300",
      // Step 3: the bottom row (y 316) lies outside the third button.
      "3 11 100", "3 11 108",
      // Step 4: the wheel reaches every instance.
      "4 60 100", "4 60 108", "4 60 300",
      // Step 5: inside now.
      "5 1 300", "5 10 300"};
  EXPECT_EQ(game.Trace, expected);
}

struct WindowCase {
  const char* name;
  // Game settings by name; those left out keep their defaults.
  std::map<std::string, bool> settings;
  const char* script;
  int32_t steps_run;  // steps before the game ended (or the limit)
  std::vector<std::string> trace;
};

class ScriptedWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(ScriptedWindow, ClosingAndEscape) {
  const WindowCase& c = GetParam();
  GameDef def;
  def.settings = c.settings;
  // Event 30 of other runs when the window is asked to close and that does not count as Esc.
  def.objects = {Counter({{"other", 30, "trace(global.t, \"close\");"}, {"step", 2, "global.done = global.t;"}})};
  def.rooms = {{"room0", {{"counter", 0, 0}}}};
  PlayedGame game(def, std::string("input_window_") + c.name);
  CInputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse(c.script, error)) << error;
  game.runner().Input().SetScript(script);
  EXPECT_TRUE(game.Play(10));
  // Ten steps are the limit, so a smaller count shows that the game ended early or stood still.
  EXPECT_EQ(game.runner().Loop().StepCounter(), c.steps_run);
  EXPECT_EQ(game.Trace, c.trace);
}

// Window input is handled before the begin step. Esc in step 4 therefore leaves 3 finished steps,
// and a close in step 3 is traced as 2, because global.t has not yet moved on. While the game is
// frozen the script's steps still pass: of 10, steps 2 to 5 do nothing, which leaves 1 and 6 to
// 10, six in all.
const WindowCase kWindowCases[] = {
    // Esc ends the game before the step it arrives in does anything.
    {"escape_ends", {}, "4 key vk_escape", 3, {}},
    {"escape_kept", {{"LetEscEndGame", false}}, "4 key vk_escape", 10, {}},
    {"close_is_escape", {}, "3 close", 2, {}},
    {"close_event", {{"TreatCloseAsEsc", false}}, "3 close\n5 close", 10, {"2 close", "4 close"}},
    // A game frozen without focus stands still until the focus returns.
    {"freeze", {{"FreezeOnLoseFocus", true}}, "2 focus lost\n6 focus gained", 6, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScriptedWindow, ::testing::ValuesIn(kWindowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptedWait, WaitsTakeTheNextScriptedStep) {
  GameDef def;
  def.objects = {Counter({{"step", 0,
                           "if (global.t == 1) { keyboard_wait(); trace(global.t, keyboard_lastkey); mouse_wait(); "
                           "trace(mouse_lastbutton); keyboard_wait(); trace(\"nothing left\", keyboard_lastkey); }"},
                          Traced("key_press", 1)})};
  def.rooms = {{"room0", {{"counter", 0, 0}}}};
  PlayedGame game(def, "input_wait");
  CInputScript script;
  std::string error;
  // The first wait, in step 1, takes the input of step 5 and sees key 65; the mouse wait goes on
  // to step 8 and sees button 2. That uses up the script.
  ASSERT_TRUE(script.Parse("5 key A\n8 click right", error)) << error;
  game.runner().Input().SetScript(script);
  // Runs past step 5, so a key delivered a second time would show as a key_press line.
  EXPECT_TRUE(game.Play(9));
  // The key arrives during the wait of step 1, after that step's key
  // events: its press is never seen as an event, and step 5 gets nothing
  // again. With no script left, the last wait ends at once.
  EXPECT_EQ(game.Trace, (std::vector<std::string>{"1 65", "2", "nothing left 0"}));
}

TEST(ScriptedInput, NumLockIsTheGamesOwnWithoutAPlayer) {
  GameDef def;
  def.objects = {Counter({{"step", 0,
                           "if (global.t == 1) { trace(keyboard_get_numlock()); keyboard_set_numlock(true); "
                           "trace(keyboard_get_numlock()); io_handle(); trace(keyboard_check_released(144)); }"}})};
  def.rooms = {{"room0", {{"counter", 0, 0}}}};
  // No script is set. Num Lock starts off and reads as on right after it is set, while the key
  // itself, code 144, shows up as released once io_handle has run.
  PlayedGame game(def, "input_numlock");
  EXPECT_TRUE(game.Play(1));
  EXPECT_EQ(game.Trace, (std::vector<std::string>{"0", "1", "1"}));
}

}  // namespace
}  // namespace vorlan::test
