// Text cut into lines and measured: hash signs, line breaks, word wrapping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/text.h"

namespace vorlan {
namespace {

// Every character 10 wide except the narrow ones named; lines 13 high.
CFont TestFont() {
  CFont f;
  f.FontName = "Test";
  f.First = 32;
  f.Last = 127;
  for (int c = 32; c <= 127; ++c) {
    f.Advance[static_cast<size_t>(c)] = 10;
    f.GlyphHeight[static_cast<size_t>(c)] = 13;
  }
  f.Advance[' '] = 5;
  f.Advance['-'] = 5;
  f.Advance['i'] = 3;
  return f;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += "[" + l + "]";
  return out;
}

TEST(TextLines, HashSignsAndLineBreaks) {
  const CFont font = TestFont();
  struct Case {
    const char* text;
    const char* lines;
  };
  const Case cases[] = {
      {"A#B", "[A][B]"},
      {"A\\#B", "[A#B]"},
      {"A\\\\#B", "[A\\#B]"},  // only the backslash right before the hash goes
      {"a\rb\nc\r\nd", "[a][b][c][d]"},
      {"a\n\rb", "[a][][b]"},  // LF then CR: two breaks
      {"ends with a break#", "[ends with a break]"},
      {"two##", "[two][]"},
      {"", ""},
      {"#", "[]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Joined(SplitLines(font, c.text, -1)), c.lines) << c.text;
}

TEST(TextLines, WrapsAtSpacesAndHyphens) {
  const CFont font = TestFont();
  struct Case {
    const char* text;
    double w;
    const char* lines;
  };
  const Case cases[] = {
      // "aaaaa " is 55 wide, "bbbbb" 50: 105 > 100 breaks.
      {"aaaaa bbbbb", 100, "[aaaaa ][bbbbb]"},
      // "aaaa " is 45 and "bbbbb" 50: 95 fits.
      {"aaaa bbbbb", 100, "[aaaa bbbbb]"},
      // Exactly the width still fits (not more than w).
      {"aaaa bbbbb", 95, "[aaaa bbbbb]"},
      {"ab-cd", 25, "[ab-][cd]"},
      {"wordwiderthanthis x", 30, "[wordwiderthanthis ][x]"},
      {"a b c d", 0, "[a ][b ][c ][d]"},
      {"one#two three", 40, "[one][two ][three]"},
  };
  for (const Case& c : cases) EXPECT_EQ(Joined(SplitLines(font, c.text, c.w)), c.lines) << c.text << " @" << c.w;
}

TEST(TextMeasure, WidthsAndHeights) {
  const CFont font = TestFont();
  EXPECT_EQ(MeasureWidth(font, "", -1), 1);
  EXPECT_EQ(MeasureHeight(font, "", -1, -1), 1);
  EXPECT_EQ(MeasureWidth(font, "ab", -1), 20);
  EXPECT_EQ(MeasureWidth(font, "ab#iii", -1), 20);
  EXPECT_EQ(MeasureWidth(font, "ab#iiiiiiiii", -1), 27);
  EXPECT_EQ(MeasureHeight(font, "a#b", -1, -1), 26);
  EXPECT_EQ(MeasureHeight(font, "a#b#c", 20, -1), 53);  // 13 + 20 x 2
  EXPECT_EQ(MeasureHeight(font, "aaaaa bbbbb", -1, 100), 26);
  EXPECT_EQ(MeasureWidth(font, "aaaaa bbbbb", 100), 55);
  // Characters outside the font's range advance as the space does.
  EXPECT_EQ(LineWidth(font, std::string("a\x90" "b", 3)), 25);
  EXPECT_EQ(LineHeight(font), 13);
}

}  // namespace
}  // namespace vorlan
