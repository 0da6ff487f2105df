/*
 * Implements the text built-ins as handlers that share one signature and are listed in a table
 * with their names and argument counts. A handler reads args and writes result, mostly through
 * Str() and Real(), so an argument of the wrong kind acts as empty text or 0 instead of failing.
 * Handlers index args without checking how many there are, so the number in the table must cover
 * the highest index they read. Those that can lengthen text compare the size with
 * kMaxStringLength, report an error and return empty text when it is passed.
 */
#include "code/string_functions.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>

#include "base/numbers.h"
#include "code/number_text.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// A result that would pass the longest string the language builds reports
// this and gives the empty string instead of exhausting memory.
constexpr const char* kOutOfMemory = "Out of memory.";

// Has no access to the result, so a caller that wants empty text after an error sets it itself.
void Fail(CInstance& self, const char* message) { self.runner().ShowRuntimeError(message, false); }

// The string field of an argument as the result: shared, never copied.
void ReturnString(RValue& result, const RValue& arg) {
  // Assigning the value takes a reference to its bytes. A real has no text to share, so
  // string_delete on the number 5 gives the empty string.
  if (arg.IsString()) {
    result = arg;
  } else {
    result.SetString({});
  }
}

bool IsLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// --- conversions ---

void ToReal(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  if (args[0].IsReal()) {
    result.SetReal(args[0].RealUnchecked());
    return;
  }
  double value;
  // Blank text succeeds with 0. When parsing fails, result is not written and keeps what the
  // caller put there.
  if (ParseReal(args[0].Str(), value)) {
    result.SetReal(value);
  } else {
    Fail(self, "Error in function real().");
  }
}

void ToString(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  if (args[0].IsString()) {
    result = args[0];
    return;
  }
  result.SetString(RealToString(args[0].RealUnchecked()));
}

void StringFormat(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  // A string passes through as it is, without padding or rounding.
  if (args[0].IsString()) {
    result = args[0];
    return;
  }
  std::string text;
  if (!FormatFixed(args[0].RealUnchecked(), RoundToInt(args[2].Real()), 18, text)) text = "ERROR";
  int32_t total = RoundToInt(args[1].Real());
  // Width only pads on the left and never cuts: 3.14159 with total 6 and 2 decimals gives "3.14"
  // behind two spaces, while total 2 leaves "3.14". Testing total > 0 first keeps a negative width
  // from becoming huge in the cast to size_t.
  if (total > 0 && static_cast<size_t>(total) > text.size()) {
    if (static_cast<size_t>(total) > kMaxStringLength) {
      Fail(self, kOutOfMemory);
      result.SetString({});
      return;
    }
    text.insert(0, static_cast<size_t>(total) - text.size(), ' ');
  }
  result.SetString(text);
}

void Chr(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  // Only the low byte counts: 321 gives "A" (65) and -1 gives byte 255. The view below carries its
  // length, so byte 0 also makes a string of one byte.
  char byte = static_cast<char>(static_cast<uint32_t>(RoundToInt(args[0].Real())) & 0xFFu);
  result.SetString(std::string_view(&byte, 1));
}

void Ord(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  std::string_view s = args[0].Str();
  // Through unsigned char, bytes from 128 up give 128 to 255 rather than negative numbers.
  result.SetReal(s.empty() ? 0.0 : static_cast<unsigned char>(s[0]));
}

// --- positions and pieces ---

void StringLength(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(static_cast<double>(args[0].Str().size()));
}

// Position (from 1) of the first occurrence of sub in s; 0 when absent or
// sub is empty.
size_t Position(std::string_view sub, std::string_view s) {
  // find would report an empty sub at offset 0, which would come out as position 1.
  if (sub.empty()) return 0;
  size_t at = s.find(sub);
  return at == std::string_view::npos ? 0 : at + 1;
}

void StringPos(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetReal(static_cast<double>(Position(args[0].Str(), args[1].Str())));
}

// The bytes from position index (below 1 counts as 1) for count bytes, as
// far as the string goes.
std::string_view Copy(std::string_view s, int32_t index, int32_t count) {
  // Raising the index does not shorten the count: index -1 with count 2 on "hello" gives "he".
  // Index 4 with count 10 gives "lo", as substr stops at the end.
  if (index < 1) index = 1;
  // A negative count must be caught before the cast, where it would become a huge length and
  // return the whole rest. The size test keeps substr from throwing.
  if (count < 0 || static_cast<size_t>(index) > s.size()) return {};
  return s.substr(static_cast<size_t>(index) - 1, static_cast<size_t>(count));
}

void StringCopy(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  result.SetString(Copy(args[0].Str(), RoundToInt(args[1].Real()), RoundToInt(args[2].Real())));
}

void StringCharAt(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  // By the rules of Copy, an index below 1 gives the first byte and one past the end gives the
  // empty string.
  result.SetString(Copy(args[0].Str(), RoundToInt(args[1].Real()), 1));
}

void StringDelete(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  std::string_view s = args[0].Str();
  int32_t index = RoundToInt(args[1].Real());
  int32_t count = RoundToInt(args[2].Real());
  // Unlike in Copy, an index below 1 is not raised to 1: nothing is deleted and the original bytes
  // are shared.
  if (index < 1 || static_cast<size_t>(index) > s.size() || count <= 0) {
    ReturnString(result, args[0]);
    return;
  }
  std::string out(s.substr(0, static_cast<size_t>(index) - 1));
  // Offset of the first byte kept after the gap. For "abcdef" with index 2 and count 3, "a" is
  // kept, resume is 1 + 3 = 4 and "ef" follows, giving "aef".
  size_t resume = static_cast<size_t>(index) - 1 + static_cast<size_t>(count);
  if (resume < s.size()) out.append(s.substr(resume));
  result.SetString(out);
}

void StringInsert(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  std::string_view sub = args[0].Str();
  std::string_view s = args[1].Str();
  if (sub.empty()) {
    ReturnString(result, args[1]);
    return;
  }
  if (sub.size() > kMaxStringLength - s.size()) {
    Fail(self, kOutOfMemory);
    result.SetString({});
    return;
  }
  int32_t index = RoundToInt(args[2].Real());
  // The text goes in before the byte at index: index 3 in "abcd" splits it after "ab". An index
  // below 1 inserts at the front, one past the end appends.
  size_t at = index < 1 ? 0 : std::min(static_cast<size_t>(index) - 1, s.size());
  std::string out;
  out.reserve(s.size() + sub.size());
  out.append(s.substr(0, at)).append(sub).append(s.substr(at));
  result.SetString(out);
}

// --- letters and digits ---

void StringLower(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  // Works on a copy, since the argument's bytes may be shared. Only ASCII letters change; bytes
  // from 128 up, such as parts of UTF-8 characters, stay as they are.
  std::string out(args[0].Str());
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  result.SetString(out);
}

void StringUpper(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  std::string out(args[0].Str());
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  result.SetString(out);
}

void StringRepeat(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  std::string_view s = args[0].Str();
  int32_t count = RoundToInt(args[1].Real());
  // The empty test also protects the division below.
  if (count < 1 || s.empty()) {
    result.SetString({});
    return;
  }
  if (static_cast<size_t>(count) > kMaxStringLength / s.size()) {
    Fail(self, kOutOfMemory);
    result.SetString({});
    return;
  }
  std::string out;
  out.reserve(s.size() * static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) out.append(s);
  result.SetString(out);
}

// The predicate is a template argument, so each instantiation is a plain function that fits the
// table. Order is kept: string_digits turns "a1-b2" into "12".
template <bool (*kKeep)(unsigned char)>
void Filter(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  std::string out;
  for (char c : args[0].Str())
    if (kKeep(static_cast<unsigned char>(c))) out.push_back(c);
  result.SetString(out);
}

bool IsLetterOrDigit(unsigned char c) { return IsLetter(c) || IsDigit(c); }

// --- replacing and counting ---

// Replaces occurrences of sub left to right, at most `limit`; the search
// goes on behind each replaced occurrence in the source. False when the
// result would be too long.
bool Replace(std::string_view s, std::string_view sub, std::string_view with, size_t limit,
             std::string& out) {
  // sub must not be empty, or from would never move past a match. Inserted text is not searched
  // again, so replacing "a" by "aa" ends, and replacing "aa" by "b" in "aaa" gives "ba".
  size_t from = 0;
  size_t done = 0;
  while (done < limit) {
    size_t at = s.find(sub, from);
    if (at == std::string_view::npos) break;
    out.append(s.substr(from, at - from));
    if (with.size() > kMaxStringLength - out.size()) return false;
    out.append(with);
    from = at + sub.size();
    ++done;
  }
  if (s.size() - from > kMaxStringLength - out.size()) return false;
  out.append(s.substr(from));
  return true;
}

template <bool kAll>
void StringReplace(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  std::string_view s = args[0].Str();
  std::string_view sub = args[1].Str();
  if (sub.empty() || s.empty()) {
    ReturnString(result, args[0]);
    return;
  }
  std::string out;
  // A real as third argument reads as empty text, so the occurrences are simply removed.
  if (!Replace(s, sub, args[2].Str(), kAll ? std::string_view::npos : 1, out)) {
    Fail(self, kOutOfMemory);
    result.SetString({});
    return;
  }
  result.SetString(out);
}

void StringCount(CInstance&, CInstance&, int32_t, RValue& result, const RValue* args) {
  std::string_view sub = args[0].Str();
  std::string_view s = args[1].Str();
  // An empty sub would match at the same offset forever, as the search below advances by its size.
  // The result stays as the caller passed it.
  if (sub.empty()) return;
  size_t count = 0;
  // Matches do not overlap: "aa" is counted twice in "aaaa", not three times.
  for (size_t at = s.find(sub); at != std::string_view::npos; at = s.find(sub, at + sub.size()))
    ++count;
  result.SetReal(static_cast<double>(count));
}

const FunctionTableEntry kStringFunctions[] = {
    {"real", ToReal, 1},
    {"string", ToString, 1},
    {"string_format", StringFormat, 3},
    {"chr", Chr, 1},
    {"ord", Ord, 1},
    {"string_length", StringLength, 1},
    {"string_pos", StringPos, 2},
    {"string_copy", StringCopy, 3},
    {"string_char_at", StringCharAt, 2},
    {"string_delete", StringDelete, 3},
    {"string_insert", StringInsert, 3},
    {"string_lower", StringLower, 1},
    {"string_upper", StringUpper, 1},
    {"string_repeat", StringRepeat, 2},
    {"string_letters", Filter<IsLetter>, 1},
    {"string_digits", Filter<IsDigit>, 1},
    {"string_lettersdigits", Filter<IsLetterOrDigit>, 1},
    {"string_replace", StringReplace<false>, 3},
    {"string_replace_all", StringReplace<true>, 3},
    {"string_count", StringCount, 2},
};

}  // namespace

const FunctionTableEntry* StringFunctionTable(size_t& count) {
  count = std::size(kStringFunctions);
  return kStringFunctions;
}

}  // namespace vorlan
