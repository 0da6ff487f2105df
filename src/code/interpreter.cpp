// Running compiled code: executions, script calls and error reporting.
#include <utility>

#include "code/code.h"
#include "code/code_state.h"
#include "code/compiled_code.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

// Placement new builds the store inside localSpace_, so its destructor has to be called
// explicitly.
void ExecFrame::MakeLocals() {
  Locals = ::new (static_cast<void*>(localSpace_)) LocalStore(Program.LocalIds.size());
}

// Returning false lets evaluation code record an error and signal failure in a single return
// statement.
bool ExecFrame::Fail(int32_t position, const char* message) {
  State.ReportCodeError(Code, position, message);
  return false;
}

bool ExecFrame::Fail(int32_t position, const std::string& message) {
  State.ReportCodeError(Code, position, message);
  return false;
}

// The order of the checks matters. A constant needs no instances, so it is answered before the
// null check, and an empty program succeeds before any nesting is entered. In that last case
// result keeps whatever the caller put there.
[[gnu::always_inline]] inline bool CodeState::Run(CInstance* self, CInstance* other, CCode& code, RValue& result) {
  ClearError();
  if (!code.Compiled) {
    ReportCodeError(code, 1, "Internal Error: Executing non-compiled code.");
    return false;
  }
  if (code.CodeKind == code_kind::kConstant) {
    result = code.ConstValue;
    return true;
  }
  if (self == nullptr || other == nullptr) {
    ReportCodeError(code, 1, "Internal Error: Executing code for nil instance.");
    return false;
  }
  const CompiledCode& program = *code.Executable();
  if (program.EmptyProgram) return true;
  if (!EnterNesting()) {
    ReportCodeError(code, 1, "Recursion too deep.");
    return false;
  }
  ExecFrame frame(self, other, *this, code, program);
  int completionCode;
  if (program.Expr) {
    // Expressions yield a bool and bodies a code; both end up as one code in which only -1 means
    // failure.
    completionCode = program.Expr->Eval(frame, result) ? 0 : -1;
  } else if (program.Body) {
    completionCode = program.Body->Exec(frame, result);
  } else {
    frame.Fail(1, "This is not a program.");
    completionCode = -1;
  }
  // Pairs with the successful EnterNesting above; a return added between the two would skip it.
  LeaveNesting();
  return completionCode != -1;
}

bool CodeState::Execute(CInstance* self, CInstance* other, CCode& code, RValue& result) {
  return Run(self, other, code, result);
}

void CodeState::ExecuteOrReport(CInstance* self, CInstance* other, CCode& code, RValue& result) {
  if (Execute(self, other, code, result)) return;
  runner_.ShowRuntimeError(LastErrorText(), false);
  ClearError();
}

// The error is not cleared here, so the caller can still read its text after getting "ERROR".
void CodeState::EvaluateOrError(CInstance* self, CInstance* other, CCode& code, RValue& result) {
  if (!Execute(self, other, code, result)) result = RValue::String("ERROR");
}

void CodeState::EvaluateWithoutOther(CInstance* self, CCode& code, RValue& result) {
  // Functions still get an instance to pass on; only variables through it
  // are refused.
  CInstance absent(runner_, 0, 0);
  // The old value is put back afterwards, so nested calls restore the outer marker and
  // absentOther_ does not keep pointing at this local instance.
  const CInstance* saved = absentOther_;
  absentOther_ = &absent;
  EvaluateOrError(self, &absent, code, result);
  absentOther_ = saved;
}

const RValue ArgumentFrame::kZero;

bool CodeState::CallScript(int32_t index, CInstance& self, CInstance& other, ArgumentFrame& args,
                           RValue& result) {
  CScript* script = Scripts.ScriptAt(index);
  if (script == nullptr || script->Code == nullptr) return false;
  ArgumentFrame* previous = EnterArguments(args);
  // Run leaves result untouched for an empty program, so this preset is what makes an empty script
  // return 0.
  result.SetReal(0.0);
  bool ok = Run(&self, &other, *script->Code, result);
  if (!ok) {
    result = RValue::String("ERROR");
    PrefixLastError("In script " + script->Name + ":\r");
  }
  LeaveArguments(previous);
  return ok;
}

bool CodeState::CallScript(int32_t index, CInstance& self, CInstance& other, RValue* args,
                           int32_t argc, RValue& result) {
  ArgumentFrame frame;
  frame.Take(args, argc);
  return CallScript(index, self, other, frame, result);
}

}  // namespace vorlan
