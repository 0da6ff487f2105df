/*
 * Turns source text into a flat token list and number literals into doubles. Tokenize calls
 * NextToken repeatedly, and the 1-based position passed by reference is the only state carried
 * from one call to the next. NextToken first skips blanks and comments, then tries words, numbers,
 * strings, two-character symbols and single characters in that order. The list ends with either an
 * end token or the bad token that stopped it.
 */
#include "code/lexer.h"

#include <array>

namespace vorlan {

namespace {

// Only ASCII letters count, so a byte of 128 or more outside strings and comments becomes a kBad
// token.
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsHexLetter(unsigned char c) { return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

struct Word {
  std::string_view text;
  int32_t kind;
};
constexpr std::array<Word, 26> kWords = {{
    {"begin", tok::kBegin},     {"end", tok::kEndBlock},      {"if", tok::kIf},
    {"then", tok::kThen},       {"else", tok::kElse},         {"while", tok::kWhile},
    {"do", tok::kDo},           {"for", tok::kFor},           {"until", tok::kUntil},
    {"repeat", tok::kRepeat},   {"exit", tok::kExit},         {"break", tok::kBreak},
    {"continue", tok::kContinue}, {"with", tok::kWith},       {"return", tok::kReturn},
    {"switch", tok::kSwitch},   {"case", tok::kCase},         {"default", tok::kDefault},
    {"var", tok::kVar},         {"globalvar", tok::kGlobalVar}, {"and", tok::kAnd},
    {"or", tok::kOr},           {"not", tok::kNot},           {"div", tok::kDiv},
    {"mod", tok::kMod},         {"xor", tok::kXor},
}};

constexpr std::array<Word, 19> kTwoCharSymbols = {{
    {":=", tok::kAssign},     {"+=", tok::kAddAssign},  {"-=", tok::kSubAssign},
    {"*=", tok::kMulAssign},  {"/=", tok::kDivAssign},  {"|=", tok::kOrAssign},
    {"&=", tok::kAndAssign},  {"^=", tok::kXorAssign},  {"&&", tok::kAnd},
    {"||", tok::kOr},         {"<=", tok::kLessEqual},  {"==", tok::kEqual},
    {"!=", tok::kNotEqual},   {"<>", tok::kNotEqual},   {">=", tok::kGreaterEqual},
    {"^^", tok::kXor},        {"<<", tok::kShiftLeft},  {">>", tok::kShiftRight},
    {"", 0},
}};

// A lone '=' always yields kAssign; kEqual comes only from "==" in the two-character table. Braces
// give the same kinds as the words begin and end.
int32_t OneCharSymbol(unsigned char c) {
  switch (c) {
    case '{': return tok::kBegin;
    case '}': return tok::kEndBlock;
    case '=': return tok::kAssign;
    case '(': return tok::kOpenParen;
    case ')': return tok::kCloseParen;
    case ';': return tok::kSemicolon;
    case ',': return tok::kComma;
    case '[': return tok::kOpenBracket;
    case ']': return tok::kCloseBracket;
    case '.': return tok::kDot;
    case ':': return tok::kColon;
    case '!': return tok::kNot;
    case '<': return tok::kLess;
    case '>': return tok::kGreater;
    case '+': return tok::kPlus;
    case '-': return tok::kMinus;
    case '*': return tok::kTimes;
    case '/': return tok::kSlash;
    case '|': return tok::kBitOr;
    case '&': return tok::kBitAnd;
    case '^': return tok::kBitXor;
    case '~': return tok::kBitNot;
    default: return tok::kBad;
  }
}

}  // namespace

void NextToken(std::string_view text, int32_t& position, RToken1& token) {
  const int32_t length = static_cast<int32_t>(text.size());
  // Characters are addressed 1-based; past the end reads as a NUL.
  auto at = [&](int32_t p) -> unsigned char {
    // The unsigned cast keeps bytes of 128 and up from comparing below 33, which would make them
    // pass as blanks.
    return p >= 1 && p <= length ? static_cast<unsigned char>(text[p - 1]) : 0;
  };
  for (;;) {
    while (position <= length && at(position) < 33) ++position;
    // The NUL read past the end also counts as a blank, so the explicit length test is what stops
    // the skipping.
    if (position > length) {
      token.Kind = tok::kEnd;
      token.Text.clear();
      token.Position = position;
      return;
    }
    if (at(position) == '/' && at(position + 1) == '/') {
      while (position <= length && at(position) != '\r' && at(position) != '\n') ++position;
      // Steps over the line break; after "\r\n" the remaining '\n' is skipped as a blank on the
      // next round.
      ++position;
      continue;
    }
    if (at(position) == '/' && at(position + 1) == '*') {
      // The search starts at the opening slash, so "/*/" closes itself.
      while (position <= length && !(at(position) == '*' && at(position + 1) == '/')) ++position;
      position += 2;
      continue;
    }
    break;
  }
  const int32_t start = position;
  token.Position = start;
  unsigned char c = at(position);
  if (IsLetter(c) || c == '_') {
    while (position <= length &&
           (IsLetter(at(position)) || IsDigit(at(position)) || at(position) == '_'))
      ++position;
    token.Text.assign(text.substr(start - 1, position - start));
    token.Kind = tok::kIdentifier;
    // The match is case-sensitive, so "If" stays an identifier while "if" becomes kIf.
    for (const Word& w : kWords)
      if (w.text == token.Text) {
        token.Kind = w.kind;
        break;
      }
    return;
  }
  // A point starts a number only when a digit follows: ".5" is one number, while ".x" begins with
  // kDot.
  if (IsDigit(c) || c == '$' || (c == '.' && IsDigit(at(position + 1)))) {
    bool hex = c == '$';
    if (hex) ++position;
    while (position <= length) {
      unsigned char d = at(position);
      // Points are taken freely in decimal, so "1.2.3" is a single token, but they end a
      // hexadecimal one: "$1.5" splits into "$1" and ".5".
      if (IsDigit(d) || (!hex && d == '.') || (hex && IsHexLetter(d)))
        ++position;
      else
        break;
    }
    token.Kind = tok::kNumber;
    token.Text.assign(text.substr(start - 1, position - start));
    return;
  }
  // There are no escapes: the string runs to the next quote of the same sort, may hold the other
  // sort and line breaks, and takes the rest of the text if unclosed. Text excludes the quotes.
  if (c == '"' || c == '\'') {
    int32_t from = position + 1;
    int32_t p = from;
    while (p <= length && at(p) != c) ++p;
    token.Kind = tok::kString;
    token.Text.assign(text.substr(from - 1, p - from));
    position = p + 1;
    return;
  }
  // Pairs are tried before single characters, otherwise "<=" would come out as kLess and kAssign.
  for (const Word& w : kTwoCharSymbols) {
    // Indexing the text below needs a non-empty entry, so the scan stops at an empty one; entries
    // placed after it would never be tried.
    if (w.text.empty()) break;
    if (at(position) == static_cast<unsigned char>(w.text[0]) &&
        at(position + 1) == static_cast<unsigned char>(w.text[1])) {
      token.Kind = w.kind;
      token.Text.assign(w.text);
      position += 2;
      return;
    }
  }
  token.Kind = OneCharSymbol(c);
  token.Text.assign(1, static_cast<char>(c));
  position += 1;
}

bool Tokenize(std::string_view source, std::vector<RToken1>& tokens) {
  std::string text;
  text.reserve(source.size() + 3);
  text.append(source);
  // The padding counts towards the length, so for the source "a" the end token gets position 5.
  text.append("   ");
  tokens.clear();
  int32_t position = 1;
  for (;;) {
    tokens.emplace_back();
    NextToken(text, position, tokens.back());
    if (tokens.back().Kind == tok::kBad) return false;
    if (tokens.back().Kind == tok::kEnd) return true;
  }
}

double NumberLiteralValue(std::string_view text) {
  // Accumulated with extended precision, so that a literal such as 0.3 gets
  // the double nearest to it (3 * 0.1 in doubles would be one step above).
  long double sum = 0.0L;
  long double step = 1.0L;
  bool hex = false;
  bool fraction = false;
  // For "12.5" sum goes 1, 12, then step becomes 0.1 and sum 12.5. "$1F" gives 1 * 16 + 15 = 31.
  // Further points change nothing, so "1.2.3" is worth 1.23, and a bare "$" is 0.
  for (unsigned char c : text) {
    if (c == '$') {
      hex = true;
    } else if (c == '.') {
      fraction = true;
    } else if (hex) {
      int digit = IsDigit(c) ? c - '0' : (c >= 'a' ? c - 'a' + 10 : c - 'A' + 10);
      sum = sum * 16 + digit;
    } else if (fraction) {
      step = step / 10;
      sum = sum + static_cast<long double>(c - '0') * step;
    } else {
      sum = sum * 10 + (c - '0');
    }
  }
  return static_cast<double>(sum);
}

}  // namespace vorlan
