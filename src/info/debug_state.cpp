/*
 * Supplies the debug window with text and carries out its commands. Refresh is the centre: it
 * rebuilds the status line, evaluates the watches and fills the information windows that are
 * visible, and the methods that add or show something call it so the change appears at once. Run,
 * pause, restart and stop work through the game loop's pause flag and room requests. Code typed by
 * the user and watch expressions run in the game's own CodeState, on a blank instance, and errors
 * they raise are cleared there so that they do not stay behind for the game.
 */
#include "info/debug_state.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>

#include "code/code.h"
#include "code/code_state.h"
#include "gamedata/game_data.h"
#include "input/input.h"
#include "resources/room.h"
#include "runtime/collision.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// The distance from a whole number below which a value is shown as whole.
constexpr double kWholeEnough = 1e-12;

// Decimal text of an integer answer; false for anything else.
bool ReadInteger(const std::string& text, int32_t& value) {
  // Spaces around the number are ignored and one sign is allowed: " +12 " gives 12, while "1.5",
  // "-" and an empty text fail. On failure value is left untouched.
  size_t a = 0, b = text.size();
  while (a < b && text[a] == ' ') ++a;
  while (b > a && text[b - 1] == ' ') --b;
  const std::string t = text.substr(a, b - a);
  if (t.empty()) return false;
  size_t i = t[0] == '-' || t[0] == '+' ? 1 : 0;
  if (i >= t.size()) return false;
  for (size_t k = i; k < t.size(); ++k)
    if (t[k] < '0' || t[k] > '9') return false;
  // strtoll reports overflow through errno but does not reset it on success, so an older error
  // would otherwise be mistaken for one here.
  errno = 0;
  const long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (errno != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

std::string Whole(double v) {
  char buffer[64];
  const double r = std::nearbyint(v);  // ties to even
  // The test for 0 also catches negative zero, which would print as "-0".
  std::snprintf(buffer, sizeof buffer, "%.0f", r == 0 ? 0.0 : r);
  return buffer;
}

// A blank instance that lives while code runs for the debug window.
struct BlankInstance {
  // Built-in variables and executed code need an instance to work on; this one stands at (0, 0)
  // and ends with its scope.
  explicit BlankInstance(Runner& runner) : instance(runner, 0, 0) {}
  CInstance instance;
};

}  // namespace

std::string DebugValueText(const RValue& value) {
  if (value.IsString()) return value.StdString();
  const double v = value.Real();
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  if (std::fabs(v - std::nearbyint(v)) < kWholeEnough) return Whole(v);
  int decimals = 10;
  // Looks for the fewest decimals, in steps of two, that show the value in full: 0.5 gives "0.50"
  // and 0.125 gives "0.1250". A value such as 1/3 fits none of them and keeps 10.
  for (int k = 2; k <= 8; k += 2) {
    const double scaled = v * std::pow(10.0, k);
    if (std::fabs(scaled - std::nearbyint(scaled)) < kWholeEnough) {
      decimals = k;
      break;
    }
  }
  // At most ten significant digits: round there first, then show the
  // chosen decimals.
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.9e", v);
  // Reading the ten digits back drops the rest: 100/3 becomes 33.33333333 and is shown as
  // "33.3333333300".
  const double rounded = std::strtod(digits, nullptr);
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, rounded);
  return buffer;
}

std::string DebugValueLine(const std::string& name, const RValue& value) {
  // Values line up at column 20; a longer name is followed by its value directly after the colon.
  std::string line = name + ":";
  while (line.size() < 20) line += ' ';
  line += DebugValueText(value);
  std::string out;
  out.reserve(line.size() + 2);
  // String values can contain NUL characters, which would end the line early for a reader of C
  // strings.
  for (char c : line)
    if (c != '\0') out += c;
  return out + "\r\n";
}

std::string DebugSeparatorLine() { return std::string(32, '_') + "\r\n"; }

CDebugState::CDebugState(Runner& runner) : runner_(runner) {}

// --- watches ---------------------------------------------------------------

void CDebugState::AddWatch(const std::string& expression) {
  if (expression.empty()) return;
  watches_.push_back(RWatch{expression, ""});
  Refresh();
}

void CDebugState::ChangeWatch(int32_t row, const std::string& expression) {
  // The last row stands for a new watch and must be tested first. Other rows count from 1, so row
  // 1 is the first element of watches_.
  if (row == RowCount() - 1) {
    AddWatch(expression);
    return;
  }
  if (row < 1 || row > static_cast<int32_t>(watches_.size())) return;
  watches_[static_cast<size_t>(row - 1)].Expression = expression;
  Refresh();
}

void CDebugState::DeleteWatch(int32_t row) {
  if (row < 1 || row > static_cast<int32_t>(watches_.size())) return;
  // No Refresh is needed, as the remaining watches keep their values.
  watches_.erase(watches_.begin() + (row - 1));
}

void CDebugState::ClearWatches() { watches_.clear(); }

bool CDebugState::LoadWatches(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "Cannot open file \"" + path + "\". " + std::strerror(errno);
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    // SaveWatches ends lines with a carriage return and line feed, and the file is read in binary
    // mode, so the carriage return has to be removed here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Loaded watches are added after the present ones; ClearWatches has to come first to replace
    // them.
    watches_.push_back(RWatch{line, ""});
  }
  Refresh();
  return true;
}

bool CDebugState::SaveWatches(const std::string& path, std::string& error) const {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) {
    error = "Cannot create file \"" + path + "\". " + std::strerror(errno);
    return false;
  }
  for (const RWatch& w : watches_) out << w.Expression << "\r\n";
  // Written text may still sit in the stream's buffer, so a failed write can go unnoticed until
  // this flush.
  out.flush();
  if (!out) {
    error = "Cannot write file \"" + path + "\".";
    return false;
  }
  return true;
}

// --- run controls ------------------------------------------------------------

bool CDebugState::CanRun() const { return runner_.Loop().Running() && runner_.Loop().Paused(); }
bool CDebugState::CanPause() const { return runner_.Loop().Running() && !runner_.Loop().Paused(); }
bool CDebugState::CanStop() const { return runner_.Loop().Running(); }

void CDebugState::Run() {
  if (CanRun()) runner_.Loop().SetPaused(false);
}

void CDebugState::Pause() {
  if (CanPause()) runner_.Loop().SetPaused(true);
}

void CDebugState::Step() {
  // Works only while the game is paused, under the same condition as Run.
  if (CanRun()) runner_.Loop().SingleStep();
}

void CDebugState::Restart() {
  if (!CanStop()) return;
  // The request is set before the pause is lifted, so that it is already waiting when the loop
  // moves on.
  runner_.Loop().SetRoomRequest(room_request::kRestart);
  if (runner_.Loop().Paused()) runner_.Loop().SetPaused(false);
}

void CDebugState::Stop() {
  if (!CanStop()) return;
  // The loop ends after the current step, or at once when paused.
  runner_.Loop().SetRoomRequest(room_request::kEnd);
  if (runner_.Loop().Paused()) runner_.Loop().SetPaused(false);
}

// --- code and speed ------------------------------------------------------------

bool CDebugState::ExecuteCode(const std::string& text) {
  // Remembered even when the text is empty or does not compile.
  ExecuteText = text;
  if (text.empty()) return true;
  CodeState& code = runner_.Code();
  CCode program(code, text, false);
  // False is returned for a compile error alone; an error while the code runs is cleared and still
  // returns true.
  if (!program.Compile()) {
    code.ClearError();
    return false;
  }
  auto blank = std::make_unique<BlankInstance>(runner_);
  RValue result;
  if (!code.Execute(&blank->instance, &blank->instance, program, result)) code.ClearError();
  return true;
}

int32_t CDebugState::CurrentSpeed() const { return runner_.Loop().RoomSettings().Speed; }

void CDebugState::SetSpeed(const std::string& text) {
  int32_t speed = 0;
  // Text that is not an integer leaves the speed as it was.
  if (ReadInteger(text, speed)) runner_.Loop().RoomSettings().Speed = speed;
}

// --- information windows ----------------------------------------------------------

void CDebugState::ShowGlobals() {
  globals_.Visible = true;
  Refresh();
}

void CDebugState::ShowInstances() {
  instances_.Visible = true;
  Refresh();
}

void CDebugState::ShowMessages() {
  // Refresh does not build this text; it collects in AddDebugMessage whether the window is visible
  // or not.
  messages_.Visible = true;
  Refresh();
}

bool CDebugState::ShowLocals(const std::string& answer) {
  RDebugInfoWindow* window = nullptr;
  // A hidden window is reused before a new one is made, so the limit is only met when
  // kMaxLocalWindows windows are all visible.
  for (RDebugInfoWindow& w : locals_)
    if (!w.Visible) {
      window = &w;
      break;
    }
  if (window == nullptr) {
    if (static_cast<int32_t>(locals_.size()) >= kMaxLocalWindows) return false;
    locals_.emplace_back();
    window = &locals_.back();
  }
  int32_t id = 0;
  // The answer may be an instance id or an object name. LocalsText compares both fields, so the
  // one not asked for gets a filler value.
  if (ReadInteger(answer, id)) {
    window->InstanceId = id;
    window->ObjectName = "##########";
  } else {
    window->InstanceId = -1;
    window->ObjectName = answer;
  }
  window->Caption = "Local Variables for " + answer;
  window->Visible = true;
  Refresh();
  return true;
}

void CDebugState::AddDebugMessage(const std::string& text) { messages_.Text += text + "\r\n\r\n"; }

// --- refresh ------------------------------------------------------------------------

RValue CDebugState::Builtin(const char* name, CInstance& instance) {
  RValue value;
  BuiltinVariableTable& table = runner_.Code().Builtins;
  const int32_t id = table.Find(name);
  // A name missing from the table gives a default value instead of an error.
  if (id < 0) return value;
  const RBuiltinVariable& v = table.At(id);
  // A variable with its own getter is read through it, the others through the table; both ask for
  // array index 0.
  if (v.Getter != nullptr)
    v.Getter(instance, 0, value);
  else
    table.Read(instance, id, 0, value);
  return value;
}

std::string CDebugState::GlobalsText() {
  // These variables do not belong to an instance the user chose, but reading them takes one, so a
  // blank one is passed.
  BlankInstance blank(runner_);
  std::string text;
  auto lines = [&](std::initializer_list<const char*> names) {
    for (const char* n : names) text += DebugValueLine(n, Builtin(n, blank.instance));
  };
  lines({"mouse_x", "mouse_y", "mouse_button", "mouse_lastbutton", "keyboard_key", "keyboard_lastkey",
         "keyboard_lastchar", "keyboard_string"});
  text += DebugSeparatorLine();
  lines({"score", "lives", "health", "room", "room_width", "room_height", "room_speed", "room_persistent",
         "cursor_sprite"});
  text += DebugSeparatorLine();
  lines({"working_directory", "temp_directory", "program_directory", "secure_mode", "error_occurred", "error_last"});
  text += DebugSeparatorLine();
  CodeState& code = runner_.Code();
  // The game's own global variables follow the built-in ones, in the order the list holds them.
  for (const RVariable& v : code.Globals.List().Items()) text += DebugValueLine(code.VariableNameOf(v.Id), v.Value);
  return text;
}

std::string CDebugState::LocalsText(const RDebugInfoWindow& window) {
  CInstance* shown = nullptr;
  const GameData* game = runner_.Game();
  for (CInstance* inst : runner_.Instances().Instances()) {
    if (inst->Destroyed) continue;
    // The first living instance in list order that matches is shown, so an object name with
    // several instances shows just one of them. Without game data only the id can match.
    if (inst->id == window.InstanceId ||
        (game != nullptr && game->Objects.Exists(inst->object_index) &&
         game->Objects.Name(inst->object_index) == window.ObjectName)) {
      shown = inst;
      break;
    }
  }
  if (shown == nullptr) return "NO SUCH INSTANCE EXISTS";
  std::string text;
  auto lines = [&](std::initializer_list<const char*> names) {
    for (const char* n : names) text += DebugValueLine(n, Builtin(n, *shown));
  };
  lines({"x", "y", "direction", "speed", "hspeed", "vspeed", "friction", "gravity", "gravity_direction"});
  text += DebugSeparatorLine();
  lines({"id", "object_index", "sprite_index", "image_index", "image_single", "image_speed", "image_xscale",
         "image_yscale", "mask_index", "solid", "visible", "persistent", "depth"});
  text += DebugSeparatorLine();
  lines({"path_index", "path_position", "path_orientation", "path_scale"});
  text += DebugSeparatorLine();
  CodeState& code = runner_.Code();
  for (const RVariable& v : shown->Locals.Items()) text += DebugValueLine(code.VariableNameOf(v.Id), v.Value);
  return text;
}

std::string CDebugState::InstancesText() {
  std::string text = "   Id     Object Name    Sprite Name\r\n" + std::string(36, '_') + "\r\n";
  const GameData* game = runner_.Game();
  for (CInstance* inst : runner_.Instances().Instances()) {
    if (inst->Destroyed) continue;
    const std::string object = game != nullptr ? game->Objects.Name(inst->object_index) : "<undefined>";
    const std::string sprite = game != nullptr ? game->Sprites.Name(inst->sprite_index) : "<undefined>";
    char line[600];
    // Cutting both names to 256 characters keeps the line within its buffer: at most 11 + 256 +
    // 256 characters and a few separators, against 600.
    std::snprintf(line, sizeof line, "%6d %14s %14s\r\n", inst->id, object.substr(0, 256).c_str(),
                  sprite.substr(0, 256).c_str());
    text += line;
  }
  return text;
}

std::string CDebugState::MouseInstanceText() {
  int32_t mx = 0, my = 0;
  runner_.Input().CursorRoom(mx, my);
  std::string text = "mouse id: ";
  const CInstance* under = nullptr;
  // The loop runs on after a hit, so where instances overlap the last one in the list is reported.
  // With none under the mouse, the text ends after the label.
  for (CInstance* inst : runner_.Instances().Instances())
    if (!inst->Destroyed && CollidesPoint(*inst, true, mx, my)) under = inst;
  if (under != nullptr) text += std::to_string(under->id);
  return text;
}

void CDebugState::Refresh() {
  StatusFps = std::to_string(runner_.Loop().Fps()) + " fps";
  // Counts the whole list, including instances marked as destroyed that are still in it.
  StatusInstances = std::to_string(runner_.Instances().Instances().size()) + " inst";
  StatusMouse = MouseInstanceText();
  CodeState& code = runner_.Code();
  for (RWatch& w : watches_) {
    // Compiled again at each refresh, since only the expression's text is kept. One that does not
    // compile shows the error as its value and the loop goes on to the next watch.
    CCode expression(code, w.Expression, true);
    if (!expression.Compile()) {
      code.ClearError();
      w.Value = "COMPILE ERROR";
      continue;
    }
    auto blank = std::make_unique<BlankInstance>(runner_);
    RValue result;
    if (!code.Execute(&blank->instance, &blank->instance, expression, result)) code.ClearError();
    w.Value = DebugValueText(result);
  }
  // Hidden windows are skipped to save the work; the Show methods make a window visible before
  // they refresh, so it never opens with old text.
  if (globals_.Visible) globals_.Text = GlobalsText();
  for (RDebugInfoWindow& w : locals_)
    if (w.Visible) w.Text = LocalsText(w);
  if (instances_.Visible) instances_.Text = InstancesText();
}

}  // namespace vorlan
