#pragma once
// First compiler phase: source text to tokens.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vorlan {

// Token kinds shared by the lexer, the parser and the code tree.
namespace tok {
inline constexpr int32_t kEnd = -2;
inline constexpr int32_t kBad = -1;
inline constexpr int32_t kIdentifier = 0;
inline constexpr int32_t kNumber = 1;
inline constexpr int32_t kString = 2;
inline constexpr int32_t kConstant = 5;
inline constexpr int32_t kFunction = 6;
inline constexpr int32_t kVariable = 7;
inline constexpr int32_t kVariableFixed = 8;
inline constexpr int32_t kBegin = 11;
inline constexpr int32_t kEndBlock = 12;
inline constexpr int32_t kIf = 13;
inline constexpr int32_t kThen = 14;
inline constexpr int32_t kElse = 15;
inline constexpr int32_t kWhile = 16;
inline constexpr int32_t kDo = 17;
inline constexpr int32_t kFor = 18;
inline constexpr int32_t kUntil = 19;
inline constexpr int32_t kRepeat = 20;
inline constexpr int32_t kExit = 21;
inline constexpr int32_t kBreak = 22;
inline constexpr int32_t kContinue = 23;
inline constexpr int32_t kWith = 24;
inline constexpr int32_t kReturn = 25;
inline constexpr int32_t kSwitch = 26;
inline constexpr int32_t kCase = 27;
inline constexpr int32_t kDefault = 28;
inline constexpr int32_t kVar = 29;
inline constexpr int32_t kGlobalVar = 30;
inline constexpr int32_t kAssign = 101;
inline constexpr int32_t kAddAssign = 102;
inline constexpr int32_t kSubAssign = 103;
inline constexpr int32_t kMulAssign = 104;
inline constexpr int32_t kDivAssign = 105;
inline constexpr int32_t kOpenParen = 106;
inline constexpr int32_t kCloseParen = 107;
inline constexpr int32_t kSemicolon = 108;
inline constexpr int32_t kComma = 109;
inline constexpr int32_t kOpenBracket = 110;
inline constexpr int32_t kCloseBracket = 111;
inline constexpr int32_t kDot = 112;
inline constexpr int32_t kColon = 113;
inline constexpr int32_t kOrAssign = 114;
inline constexpr int32_t kAndAssign = 115;
inline constexpr int32_t kXorAssign = 116;
inline constexpr int32_t kAnd = 201;
inline constexpr int32_t kOr = 202;
inline constexpr int32_t kNot = 203;
inline constexpr int32_t kLess = 204;
inline constexpr int32_t kLessEqual = 205;
inline constexpr int32_t kEqual = 206;
inline constexpr int32_t kNotEqual = 207;
inline constexpr int32_t kGreaterEqual = 208;
inline constexpr int32_t kGreater = 209;
inline constexpr int32_t kPlus = 210;
inline constexpr int32_t kMinus = 211;
inline constexpr int32_t kTimes = 212;
inline constexpr int32_t kSlash = 213;
inline constexpr int32_t kDiv = 214;
inline constexpr int32_t kMod = 215;
inline constexpr int32_t kXor = 216;
inline constexpr int32_t kBitOr = 217;
inline constexpr int32_t kBitAnd = 218;
inline constexpr int32_t kBitXor = 219;
inline constexpr int32_t kBitNot = 220;
inline constexpr int32_t kShiftLeft = 221;
inline constexpr int32_t kShiftRight = 222;
}  // namespace tok

struct RToken1 {
  int32_t Kind = tok::kEnd;
  std::string Text;
  int32_t Position = 0;  // 1-based index of the first character
};

// Reads one token from text starting at the 1-based position, which it
// advances past the token.
void NextToken(std::string_view text, int32_t& position, RToken1& token);

// Tokenizes the source. On "Unexpected symbol." returns false; the list then
// ends with the offending token (kind -1), whose position the caller reports.
bool Tokenize(std::string_view source, std::vector<RToken1>& tokens);

// Value of a number literal's text ($ for hexadecimal, any number of points).
double NumberLiteralValue(std::string_view text);

}  // namespace vorlan
