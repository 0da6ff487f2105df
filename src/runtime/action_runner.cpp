/*
 * Walks an action list by index: each step runs or skips one whole construct and returns the index
 * after it, or an end mark that unwinds the list. Blocks, repeats and questions recurse through
 * the same two entry points, so they nest freely. Every running list has a frame on the C++ stack,
 * linked to the one below, which lets a retirement find and stop it. Retired actions are kept
 * until the outermost list has finished, because callers further up the stack may still be using
 * them.
 */
#include "runtime/action_runner.h"

#include "base/numbers.h"
#include "code/code.h"
#include "code/code_state.h"
#include "resources/action.h"
#include "resources/time_line.h"
#include "runtime/event_system.h"
#include "runtime/game_loop.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

// One running list. Frames link downwards through the C++ stack, so
// running a list allocates nothing.
struct CActionRunner::Frame {
  // May point to a destroyed event once retired is set, so test Stopped before using it.
  const CEvent* event;
  CInstance* self;
  CInstance* other;
  bool retired;
  Frame* below;

  // Only read while the list is not retired.
  int32_t Count() const { return event->ActionCount(); }
  const CAction& At(int32_t i) const { return *event->Actions[static_cast<size_t>(i)]; }
};

// Defined here because the header only declares CAction, and destroying the retired actions needs
// the full type.
CActionRunner::~CActionRunner() = default;

bool CActionRunner::Stopped(const Frame& f) const {
  // A room request stops every running list, nested ones included, whereas retirement stops only
  // the lists of that event.
  return f.retired || runner_.Loop().RoomRequest() != room_request::kNone;
}

void CActionRunner::ExecuteActions(const CEvent& event, CInstance& self, CInstance& other) {
  Frame f{&event, &self, &other, false, top_};
  top_ = &f;
  ++depth_;
  int32_t i = 0;
  while (!Stopped(f) && i < f.Count()) i = ExecuteAt(f, i);
  top_ = f.below;
  --depth_;
  // Only the outermost list frees, since an outer action may still be in the middle of its call.
  if (depth_ == 0 && !retired_.empty()) FreeRetired();
}

int32_t CActionRunner::ExecuteAt(Frame& f, int32_t i) {
  // An index past the list also becomes kEnd, so a question or repeat standing last with nothing
  // after it simply ends the list.
  if (Stopped(f) || i < 0 || i >= f.Count()) return kEnd;
  const CAction& a = f.At(i);
  int32_t next;
  if (a.Kind == action_kind::kBeginBlock)
    next = ExecuteBlock(f, i);
  else if (a.Kind == action_kind::kRepeat)
    next = ExecuteRepeat(f, i);
  else if (a.IsQuestion)
    next = ExecuteQuestion(f, i);
  else
    next = ExecuteNormal(f, i);
  return Stopped(f) ? kEnd : next;
}

// Passes over one construct without running it. With a question at 3 and a block from 4 to 7,
// skipping from 3 skips the block as well and returns 8.
int32_t CActionRunner::SkipAt(Frame& f, int32_t i) {
  if (i < 0 || i >= f.Count()) return kEnd;
  const CAction& a = f.At(i);
  if (a.Kind == action_kind::kBeginBlock) {
    int32_t j = i + 1;
    while (j < f.Count() && f.At(j).Kind != action_kind::kEndBlock) {
      j = SkipAt(f, j);
      if (j == kEnd) return kEnd;
    }
    return j + 1;
  }
  if (a.IsQuestion || a.Kind == action_kind::kRepeat) return SkipAt(f, i + 1);
  return i + 1;
}

int32_t CActionRunner::ExecuteNormal(Frame& f, int32_t i) {
  runner_.Events().Context().Action = i;
  const CAction& a = f.At(i);
  if (a.Kind == action_kind::kExit) return kEnd;
  // An else that belongs to a question is consumed by ExecuteQuestion; one met here has no effect.
  if (a.Kind == action_kind::kEndBlock || a.Kind == action_kind::kElse) return i + 1;
  if (!a.UsesAppliesTo || a.AppliesTo == -1) {
    RunAction(a, *f.self, *f.other);
  } else if (a.AppliesTo == -2) {
    // Applied to other, the two instances swap roles.
    RunAction(a, *f.other, *f.self);
  } else if (a.AppliesTo >= 0) {
    // The instances as they are now: the action may create, destroy or
    // deactivate instances, or free its own list.
    CodeState::InstanceBuffer buffer(runner_.Code());
    std::vector<CInstance*>& list = buffer.List();
    runner_.Instances().Snapshot(a.AppliesTo, list);
    for (CInstance* inst : list) {
      // An earlier instance's run may have retired this list or asked for another room. The action
      // itself is still alive then, because retiring only moves its ownership.
      if (Stopped(f)) return kEnd;
      if (inst->Active()) RunAction(a, *inst, *f.other);
    }
  }
  return i + 1;
}

int32_t CActionRunner::ExecuteQuestion(Frame& f, int32_t i) {
  runner_.Events().Context().Action = i;
  const CAction& a = f.At(i);
  // For an object, every active instance must agree and the first false answer ends the asking.
  // With no instances the answer stays true.
  bool truth = true;
  if (!a.UsesAppliesTo || a.AppliesTo == -1) {
    truth = RunAction(a, *f.self, *f.other);
  } else if (a.AppliesTo == -2) {
    truth = RunAction(a, *f.other, *f.self);
  } else if (a.AppliesTo >= 0) {
    CodeState::InstanceBuffer buffer(runner_.Code());
    std::vector<CInstance*>& list = buffer.List();
    runner_.Instances().Snapshot(a.AppliesTo, list);
    for (CInstance* inst : list) {
      if (Stopped(f)) return kEnd;
      if (inst->Active() && !RunAction(a, *inst, *f.other)) {
        truth = false;
        break;
      }
    }
  }
  if (Stopped(f)) return kEnd;
  // With a question at 2, an action at 3, an else at 4 and an action at 5, true runs 3 and skips
  // 5, false skips 3 and runs 5, and both continue at 6.
  int32_t next = truth ? ExecuteAt(f, i + 1) : SkipAt(f, i + 1);
  if (Stopped(f)) return kEnd;
  if (next >= 0 && next < f.Count() && f.At(next).Kind == action_kind::kElse)
    next = truth ? SkipAt(f, next + 1) : ExecuteAt(f, next + 1);
  return Stopped(f) ? kEnd : next;
}

int32_t CActionRunner::ExecuteBlock(Frame& f, int32_t i) {
  int32_t j = i + 1;
  while (j < f.Count() && f.At(j).Kind != action_kind::kEndBlock) {
    j = ExecuteAt(f, j);
    // An exit inside a block ends the whole list, not just the block.
    if (j == kEnd || Stopped(f)) return kEnd;
  }
  return j + 1;
}

namespace {

// The value of argument k: stored constant or compiled expression.
void EvaluateArgument(CodeState& code, const CAction& a, int32_t k, CInstance& self, CInstance& other,
                      RValue& out) {
  CCode* compiled = a.ArgumentCodes[static_cast<size_t>(k)].get();
  if (a.ArgumentKinds[static_cast<size_t>(k)] == argument_kind::kConstant || compiled == nullptr) {
    out = a.ArgumentValues[static_cast<size_t>(k)];
    return;
  }
  out.SetReal(0.0);
  code.ExecuteOrReport(&self, &other, *compiled, out);
}

// The limit is 0.5 and not zero, so 0.4 is false; a value that is not a number is false too.
bool Truth(const RValue& v) { return v.IsReal() && v.Real() >= 0.5; }

}  // namespace

int32_t CActionRunner::ExecuteRepeat(Frame& f, int32_t i) {
  runner_.Events().Context().Action = i;
  const CAction& a = f.At(i);
  RValue count;
  if (a.ArgumentCount > 0) EvaluateArgument(runner_.Code(), a, 0, *f.self, *f.other, count);
  if (Stopped(f)) return kEnd;
  // The count is worked out once, before the first round, so the body cannot change it. Below 1
  // the body is skipped.
  int64_t n = RoundToInt64(count.Real());
  if (n < 1) return SkipAt(f, i + 1);
  for (int64_t k = 0; k < n; ++k)
    if (ExecuteAt(f, i + 1) == kEnd || Stopped(f)) return kEnd;
  // The index after the body is found by skipping it once more: with a repeat at 4 and a block
  // from 5 to 8, each round starts at 5 and the list continues at 9.
  return SkipAt(f, i + 1);
}

bool CActionRunner::RunAction(const CAction& a, CInstance& self, CInstance& other) {
  CodeState& code = runner_.Code();
  const bool relative = a.MayBeRelative && a.Relative;
  // Limited to 0 through kMaxActionArguments, which keeps the loops below inside their argument
  // arrays.
  const int32_t argc = a.ArgumentCount < 0 ? 0 : a.ArgumentCount > kMaxActionArguments ? kMaxActionArguments
                                                                                         : a.ArgumentCount;
  if (a.ExecuteKind == execute_kind::kFunction) {
    argumentRelative_ = relative;
    RValue args[kMaxArguments];
    for (int32_t k = 0; k < argc; ++k) EvaluateArgument(code, a, k, self, other, args[k]);
    RValue result;
    const int32_t index = a.FunctionIndex;
    // One number selects among three kinds of function. The ranges are tested from the highest
    // start downwards, and the start is subtracted to get the index within its own range.
    if (index >= kFirstExtensionFunctionId) {
      if (code.Extensions != nullptr &&
          !code.Extensions->CallExtensionFunction(index - kFirstExtensionFunctionId, self, other, result, args,
                                                   argc)) {
        runner_.ShowRuntimeError(code.LastErrorText(), false);
        code.ClearError();
      }
    } else if (index >= kFirstScriptFunctionId) {
      // A script call that returns false without a recorded error is not reported.
      if (!code.CallScript(index - kFirstScriptFunctionId, self, other, args, argc, result) && code.ErrorRecorded()) {
        runner_.ShowRuntimeError(code.LastErrorText(), false);
        code.ClearError();
      }
    } else if (index >= 0 && index < code.Functions.Count()) {
      const RBuiltinFunction& fn = code.Functions.At(index);
      if (fn.Implementation == nullptr)
        runner_.ShowRuntimeError("Function " + fn.Name + " is not implemented yet.", false);
      else
        fn.Implementation(self, other, argc, result, args);
    }
    // Comparing with Not flips the answer when Not is set.
    return Truth(result) != a.Not;
  }
  if (a.ExecuteKind == execute_kind::kCode) {
    RValue result;
    if (a.Code != nullptr) {
      const bool savedRelative = argumentRelative_;
      RValue saved[kMaxActionArguments];
      // Script arguments are shared state, and this code may run inside a script that is still
      // using its own. They are saved here and put back afterwards, as is the relative flag.
      for (int32_t k = 0; k < argc; ++k) saved[k] = code.Argument(k);
      argumentRelative_ = relative;
      for (int32_t k = 0; k < argc; ++k) {
        RValue v;
        EvaluateArgument(code, a, k, self, other, v);
        code.SetArgument(k, v);
      }
      code.ExecuteOrReport(&self, &other, *a.Code, result);
      for (int32_t k = 0; k < argc; ++k) code.SetArgument(k, saved[k]);
      argumentRelative_ = savedRelative;
    }
    return Truth(result) != a.Not;
  }
  // An action that runs nothing counts as false, so Not makes it true.
  return a.Not;
}

void CActionRunner::Retire(CEvent& event) {
  // The whole chain is searched, because the same event can be running at several depths.
  for (Frame* f = top_; f != nullptr; f = f->below)
    if (f->event == &event) f->retired = true;
  // Moving the owning pointers leaves the actions at their addresses, so references held by
  // running calls stay valid.
  for (auto& action : event.Actions) retired_.push_back(std::move(action));
  event.Actions.clear();
  if (depth_ == 0) FreeRetired();
}

// Only empties the moments; removing them from the time line is left to the caller.
void CActionRunner::Retire(CTimeLine& timeLine) {
  for (auto& moment : timeLine.Moments)
    if (moment) Retire(*moment);
}

void CActionRunner::FreeRetired() { retired_.clear(); }

}  // namespace vorlan
