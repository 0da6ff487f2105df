#pragma once
// Preparing actions before the game runs: resolving the functions they
// call and compiling their code and arguments.
#include <cstdint>
#include <functional>
#include <string>

#include "resources/object.h"
#include "resources/time_line.h"

namespace vorlan {

class CodeState;

// Where an action sits: an object event (kind 0..11, the object, the event
// number) or a time-line moment (kind 100000, the time line, the step).
struct ActionContext {
  int32_t EventKind = 0;
  int32_t Owner = 0;
  int32_t Number = 0;
  int32_t ActionIndex = 0;
};

// Receives a compile error as a fatal error of the action at `context`.
using ActionErrorReporter = std::function<void(const ActionContext& context, const std::string& message)>;

// Turns variable and code actions into code, compiles the code and the
// argument expressions and stores constant arguments as values. False with
// the message ("COMPILATION ERROR in ...", a carriage return, the
// compiler's text) when something does not compile.
bool CompileAction(CAction& action, CodeState& state, std::string& error);

// Every action of every existing object (index order, kinds 0..11, events
// by number) or time line (moments in order); the first failure is
// reported and ends the work with false.
bool CompileObjectActions(ObjectTable& objects, CodeState& state, const ActionErrorReporter& report);
bool CompileTimeLineActions(TimeLineTable& time_lines, CodeState& state, const ActionErrorReporter& report);

// Sets every action's FunctionIndex from its function name: a script, an
// extension function or a built-in function, else -1. An action that calls
// a function that cannot be found shows "Failed to locate action function "
// and the name through `message`; it will do nothing when run.
void ResolveActionFunctions(ObjectTable& objects, TimeLineTable& time_lines, const CodeState& state,
                            const std::function<void(const std::string&)>& message);

}  // namespace vorlan
