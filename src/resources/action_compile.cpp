/*
 * Turns stored actions into something that can be run: source texts become compiled code or ready
 * values, and function names become indices. CompileObjectActions and CompileTimeLineActions walk
 * their tables and hand each action to CompileAction, stopping at the first failure.
 * ResolveActionFunctions is a separate pass that carries on past missing functions. It reads only
 * the function name and execute kind, which compiling leaves alone.
 */
#include "resources/action_compile.h"

#include "code/code.h"
#include "code/code_state.h"

namespace vorlan {

namespace {

const char kCR[] = "\r";

template <typename Visit>
void ForEachAction(CEvent& event, Visit visit) {
  for (auto& action : event.Actions) visit(*action);
}

}  // namespace

// Meant to run once per action: the source texts are consumed, so a second call would compile an
// empty CodeText in place of the real code. On failure the action is left partly converted.
bool CompileAction(CAction& a, CodeState& state, std::string& error) {
  if (a.Kind == action_kind::kVariable) {
    // With the texts "x" and "5" this gives "x = 5", or "x += 5" when the action is relative.
    a.CodeText = a.ArgumentTexts[0] + (a.Relative ? " += " : " = ") + a.ArgumentTexts[1];
  } else if (a.Kind == action_kind::kCode) {
    a.CodeText = a.ArgumentTexts[0];
  }
  if (a.Kind == action_kind::kVariable || a.Kind == action_kind::kCode) {
    // The texts now live in the code; like every argument text, they are
    // not kept once compiled.
    a.Kind = action_kind::kNormal;
    // With no arguments left, the loop below does not try to compile the name and value a second
    // time.
    a.ArgumentCount = 0;
    a.ArgumentTexts[0].clear();
    a.ArgumentTexts[1].clear();
  }
  a.Code.reset();
  // CodeText is compiled only for this execute kind; for others it is dropped below without being
  // looked at.
  if (a.ExecuteKind == execute_kind::kCode) {
    auto code = std::make_unique<CCode>(state, a.CodeText, false);
    if (!code->Compile()) {
      error = std::string("COMPILATION ERROR in code action") + kCR + state.LastErrorText();
      return false;
    }
    a.Code = std::move(code);
  }
  a.CodeText.clear();
  for (auto& code : a.ArgumentCodes) code.reset();
  for (int32_t i = 0; i < a.ArgumentCount; ++i) {
    int32_t& kind = a.ArgumentKinds[static_cast<size_t>(i)];
    std::string& text = a.ArgumentTexts[static_cast<size_t>(i)];
    // The first character decides: a text starting with a quote is compiled as an expression,
    // while a bare or empty text is taken literally as a string.
    if (kind == argument_kind::kStringOrExpression)
      kind = !text.empty() && (text[0] == '\'' || text[0] == '"') ? argument_kind::kExpression
                                                                   : argument_kind::kString;
    if (kind == argument_kind::kString || kind == argument_kind::kFontString) {
      a.ArgumentValues[static_cast<size_t>(i)] = RValue::String(text);
      kind = argument_kind::kConstant;
    } else if (kind != argument_kind::kConstant) {
      // Kinds other than the string ones and kConstant end up here, so a kind such as 4 is treated
      // as an expression too.
      kind = argument_kind::kExpression;
      auto code = std::make_unique<CCode>(state, text, true);
      if (!code->Compile()) {
        error = "COMPILATION ERROR in argument " + std::to_string(i) + kCR + state.LastErrorText();
        return false;
      }
      // A constant result needs no code at run time, so only its value is kept. Otherwise the kind
      // stays kExpression and ArgumentCodes owns the compiled code.
      if (code->CodeKind == code_kind::kConstant) {
        a.ArgumentValues[static_cast<size_t>(i)] = code->ConstValue;
        kind = argument_kind::kConstant;
      } else {
        a.ArgumentCodes[static_cast<size_t>(i)] = std::move(code);
      }
    }
    text.clear();
  }
  return true;
}

bool CompileObjectActions(ObjectTable& objects, CodeState& state, const ActionErrorReporter& report) {
  for (int32_t o = 0; o < objects.Count(); ++o) {
    CObject* object = objects.Get(o);
    // A table can have gaps, whose indices yield null.
    if (!object) continue;
    for (int32_t kind = 0; kind < event_kind::kCount; ++kind) {
      for (auto& [number, event] : object->Events[static_cast<size_t>(kind)]) {
        for (int32_t i = 0; i < event.ActionCount(); ++i) {
          std::string error;
          if (!CompileAction(*event.Actions[static_cast<size_t>(i)], state, error)) {
            if (report) report(ActionContext{kind, o, number, i}, error);
            return false;
          }
        }
      }
    }
  }
  return true;
}

bool CompileTimeLineActions(TimeLineTable& time_lines, CodeState& state, const ActionErrorReporter& report) {
  for (int32_t t = 0; t < time_lines.Count(); ++t) {
    CTimeLine* time_line = time_lines.Get(t);
    if (!time_line) continue;
    for (int32_t m = 0; m < time_line->MomentCount(); ++m) {
      CEvent& moment = *time_line->Moments[static_cast<size_t>(m)];
      for (int32_t i = 0; i < moment.ActionCount(); ++i) {
        std::string error;
        if (!CompileAction(*moment.Actions[static_cast<size_t>(i)], state, error)) {
          // Times runs parallel to Moments, so the context names the moment's step, not its
          // position m in the list.
          if (report)
            report(ActionContext{event_kind::kTimeLineMoment, t, time_line->Times[static_cast<size_t>(m)], i},
                   error);
          return false;
        }
      }
    }
  }
  return true;
}

void ResolveActionFunctions(ObjectTable& objects, TimeLineTable& time_lines, const CodeState& state,
                            const std::function<void(const std::string&)>& message) {
  auto resolve = [&](CAction& a) {
    int32_t id = -1;
    // Reset on failure, so that the index is -1 whatever the lookup left in id.
    if (!state.FindFunction(a.FunctionName, id)) id = -1;
    a.FunctionIndex = id;
    // A missing name matters only to actions that run a function; code actions and those that do
    // nothing stay silent.
    if (id < 0 && a.ExecuteKind == execute_kind::kFunction && message)
      message("Failed to locate action function " + a.FunctionName);
  };
  for (int32_t o = 0; o < objects.Count(); ++o)
    if (CObject* object = objects.Get(o))
      for (auto& events : object->Events)
        for (auto& [number, event] : events) ForEachAction(event, resolve);
  for (int32_t t = 0; t < time_lines.Count(); ++t)
    if (CTimeLine* time_line = time_lines.Get(t))
      for (auto& moment : time_line->Moments) ForEachAction(*moment, resolve);
}

}  // namespace vorlan
