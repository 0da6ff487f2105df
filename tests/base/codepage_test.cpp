#include "base/codepage.h"

#include <gtest/gtest.h>

namespace vorlan {
namespace {

TEST(CodePage, EveryByteSurvivesARoundTrip) {
  std::string all;
  for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
  EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(CodePage, MapsTheHighCharacters) {
  struct Case {
    std::string cp1252;
    std::string utf8;
  } cases[] = {
      {"\x80", "\xE2\x82\xAC"},  // euro sign
      {"\xE9", "\xC3\xA9"},      // e acute
      {"\x99", "\xE2\x84\xA2"},  // trade mark
      {"abc", "abc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
  }
}

TEST(CodePage, UnmappableAndBrokenUtf8) {
  EXPECT_EQ(Utf8ToCp1252("\xE4\xB8\xAD"), "?");       // a CJK character
  EXPECT_EQ(Utf8ToCp1252("a\xC3"), "a\xC3");          // cut short: taken as Latin-1
  EXPECT_EQ(Utf8ToCp1252("\x80x"), std::string("\x80x"));  // lone continuation byte
}

}  // namespace
}  // namespace vorlan
