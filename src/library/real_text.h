#pragma once
// Numbers in the text forms games read and write: the real of text files
// and the real of INI files.
#include <string>
#include <string_view>

namespace vorlan {

// Characters read one at a time; -1 at the end.
class CharSource {
 public:
  virtual ~CharSource() = default;
  virtual int Peek() = 0;
  virtual int Get() = 0;
};

// A real from the current line of a text file: blanks and tabs are skipped
// while the value is still 0, each "-" before the first digit flips the
// sign, "." or "," shifts the decimals by one place each time, and any
// other character ends the number (and is consumed). The line end is left
// in place.
double ReadRealText(CharSource& source);

// A blank, the whole part, and "." with six decimals (cut, not rounded)
// when they are not all zero: 3 -> " 3", -2.5 -> " -2.500000".
std::string WriteRealText(double x);

// The shortest general form with up to 15 significant digits: "2.5",
// "1E20", "1E-6" (the exponent form below 0.00001 and from 16 integer
// digits on).
std::string FormatIniReal(double x, char decimal_separator);

// A lenient reading of what FormatIniReal writes (either separator, one
// exponent); the first character it does not expect ends the number, and
// a text that does not start with a number gives 0.
double ParseIniReal(std::string_view text);

}  // namespace vorlan
