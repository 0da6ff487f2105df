// Statement nodes.
#include <string>

#include "base/numbers.h"
#include "code/code.h"
#include "code/code_state.h"
#include "code/exec_nodes.h"
#include "code/lexer.h"
#include "code/operators.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

inline int Condition(ExecFrame& f, ExprNode& e) { return e.Cond(f); }

// False (with the error reported) once a limited run has used up its loop
// iterations.
inline bool NextIteration(ExecFrame& f, int32_t position) {
  if (f.State.NextIteration()) return true;
  f.Fail(position, "Loop limit reached.");
  return false;
}

class Block final : public StmtNode {
 public:
  Block(int32_t position, std::vector<StmtPtr> statements)
      : StmtNode(position), statements_(std::move(statements)) {}
  int Exec(ExecFrame& f, RValue& result) override {
    for (const StmtPtr& s : statements_) {
      int code = s->Exec(f, result);
      if (code != completion::kNormal) return code;
    }
    return completion::kNormal;
  }

 private:
  std::vector<StmtPtr> statements_;
};

class CallStatement final : public StmtNode {
 public:
  explicit CallStatement(ExprPtr call) : StmtNode(call->Position), call_(std::move(call)) {}
  int Exec(ExecFrame& f, RValue&) override {
    RValue discarded;
    return call_->Eval(f, discarded) ? completion::kNormal : completion::kError;
  }

 private:
  ExprPtr call_;
};

class If final : public StmtNode {
 public:
  If(int32_t position, ExprPtr condition, StmtPtr then, StmtPtr otherwise)
      : StmtNode(position), condition_(std::move(condition)), then_(std::move(then)),
        otherwise_(std::move(otherwise)) {}
  int Exec(ExecFrame& f, RValue& result) override {
    switch (Condition(f, *condition_)) {
      case 1: return then_->Exec(f, result);
      case 0: return otherwise_ ? otherwise_->Exec(f, result) : completion::kNormal;
      case 2: f.Fail(condition_->Position, "Expression expected"); return completion::kError;
      default: return completion::kError;
    }
  }

 private:
  ExprPtr condition_;
  StmtPtr then_;
  StmtPtr otherwise_;
};

class While final : public StmtNode {
 public:
  While(int32_t position, ExprPtr condition, StmtPtr body)
      : StmtNode(position), condition_(std::move(condition)), body_(std::move(body)) {}
  int Exec(ExecFrame& f, RValue& result) override {
    for (;;) {
      int c = Condition(f, *condition_);
      if (c == 0) return completion::kNormal;
      if (c < 0) return completion::kError;
      if (c == 2) {
        f.Fail(condition_->Position, "Boolean expression expected");
        return completion::kError;
      }
      if (!NextIteration(f, Position)) return completion::kError;
      int code = body_->Exec(f, result);
      if (code == completion::kBreak) return completion::kNormal;
      if (code != completion::kNormal && code != completion::kContinue) return code;
    }
  }

 private:
  ExprPtr condition_;
  StmtPtr body_;
};

class Do final : public StmtNode {
 public:
  Do(int32_t position, StmtPtr body, ExprPtr condition)
      : StmtNode(position), body_(std::move(body)), condition_(std::move(condition)) {}
  int Exec(ExecFrame& f, RValue& result) override {
    for (;;) {
      if (!NextIteration(f, Position)) return completion::kError;
      int code = body_->Exec(f, result);
      if (code == completion::kBreak) return completion::kNormal;
      if (code != completion::kNormal && code != completion::kContinue) return code;
      int c = Condition(f, *condition_);
      if (c == 1) return completion::kNormal;
      if (c < 0) return completion::kError;
      if (c == 2) {
        f.Fail(condition_->Position, "Boolean expression expected");
        return completion::kError;
      }
    }
  }

 private:
  StmtPtr body_;
  ExprPtr condition_;
};

class For final : public StmtNode {
 public:
  For(int32_t position, StmtPtr init, ExprPtr condition, StmtPtr step, StmtPtr body)
      : StmtNode(position), init_(std::move(init)), condition_(std::move(condition)),
        step_(std::move(step)), body_(std::move(body)) {}
  int Exec(ExecFrame& f, RValue& result) override {
    RValue scratch;
    int code = init_->Exec(f, scratch);
    if (code != completion::kNormal) return code;
    for (;;) {
      int c = Condition(f, *condition_);
      if (c == 0) return completion::kNormal;
      if (c < 0) return completion::kError;
      if (c == 2) {
        f.Fail(condition_->Position, "Expression expected");
        return completion::kError;
      }
      if (!NextIteration(f, Position)) return completion::kError;
      code = body_->Exec(f, result);
      if (code == completion::kBreak) return completion::kNormal;
      if (code != completion::kNormal && code != completion::kContinue) return code;
      code = step_->Exec(f, scratch);
      if (code != completion::kNormal) return code;
    }
  }

 private:
  StmtPtr init_;
  ExprPtr condition_;
  StmtPtr step_;
  StmtPtr body_;
};

// A for loop that counts with a `var` local: `for (...; i < n; i += c)`.
// While the counter holds a real, the test and the step are done here on
// its slot; otherwise the general nodes do them, with their errors.
class CountingFor final : public StmtNode {
 public:
  CountingFor(int32_t position, StmtPtr init, ExprPtr condition, StmtPtr step, StmtPtr body, int32_t slot,
              int32_t op, double limit, double delta)
      : StmtNode(position), init_(std::move(init)), condition_(std::move(condition)),
        step_(std::move(step)), body_(std::move(body)), slot_(slot), op_(op), limit_(limit),
        delta_(delta) {}
  int Exec(ExecFrame& f, RValue& result) override {
    RValue scratch;
    int code = init_->Exec(f, scratch);
    if (code != completion::kNormal) return code;
    for (;;) {
      RVariable* counter = Counter(f);
      int c = counter != nullptr ? Test(counter->Value.RealUnchecked()) : condition_->Cond(f);
      if (c == 0) return completion::kNormal;
      if (c < 0) return completion::kError;
      if (c == 2) {
        f.Fail(condition_->Position, "Expression expected");
        return completion::kError;
      }
      if (!NextIteration(f, Position)) return completion::kError;
      code = body_->Exec(f, result);
      if (code == completion::kBreak) return completion::kNormal;
      if (code != completion::kNormal && code != completion::kContinue) return code;
      if ((counter = Counter(f)) != nullptr) {
        counter->Value.SetReal(counter->Value.RealUnchecked() + delta_);
      } else {
        code = step_->Exec(f, scratch);
        if (code != completion::kNormal) return code;
      }
    }
  }

 private:
  RVariable* Counter(ExecFrame& f) const {
    if (!f.Locals) return nullptr;
    RVariable& v = f.Locals->Slots[slot_];
    return v.Id != LocalStore::kAbsent && v.Value.IsReal() ? &v : nullptr;
  }
  // The comparisons as the operators compute them.
  int Test(double a) const {
    const double d = a - limit_;
    switch (op_) {
      case tok::kLess: return d < -kCompareEpsilon ? 1 : 0;
      case tok::kLessEqual: return d <= kCompareEpsilon ? 1 : 0;
      case tok::kGreater: return d > kCompareEpsilon ? 1 : 0;
      case tok::kGreaterEqual: return d >= -kCompareEpsilon ? 1 : 0;
      default: return (d < -kCompareEpsilon || d > kCompareEpsilon) ? 1 : 0;
    }
  }

  StmtPtr init_;
  ExprPtr condition_;
  StmtPtr step_;
  StmtPtr body_;
  int32_t slot_;
  int32_t op_;
  double limit_;
  double delta_;
};

class Repeat final : public StmtNode {
 public:
  Repeat(int32_t position, ExprPtr count, StmtPtr body)
      : StmtNode(position), count_(std::move(count)), body_(std::move(body)) {}
  int Exec(ExecFrame& f, RValue& result) override {
    RValue v;
    if (!count_->Eval(f, v)) return completion::kError;
    if (!v.IsReal()) {
      f.Fail(count_->Position, "Repeat count must be a number");
      return completion::kError;
    }
    int64_t n = RoundToInt64(v.RealUnchecked());
    for (int64_t i = 0; i < n; ++i) {
      if (!NextIteration(f, Position)) return completion::kError;
      int code = body_->Exec(f, result);
      if (code == completion::kBreak) return completion::kNormal;
      if (code != completion::kNormal && code != completion::kContinue) return code;
    }
    return completion::kNormal;
  }

 private:
  ExprPtr count_;
  StmtPtr body_;
};

class With final : public StmtNode {
 public:
  With(int32_t position, ExprPtr owner, StmtPtr body)
      : StmtNode(position), owner_(std::move(owner)), body_(std::move(body)) {}

  int Exec(ExecFrame& f, RValue& result) override {
    RValue v;
    if (!owner_->Eval(f, v)) return completion::kError;
    if (!v.IsReal()) {
      f.Fail(owner_->Position, "Object id expected");
      return completion::kError;
    }
    int32_t o = RoundToInt(v.RealUnchecked());
    switch (o) {
      case owner::kSelf:
      case owner::kUnqualified:
        return RunOnce(f, f.Self, result);
      case owner::kOther:
        return RunOnce(f, f.Other, result);
      case owner::kNoone:
        return completion::kNormal;
      case owner::kGlobal:
        f.Fail(owner_->Position, "Cannot use global in with statement.");
        return completion::kError;
      case owner::kLocal:
        f.Fail(owner_->Position, "Cannot use local in with statement.");
        return completion::kError;
      default:
        break;
    }
    CInstanceDirectory& instances = f.State.runner().Instances();
    if (o >= kFirstInstanceId) {
      CInstance* inst = instances.FindActive(o);
      return inst == nullptr ? completion::kNormal : RunOnce(f, inst, result);
    }
    if (o != owner::kAll && o < 0) return completion::kNormal;
    // The instances as they are now; those destroyed or deactivated by the
    // body before their turn are skipped, new ones are not visited.
    CodeState::InstanceBuffer buffer(f.State);
    std::vector<CInstance*>& list = buffer.List();
    instances.Snapshot(o, list);
    CInstance* const savedSelf = f.Self;
    CInstance* const savedOther = f.Other;
    int code = completion::kNormal;
    for (CInstance* inst : list) {
      if (!inst->Active()) continue;
      f.Self = inst;
      f.Other = savedSelf;
      code = body_->Exec(f, result);
      if (code == completion::kNormal || code == completion::kContinue) continue;
      if (code == completion::kBreak) code = completion::kNormal;
      break;
    }
    if (code == completion::kContinue) code = completion::kNormal;
    f.Self = savedSelf;
    f.Other = savedOther;
    return code;
  }

 private:
  int RunOnce(ExecFrame& f, CInstance* inst, RValue& result) {
    CInstance* const savedSelf = f.Self;
    CInstance* const savedOther = f.Other;
    f.Self = inst;
    f.Other = savedSelf;
    int code = body_->Exec(f, result);
    f.Self = savedSelf;
    f.Other = savedOther;
    return code == completion::kContinue ? completion::kNormal : code;
  }

  ExprPtr owner_;
  StmtPtr body_;
};

class Switch final : public StmtNode {
 public:
  Switch(int32_t position, ExprPtr value, std::vector<SwitchItem> items)
      : StmtNode(position), value_(std::move(value)), items_(std::move(items)) {}
  int Exec(ExecFrame& f, RValue& result) override {
    RValue v;
    if (!value_->Eval(f, v)) return completion::kError;
    size_t start = items_.size();
    for (size_t i = 0; i < items_.size(); ++i) {
      const SwitchItem& item = items_[i];
      if (item.Type == SwitchItem::kDefault) {
        start = i + 1;
        break;
      }
      if (item.Type != SwitchItem::kCase) continue;
      RValue w;
      if (!item.Label->Eval(f, w)) return completion::kError;
      if (v.ExactlyEquals(w)) {
        start = i + 1;
        break;
      }
    }
    for (size_t i = start; i < items_.size(); ++i) {
      const SwitchItem& item = items_[i];
      if (item.Type != SwitchItem::kStatement) continue;
      int code = item.Statement->Exec(f, result);
      if (code == completion::kBreak) return completion::kNormal;
      if (code != completion::kNormal) return code;
    }
    return completion::kNormal;
  }

 private:
  ExprPtr value_;
  std::vector<SwitchItem> items_;
};

class Return final : public StmtNode {
 public:
  Return(int32_t position, ExprPtr value) : StmtNode(position), value_(std::move(value)) {}
  int Exec(ExecFrame& f, RValue& result) override {
    return value_->Eval(f, result) ? completion::kExit : completion::kError;
  }

 private:
  ExprPtr value_;
};

class Jump final : public StmtNode {
 public:
  Jump(int32_t position, int code) : StmtNode(position), code_(code) {}
  int Exec(ExecFrame&, RValue&) override { return code_; }

 private:
  int code_;
};

class GlobalVar final : public StmtNode {
 public:
  GlobalVar(int32_t position, std::vector<int32_t> ids) : StmtNode(position), ids_(std::move(ids)) {}
  int Exec(ExecFrame& f, RValue&) override {
    for (int32_t id : ids_) f.State.Globals.MarkGlobalVar(id);
    return completion::kNormal;
  }

 private:
  std::vector<int32_t> ids_;
};

class BadStatement final : public StmtNode {
 public:
  BadStatement(int32_t position, const char* message) : StmtNode(position), message_(message) {}
  int Exec(ExecFrame& f, RValue&) override {
    f.Fail(Position, message_);
    return completion::kError;
  }

 private:
  const char* message_;
};

}  // namespace

StmtPtr MakeBlock(int32_t position, std::vector<StmtPtr> statements) {
  // A block of one statement completes as that statement does.
  if (statements.size() == 1) return std::move(statements[0]);
  return std::make_unique<Block>(position, std::move(statements));
}
StmtPtr MakeCallStatement(ExprPtr call) { return std::make_unique<CallStatement>(std::move(call)); }
StmtPtr MakeIf(int32_t position, ExprPtr condition, StmtPtr then, StmtPtr otherwise) {
  return std::make_unique<If>(position, std::move(condition), std::move(then), std::move(otherwise));
}
StmtPtr MakeWhile(int32_t position, ExprPtr condition, StmtPtr body) {
  return std::make_unique<While>(position, std::move(condition), std::move(body));
}
StmtPtr MakeDo(int32_t position, StmtPtr body, ExprPtr condition) {
  return std::make_unique<Do>(position, std::move(body), std::move(condition));
}
StmtPtr MakeFor(int32_t position, StmtPtr init, ExprPtr condition, StmtPtr step, StmtPtr body) {
  int32_t testSlot, op, stepSlot;
  double limit, delta;
  if (IsLocalCompare(*condition, &testSlot, &op, &limit) && IsLocalStep(*step, &stepSlot, &delta) &&
      testSlot == stepSlot)
    return std::make_unique<CountingFor>(position, std::move(init), std::move(condition), std::move(step),
                                         std::move(body), testSlot, op, limit, delta);
  return std::make_unique<For>(position, std::move(init), std::move(condition), std::move(step),
                               std::move(body));
}
StmtPtr MakeRepeat(int32_t position, ExprPtr count, StmtPtr body) {
  return std::make_unique<Repeat>(position, std::move(count), std::move(body));
}
StmtPtr MakeWith(int32_t position, ExprPtr owner, StmtPtr body) {
  return std::make_unique<With>(position, std::move(owner), std::move(body));
}
StmtPtr MakeSwitch(int32_t position, ExprPtr value, std::vector<SwitchItem> items) {
  return std::make_unique<Switch>(position, std::move(value), std::move(items));
}
StmtPtr MakeReturn(int32_t position, ExprPtr value) {
  return std::make_unique<Return>(position, std::move(value));
}
StmtPtr MakeJump(int32_t position, int code) { return std::make_unique<Jump>(position, code); }
StmtPtr MakeGlobalVar(int32_t position, std::vector<int32_t> ids) {
  return std::make_unique<GlobalVar>(position, std::move(ids));
}
StmtPtr MakeNothing(int32_t position) { return std::make_unique<Jump>(position, completion::kNormal); }
StmtPtr MakeBadStatement(int32_t position, const char* message) {
  return std::make_unique<BadStatement>(position, message);
}

}  // namespace vorlan
