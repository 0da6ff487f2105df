#pragma once
// Game texts for a terminal: UTF-8, and the game's line ends (CR LF, or a
// lone CR as error texts use) as plain newlines, so that no line is drawn
// over the one before. A bare LF at the start of a line (after blanks
// only) is left out: code excerpts in error texts begin with the LF of the
// line's CR LF.
#include <string>

namespace vorlan {

std::string TerminalText(const std::string& cp1252_text);

}  // namespace vorlan
