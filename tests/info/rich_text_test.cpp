// The rich-text reader: styles, colours, escapes and code pages, and
// damaged or hostile input that must be read without fault.
#include <gtest/gtest.h>

#include <random>

#include "info/rich_text.h"
#include "info/rich_text_render.h"

namespace vorlan {
namespace {

const char kHeader[] =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fmodern Courier New;}"
    "{\\f2\\fcharset204 Times New Roman;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}"
    "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\lang1033\\f0\\fs20 ";

std::string Doc(const std::string& body) { return kHeader + body + "}"; }

TEST(RichText, TextAndEscapes) {
  struct Case {
    const char* name;
    std::string body;
    // Windows-1252 bytes, with ? for a character that code page lacks.
    std::string text;
  };
  const Case cases[] = {
      {"plain words", "Hello world\\par", "Hello world"},
      {"paragraphs", "One\\par Two\\par", "One\nTwo"},
      {"line break and tab", "a\\line b\\tab c", "a\nb\tc"},
      {"braces and backslash", "\\{x\\} \\\\", "{x} \\"},
      {"hex byte", "caf\\'e9", "caf\xE9"},
      {"unicode with fallback", "\\u8364?uro", "\x80uro"},
      {"unicode outside the code page", "\\u1046?x", "?x"},
      {"negative unicode", "\\u-3913?", "?"},
      {"non-breaking space and hyphen", "a\\~b\\_c\\-d", "a\xA0" "b-cd"},
      {"quotes and dashes", "\\lquote a\\rquote \\ldblquote b\\rdblquote \\endash\\emdash\\bullet",
       "\x91" "a\x92\x93" "b\x94\x96\x97\x95"},
      {"unknown words are skipped", "\\unknownword12 a\\zzz b", "ab"},
      {"ignorable destination", "{\\*\\shppict{\\pict\\pngblip 89504e47}}x", "x"},
      {"skipped destinations", "{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}y", "y"},
      {"line ends are not text", "a\r\nb\\\r\nc", "ab\nc"},
      {"font code page", "\\f2\\'c4\\'e0", "??"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadRichText(Doc(c.body)).PlainText(), c.text) << c.name;
}

TEST(RichText, StylesColoursSizesAndAlignment) {
  // The first space after a control word is its delimiter and a second one is text, so the double
  // space after \b0 leaves a run of one space, while the single one after \cf0 leaves none. \qr
  // replaces \qc directly, and \pard brings back left alignment.
  const RichDocument doc = ReadRichText(
      Doc("plain \\b bold\\b0  {\\i italic} \\ul under\\ulnone  \\cf1 red\\cf2 navy\\cf0 "
          "\\fs40 big\\fs20 \\f1 mono\\par\\pard\\qc centred\\par\\qr right\\par\\pard left\\par"));
  ASSERT_EQ(doc.Paragraphs.size(), 4u);
  struct Want {
    std::string text;
    bool bold, italic, underline;
    // Colours hold red in the low byte, so \blue128 alone gives 0x800000. \fs40 is 40 half points,
    // or 20 points.
    int32_t color, halfPoints;
    std::string font;
  };
  const Want want[] = {
      {"plain ", false, false, false, 0, 20, "Arial"},
      {"bold", true, false, false, 0, 20, "Arial"},
      {" ", false, false, false, 0, 20, "Arial"},
      {"italic", false, true, false, 0, 20, "Arial"},
      {" ", false, false, false, 0, 20, "Arial"},
      {"under", false, false, true, 0, 20, "Arial"},
      {" ", false, false, false, 0, 20, "Arial"},
      {"red", false, false, false, 0x0000FF, 20, "Arial"},
      {"navy", false, false, false, 0x800000, 20, "Arial"},
      {"big", false, false, false, 0, 40, "Arial"},
      {"mono", false, false, false, 0, 20, "Courier New"},
  };
  const std::vector<RichRun>& runs = doc.Paragraphs[0].Runs;
  // The loop indexes want by run, so a wrong count has to stop the test here.
  ASSERT_EQ(runs.size(), std::size(want));
  for (size_t i = 0; i < runs.size(); ++i) {
    const RichStyle& s = runs[i].Style;
    EXPECT_EQ(runs[i].Text, want[i].text) << i;
    EXPECT_EQ(s.Bold, want[i].bold) << i;
    EXPECT_EQ(s.Italic, want[i].italic) << i;
    EXPECT_EQ(s.Underline, want[i].underline) << i;
    EXPECT_EQ(s.Color, want[i].color) << i;
    EXPECT_EQ(s.HalfPoints, want[i].halfPoints) << i;
    EXPECT_EQ(s.Font, want[i].font) << i;
  }
  EXPECT_EQ(doc.Paragraphs[0].Align, RichAlign::Left);
  EXPECT_EQ(doc.Paragraphs[1].Align, RichAlign::Center);
  EXPECT_EQ(doc.Paragraphs[2].Align, RichAlign::Right);
  EXPECT_EQ(doc.Paragraphs[3].Align, RichAlign::Left);
}

// In Windows-1250 the bytes E9 and 9A are letters that Windows-1252 holds at the same places,
// while C8 is a C with caron, which it lacks. These documents have no font table, so \ansicpg
// decides.
TEST(RichText, CodePagesOfTheDocumentAndOfFonts) {
  // Cyrillic bytes of a Cyrillic document have no Windows-1252 byte; Latin
  // ones of Windows-1250 do.
  EXPECT_EQ(ReadRichText("{\\rtf1\\ansi\\ansicpg1250 \\'e9\\'9a\\'c8}").PlainText(), "\xE9\x9A?");
  EXPECT_EQ(ReadRichText("{\\rtf1\\ansi\\ansicpg1251 \\'c0}").PlainText(), "?");
  // A code page the converter does not know marks its bytes.
  EXPECT_EQ(ReadRichText("{\\rtf1\\ansi\\ansicpg99999 \\'c0}").PlainText(), "?");
  // Two-byte characters given as two escapes arrive as one character.
  EXPECT_EQ(ReadRichText("{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0x}").PlainText(), "?x");
}

TEST(RichText, PlainTextIsOneParagraphPerLine) {
  // CR LF and a bare LF both end a line, the blank line stays as an empty paragraph, and the final
  // line end adds no fifth.
  const RichDocument doc = ReadRichText("first line\r\nsecond\n\nfourth\r\n");
  ASSERT_EQ(doc.Paragraphs.size(), 4u);
  EXPECT_EQ(doc.PlainText(), "first line\nsecond\n\nfourth");
  // Control words in a plain file are its text.
  EXPECT_EQ(ReadRichText("\\b not rich").PlainText(), "\\b not rich");
  EXPECT_TRUE(ReadRichText("").Empty());
}

TEST(RichText, DamagedInputIsReadWithoutFault) {
  // A reader that called itself for each group would need 100,000 nested calls here.
  const std::string deep = "{\\rtf1 " + std::string(100000, '{') + "deep" + std::string(100000, '}') + " after}";
  EXPECT_EQ(ReadRichText(deep).PlainText(), "deep after");
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"{\\rtf1", ""},
      {"{\\rtf1 abc\\", "abc"},
      {"{\\rtf1 \\'", ""},
      {"{\\rtf1 \\'4", ""},
      {"{\\rtf1 \\u", ""},
      {"{\\rtf1 \\u65", "A"},
      {"{\\rtf1 \\fs99999999999999999999 x}", "x"},
      {"{\\rtf1 \\cf99 x}", "x"},
      {"{\\rtf1 }}}}}} x", " x"},
      {"{\\rtf1 {\\colortbl ;\\red300\\green-5;}\\cf1 x}", "x"},
      {"{\\rtf1 {\\fonttbl{\\f0 " + std::string(10000, 'F') + ";}}\\f0 x}", "x"},
      {"{\\rtf1 \\uc99999 \\u66 abc}", "B"},
      {"{\\rtf1 " + std::string(100, '\\') + "}", std::string(50, '\\')},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadRichText(c.bytes).PlainText(), c.text) << c.bytes.substr(0, 40);
  // The oversized number is held at 3276 half points rather than overflowing.
  EXPECT_EQ(ReadRichText("{\\rtf1 \\fs99999999999999999999 x}").Paragraphs[0].Runs[0].Style.HalfPoints, 3276);
  // Red 300 is cut to 255, green -5 to 0, and the absent blue counts as 0, so 255 is pure red.
  EXPECT_EQ(ReadRichText("{\\rtf1 {\\colortbl ;\\red300\\green-5;}\\cf1 x}").Paragraphs[0].Runs[0].Style.Color, 255);
  // Random bytes after the header, as a fuzzer would give them.
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    std::string bytes = "{\\rtf1 ";
    const int n = static_cast<int>(random() % 400);
    // Braces, backslashes, digits and letters of control words, so that groups and escapes turn up
    // often.
    const char alphabet[] = "{}\\'*ubfsicl0123456789 -;abx\r\n";
    for (int i = 0; i < n; ++i) bytes += alphabet[random() % (sizeof alphabet - 1)];
    ReadRichText(bytes);
  }
}

TEST(RichText, DrawnTextWrapsAndTakesItsColours) {
  const RichDocument doc = ReadRichText(Doc("\\cf1\\fs40 Red words that wrap at the edge of the box\\par"));
  const TBitmap32 image = RenderRichText(doc, 120, 200, 0xFFFFFF);
  ASSERT_EQ(image.Width(), 120);
  int32_t red = 0, lowest = -1;
  for (int32_t y = 0; y < image.Height(); ++y)
    for (int32_t x = 0; x < image.Width(); ++x) {
      // Pixels are ARGB, so red is 0xFFFF0000 here although the run style holds it as 0x0000FF.
      // White and red both have a full red byte, and so does each blend of them.
      const uint32_t p = image.At(x, y);
      ASSERT_EQ(p >> 24, 0xFFu);
      if (p == 0xFFFF0000u) {
        ++red;
        lowest = y;
      }
      // Only white, red and their blends: no black, no other hue.
      EXPECT_EQ(p >> 16 & 0xFF, 0xFFu) << x << "," << y;
    }
  EXPECT_GT(red, 50);
  // Several lines: the ink reaches well below one line of 20 points.
  EXPECT_GT(lowest, 60);
  EXPECT_GT(RichTextHeight(doc, 120), RichTextHeight(doc, 2000));
  EXPECT_TRUE(RenderRichText(doc, 0, 10, 0).Empty());
}

}  // namespace
}  // namespace vorlan
