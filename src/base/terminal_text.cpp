#include "base/terminal_text.h"

#include "base/codepage.h"

namespace vorlan {

std::string TerminalText(const std::string& cp1252_text) {
  std::string lines;
  lines.reserve(cp1252_text.size());
  // Whether the output line so far holds only blanks.
  bool blank = true;
  for (size_t i = 0; i < cp1252_text.size(); ++i) {
    char c = cp1252_text[i];
    if (c == '\r') {
      if (i + 1 < cp1252_text.size() && cp1252_text[i + 1] == '\n') ++i;
      c = '\n';
    } else if (c == '\n' && blank) {
      // The LF of a CR LF that an excerpt of code starts with (the line
      // runs from after the CR): it would put the excerpt below its indent.
      continue;
    }
    lines.push_back(c);
    blank = c == '\n' || (blank && c == ' ');
  }
  return Cp1252ToUtf8(lines);
}

}  // namespace vorlan
