/*
 * Turns loaded game data into something the runner can play: it attaches the data and hooks,
 * defines constants, and compiles trigger conditions, scripts and actions. PrepareGameCode runs
 * these stages in order and stops at the first that fails. The stages share the runner's
 * CodeState, whose error is cleared after a failure has been reported. Those that take only the
 * runner read the game attached to it and count having no game as success.
 */
#include "runtime/game_setup.h"

#include <memory>

#include "code/code.h"
#include "code/code_state.h"
#include "code/module_bindings.h"
#include "gamedata/game_data.h"
#include "input/input.h"
#include "graphics/graphics_hooks.h"
#include "info/info.h"
#include "particles/particles.h"
#include "resources/action_compile.h"
#include "resources/resource_graphics.h"
#include "runtime/collision.h"
#include "runtime/event_system.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// A negative index means the name is absent. In that case value is left untouched, so several
// tables can be tried in a row with the same output.
template <typename Table>
bool FindIn(const Table& table, std::string_view name, double& value) {
  int32_t index = table.Find(std::string(name));
  if (index < 0) return false;
  value = index;
  return true;
}

// Accepts an ASCII letter or underscore followed by letters, digits or underscores: _a1 passes, 1a
// and a-b do not.
bool ValidConstantName(const std::string& name) {
  if (name.empty()) return false;
  auto letter = [](unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!letter(static_cast<unsigned char>(name[0]))) return false;
  for (unsigned char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// Control characters count as blanks along with the space. The unsigned cast keeps bytes above 127
// from turning negative and being trimmed, and a string of blanks only becomes empty.
std::string Trimmed(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

}  // namespace

void AttachGame(Runner& runner, GameData& game) {
  runner.SetGame(&game);
  AttachInput(runner);
  AttachMotionHooks(runner);
  CodeState& code = runner.Code();
  // The built-ins are installed only into an empty table, so attaching another game to the same
  // runner does not add them twice.
  if (code.Functions.Count() == 0) InstallBuiltinFunctions(code.Functions);
  code.TreatUninitializedAsZero = game.Settings.TreatUninitializedAsZero;
  GameData* g = &game;
  CodeState* state = &code;
  // The lookup keeps plain pointers, so the game and the code state must outlive its use. The
  // first match wins: a name shared by an object and a sprite gives the object's index, and rooms
  // and trigger constants come last.
  code.ResourceNames = [g, state](std::string_view name, double& value) {
    if (FindIn(g->Objects, name, value) || FindIn(g->Sprites, name, value) || FindIn(g->Sounds, name, value) ||
        FindIn(g->Backgrounds, name, value) || FindIn(g->Paths, name, value) || FindIn(g->Fonts, name, value) ||
        FindIn(g->TimeLines, name, value))
      return true;
    // Scripts are looked up in the code state's table, which RegisterScripts fills, and not in the
    // game data.
    int32_t script = state->Scripts.FindScript(name);
    if (script >= 0) {
      value = script;
      return true;
    }
    if (FindIn(g->Rooms, name, value)) return true;
    for (size_t t = 0; t < g->Triggers.size(); ++t)
      if (g->Triggers[t] && !g->Triggers[t]->ConstantName.empty() && g->Triggers[t]->ConstantName == name) {
        value = static_cast<double>(t);
        return true;
      }
    return false;
  };
  AttachGraphicsHooks(runner);
  AttachParticles(runner);
  AttachInfo(runner);
  // The graphics are fetched through the runner at each call instead of being captured once, so
  // the runner must outlive this connection.
  ConnectResourceGraphics(runner, [r = &runner] { return &r->Graphics(); });
}

bool DefineConstant(Runner& runner, const std::string& rawName, const std::string& valueText,
                    const SetupMessage& message) {
  CodeState& code = runner.Code();
  // The name is trimmed before it is checked, so blanks around it are accepted and do not become
  // part of the constant.
  const std::string name = Trimmed(rawName);
  if (!ValidConstantName(name)) {
    if (message) message("Constant name " + name + "  is not valid.");
    return false;
  }
  CCode value(code, valueText, true);
  if (!value.Compile()) {
    if (message) message("Value for constant " + name + "  is not valid.");
    code.ClearError();
    return false;
  }
  // Evaluation needs an instance to act as self. This temporary one serves for the single
  // expression and is gone when the function returns.
  CInstance scratch(runner, 0, 0);
  RValue result;
  code.EvaluateWithoutOther(&scratch, value, result);
  code.ClearError();
  code.Constants.AddConstant(name, result);
  return true;
}

bool DefineGameConstants(Runner& runner, const SetupMessage& message) {
  GameData* game = runner.Game();
  if (game == nullptr) return true;
  // Constants are defined in the order of the data, and the first failure stops the loop with the
  // earlier ones still defined.
  for (const ConstantDefinition& c : game->Constants)
    if (!DefineConstant(runner, c.Name, c.ValueText, message)) return false;
  return true;
}

bool PrepareTriggers(Runner& runner) {
  GameData* game = runner.Game();
  if (game == nullptr) return true;
  CodeState& code = runner.Code();
  // The list has a place for every trigger index, deleted ones included. If only triggers 0 and 2
  // exist, place 1 keeps an empty condition, and 2 is still the event number of the last one.
  std::vector<RTriggerCondition> triggers(game->Triggers.size());
  for (size_t t = 0; t < game->Triggers.size(); ++t) {
    const TriggerRecord* record = game->Triggers[t].get();
    if (record == nullptr) continue;
    RTriggerCondition& trigger = triggers[t];
    trigger.Name = record->Name;
    trigger.Moment = record->Moment;
    trigger.Condition = std::make_unique<CCode>(code, record->Condition, false);
    if (!trigger.Condition->Compile()) {
      runner.ReportError(
          "COMPILATION ERROR in condition of trigger " + record->Name + "\r" + code.LastErrorText(), true);
      code.ClearError();
      return false;
    }
  }
  // The list is handed over only after every condition has compiled, so a failure leaves the event
  // system's previous triggers as they were.
  runner.Events().SetTriggers(std::move(triggers));
  return true;
}

void RegisterScripts(Runner& runner) {
  GameData* game = runner.Game();
  if (game == nullptr) return;
  CodeState& code = runner.Code();
  code.Scripts.Clear();
  for (int32_t i = 0; i < game->Scripts.Count(); ++i) {
    const ScriptRecord* record = game->Scripts.Get(i);
    // A deleted script still adds a null entry. Without it, later scripts would move down and
    // their indices would no longer match the game data.
    code.Scripts.Add(record != nullptr ? std::make_unique<CScript>(game->Scripts.Name(i), record->Source) : nullptr);
  }
}

bool PrepareScripts(Runner& runner) {
  GameData* game = runner.Game();
  if (game == nullptr) return true;
  CodeState& code = runner.Code();
  // Every script is known before any is compiled, so scripts call each
  // other in any order.
  RegisterScripts(runner);
  for (int32_t i = 0; i < code.Scripts.Count(); ++i) {
    CScript* script = code.Scripts.ScriptAt(i);
    if (script == nullptr) continue;
    // Compiled code is stored with its script, so scripts before a failing one keep theirs when
    // the function returns false.
    script->Code = std::make_unique<CCode>(code, script->Source, false);
    if (!script->Code->Compile()) {
      runner.ReportError("COMPILATION ERROR in Script: " + script->Name + "\r" + code.LastErrorText(), true);
      code.ClearError();
      return false;
    }
  }
  return true;
}

namespace {

// The returned reporter holds a reference to the runner, which must outlive it. It writes the
// failing action's position into the event context first, so the context names that action while
// the error is shown.
ActionErrorReporter FatalInContext(Runner& runner) {
  return [&runner](const ActionContext& context, const std::string& error) {
    REventContext& now = runner.Events().Context();
    now.Kind = context.EventKind;
    now.Object = context.Owner;
    now.Number = context.Number;
    now.Action = context.ActionIndex;
    runner.ShowRuntimeError(error, true);
    runner.Code().ClearError();
  };
}

}  // namespace

bool PrepareTimeLineActions(Runner& runner, const SetupMessage& message) {
  GameData* game = runner.Game();
  if (game == nullptr) return true;
  // This resolves the action functions of objects as well as time lines. PrepareObjectActions does
  // not repeat it, so it has to run after this function.
  ResolveActionFunctions(game->Objects, game->TimeLines, runner.Code(), message);
  return CompileTimeLineActions(game->TimeLines, runner.Code(), FatalInContext(runner));
}

bool PrepareObjectActions(Runner& runner) {
  GameData* game = runner.Game();
  if (game == nullptr) return true;
  return CompileObjectActions(game->Objects, runner.Code(), FatalInContext(runner));
}

bool PrepareGameCode(Runner& runner, GameData& game, const SetupMessage& message) {
  AttachGame(runner, game);
  // The order matters: script names are registered before any action is compiled, and time-line
  // actions come before object actions. The chain stops at the first false, so later stages never
  // run on a partly prepared game.
  return DefineGameConstants(runner, message) && PrepareTriggers(runner) && PrepareScripts(runner) &&
         PrepareTimeLineActions(runner, message) && PrepareObjectActions(runner);
}

}  // namespace vorlan
