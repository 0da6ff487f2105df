/*
 * Turns the text form of scripted input into a list of events ordered by step. Load reads a whole
 * file and hands it to Parse, which cuts each line into tokens, checks the step number and lets
 * ParseEvent append the events that the rest of the line stands for. Problems travel back as text:
 * Parse puts the line number in front and Load the file name. The stored list is replaced once the
 * whole text has proved good, so a failed parse leaves the earlier events in place.
 */
#include "input/input_script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

#include "base/codepage.h"
#include "base/numbers.h"
#include "input/key_codes.h"

namespace vorlan {

namespace {

// Quoted keeps "5" apart from a bare 5. A step number must be bare, the text event insists on
// quotes, and a joystick name is told from the word pov by them.
struct Token {
  std::string Text;
  bool Quoted = false;
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits at blanks; "..." is one token with \" \\ \b \t \n \r and \xHH
// escapes. Text outside escapes is UTF-8 and becomes Windows-1252; an
// escaped byte is taken as it is.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    // A comment can start only where a token could: in a#b the sign is part of the word, and
    // inside quotes it is plain text.
    if (c == '#') break;
    Token token;
    if (c != '"') {
      size_t end = i;
      while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
      token.Text = line.substr(i, end - i);
      tokens.push_back(std::move(token));
      i = end;
      continue;
    }
    token.Quoted = true;
    // Holds the UTF-8 text since the last escape. It is converted in one piece, because a
    // character of several bytes cannot be converted byte by byte.
    std::string plain;
    ++i;
    bool closed = false;
    while (i < line.size()) {
      char d = line[i++];
      if (d == '"') {
        closed = true;
        break;
      }
      if (d != '\\') {
        plain.push_back(d);
        continue;
      }
      // A backslash at the very end leaves `closed` false, so the line is reported as an
      // unterminated string.
      if (i >= line.size()) break;
      char e = line[i++];
      char byte = 0;
      switch (e) {
        case '"': byte = '"'; break;
        case '\\': byte = '\\'; break;
        case 'b': byte = 8; break;
        case 't': byte = 9; break;
        case 'n': byte = 10; break;
        case 'r': byte = 13; break;
        case 'x': {
          // A digit past the end of the line counts as -1, like a wrong character, so a short \x4
          // fails without reading beyond the text.
          int h = i < line.size() ? HexDigit(line[i]) : -1;
          int l = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
          if (h < 0 || l < 0) {
            error = "\\x needs two hexadecimal digits";
            return false;
          }
          // \x41 gives 4 * 16 + 1 = 65, the letter A.
          byte = static_cast<char>(h * 16 + l);
          i += 2;
          break;
        }
        default:
          error = std::string("unknown escape \\") + e;
          return false;
      }
      // The text before the escape goes in first to keep the order. The escaped byte then skips
      // the conversion, so \xE9 stays the single byte E9.
      token.Text += Utf8ToCp1252(plain);
      plain.clear();
      token.Text.push_back(byte);
    }
    if (!closed) {
      error = "unterminated string";
      return false;
    }
    token.Text += Utf8ToCp1252(plain);
    tokens.push_back(std::move(token));
  }
  return true;
}

// The whole text must be one number: 12a fails because the reading stops early, and a number too
// large for 64 bits fails through `ec`. from_chars does not take a leading plus, so it is stepped
// over here.
bool ParseInt(const std::string& text, int64_t& value) {
  if (text.empty()) return false;
  const char* begin = text.data();
  if (*begin == '+') ++begin;
  auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The limits must lie within 32 bits for the cast to hold the number. `value` is left untouched on
// failure.
bool ParseInRange(const std::string& text, int64_t low, int64_t high, int32_t& value) {
  int64_t v = 0;
  if (!ParseInt(text, v) || v < low || v > high) return false;
  value = static_cast<int32_t>(v);
  return true;
}

int32_t ButtonFromName(const std::string& name) {
  if (name == "left" || name == "1") return 1;
  if (name == "right" || name == "2") return 2;
  if (name == "middle" || name == "3") return 3;
  return 0;
}

int32_t AxisFromName(const std::string& name) {
  static const char* const kAxes[] = {"x", "y", "z", "r", "u", "v"};
  for (int32_t a = 0; a < 6; ++a)
    if (name == kAxes[a]) return a;
  return -1;
}

// One line's event(s) after the step number. Returns the problem, or ""
// when the line is good.
std::string ParseEvent(const std::vector<Token>& t, RScriptEvent base, std::vector<RScriptEvent>& out) {
  // Needs at least two tokens, which Parse makes sure of. `arg` does not check its index, so the
  // conditions below test the count before they touch an argument.
  const std::string& verb = t[1].Text;
  const size_t args = t.size() - 2;
  auto arg = [&](size_t k) -> const std::string& { return t[2 + k].Text; };
  auto needs = [&](size_t n) { return args == n; };
  // Starts from `base` so that the event carries the step and line number of its source line.
  auto input = [&](PlatformInputEvent::Kind kind) {
    RScriptEvent e = base;
    e.Type = RScriptEvent::kInput;
    e.Input.Type = kind;
    return e;
  };

  // The short form, key, adds a down and then an up in the same step; key_down and key_up add one
  // of them.
  if (verb == "key_down" || verb == "key_up" || verb == "key") {
    if (!needs(1)) return verb + " takes one key";
    int32_t key = KeyCodeFromName(arg(0));
    if (key < 0) return "unknown key " + arg(0);
    if (verb != "key_up") {
      RScriptEvent e = input(PlatformInputEvent::kKeyDown);
      e.Input.Key = key;
      out.push_back(e);
    }
    if (verb != "key_down") {
      RScriptEvent e = input(PlatformInputEvent::kKeyUp);
      e.Input.Key = key;
      out.push_back(e);
    }
    return "";
  }
  if (verb == "text") {
    if (!needs(1) || !t[2].Quoted) return "text takes one quoted string";
    // The token is already Windows-1252, so one byte is one character. An empty string is accepted
    // and adds no events.
    for (char ch : arg(0)) {
      RScriptEvent e = input(PlatformInputEvent::kCharacter);
      e.Input.Byte = static_cast<uint8_t>(ch);
      out.push_back(e);
    }
    return "";
  }
  if (verb == "mouse_move") {
    RScriptEvent e = input(PlatformInputEvent::kMouseMove);
    if (!needs(2) || !ParseInRange(arg(0), -1000000, 1000000, e.Input.X) ||
        !ParseInRange(arg(1), -1000000, 1000000, e.Input.Y))
      return "mouse_move takes two whole numbers";
    out.push_back(e);
    return "";
  }
  if (verb == "mouse_down" || verb == "mouse_up" || verb == "click") {
    if (!needs(1)) return verb + " takes one button";
    int32_t button = ButtonFromName(arg(0));
    if (button == 0) return "unknown mouse button " + arg(0) + " (left, right or middle)";
    if (verb != "mouse_up") {
      RScriptEvent e = input(PlatformInputEvent::kMouseDown);
      e.Input.Button = button;
      out.push_back(e);
    }
    if (verb != "mouse_down") {
      RScriptEvent e = input(PlatformInputEvent::kMouseUp);
      e.Input.Button = button;
      out.push_back(e);
    }
    return "";
  }
  if (verb == "wheel") {
    RScriptEvent e = input(PlatformInputEvent::kWheel);
    // Zero is refused because it has no direction.
    if (!needs(1) || !ParseInRange(arg(0), -1000, 1000, e.Input.Delta) || e.Input.Delta == 0)
      return "wheel takes a whole number other than 0 (up positive, down negative)";
    out.push_back(e);
    return "";
  }
  if (verb == "close") {
    if (!needs(0)) return "close takes nothing";
    out.push_back(input(PlatformInputEvent::kClose));
    return "";
  }
  if (verb == "focus") {
    if (!needs(1) || (arg(0) != "lost" && arg(0) != "gained")) return "focus takes lost or gained";
    out.push_back(input(arg(0) == "lost" ? PlatformInputEvent::kFocusLost : PlatformInputEvent::kFocusGained));
    return "";
  }
  if (verb == "joystick") {
    RScriptEvent e = base;
    // The test for two arguments also covers the reading of arg(1) below.
    if (args < 2 || !ParseInRange(arg(0), 1, 2, e.Joystick)) return "joystick takes a joystick number 1 or 2 first";
    // Written as 1 or 2, kept as 0 or 1.
    e.Joystick -= 1;
    const std::string& what = arg(1);
    if (what == "connect") {
      e.Type = RScriptEvent::kJoystickConnect;
      if (args < 4 || args > 6 || !ParseInRange(arg(2), 0, 6, e.Axes) || !ParseInRange(arg(3), 0, 32, e.Buttons))
        return "joystick connect takes axes (0..6), buttons (0..32), then optionally pov and a quoted name";
      // pov and the name may come in either order, told apart by the quotes; of two names the last
      // one counts.
      for (size_t k = 4; k < args; ++k) {
        if (t[2 + k].Quoted)
          e.Name = arg(k);
        else if (arg(k) == "pov")
          e.HasPov = true;
        else
          return "joystick connect: unexpected " + arg(k);
      }
      out.push_back(e);
      return "";
    }
    if (what == "disconnect") {
      if (args != 2) return "joystick disconnect takes nothing more";
      e.Type = RScriptEvent::kJoystickDisconnect;
      out.push_back(e);
      return "";
    }
    if (what == "axis") {
      e.Type = RScriptEvent::kJoystickAxis;
      // The axis number is stored inside the condition; an unknown name gives -1 and fails at
      // once.
      if (args != 4 || (e.Index = AxisFromName(arg(2))) < 0 || !ParseInRange(arg(3), 0, 65535, e.Value))
        return "joystick axis takes x, y, z, r, u or v and a position 0..65535";
      out.push_back(e);
      return "";
    }
    if (what == "button") {
      e.Type = RScriptEvent::kJoystickButton;
      if (args != 4 || !ParseInRange(arg(2), 1, 32, e.Index) || (arg(3) != "down" && arg(3) != "up"))
        return "joystick button takes a button 1..32 and down or up";
      e.Value = arg(3) == "down" ? 1 : 0;
      out.push_back(e);
      return "";
    }
    if (what == "pov") {
      e.Type = RScriptEvent::kJoystickPov;
      if (args != 3) return "joystick pov takes an angle 0..359 or centre";
      if (arg(2) == "centre" || arg(2) == "center") {
        e.Value = 65535;
      } else {
        int32_t degrees = 0;
        if (!ParseInRange(arg(2), 0, 359, degrees)) return "joystick pov takes an angle 0..359 or centre";
        // Hundredths of a degree: 90 becomes 9000. The largest, 35900, stays clear of the 65535
        // that means centred.
        e.Value = degrees * 100;
      }
      out.push_back(e);
      return "";
    }
    return "unknown joystick change " + what;
  }
  return "unknown event " + verb;
}

}  // namespace

bool CInputScript::Parse(const std::string& text, std::string& error) {
  std::vector<RScriptEvent> events;
  std::istringstream in(text);
  std::string line;
  int32_t number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so the number in a message matches the text as
    // written.
    ++number;
    std::vector<Token> tokens;
    std::string problem;
    if (!Tokenize(line, tokens, problem)) {
      error = "line " + std::to_string(number) + ": " + problem;
      return false;
    }
    if (tokens.empty()) continue;
    RScriptEvent base;
    base.Line = number;
    int64_t step = 0;
    if (tokens[0].Quoted || !ParseInt(tokens[0].Text, step) || step < 1) {
      error = "line " + std::to_string(number) + ": a line starts with a step number of 1 or more";
      return false;
    }
    if (tokens.size() < 2) {
      error = "line " + std::to_string(number) + ": an event must follow the step number";
      return false;
    }
    base.Step = step;
    problem = ParseEvent(tokens, base, events);
    if (!problem.empty()) {
      error = "line " + std::to_string(number) + ": " + problem;
      return false;
    }
  }
  // Lines may come in any step order. The sort must be stable: events of one step keep their
  // written order, so the down of a key line stays ahead of its up.
  std::stable_sort(events.begin(), events.end(),
                   [](const RScriptEvent& a, const RScriptEvent& b) { return a.Step < b.Step; });
  events_ = std::move(events);
  return true;
}

bool CInputScript::Load(const std::string& path, std::string& error) {
  // Binary mode leaves line ends as they are; Tokenize skips a carriage return as a blank.
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Cannot read the input file " + path;
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string problem;
  if (!Parse(text.str(), problem)) {
    error = "Error in the input file " + path + ", " + problem;
    return false;
  }
  return true;
}

}  // namespace vorlan
