/*
 * Turns an error in game code into text, shows and logs it, and stores it where game code can read
 * it. ShowRuntimeError puts a heading before the message and hands over to ReportError, which asks
 * the window if the settings call for it, writes the log, sets ErrorOccurred and LastErrorMessage,
 * and on a fatal error requests the abort. An error can become fatal on the way, through
 * AbortOnErrors or the window's answer. Once Aborting is set both return at once, so follow-up
 * errors open no more windows.
 */
#include "code/error_reporting.h"

#include <cstdio>

#include "base/codepage.h"
#include "base/terminal_text.h"
#include "code/builtin_variables.h"
#include "code/code_state.h"
#include "gamedata/game_data.h"
#include "resources/event_name.h"
#include "runtime/event_system.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

void CErrorMemo::Add(const std::string& text) {
  lines_.emplace_back();
  lines_.emplace_back(43, '_');
  std::string line;
  for (char c : text) {
    // Carriage returns split and line feeds are dropped: "a\r\nb" adds an empty line, the rule,
    // "a" and "b".
    if (c == '\r') {
      lines_.push_back(std::move(line));
      // A moved-from string has unspecified content, so it is emptied before the next piece.
      line.clear();
    } else if (c != '\n') {
      line += c;
    }
  }
  // The piece after the last carriage return, kept even when empty.
  lines_.push_back(std::move(line));
}

std::string CErrorMemo::Text() const {
  std::string text;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines_[i];
  }
  return text;
}

namespace {

class HeadlessErrorWindow final : public CErrorWindow {
 public:
  bool Show(const std::string& text, CErrorMemo&, bool allowIgnore) override {
    std::fprintf(stderr, "%s\n", TerminalText(text).c_str());
    std::fflush(stderr);
    return allowIgnore;
  }
};

}  // namespace

std::unique_ptr<CErrorWindow> MakeHeadlessErrorWindow() { return std::make_unique<HeadlessErrorWindow>(); }

CErrorReporter::CErrorReporter(Runner& runner) : runner_(runner), window_(MakeHeadlessErrorWindow()) {}

CErrorReporter::~CErrorReporter() = default;

void CErrorReporter::SetWindow(std::unique_ptr<CErrorWindow> window) {
  // A null window selects the headless one, so ReportError can use window_ without a test.
  window_ = window ? std::move(window) : MakeHeadlessErrorWindow();
}

std::string CErrorReporter::FormatRuntimeError(const std::string& message, bool fatal) const {
  const REventContext& context = runner_.Events().Context();
  const GameData* game = runner_.Game();
  std::string text = fatal ? "FATAL ERROR in\r\n" : "ERROR in\r\n";
  // Action counts from 0 and the heading from 1: action 0 reads "action number 1".
  text += "action number " + std::to_string(static_cast<int64_t>(context.Action) + 1) + "\r\n";
  // For a time-line moment Number is the step and Object the index of the time line, not of an
  // object.
  if (context.Kind == event_kind::kTimeLineMoment) {
    text += "at time step " + std::to_string(context.Number) + "\r\n";
    text += "of time line " + (game != nullptr ? game->TimeLines.Name(context.Object) : "<undefined>");
  } else {
    EventNameLookup lookup;
    if (game != nullptr) {
      lookup.ObjectName = [game](int32_t index) { return game->Objects.Name(index); };
      lookup.TriggerName = [game](int32_t index, std::string& name) {
        // The sign is tested before the cast, which would turn -1 into a huge index; a trigger
        // slot may also be empty.
        if (index < 0 || static_cast<size_t>(index) >= game->Triggers.size() || !game->Triggers[index])
          return false;
        name = game->Triggers[index]->Name;
        return true;
      };
    }
    text += "of " + EventName(context.Kind, context.Number, lookup) + "\r\n";
    text += "for object " + (game != nullptr ? game->Objects.Name(context.Object) : "<undefined>");
  }
  text += ":\r\n\r\n";
  text += message;
  return text;
}

void CErrorReporter::ShowRuntimeError(const std::string& message, bool fatal, bool display) {
  if (Aborting) return;
  ReportError(FormatRuntimeError(message, fatal), fatal, display);
}

void CErrorReporter::ReportError(const std::string& text, bool fatal, bool display) {
  if (Aborting) return;
  const GameData* game = runner_.Game();
  // Stands in when there is no game; it is a named local so that the reference below stays valid.
  const GameSettings defaults;
  const GameSettings& settings = game != nullptr ? game->Settings : defaults;
  // Has to precede the window, which would otherwise offer Ignore.
  if (settings.AbortOnErrors) fatal = true;
  if (settings.DisplayErrors && display) {
    memo_.Add(text);
    const bool ignored = window_->Show(text, memo_, !fatal);
    // The answer can only make an error fatal, never take that back.
    if (!ignored) fatal = true;
  }
  // Keys and buttons used in the window must not reach the game.
  if (runner_.Hooks().ClearInput) runner_.Hooks().ClearInput();
  if (settings.WriteErrors) WriteLog(text);
  LastErrorMessage = text;
  ErrorOccurred = true;
  if (fatal) {
    Aborting = true;
    runner_.Loop().SetRoomRequest(room_request::kAbort);
  }
}

void CErrorReporter::WriteLog(const std::string& text) {
  const bool fresh = FirstLogWrite;
  FirstLogWrite = false;
  // The first write empties the log of an earlier run, later ones append. Binary mode keeps the
  // CRLF pairs as they are.
  std::FILE* file = std::fopen(LogPath.c_str(), fresh ? "wb" : "ab");
  if (file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fputs("\r\n\r\n\r\n", file);
  std::fclose(file);
}

namespace {

CErrorReporter& ErrorsOf(CInstance& instance) { return instance.runner().Code().Errors; }

bool GetErrorOccurred(CInstance& instance, int32_t, RValue& value) {
  value.SetReal(ErrorsOf(instance).ErrorOccurred ? 1.0 : 0.0);
  return true;
}

bool SetErrorOccurred(CInstance& instance, int32_t, const RValue& value) {
  // Values from 0.5 up count as true: 0.4 clears the flag, 1 sets it.
  ErrorsOf(instance).ErrorOccurred = value.Real() >= 0.5;
  return true;
}

bool GetErrorLast(CInstance& instance, int32_t, RValue& value) {
  value.SetString(ErrorsOf(instance).LastErrorMessage);
  return true;
}

bool SetErrorLast(CInstance& instance, int32_t, const RValue& value) {
  ErrorsOf(instance).LastErrorMessage = value.StdString();
  return true;
}

}  // namespace

void InstallErrorVariables(BuiltinVariableTable& table) {
  int32_t occurred = table.Find("error_occurred");
  // A name the table does not know gives a negative index and is skipped.
  if (occurred >= 0) table.SetAccessors(occurred, GetErrorOccurred, SetErrorOccurred);
  int32_t last = table.Find("error_last");
  if (last >= 0) table.SetAccessors(last, GetErrorLast, SetErrorLast);
}

}  // namespace vorlan
