/*
 * Turns values and captions into the text a form draws, each in one left-to-right pass that keeps
 * no state between calls.
 */
#include "dialogs/dialog_text.h"

#include "code/number_text.h"

namespace vorlan {

std::string MessageText(const RValue& value) {
  return BreakAtHashSigns(value.IsString() ? value.StdString() : RealToString(value.Real()));
}

std::string BreakAtHashSigns(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\\' && i + 1 < text.size() && text[i + 1] == '#') {
      out += '#';
      ++i;
    } else {
      out += c == '#' ? '\r' : c;
    }
  }
  return out;
}

std::string CaptionText(const std::string& caption, char& shortcut, int& underline) {
  std::string out;
  shortcut = 0;
  underline = -1;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] != '&' || i + 1 >= caption.size()) {
      out += caption[i];
      continue;
    }
    ++i;
    // Only the first marked character becomes the shortcut, but later marks are dropped too:
    // "A&&B&C" shows "A&BC" with shortcut "C" and underline 3.
    if (caption[i] != '&' && shortcut == 0) {
      shortcut = caption[i];
      underline = static_cast<int>(out.size());
    }
    out += caption[i];
  }
  return out;
}

}  // namespace vorlan
