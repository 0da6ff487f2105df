/*
 * Runs source text through Tokenize and NumberLiteralValue and compares the outcome with fixed
 * tables. Tokens joins a token list into one string, so a row pins kind, text and position
 * together. Positions count from 1. Three spaces are appended to the source, so the end token
 * normally stands at its length plus 4: "a=b" has 3 characters and ends at 7.
 */
#include "code/lexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlan {
namespace {

// "kind:text@position" for every token, the end token included.
std::string Tokens(const std::string& source, bool* ok = nullptr) {
  std::vector<RToken1> tokens;
  // The list is written out whatever Tokenize returns, so a failing case can still check the
  // tokens found before the error.
  bool result = Tokenize(source, tokens);
  if (ok != nullptr) *ok = result;
  std::string out;
  for (const RToken1& t : tokens) {
    if (!out.empty()) out += ' ';
    out += std::to_string(t.Kind) + ":" + t.Text + "@" + std::to_string(t.Position);
  }
  return out;
}

TEST(Lexer, TokenTable) {
  struct Case {
    const char* source;
    const char* tokens;
  } cases[] = {
      {"a=b", "0:a@1 101:=@2 0:b@3 -2:@7"},
      {"a = b", "0:a@1 101:=@3 0:b@5 -2:@9"},
      {"a==b", "0:a@1 206:==@2 0:b@4 -2:@8"},
      {"x<>y", "0:x@1 207:<>@2 0:y@4 -2:@8"},
      {"x!=y", "0:x@1 207:!=@2 0:y@4 -2:@8"},
      {"x<<2", "0:x@1 221:<<@2 1:2@4 -2:@8"},
      {"a^^b", "0:a@1 216:^^@2 0:b@4 -2:@8"},
      {"a xor b", "0:a@1 216:xor@3 0:b@7 -2:@11"},
      {"andx Then AND", "0:andx@1 0:Then@6 0:AND@11 -2:@17"},
      {"begin end { }", "11:begin@1 12:end@7 11:{@11 12:}@13 -2:@17"},
      {"$1A $1a $g", "1:$1A@1 1:$1a@5 1:$@9 0:g@10 -2:@14"},
      {"1e5", "1:1@1 0:e5@2 -2:@7"},
      {"5.x", "1:5.@1 0:x@3 -2:@7"},
      {".5 1.2.3", "1:.5@1 1:1.2.3@4 -2:@12"},
      {"a.b", "0:a@1 112:.@2 0:b@3 -2:@7"},
      {"'it\"s'", "2:it\"s@1 -2:@10"},
      {"/*/ x=1 */y", "0:x@5 101:=@6 1:1@7 212:*@9 213:/@10 0:y@11 -2:@15"},
      {"a // note\nb", "0:a@1 0:b@11 -2:@15"},
      {"x // last line", "0:x@1 -2:@19"},
      {"+= -= *= /= |= &= ^= :=", "102:+=@1 103:-=@4 104:*=@7 105:/=@10 114:|=@13 115:&=@16 116:^=@19 101::=@22 -2:@27"},
      {"&& || <= >= >> ! ~ ; , [ ] :",
       "201:&&@1 202:||@4 205:<=@7 208:>=@10 222:>>@13 203:!@16 220:~@18 108:;@20 109:,@22 110:[@24 111:]@26 113::@28 -2:@32"},
      {"if then else while do for until repeat exit break continue with return switch case default var globalvar and or not div mod",
       "13:if@1 14:then@4 15:else@9 16:while@14 17:do@20 18:for@23 19:until@27 20:repeat@33 "
       "21:exit@40 22:break@45 23:continue@51 24:with@60 25:return@65 26:switch@72 27:case@79 "
       "28:default@84 29:var@92 30:globalvar@96 201:and@106 202:or@110 203:not@113 214:div@117 "
       "215:mod@121 -2:@127"},
      {"", "-2:@4"},
  };
  for (const auto& c : cases) {
    bool ok = false;
    EXPECT_EQ(Tokens(c.source, &ok), c.tokens) << c.source;
    EXPECT_TRUE(ok) << c.source;
  }
}

// Without a closing quote the end token lies one past its usual place: 4 characters give 9, not 8.
// The second string is closed, so its line break is plain content and the end is at 6 + 4 = 10.
TEST(Lexer, UnclosedStringRunsToTheEndWithTheAppendedSpaces) {
  EXPECT_EQ(Tokens("\"abc"), "2:abc   @1 -2:@9");
  EXPECT_EQ(Tokens("'a\r\nb'"), "2:a\r\nb@1 -2:@10");
}

TEST(Lexer, UnexpectedSymbolsStopAtTheOffendingCharacter) {
  for (const char* source : {"a # b", "a ? b", "a % b", "a \\ b", "a ` b", "a \xE9 b"}) {
    bool ok = true;
    std::string tokens = Tokens(source, &ok);
    EXPECT_FALSE(ok) << source;
    EXPECT_EQ(tokens, std::string("0:a@1 -1:") + source[2] + "@3") << source;
  }
}

TEST(Lexer, NumberLiteralValues) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {{"255", 255}, {"$ff", 255}, {"$FF", 255}, {"$1A", 26}, {"$", 0},
               {".5", 0.5},  {"1.2.3", 1.23}, {"5.", 5},  {"0.25", 0.25}, {"12", 12}};
  // EXPECT_DOUBLE_EQ tolerates a few units in the last place, so a slightly inexact sum would pass
  // here. The decimal fractions below are therefore compared with EXPECT_EQ.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(NumberLiteralValue(c.text), c.value) << c.text;
  // Decimal fractions get the nearest double, not one accumulated step off.
  EXPECT_EQ(NumberLiteralValue("0.3"), 0.3);
  EXPECT_EQ(NumberLiteralValue("0.7"), 0.7);
  EXPECT_EQ(NumberLiteralValue("1.1"), 1.1);
}

}  // namespace
}  // namespace vorlan
