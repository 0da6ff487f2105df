// The keyboard and mouse state as the window's handlers leave it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "input/input_state.h"

namespace vorlan {
namespace {

// The check takes a const state, so it can only look at what act left behind and cannot change it
// between expectations.
struct StateCase {
  const char* name;
  std::function<void(CInputState&)> act;
  std::function<void(const CInputState&)> check;
};

class InputStateCases : public ::testing::TestWithParam<StateCase> {};

TEST_P(InputStateCases, Hold) {
  // Each case gets a new state, so no keys, buttons or mappings carry over from another case.
  CInputState s;
  GetParam().act(s);
  GetParam().check(s);
}

const StateCase kStateCases[] = {
    {"auto_repeat_presses_once",
     [](CInputState& s) {
       s.OnKeyDown(65);
       // EndStep clears the pressed flag but leaves the key held. The second OnKeyDown then finds
       // it already down and must not count as a new press.
       s.EndStep();
       s.OnKeyDown(65);
     },
     [](const CInputState& s) {
       EXPECT_TRUE(s.KeyDown[65]);
       EXPECT_FALSE(s.KeyPressed[65]);
       EXPECT_EQ(s.keyboard_key, 65);
     }},
    {"down_and_up_within_a_step",
     [](CInputState& s) {
       s.OnKeyDown(32);
       // A tap shorter than a step must not be lost: pressed and released both stay set although
       // the key is no longer down.
       s.OnKeyUp(32);
     },
     [](const CInputState& s) {
       EXPECT_FALSE(s.KeyDown[32]);
       EXPECT_TRUE(s.KeyPressed[32]);
       EXPECT_TRUE(s.KeyReleased[32]);
       EXPECT_EQ(s.keyboard_key, 0);
       EXPECT_EQ(s.keyboard_lastkey, 32);
       // No key is held although one was let go in this step.
       EXPECT_TRUE(CInputState::CheckKey(s.KeyDown, 0));
       // Code 1 asks whether any key is set in the given table, while code 0 asks whether none is.
       EXPECT_TRUE(CInputState::CheckKey(s.KeyReleased, 1));
     }},
    {"mapped_key",
     [](CInputState& s) {
       // The mapping applies as the event arrives, so pressing 65 marks only entry 37 in the
       // tables.
       s.SetMap(65, 37);
       s.OnKeyDown(65);
     },
     [](const CInputState& s) {
       EXPECT_TRUE(s.KeyDown[37]);
       EXPECT_FALSE(s.KeyDown[65]);
       EXPECT_EQ(s.keyboard_key, 37);
       EXPECT_EQ(s.GetMap(65), 37);
     }},
    {"unset_map",
     [](CInputState& s) {
       s.SetMap(65, 37);
       s.UnsetMap();
       s.OnKeyDown(65);
     },
     [](const CInputState& s) { EXPECT_TRUE(s.KeyDown[65]); }},
    {"map_outside_tables_is_ignored",
     [](CInputState& s) {
       // The tables cover 0 to 255. A mapping from outside that range is dropped, and GetMap gives
       // such a code back unchanged.
       s.SetMap(-1, 40);
       s.SetMap(256, 40);
     },
     [](const CInputState& s) {
       EXPECT_EQ(s.GetMap(-1), -1);
       EXPECT_EQ(s.GetMap(256), 256);
       EXPECT_EQ(s.GetMap(255), 255);
     }},
    {"key_mapped_beyond_the_tables",
     [](CInputState& s) {
       // Mapped targets can lie outside the tables too. Such events, like the raw codes 300 and
       // -20, must leave no key down or released and no last key.
       s.SetMap(66, 100000);
       s.SetMap(67, -5);
       s.OnKeyDown(66);
       s.OnKeyUp(66);
       s.OnKeyUp(67);
       s.OnKeyDown(300);
       s.OnKeyUp(-20);
     },
     [](const CInputState& s) {
       EXPECT_TRUE(CInputState::CheckKey(s.KeyDown, 0));
       EXPECT_FALSE(CInputState::CheckKey(s.KeyReleased, 1));
       EXPECT_EQ(s.keyboard_lastkey, 0);
     }},
    {"left_shift_counts_for_any_key",
     [](CInputState& s) { s.OnKeyDown(160); },
     [](const CInputState& s) {
       EXPECT_TRUE(CInputState::CheckKey(s.KeyDown, 160));
       EXPECT_TRUE(CInputState::CheckKey(s.KeyDown, 1));
       EXPECT_FALSE(CInputState::CheckKey(s.KeyDown, 0));
       // Codes outside the tables answer false, even while a key is held.
       EXPECT_FALSE(CInputState::CheckKey(s.KeyDown, 256));
       EXPECT_FALSE(CInputState::CheckKey(s.KeyDown, -1));
     }},
    {"typing_past_the_limit_keeps_1025",
     [](CInputState& s) {
       // Of the 1030 characters typed, numbers 0 to 1029, the oldest five are dropped to keep
       // 1025. The string therefore starts with number 5, an 'f', and ends with number 1029, a
       // 'p'.
       for (int i = 0; i < 1030; ++i) s.OnCharacter(static_cast<uint8_t>('a' + i % 26));
     },
     [](const CInputState& s) {
       ASSERT_EQ(s.keyboard_string.size(), 1025u);
       // The last character typed was number 1029.
       EXPECT_EQ(s.keyboard_string.back(), static_cast<char>('a' + 1029 % 26));
       EXPECT_EQ(s.keyboard_string.front(), static_cast<char>('a' + 5 % 26));
     }},
    {"backspace_and_control_characters",
     [](CInputState& s) {
       // Backspace on an empty string must do nothing.
       s.OnCharacter(8);
       // The string grows to "ab", ignores the tab (9), loses the b to the backspace (8), gains
       // the c, ignores the return (13) and ends with byte 0xE9, which is kept as text.
       for (int c : {97, 98, 9, 8, 99, 13, 0xE9}) s.OnCharacter(static_cast<uint8_t>(c));
     },
     [](const CInputState& s) {
       EXPECT_EQ(s.keyboard_string, "ac\xE9");
       EXPECT_EQ(s.keyboard_lastchar, 0xE9);
     }},
    {"buttons",
     [](CInputState& s) {
       s.OnMouseDown(1);
       s.OnMouseDown(3);
       s.OnMouseUp(3);
       // There is no button 4, so this press must leave the last button at 3.
       s.OnMouseDown(4);
     },
     [](const CInputState& s) {
       EXPECT_TRUE(CInputState::CheckButton(s.MouseDown, 1));
       EXPECT_FALSE(CInputState::CheckButton(s.MouseDown, 3));
       EXPECT_TRUE(CInputState::CheckButton(s.MousePressed, 3));
       EXPECT_TRUE(CInputState::CheckButton(s.MouseReleased, 3));
       // For buttons, -1 asks for any button and 0 for none, unlike keys, where 1 stands for any.
       EXPECT_TRUE(CInputState::CheckButton(s.MouseDown, -1));
       EXPECT_FALSE(CInputState::CheckButton(s.MouseDown, 0));
       EXPECT_FALSE(CInputState::CheckButton(s.MouseDown, 4));
       // Releasing button 3 sets the current button to 0 even though button 1 is still held.
       EXPECT_EQ(s.mouse_button, 0);
       EXPECT_EQ(s.mouse_lastbutton, 3);
     }},
    {"end_of_step_keeps_what_is_held",
     [](CInputState& s) {
       s.OnKeyDown(40);
       s.OnMouseDown(2);
       s.OnWheel(-3);
       // Ending a step drops the press flags and the wheel movement, but held keys, held buttons
       // and the last key stay.
       s.EndStep();
     },
     [](const CInputState& s) {
       EXPECT_TRUE(s.KeyDown[40]);
       EXPECT_FALSE(s.KeyPressed[40]);
       EXPECT_TRUE(s.MouseDown[2]);
       EXPECT_FALSE(s.MousePressed[2]);
       EXPECT_FALSE(s.WheelDown);
       EXPECT_EQ(s.keyboard_lastkey, 40);
     }},
    {"clear_keeps_the_map",
     [](CInputState& s) {
       s.SetMap(65, 37);
       s.OnKeyDown(65);
       s.OnCharacter('x');
       s.OnMouseDown(1);
       s.OnWheel(1);
       // Clear resets what is held, typed and remembered, but a mapping is a setting of the game
       // and must survive it.
       s.Clear();
     },
     [](const CInputState& s) {
       EXPECT_TRUE(CInputState::CheckKey(s.KeyDown, 0));
       EXPECT_TRUE(CInputState::CheckButton(s.MouseDown, 0));
       EXPECT_EQ(s.keyboard_string, "");
       EXPECT_EQ(s.keyboard_lastkey, 0);
       EXPECT_EQ(s.mouse_lastbutton, 0);
       EXPECT_FALSE(s.WheelUp);
       EXPECT_EQ(s.GetMap(65), 37);
     }},
    {"clearing_one_key_or_button",
     [](CInputState& s) {
       s.OnKeyDown(65);
       s.OnKeyDown(66);
       s.ClearKey(65);
       // A code outside the tables is accepted and changes nothing, as with button 7 below; key 66
       // and button 2 must stay held.
       s.ClearKey(1000);
       s.OnMouseDown(1);
       s.OnMouseDown(2);
       s.ClearButton(1);
       s.ClearButton(7);
     },
     [](const CInputState& s) {
       EXPECT_FALSE(s.KeyDown[65] || s.KeyPressed[65]);
       EXPECT_TRUE(s.KeyDown[66]);
       EXPECT_FALSE(s.MouseDown[1] || s.MousePressed[1]);
       EXPECT_TRUE(s.MouseDown[2]);
     }},
};

// The generator uses the case name in place of an index, so a failure names the behaviour that
// broke.
INSTANTIATE_TEST_SUITE_P(Cases, InputStateCases, ::testing::ValuesIn(kStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlan
