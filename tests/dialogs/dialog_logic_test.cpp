// The rules of the dialogs that need no window: message text, captions and
// keys, the input field, get_integer's answers, menus, file filters and the
// message form's layout.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "code/function_registry.h"
#include "dialogs/choosers.h"
#include "dialogs/dialog_functions.h"
#include "dialogs/dialog_text.h"
#include "dialogs/message_form.h"
#include "dialogs/popup_menu.h"
#include "dialogs/text_field.h"
#include "input/key_codes.h"

namespace vorlan {
namespace {

struct TextCase {
  const char* name;
  RValue value;
  std::string shown;
};

// Reals are shown as whole numbers or with two decimals. In strings a # becomes a carriage return
// and \# a plain #, read from left to right: in \## the first two characters give # and the last
// one breaks the line. A backslash before anything else is kept.
TEST(DialogText, ValuesBecomeMessageText) {
  const TextCase cases[] = {
      {"whole real", RValue(3.0), "3"},
      {"negative whole real", RValue(-12.0), "-12"},
      {"fraction", RValue(2.5), "2.50"},
      {"small fraction", RValue(0.125), "0.13"},
      {"hash breaks the line", RValue::String("one#two"), "one\rtwo"},
      {"escaped hash stays", RValue::String("a\\#b"), "a#b"},
      {"backslash alone stays", RValue::String("a\\b#"), "a\\b\r"},
      {"two hashes", RValue::String("##"), "\r\r"},
      {"escaped then plain", RValue::String("\\##"), "#\r"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(MessageText(c.value), c.shown) << c.name;
}

// The character after the first & is the shortcut, and the underline is its index in the text
// without marks: "Sa&ve" gives 2 in "Save". A later mark is removed without effect, && stands for
// a single &, and an & at the very end stays visible. Without a shortcut the outputs are 0 and -1.
TEST(DialogText, CaptionsMarkTheirShortcut) {
  struct Case {
    const char* caption;
    const char* shown;
    char shortcut;
    int underline;
  };
  const Case cases[] = {
      {"&Yes", "Yes", 'Y', 0},   {"Sa&ve", "Save", 'v', 2}, {"R&&D", "R&D", 0, -1},
      {"Plain", "Plain", 0, -1}, {"End&", "End&", 0, -1},   {"&A&B", "AB", 'A', 0},
  };
  for (const Case& c : cases) {
    // The start values 1 and 7 are expected by no case, so outputs that were left unset would be
    // noticed.
    char s = 1;
    int u = 7;
    EXPECT_EQ(CaptionText(c.caption, s, u), c.shown) << c.caption;
    EXPECT_EQ(s, c.shortcut) << c.caption;
    EXPECT_EQ(u, c.underline) << c.caption;
  }
}

RFormEvent KeyDown(int32_t key, bool alt = false) {
  RFormEvent e;
  e.Type = RFormEvent::kKeyDown;
  e.Key = key;
  e.Alt = alt;
  return e;
}

// Typed characters arrive as events of their own, apart from key presses. A plain shortcut is
// recognised by its character, a shortcut with Alt by its key.
RFormEvent Char(char c) {
  RFormEvent e;
  e.Type = RFormEvent::kCharacter;
  e.Byte = static_cast<uint8_t>(c);
  return e;
}

// Buttons count from 1, and 0 means closed without a button. Escape closes that way, and so does
// Enter when no button is shown; otherwise Enter takes the first visible one. With an input field,
// Space and plain letters belong to the text, so shortcuts there need Alt.
TEST(DialogKeys, KeysChooseButtons) {
  // The mixed case is deliberate test data: 'm' has to match a typed 'M' and 'Y' a typed 'y'.
  const std::array<char, 3> shortcuts{'Y', 'm', 'N'};
  const std::array<bool, 3> all{true, true, true};
  const std::array<bool, 3> noFirst{false, true, true};
  const std::array<bool, 3> none{false, false, false};
  struct Case {
    const char* name;
    RFormEvent event;
    std::array<bool, 3> shown;
    bool field;
    RKeyChoice want;
  };
  const Case cases[] = {
      {"escape", KeyDown(vk::kEscape), all, false, {true, 0}},
      {"enter takes the first", KeyDown(vk::kEnter), all, false, {true, 1}},
      {"enter skips a hidden one", KeyDown(vk::kEnter), noFirst, false, {true, 2}},
      {"enter without buttons", KeyDown(vk::kEnter), none, false, {true, 0}},
      {"space", KeyDown(vk::kSpace), noFirst, false, {true, 2}},
      {"space types into a field", KeyDown(vk::kSpace), all, true, {false, 0}},
      {"enter with a field", KeyDown(vk::kEnter), all, true, {true, 1}},
      {"shortcut without case", Char('n'), all, false, {true, 3}},
      {"lower shortcut by capital", Char('M'), all, false, {true, 2}},
      {"shortcut of a hidden button", Char('y'), noFirst, false, {false, 0}},
      {"other character", Char('q'), all, false, {false, 0}},
      {"shortcut typed into a field", Char('y'), all, true, {false, 0}},
      {"alt and key with a field", KeyDown('N', true), all, true, {true, 3}},
      {"alt and key", KeyDown('M', true), all, false, {true, 2}},
      {"key without alt", KeyDown('N'), all, false, {false, 0}},
  };
  for (const Case& c : cases) {
    const RKeyChoice got = ChooseByKey(c.event, shortcuts, c.shown, c.field);
    EXPECT_EQ(got.Closes, c.want.Closes) << c.name;
    EXPECT_EQ(got.Button, c.want.Button) << c.name;
  }
}

// The second argument, 5, is the answer for text that is not a complete 32-bit integer. Spaces
// before the number and a sign are accepted; a space or letter after it is not. 2147483648 is one
// above the largest value and so gives 5.
TEST(DialogInput, IntegerAnswers) {
  struct Case {
    const char* text;
    int32_t want;
  };
  const Case cases[] = {{"12", 12},   {"12a", 5},       {"", 5},           {"-7", -7},
                        {"+8", 8},    {"  3", 3},       {"3 ", 5},         {"-", 5},
                        {"1.5", 5},   {"2147483647", 2147483647}, {"2147483648", 5}, {"-2147483648", -2147483647 - 1},
                        {"99999999999999999999", 5}};
  for (const Case& c : cases) EXPECT_EQ(IntegerAnswer(c.text, 5), c.want) << c.text;
}

// Typing and Backspace act on the selection first if there is one, and the cursor ends where the
// selection began.
TEST(DialogInput, TextFieldEditing) {
  CTextField f;
  f.Reset("12");
  EXPECT_EQ(f.Selected(), "12");  // the first value starts selected
  f.Type("4");
  EXPECT_EQ(f.Text(), "4");
  f.Type("56");
  f.Left(false);
  // From the end of "456" the first step only moves to position 2; the second extends the
  // selection over "5" and leaves the cursor at 1.
  f.Left(true);
  EXPECT_EQ(f.Selected(), "5");
  f.Backspace();
  EXPECT_EQ(f.Text(), "46");
  EXPECT_EQ(f.Cursor(), 1u);
  f.Home(false);
  f.Delete();
  EXPECT_EQ(f.Text(), "6");
  f.End(false);
  f.Type("a\tb");  // control characters are not typed
  EXPECT_EQ(f.Text(), "6ab");
  f.SelectAll();
  EXPECT_EQ(f.Cut(), "6ab");
  EXPECT_EQ(f.Text(), "");
  f.Backspace();  // nothing to delete
  // In an empty field the cursor has nowhere to go and must stay at 0.
  f.Right(false);
  EXPECT_EQ(f.Cursor(), 0u);
}

TEST(DialogMenus, ItemsAndFilters) {
  // Separators and empty items are kept, so that an item's place in the result matches its place
  // in the menu text.
  EXPECT_EQ(MenuItems("New|-|&Open|"), (std::vector<std::string>{"New", "-", "&Open", ""}));
  EXPECT_EQ(MenuItems("One"), (std::vector<std::string>{"One"}));
  // Only the first label and pattern pair is used. Its patterns are split at semicolons, lose the
  // spaces around them and keep their case. The pattern *.* gives an empty list, just as an empty
  // filter does.
  EXPECT_EQ(FilterPatterns("Text files|*.txt; *.LOG|All|*.*"), (std::vector<std::string>{"*.txt", "*.LOG"}));
  EXPECT_TRUE(FilterPatterns("All|*.*").empty());
  EXPECT_TRUE(FilterPatterns("").empty());
  // Case is ignored and the whole name has to match: ? stands for one character, and "*.txt"
  // rejects a name that goes on after .txt.
  EXPECT_TRUE(MatchesPattern("Notes.TXT", "*.txt"));
  EXPECT_TRUE(MatchesPattern("a1.b", "a?.*"));
  EXPECT_FALSE(MatchesPattern("notes.txt.bak", "*.txt"));
  EXPECT_FALSE(MatchesPattern("ab.b", "a?"));
}

TEST(DialogLayout, FitsOrTakesTheSetSize) {
  RMessageLooks looks;
  const std::array<bool, 3> shown{true, true, true};
  // Fitted: the background's width; label, buttons and margins in height.
  RMessageLayout l = LayOutMessage(looks, 360, 40, 80, 24, 22, false, 640, 480, shown);
  EXPECT_EQ(l.Form.W, 360);
  // Label, button row and three gaps of 16: above the label, between label and buttons, and below
  // the buttons. That makes 112, and the form is centred in the 640 by 480 area.
  EXPECT_EQ(l.Form.H, 40 + 24 + 48);
  EXPECT_EQ(l.Form.X, 140);
  EXPECT_EQ(l.Form.Y, (480 - 112) / 2);
  EXPECT_EQ(l.Label.X - l.Client.X, 24);
  EXPECT_EQ(l.Label.Y - l.Client.Y, 16);
  EXPECT_EQ(l.Label.W, 312);
  EXPECT_EQ(l.Buttons[0].X - l.Client.X, 24);
  // The outer buttons keep the side margin of 24 and the middle one is centred: (360 - 80) / 2 =
  // 140.
  EXPECT_EQ(l.Buttons[1].X - l.Client.X, 140);
  EXPECT_EQ(l.Buttons[2].X - l.Client.X, 360 - 80 - 24);
  EXPECT_EQ(l.Client.Y + l.Client.H - (l.Buttons[0].Y + 24), 16);
  // With the input field: its height and 16 more; it sits 16 above the
  // buttons and spans the width less the margins.
  l = LayOutMessage(looks, 360, 40, 80, 24, 22, true, 640, 480, shown);
  EXPECT_EQ(l.Form.H, 40 + 24 + 48 + 22 + 16);
  EXPECT_EQ(l.Buttons[0].Y - (l.Field.Y + l.Field.H), 16);
  EXPECT_EQ(l.Field.X - l.Client.X, 24);
  EXPECT_EQ(l.Field.W, 312);
  // Set size and position; a caption bar above the client area.
  looks.W = 300;
  looks.H = 150;
  looks.X = 10;
  looks.Y = 20;
  looks.ShowCaption = true;
  // The set size applies to the client area, so the caption bar is added on top of it. The label
  // height of 400 no longer matters, as the height stays 150.
  l = LayOutMessage(looks, 360, 400, 80, 24, 22, false, 640, 480, shown);
  EXPECT_EQ(l.Form.X, 10);
  EXPECT_EQ(l.Form.Y, 20);
  EXPECT_EQ(l.Client.W, 300);
  EXPECT_EQ(l.Client.H, 150);
  EXPECT_GT(l.Client.Y, l.Form.Y);
  // Rectangles are in coordinates of the whole drawing area, which is why the form's left edge,
  // 10, is part of the sum. The checks above subtract the client origin instead.
  EXPECT_EQ(l.Buttons[2].X, 10 + 300 - 80 - 24);
  // A text taller than the drawing area is cut, keeping the buttons on it.
  RMessageLooks tall;
  // Fitted normally, this form would be 5000 + 24 + 48 = 5072 high. The label has to give up the
  // excess.
  l = LayOutMessage(tall, 360, 5000, 80, 24, 22, false, 640, 480, shown);
  EXPECT_LE(l.Form.Y + l.Form.H, 480);
  EXPECT_GE(l.Form.Y, 0);
  EXPECT_LE(l.Label.Y + l.Label.H, l.Buttons[0].Y);
}

// Every dialog function of the fixed list has its implementation, bound
// under its name and argument count.
TEST(DialogFunctions, TableBindsToTheFixedList) {
  FunctionRegistry registry;
  // The standard functions come first, because Bind is expected to find each table entry by name
  // among those already registered.
  registry.RegisterStandardFunctions();
  size_t count = 0;
  const FunctionTableEntry* entries = DialogFunctionTable(count);
  // Adding or removing a dialog function changes this count, so the number has to be updated
  // together with the table.
  EXPECT_EQ(count, 36u);
  EXPECT_TRUE(registry.Bind(entries, count).empty());
  for (size_t i = 0; i < count; ++i)
    EXPECT_NE(nullptr, registry.At(registry.Find(entries[i].name)).Implementation) << entries[i].name;
}

}  // namespace
}  // namespace vorlan
