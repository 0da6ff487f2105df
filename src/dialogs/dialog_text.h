#pragma once
// The texts dialogs show: values turned into message text, "#" line breaks,
// and button captions with their "&" shortcut letters.
#include <string>

#include "code/value.h"

namespace vorlan {

// A string as it is; a whole real as that integer; any other real with two
// decimals. Then every "#" becomes a line break ("\r") unless a backslash
// stands before it: "\#" stays a "#" and the backslash goes.
std::string MessageText(const RValue& value);
std::string BreakAtHashSigns(const std::string& text);

// A caption as shown: "&" before a character marks it as the shortcut and
// is not shown; "&&" shows one "&". `shortcut` gets the marked character
// (0 for none) and `underline` its position in the shown text (-1 for none).
std::string CaptionText(const std::string& caption, char& shortcut, int& underline);

}  // namespace vorlan
