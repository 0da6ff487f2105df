// Variable references at run time: owner and index evaluation, the stores
// behind each owner code, and the read and assignment nodes.
#include <string>

#include "base/numbers.h"
#include "code/code.h"
#include "code/code_state.h"
#include "code/exec_nodes.h"
#include "code/lexer.h"
#include "code/operators.h"
#include "runtime/instance.h"

namespace vorlan {

namespace {

struct VarRef {
  explicit VarRef(VarRefSpec s)
      : Id(s.Id),
        Position(s.Position),
        Owner(s.Owner),
        OwnerExpr(std::move(s.OwnerExpr)),
        OwnerPosition(s.OwnerPosition),
        IndexCount(s.IndexCount),
        LocalSlot(s.LocalSlot) {
    Index[0] = std::move(s.Index[0]);
    Index[1] = std::move(s.Index[1]);
  }
  int32_t Id;
  int32_t Position;
  int32_t Owner;
  ExprPtr OwnerExpr;
  int32_t OwnerPosition;
  ExprPtr Index[2];
  int32_t IndexCount;
  int32_t LocalSlot;
  uint32_t Hint = 0;
};

bool EvalIndex(ExecFrame& f, ExprNode& e, int64_t& out) {
  RValue v;
  if (!e.Eval(f, v)) return false;
  if (!v.IsReal()) return f.Fail(e.Position, "Wrong type of array index");
  const double d = v.RealUnchecked();
  // Whole indexes in range, the usual case, need no rounding.
  if (d >= 0.0 && d < kArrayRowLength) {
    const auto whole = static_cast<int32_t>(d);
    if (static_cast<double>(whole) == d) {
      out = whole;
      return true;
    }
  }
  int64_t k = RoundToInt64(d);
  if (k < 0) return f.Fail(e.Position, "Negative array index");
  if (k >= kArrayRowLength) return f.Fail(e.Position, "Array index >= 32000");
  out = k;
  return true;
}

bool EvalTarget(ExecFrame& f, VarRef& r, int32_t& owner, int32_t& index) {
  if (r.OwnerExpr) {
    RValue v;
    if (!r.OwnerExpr->Eval(f, v)) return false;
    if (!v.IsReal()) return f.Fail(r.OwnerPosition, "Wrong type of variable index");
    owner = RoundToInt(v.RealUnchecked());
  } else {
    owner = r.Owner;
  }
  index = 0;
  if (r.IndexCount > 0) {
    int64_t i;
    if (!EvalIndex(f, *r.Index[0], i)) return false;
    if (r.IndexCount > 1) {
      int64_t j;
      if (!EvalIndex(f, *r.Index[1], j)) return false;
      i = i * kArrayRowLength + j;
    }
    index = static_cast<int32_t>(i);
  }
  return true;
}

// The local variable with that id, when it was written in this execution.
RVariable* FindLocal(ExecFrame& f, const VarRef& r, int32_t owner) {
  if (!f.Locals) return nullptr;
  int32_t slot = r.OwnerExpr == nullptr && owner == owner::kLocal ? r.LocalSlot : -1;
  if (slot < 0) slot = f.Program.SlotOf(r.Id);
  if (slot >= 0) {
    RVariable& v = f.Locals->Slots[slot];
    return v.Id == LocalStore::kAbsent ? nullptr : &v;
  }
  return f.Locals->Extra.Find(r.Id);
}

RVariable& LocalForWrite(ExecFrame& f, const VarRef& r, int32_t owner) {
  LocalStore& locals = f.EnsureLocals();
  int32_t slot = r.OwnerExpr == nullptr && owner == owner::kLocal ? r.LocalSlot : -1;
  if (slot < 0) slot = f.Program.SlotOf(r.Id);
  if (slot >= 0) {
    RVariable& v = locals.Slots[slot];
    v.Id = r.Id;
    return v;
  }
  return locals.Extra.FindOrAdd(r.Id);
}

// Storage of a user variable's existing element, or null (missing, or a
// store that is not a plain list: built-in variables, instance sets).
RValue* Locate(ExecFrame& f, VarRef& r, int32_t owner, int32_t index) {
  RVariable* v = nullptr;
  CodeState& cs = f.State;
  switch (owner) {
    case owner::kLocal:
      v = FindLocal(f, r, owner);
      break;
    case owner::kUnqualified:
      if (cs.Globals.IsGlobalVar(r.Id)) {
        v = cs.Globals.List().FindCached(r.Id, r.Hint);
        break;
      }
      [[fallthrough]];
    case owner::kSelf:
      if (r.Id >= kFirstUserVariableId) v = f.Self->Locals.FindCached(r.Id, r.Hint);
      break;
    case owner::kOther:
      if (r.Id >= kFirstUserVariableId) v = f.Other->Locals.FindCached(r.Id, r.Hint);
      break;
    case owner::kGlobal:
      v = cs.Globals.List().FindCached(r.Id, r.Hint);
      break;
    default:
      return nullptr;
  }
  return v == nullptr ? nullptr : v->FindMutable(index);
}

bool ReadTarget(ExecFrame& f, VarRef& r, int32_t owner, int32_t index, RValue& out) {
  CodeState& cs = f.State;
  CInstance* inst;
  switch (owner) {
    case owner::kLocal:
    case owner::kGlobal:
      break;
    case owner::kUnqualified:
      if (cs.Globals.IsGlobalVar(r.Id)) break;
      [[fallthrough]];
    case owner::kSelf:
    case owner::kOther:
      inst = owner == owner::kOther ? f.Other : f.Self;
      if (owner == owner::kOther && cs.IsAbsentOther(inst)) return false;
      if (r.Id < kFirstUserVariableId) return cs.Builtins.Read(*inst, r.Id, index, out);
      break;
    case owner::kNoone:
      return false;
    default:
      return cs.ReadOwnedVariable(owner, r.Id, index, out);
  }
  if (const RValue* p = Locate(f, r, owner, index)) {
    out = *p;
    return true;
  }
  return false;
}

bool ReadFailed(ExecFrame& f, int32_t id, int32_t position, int32_t index, RValue& out) {
  if (f.State.TreatUninitializedAsZero) {
    out.SetReal(0.0);
    return true;
  }
  std::string message = "Unknown variable " + f.State.VariableNameOf(id);
  if (index != 0) message += " or array index out of bounds";
  return f.Fail(position, message);
}

bool ReadVar(ExecFrame& f, VarRef& r, int32_t owner, int32_t index, RValue& out) {
  if (ReadTarget(f, r, owner, index, out)) return true;
  return ReadFailed(f, r.Id, r.Position, index, out);
}

bool WriteTarget(ExecFrame& f, VarRef& r, int32_t owner, int32_t index, RValue&& value) {
  CodeState& cs = f.State;
  CInstance* inst;
  switch (owner) {
    case owner::kLocal:
      LocalForWrite(f, r, owner).Slot(index) = std::move(value);
      return true;
    case owner::kUnqualified:
      if (cs.Globals.IsGlobalVar(r.Id)) {
        cs.Globals.List().FindOrAddCached(r.Id, r.Hint).Slot(index) = std::move(value);
        return true;
      }
      [[fallthrough]];
    case owner::kSelf:
    case owner::kOther:
      inst = owner == owner::kOther ? f.Other : f.Self;
      if (owner == owner::kOther && cs.IsAbsentOther(inst)) return false;
      if (r.Id < kFirstUserVariableId) return cs.Builtins.Write(*inst, r.Id, index, value);
      inst->Locals.FindOrAddCached(r.Id, r.Hint).Slot(index) = std::move(value);
      return true;
    case owner::kGlobal:
      cs.Globals.List().FindOrAddCached(r.Id, r.Hint).Slot(index) = std::move(value);
      return true;
    case owner::kNoone:
      return false;
    default:
      return cs.WriteOwnedVariable(owner, r.Id, index, value);
  }
}

int32_t CompoundOperator(int32_t op) {
  switch (op) {
    case tok::kAddAssign: return tok::kPlus;
    case tok::kSubAssign: return tok::kMinus;
    case tok::kMulAssign: return tok::kTimes;
    case tok::kDivAssign: return tok::kSlash;
    case tok::kOrAssign: return tok::kBitOr;
    case tok::kAndAssign: return tok::kBitAnd;
    case tok::kXorAssign: return tok::kBitXor;
    default: return 0;
  }
}

// --- Reads ---------------------------------------------------------------

class GenericRead final : public ExprNode {
 public:
  explicit GenericRead(VarRefSpec spec) : ExprNode(spec.Position), r_(std::move(spec)) {}
  bool Eval(ExecFrame& f, RValue& out) override {
    int32_t owner, index;
    if (!EvalTarget(f, r_, owner, index)) return false;
    return ReadVar(f, r_, owner, index, out);
  }

 private:
  VarRef r_;
};

class LocalRead final : public ExprNode {
 public:
  LocalRead(int32_t position, int32_t id, int32_t slot) : ExprNode(position), id_(id), slot_(slot) {}
  bool Eval(ExecFrame& f, RValue& out) override {
    if (f.Locals) {
      const RVariable& v = f.Locals->Slots[slot_];
      if (v.Id != LocalStore::kAbsent) {
        out = v.Value;
        return true;
      }
    }
    return ReadFailed(f, id_, Position, 0, out);
  }
  bool IsPure() const override { return true; }
  int32_t Id() const { return id_; }
  int32_t Slot() const { return slot_; }

 private:
  int32_t id_;
  int32_t slot_;
};

// An element a[i] or a[i, j] of a `var` local with a known slot, the usual
// array in loops: no owner to evaluate, and indexes that are themselves
// locals are read straight from their slots.
class LocalElement {
 public:
  explicit LocalElement(VarRefSpec& spec) : id_(spec.Id), slot_(spec.LocalSlot), count_(spec.IndexCount) {
    for (int32_t k = 0; k < count_; ++k) {
      index_[k] = std::move(spec.Index[k]);
      auto* local = dynamic_cast<const LocalRead*>(index_[k].get());
      indexSlot_[k] = local != nullptr ? local->Slot() : -1;
    }
  }
  static bool Fits(const VarRefSpec& spec) {
    return spec.OwnerExpr == nullptr && spec.Owner == owner::kLocal && spec.LocalSlot >= 0 &&
           spec.IndexCount >= 1 && spec.IndexCount <= 2;
  }

  // As EvalTarget computes it, with the same errors.
  bool Index(ExecFrame& f, int32_t& index) {
    int64_t i;
    if (!OneIndex(f, 0, i)) return false;
    if (count_ > 1) {
      int64_t j;
      if (!OneIndex(f, 1, j)) return false;
      i = i * kArrayRowLength + j;
    }
    index = static_cast<int32_t>(i);
    return true;
  }
  RVariable* Find(ExecFrame& f) {
    if (!f.Locals) return nullptr;
    RVariable& v = f.Locals->Slots[slot_];
    return v.Id == LocalStore::kAbsent ? nullptr : &v;
  }
  RVariable& ForWrite(ExecFrame& f) {
    RVariable& v = f.EnsureLocals().Slots[slot_];
    v.Id = id_;
    return v;
  }
  int32_t Id() const { return id_; }

 private:
  bool OneIndex(ExecFrame& f, int k, int64_t& out) {
    if (indexSlot_[k] >= 0 && f.Locals) {
      const RVariable& v = f.Locals->Slots[indexSlot_[k]];
      if (v.Id != LocalStore::kAbsent && v.Value.IsReal()) {
        const double d = v.Value.RealUnchecked();
        if (d >= 0.0 && d < kArrayRowLength) {
          const auto whole = static_cast<int32_t>(d);
          if (static_cast<double>(whole) == d) {
            out = whole;
            return true;
          }
        }
      }
    }
    return EvalIndex(f, *index_[k], out);
  }

  int32_t id_;
  int32_t slot_;
  int32_t count_;
  ExprPtr index_[2];
  int32_t indexSlot_[2] = {-1, -1};
};

class LocalElementRead final : public ExprNode {
 public:
  explicit LocalElementRead(VarRefSpec spec) : ExprNode(spec.Position), e_(spec) {}
  bool Eval(ExecFrame& f, RValue& out) override {
    int32_t index;
    if (!e_.Index(f, index)) return false;
    if (RVariable* v = e_.Find(f))
      if (const RValue* p = v->Find(index)) {
        out = *p;
        return true;
      }
    return ReadFailed(f, e_.Id(), Position, index, out);
  }

 private:
  LocalElement e_;
};

// a[i, j] = value for such an element.
class LocalElementAssignment final : public StmtNode {
 public:
  LocalElementAssignment(int32_t position, VarRefSpec target, ExprPtr value)
      : StmtNode(position), e_(target), value_(std::move(value)) {}
  int Exec(ExecFrame& f, RValue&) override {
    int32_t index;
    if (!e_.Index(f, index)) return completion::kError;
    RValue v;
    if (!value_->Eval(f, v)) return completion::kError;
    e_.ForWrite(f).Slot(index) = std::move(v);
    return completion::kNormal;
  }

 private:
  LocalElement e_;
  ExprPtr value_;
};

// A user variable of the running instance (or a global one after globalvar).
class SelfRead final : public ExprNode {
 public:
  SelfRead(int32_t position, int32_t id, bool unqualified)
      : ExprNode(position), id_(id), unqualified_(unqualified) {}
  bool Eval(ExecFrame& f, RValue& out) override {
    CVariableList& list = unqualified_ && f.State.Globals.IsGlobalVar(id_) ? f.State.Globals.List()
                                                                             : f.Self->Locals;
    if (RVariable* v = list.FindCached(id_, hint_)) {
      out = v->Value;
      return true;
    }
    return ReadFailed(f, id_, Position, 0, out);
  }
  bool IsPure() const override { return true; }
  int32_t Id() const { return id_; }
  bool Unqualified() const { return unqualified_; }

 private:
  int32_t id_;
  bool unqualified_;
  uint32_t hint_ = 0;
};

class GlobalRead final : public ExprNode {
 public:
  GlobalRead(int32_t position, int32_t id) : ExprNode(position), id_(id) {}
  bool Eval(ExecFrame& f, RValue& out) override {
    if (RVariable* v = f.State.Globals.List().FindCached(id_, hint_)) {
      out = v->Value;
      return true;
    }
    return ReadFailed(f, id_, Position, 0, out);
  }
  bool IsPure() const override { return true; }
  int32_t Id() const { return id_; }

 private:
  int32_t id_;
  uint32_t hint_ = 0;
};

class ArgumentRead final : public ExprNode {
 public:
  ArgumentRead(int32_t position, int32_t slot) : ExprNode(position), slot_(slot) {}
  bool Eval(ExecFrame& f, RValue& out) override {
    out = f.State.Argument(slot_);
    return true;
  }
  bool IsPure() const override { return true; }
  int32_t Slot() const { return slot_; }

 private:
  int32_t slot_;
};

class BuiltinRead final : public ExprNode {
 public:
  BuiltinRead(int32_t position, int32_t id, bool other)
      : ExprNode(position), id_(id), other_(other) {}
  bool Eval(ExecFrame& f, RValue& out) override {
    CInstance& instance = other_ ? *f.Other : *f.Self;
    if ((!other_ || !f.State.IsAbsentOther(&instance)) && f.State.Builtins.Read(instance, id_, 0, out)) return true;
    return ReadFailed(f, id_, Position, 0, out);
  }
  bool IsPure() const override { return true; }

 private:
  int32_t id_;
  bool other_;
};

// --- Assignments ---------------------------------------------------------

class Assignment final : public StmtNode {
 public:
  Assignment(int32_t position, int32_t op, VarRefSpec target, ExprPtr value, ExprPtr appended)
      : StmtNode(position),
        binop_(CompoundOperator(op)),
        r_(std::move(target)),
        value_(std::move(value)),
        appended_(std::move(appended)) {}

  int Exec(ExecFrame& f, RValue&) override {
    int32_t owner, index;
    if (!EvalTarget(f, r_, owner, index)) return completion::kError;
    if (appended_ != nullptr && Locate(f, r_, owner, index) != nullptr) {
      // v = v + e: v exists, e cannot change any store, so reading v after
      // e gives what reading it first would.
      RValue e;
      if (!appended_->Eval(f, e)) return completion::kError;
      RValue* p = Locate(f, r_, owner, index);
      if (const char* error = ApplyBinary(tok::kPlus, *p, e)) {
        f.Fail(appended_->Position, error);
        return completion::kError;
      }
      return completion::kNormal;
    }
    RValue v;
    if (!value_->Eval(f, v)) return completion::kError;
    if (binop_ != 0) {
      if (RValue* p = Locate(f, r_, owner, index)) {
        if (binop_ == tok::kPlus && p->IsReal() && v.IsReal()) {
          p->SetReal(p->RealUnchecked() + v.RealUnchecked());
          return completion::kNormal;
        }
        if (const char* error = ApplyBinary(binop_, *p, v)) {
          f.Fail(value_->Position, error);
          return completion::kError;
        }
        return completion::kNormal;
      }
      RValue current;
      if (!ReadVar(f, r_, owner, index, current)) return completion::kError;
      if (const char* error = ApplyBinary(binop_, current, v)) {
        f.Fail(value_->Position, error);
        return completion::kError;
      }
      v = std::move(current);
    }
    if (!WriteTarget(f, r_, owner, index, std::move(v))) {
      f.Fail(Position, "Cannot assign to the variable");
      return completion::kError;
    }
    return completion::kNormal;
  }

 private:
  int32_t binop_;
  VarRef r_;
  ExprPtr value_;
  ExprPtr appended_;
};

// Assignment to a local slot, the most common target in loops.
class LocalAssignment final : public StmtNode {
 public:
  LocalAssignment(int32_t position, int32_t op, int32_t id, int32_t slot, ExprPtr value)
      : StmtNode(position), binop_(CompoundOperator(op)), id_(id), slot_(slot),
        value_(std::move(value)) {
    RValue c;
    constant_ = IsConstant(*value_, &c) && c.IsReal();
    constantValue_ = c.Real();
  }
  // As IsLocalStep describes it.
  bool Step(int32_t* slot, double* delta) const {
    if (!constant_ || (binop_ != tok::kPlus && binop_ != tok::kMinus)) return false;
    *slot = slot_;
    // x - c and x + (-c) are the same real.
    *delta = binop_ == tok::kPlus ? constantValue_ : -constantValue_;
    return true;
  }

  int Exec(ExecFrame& f, RValue&) override {
    if (constant_) {
      RVariable& var = f.EnsureLocals().Slots[slot_];
      if (var.Id != LocalStore::kAbsent && var.Value.IsReal()) {
        double c = constantValue_;
        double cur = var.Value.RealUnchecked();
        switch (binop_) {
          case tok::kPlus: var.Value.SetReal(cur + c); return completion::kNormal;
          case tok::kMinus: var.Value.SetReal(cur - c); return completion::kNormal;
          case tok::kTimes: var.Value.SetReal(cur * c); return completion::kNormal;
          case 0: var.Value.SetReal(c); return completion::kNormal;
          default: break;
        }
      }
    }
    RValue v;
    if (!value_->Eval(f, v)) return completion::kError;
    RVariable& var = f.EnsureLocals().Slots[slot_];
    if (binop_ == 0) {
      var.Id = id_;
      var.Value = std::move(v);
      return completion::kNormal;
    }
    if (var.Id == LocalStore::kAbsent) {
      RValue current;
      if (!ReadFailed(f, id_, Position, 0, current)) return completion::kError;
      if (const char* error = ApplyBinary(binop_, current, v)) {
        f.Fail(value_->Position, error);
        return completion::kError;
      }
      var.Id = id_;
      var.Value = std::move(current);
      return completion::kNormal;
    }
    RValue& cur = var.Value;
    if (binop_ == tok::kPlus && cur.IsReal() && v.IsReal()) {
      cur.SetReal(cur.RealUnchecked() + v.RealUnchecked());
      return completion::kNormal;
    }
    if (const char* error = ApplyBinary(binop_, cur, v)) {
      f.Fail(value_->Position, error);
      return completion::kError;
    }
    return completion::kNormal;
  }

 private:
  int32_t binop_;
  int32_t id_;
  int32_t slot_;
  ExprPtr value_;
  bool constant_;
  double constantValue_;
};

}  // namespace

bool IsArgumentRead(const ExprNode& e, int32_t* slot) {
  auto* a = dynamic_cast<const ArgumentRead*>(&e);
  if (a != nullptr) *slot = a->Slot();
  return a != nullptr;
}

bool IsLocalRead(const ExprNode& e, int32_t* slot, int32_t* id) {
  auto* l = dynamic_cast<const LocalRead*>(&e);
  if (l != nullptr) {
    *slot = l->Slot();
    *id = l->Id();
  }
  return l != nullptr;
}

bool IsLocalStep(const StmtNode& s, int32_t* slot, double* delta) {
  auto* a = dynamic_cast<const LocalAssignment*>(&s);
  return a != nullptr && a->Step(slot, delta);
}

bool LocalReadFailed(ExecFrame& f, int32_t id, int32_t position, RValue& out) {
  return ReadFailed(f, id, position, 0, out);
}

ExprPtr MakeVariableRead(CodeState& state, VarRefSpec spec) {
  if (spec.OwnerExpr == nullptr && spec.IndexCount == 0) {
    const int32_t id = spec.Id;
    const int32_t position = spec.Position;
    switch (spec.Owner) {
      case owner::kLocal:
        if (spec.LocalSlot >= 0) return std::make_unique<LocalRead>(position, id, spec.LocalSlot);
        break;
      case owner::kGlobal:
        return std::make_unique<GlobalRead>(position, id);
      case owner::kUnqualified:
      case owner::kSelf:
      case owner::kOther:
        if (id >= kFirstUserVariableId) {
          if (spec.Owner == owner::kOther) break;
          return std::make_unique<SelfRead>(position, id, spec.Owner == owner::kUnqualified);
        }
        // Through `other`, only argument0 has always been read straight from
        // its slot; the others keep the checks of a built-in read there.
        if (id >= builtin_id::kArgument0 && id <= builtin_id::kArgument15 &&
            (spec.Owner != owner::kOther || id == builtin_id::kArgument0) &&
            state.Builtins.At(id).Getter == StandardArgumentGetter(id - builtin_id::kArgument0))
          return std::make_unique<ArgumentRead>(position, id - builtin_id::kArgument0);
        if (id < state.Builtins.Count())
          return std::make_unique<BuiltinRead>(position, id, spec.Owner == owner::kOther);
        break;
      default:
        break;
    }
  }
  if (LocalElement::Fits(spec)) return std::make_unique<LocalElementRead>(std::move(spec));
  return std::make_unique<GenericRead>(std::move(spec));
}

StmtPtr MakeAssignment(CodeState& state, int32_t position, int32_t op, VarRefSpec target,
                       ExprPtr value, ExprPtr appended) {
  if (target.OwnerExpr == nullptr && target.IndexCount == 0 && target.Owner == owner::kLocal &&
      target.LocalSlot >= 0 && appended == nullptr)
    return std::make_unique<LocalAssignment>(position, op, target.Id, target.LocalSlot,
                                             std::move(value));
  if (LocalElement::Fits(target) && CompoundOperator(op) == 0 && appended == nullptr)
    return std::make_unique<LocalElementAssignment>(position, std::move(target), std::move(value));
  return std::make_unique<Assignment>(position, op, std::move(target), std::move(value),
                                      std::move(appended));
}

}  // namespace vorlan
