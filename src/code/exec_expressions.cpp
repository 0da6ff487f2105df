// Expression nodes: constants, operators and calls.
#include <memory>
#include <new>
#include <string>

#include "code/code.h"
#include "code/code_state.h"
#include "code/exec_nodes.h"
#include "code/function_registry.h"
#include "code/lexer.h"
#include "code/operators.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

// Eval copies the value out, so a parent node that computes its result in place in out does not
// change the constant for the next run.
class Constant final : public ExprNode {
 public:
  Constant(int32_t position, const RValue& value) : ExprNode(position), value_(value) {}
  bool Eval(ExecFrame&, RValue& out) override {
    out = value_;
    return true;
  }
  bool IsPure() const override { return true; }
  const RValue& Value() const { return value_; }

 private:
  RValue value_;
};

// Puts off an error found while building the tree until the expression is really evaluated; code
// that never reaches it runs normally. Only the pointer to the message is kept, so the text must
// outlive the node, as a string literal does.
class BadExpression final : public ExprNode {
 public:
  BadExpression(int32_t position, const char* message) : ExprNode(position), message_(message) {}
  bool Eval(ExecFrame& f, RValue&) override { return f.Fail(Position, message_); }

 private:
  const char* message_;
};

class Unary final : public ExprNode {
 public:
  Unary(int32_t position, int32_t op, ExprPtr operand)
      : ExprNode(position), op_(op), operand_(std::move(operand)) {}
  // The operand is evaluated into out and the operator then changes out in place. Negating a real
  // is done here directly; other operators and non-real values go through ApplyUnary, whose error
  // is reported at the operand's position.
  bool Eval(ExecFrame& f, RValue& out) override {
    if (!operand_->Eval(f, out)) return false;
    if (op_ == tok::kMinus && out.IsReal()) {
      out.SetReal(-out.RealUnchecked());
      return true;
    }
    if (const char* error = ApplyUnary(op_, out)) return f.Fail(operand_->Position, error);
    return true;
  }

 private:
  int32_t op_;
  ExprPtr operand_;
};

// Both-real forms of the operators that have one without a failure case.
template <int32_t Op>
inline bool RealOp(double a, double b, double& r) {
  // Op is known at compile time, so each instantiation keeps a single branch. A false result means
  // there is no both-real answer here; r is then unset and the caller must fall back to
  // ApplyBinary with its operands unchanged. And and or take a real from 0.5 up as true.
  if constexpr (Op == tok::kPlus) r = a + b;
  else if constexpr (Op == tok::kMinus) r = a - b;
  else if constexpr (Op == tok::kTimes) r = a * b;
  else if constexpr (Op == tok::kSlash) {
    // A zero divisor is left to ApplyBinary, which decides what happens and supplies the message.
    if (b == 0.0) return false;
    r = a / b;
  } else if constexpr (Op == tok::kLess) r = (a - b) < -kCompareEpsilon ? 1.0 : 0.0;
  else if constexpr (Op == tok::kLessEqual) r = (a - b) <= kCompareEpsilon ? 1.0 : 0.0;
  else if constexpr (Op == tok::kGreater) r = (a - b) > kCompareEpsilon ? 1.0 : 0.0;
  else if constexpr (Op == tok::kGreaterEqual) r = (a - b) >= -kCompareEpsilon ? 1.0 : 0.0;
  else if constexpr (Op == tok::kEqual) {
    // Comparisons allow a tolerance around zero difference. If a is larger than b by half of
    // kCompareEpsilon, then == and <= give 1 while > gives 0, so the operators agree with each
    // other on nearly equal values.
    double d = a - b;
    r = (-kCompareEpsilon < d && d < kCompareEpsilon) ? 1.0 : 0.0;
  } else if constexpr (Op == tok::kNotEqual) {
    double d = a - b;
    r = (d < -kCompareEpsilon || d > kCompareEpsilon) ? 1.0 : 0.0;
  } else if constexpr (Op == tok::kAnd) r = (a >= 0.5 && b >= 0.5) ? 1.0 : 0.0;
  else if constexpr (Op == tok::kOr) r = (a >= 0.5 || b >= 0.5) ? 1.0 : 0.0;
  else if constexpr (Op == tok::kDiv) {
    if (b == 0.0) return false;
    r = DivReals(a, b);
  } else if constexpr (Op == tok::kMod) {
    if (b == 0.0) return false;
    r = ModReals(a, b);
  } else
    return false;
  return true;
}

// A binary operator with an inlined both-real path; anything else goes
// through the shared operator code, which also gives the messages.
template <int32_t Op>
class Binary final : public ExprNode {
 public:
  Binary(int32_t position, ExprPtr left, ExprPtr right)
      : ExprNode(position), left_(std::move(left)), right_(std::move(right)) {}
  // The left value is computed straight into out, which saves a temporary. Both sides are
  // evaluated for every operator, and and or included, so calls on the right run even when the
  // left side already settles the result; only a failure on the left skips them.
  bool Eval(ExecFrame& f, RValue& out) override {
    if (!left_->Eval(f, out)) return false;
    RValue r;
    if (!right_->Eval(f, r)) return false;
    double v;
    // RealOp writes to v and not to out, so when it declines, as for a zero divisor, out still
    // holds the left operand for ApplyBinary.
    if (out.IsReal() && r.IsReal() && RealOp<Op>(out.RealUnchecked(), r.RealUnchecked(), v)) {
      out.SetReal(v);
      return true;
    }
    if (const char* error = ApplyBinary(Op, out, r)) return f.Fail(right_->Position, error);
    return true;
  }
  // Evaluates as a condition without building a result value. It gives 1 for true, 0 for false, -1
  // for a failure already reported, and 2 when the result is not a real, which the caller has to
  // deal with. A real counts as true from 0.5 up: 0.25 + 0.5 = 0.75 gives 1, 0.25 + 0.125 = 0.375
  // gives 0.
  int Cond(ExecFrame& f) override {
    RValue l;
    if (!left_->Eval(f, l)) return -1;
    RValue r;
    if (!right_->Eval(f, r)) return -1;
    double v;
    if (l.IsReal() && r.IsReal() && RealOp<Op>(l.RealUnchecked(), r.RealUnchecked(), v))
      return v >= 0.5 ? 1 : 0;
    if (const char* error = ApplyBinary(Op, l, r)) {
      // The return value of Fail is not needed, as -1 tells the caller.
      f.Fail(right_->Position, error);
      return -1;
    }
    return l.IsReal() ? (l.RealUnchecked() >= 0.5 ? 1 : 0) : 2;
  }

 private:
  ExprPtr left_;
  ExprPtr right_;
};

// The same with a real constant on the right.
template <int32_t Op>
class BinaryConst final : public ExprNode {
 public:
  // The constant's node is not kept, only its number and its position, which errors about the
  // right operand still need.
  BinaryConst(int32_t position, ExprPtr left, int32_t rightPosition, double right)
      : ExprNode(position), left_(std::move(left)), rightPosition_(rightPosition), right_(right) {}
  bool Eval(ExecFrame& f, RValue& out) override {
    if (!left_->Eval(f, out)) return false;
    double v;
    if (out.IsReal() && RealOp<Op>(out.RealUnchecked(), right_, v)) {
      out.SetReal(v);
      return true;
    }
    // The number is wrapped in an RValue only on this slower path, for example when the left side
    // is a string.
    if (const char* error = ApplyBinary(Op, out, RValue(right_))) return f.Fail(rightPosition_, error);
    return true;
  }
  // Gives the same codes as Binary::Cond: 1, 0, -1 for a failure and 2 for a result that is not a
  // real.
  int Cond(ExecFrame& f) override {
    RValue l;
    if (!left_->Eval(f, l)) return -1;
    double v;
    if (l.IsReal() && RealOp<Op>(l.RealUnchecked(), right_, v)) return v >= 0.5 ? 1 : 0;
    if (const char* error = ApplyBinary(Op, l, RValue(right_))) {
      f.Fail(rightPosition_, error);
      return -1;
    }
    return l.IsReal() ? (l.RealUnchecked() >= 0.5 ? 1 : 0) : 2;
  }

 private:
  ExprPtr left_;
  int32_t rightPosition_;
  double right_;
};

// Where the left operand of an operator with a constant right side comes
// from when it is a plain slot: an argument or a local.
struct ArgumentSource {
  int32_t slot;
  // Points at the argument itself, so nothing is copied. It never gives null, and the scratch
  // parameter is there only to match LocalSource.
  const RValue* Get(ExecFrame& f, RValue&) const { return &f.State.Argument(slot); }
};
struct LocalSource {
  int32_t slot;
  int32_t id;
  int32_t position;
  // Gives a pointer to the local's value, to scratch when the value had to come from elsewhere, or
  // null when the read failed. The pointer must be used before the local can change.
  const RValue* Get(ExecFrame& f, RValue& scratch) const {
    if (f.Locals) {
      const RVariable& v = f.Locals->Slots[slot];
      // A slot exists for the local even before it has a value; kAbsent marks that state, so the
      // slot's Value must not be read then.
      if (v.Id != LocalStore::kAbsent) return &v.Value;
    }
    // Takes over when there are no locals or the slot is absent. True means scratch now holds a
    // usable value, false that evaluation has to stop.
    return LocalReadFailed(f, id, position, scratch) ? &scratch : nullptr;
  }
};

template <int32_t Op, typename Source>
class SlotBinaryConst final : public ExprNode {
 public:
  // This and Right let IsLocalCompare take the node apart again.
  const Source& From() const { return source_; }
  double Right() const { return right_; }
  SlotBinaryConst(int32_t position, Source source, int32_t rightPosition, double right)
      : ExprNode(position), source_(source), rightPosition_(rightPosition), right_(right) {}
  // Reads the operand through a pointer, so the common case with a real neither copies an RValue
  // nor makes a virtual call for the left side.
  bool Eval(ExecFrame& f, RValue& out) override {
    RValue scratch;
    const RValue* left = source_.Get(f, scratch);
    if (left == nullptr) return false;
    double v;
    if (left->IsReal() && RealOp<Op>(left->RealUnchecked(), right_, v)) {
      out.SetReal(v);
      return true;
    }
    // ApplyBinary writes its result into its left operand. Without this copy, evaluating the
    // expression would change the argument or local itself.
    out = *left;
    if (const char* error = ApplyBinary(Op, out, RValue(right_))) return f.Fail(rightPosition_, error);
    return true;
  }
  int Cond(ExecFrame& f) override {
    RValue scratch;
    const RValue* left = source_.Get(f, scratch);
    if (left == nullptr) return -1;
    double v;
    if (left->IsReal() && RealOp<Op>(left->RealUnchecked(), right_, v)) return v >= 0.5 ? 1 : 0;
    // Copied for the same reason as in Eval.
    RValue l = *left;
    if (const char* error = ApplyBinary(Op, l, RValue(right_))) {
      f.Fail(rightPosition_, error);
      return -1;
    }
    return l.IsReal() ? (l.RealUnchecked() >= 0.5 ? 1 : 0) : 2;
  }

 private:
  Source source_;
  int32_t rightPosition_;
  double right_;
};
// MakeFor accepts only templates with the operator as their single parameter, so the aliases fix
// the source type.
template <int32_t Op>
using ArgumentBinaryConst = SlotBinaryConst<Op, ArgumentSource>;
template <int32_t Op>
using LocalBinaryConst = SlotBinaryConst<Op, LocalSource>;

// Takes the operators that have no case in MakeFor. The operator is a run-time value here, and
// even two reals go through ApplyBinary.
class GenericBinary final : public ExprNode {
 public:
  GenericBinary(int32_t position, int32_t op, ExprPtr left, ExprPtr right)
      : ExprNode(position), op_(op), left_(std::move(left)), right_(std::move(right)) {}
  bool Eval(ExecFrame& f, RValue& out) override {
    if (!left_->Eval(f, out)) return false;
    RValue r;
    if (!right_->Eval(f, r)) return false;
    if (const char* error = ApplyBinary(op_, out, r)) return f.Fail(right_->Position, error);
    return true;
  }

 private:
  int32_t op_;
  ExprPtr left_;
  ExprPtr right_;
};

// Turns the run-time operator into a template argument by choosing among the instantiations. For
// an operator without a case it returns null before forwarding anything, so the caller may pass
// the same pointers on to another node.
template <template <int32_t> class Node, typename... Args>
ExprPtr MakeFor(int32_t op, Args&&... args) {
  switch (op) {
    case tok::kPlus: return std::make_unique<Node<tok::kPlus>>(std::forward<Args>(args)...);
    case tok::kMinus: return std::make_unique<Node<tok::kMinus>>(std::forward<Args>(args)...);
    case tok::kTimes: return std::make_unique<Node<tok::kTimes>>(std::forward<Args>(args)...);
    case tok::kSlash: return std::make_unique<Node<tok::kSlash>>(std::forward<Args>(args)...);
    case tok::kDiv: return std::make_unique<Node<tok::kDiv>>(std::forward<Args>(args)...);
    case tok::kMod: return std::make_unique<Node<tok::kMod>>(std::forward<Args>(args)...);
    case tok::kLess: return std::make_unique<Node<tok::kLess>>(std::forward<Args>(args)...);
    case tok::kLessEqual: return std::make_unique<Node<tok::kLessEqual>>(std::forward<Args>(args)...);
    case tok::kGreater: return std::make_unique<Node<tok::kGreater>>(std::forward<Args>(args)...);
    case tok::kGreaterEqual:
      return std::make_unique<Node<tok::kGreaterEqual>>(std::forward<Args>(args)...);
    // Inside an expression a single = compares, so it gets the same node as ==.
    case tok::kAssign:
    case tok::kEqual: return std::make_unique<Node<tok::kEqual>>(std::forward<Args>(args)...);
    case tok::kNotEqual: return std::make_unique<Node<tok::kNotEqual>>(std::forward<Args>(args)...);
    case tok::kAnd: return std::make_unique<Node<tok::kAnd>>(std::forward<Args>(args)...);
    case tok::kOr: return std::make_unique<Node<tok::kOr>>(std::forward<Args>(args)...);
    default: return nullptr;
  }
}

// Argument values on the caller's stack: all 16 slots start as real 0, and
// only those that received an argument need destroying (the others are
// never written).
class ArgumentSlots {
 public:
  // count must not exceed kMaxArguments, the size of the storage. The slots beyond count are still
  // constructed, so a function that looks at an argument it was not given finds real 0 instead of
  // raw bytes.
  explicit ArgumentSlots(size_t count) : count_(count) {
    for (size_t i = 0; i < kMaxArguments; ++i) new (&raw_[i * sizeof(RValue)]) RValue();
  }
  ~ArgumentSlots() { std::destroy_n(Values(), count_); }
  // The objects are made by placement new inside a byte array; std::launder yields a pointer that
  // may be used to reach them.
  RValue* Values() { return std::launder(reinterpret_cast<RValue*>(raw_)); }

 private:
  alignas(RValue) unsigned char raw_[kMaxArguments * sizeof(RValue)];
  size_t count_;
};


// Evaluates from left to right and stops at the first failure. The slots not reached still hold
// their initial value, so ArgumentSlots can destroy them as usual.
bool EvalArguments(ExecFrame& f, const std::vector<ExprPtr>& args, RValue* slots) {
  for (size_t i = 0; i < args.size(); ++i)
    if (!args[i]->Eval(f, slots[i])) return false;
  return true;
}

class BuiltinCall final : public ExprNode {
 public:
  BuiltinCall(int32_t position, int32_t id, std::vector<ExprPtr> args)
      : ExprNode(position), id_(id), args_(std::move(args)) {}
  bool Eval(ExecFrame& f, RValue& out) override {
    ArgumentSlots slots(args_.size());
    if (!EvalArguments(f, args_, slots.Values())) return false;
    // The result when the implementation sets none, and also when there is no implementation.
    out.SetReal(0.0);
    // Looked up at each call: modules may bind implementations after code
    // was compiled.
    const RBuiltinFunction& function = f.State.Functions.At(id_);
    if (function.Implementation == nullptr) {
      f.State.runner().ShowRuntimeError("Function " + function.Name + " is not implemented yet.",
                                        false);
      // The error is reported as not fatal and the expression goes on with 0, so this counts as a
      // successful evaluation.
      return true;
    }
    function.Implementation(*f.Self, *f.Other, static_cast<int32_t>(args_.size()), out,
                            slots.Values());
    // The implementation's outcome is not passed on: once it was called, the evaluation counts as
    // successful.
    return true;
  }

 private:
  int32_t id_;
  std::vector<ExprPtr> args_;
};

class ScriptCall final : public ExprNode {
 public:
  ScriptCall(int32_t position, int32_t index, std::vector<ExprPtr> args)
      : ExprNode(position), index_(index), args_(std::move(args)) {}
  bool Eval(ExecFrame& f, RValue& out) override {
    // The arguments are evaluated straight into the slots the script reads.
    ArgumentFrame args;
    for (const ExprPtr& a : args_)
      if (!a->Eval(f, args.Next())) return false;
    // Checked after the arguments, so scripts called inside them have already returned and do not
    // add to the depth.
    if (f.State.Depth() >= CodeState::kMaxDepth) return f.Fail(Position, "Recursion too deep.");
    return f.State.CallScript(index_, *f.Self, *f.Other, args, out);
  }

 private:
  int32_t index_;
  std::vector<ExprPtr> args_;
};

class ExtensionCall final : public ExprNode {
 public:
  ExtensionCall(int32_t position, int32_t index, std::vector<ExprPtr> args)
      : ExprNode(position), index_(index), args_(std::move(args)) {}
  bool Eval(ExecFrame& f, RValue& out) override {
    ArgumentSlots slots(args_.size());
    if (!EvalArguments(f, args_, slots.Values())) return false;
    out.SetReal(0.0);
    CExtensionHost* host = f.State.Extensions;
    if (host == nullptr) return false;
    // Unlike in BuiltinCall the host's answer is passed on, so a failing extension function stops
    // the whole expression.
    return host->CallExtensionFunction(index_, *f.Self, *f.Other, out, slots.Values(),
                                       static_cast<int32_t>(args_.size()));
  }

 private:
  int32_t index_;
  std::vector<ExprPtr> args_;
};

}  // namespace

namespace {
template <int32_t Op>
bool MatchLocalCompare(const ExprNode& e, int32_t* slot, int32_t* op, double* limit) {
  // The operator is part of the node's type, so a successful cast also tells which one it is. The
  // outputs are written only on a match.
  auto* n = dynamic_cast<const LocalBinaryConst<Op>*>(&e);
  if (n == nullptr) return false;
  *slot = n->From().slot;
  *op = Op;
  *limit = n->Right();
  return true;
}
}  // namespace

// Tries one node type after another and stops at the first match. For a local in slot 2, i < 10
// gives slot 2, kLess and 10. Equality is not among the types tried, and 10 > i does not match
// either, because its constant is on the left.
bool IsLocalCompare(const ExprNode& e, int32_t* slot, int32_t* op, double* limit) {
  return MatchLocalCompare<tok::kLess>(e, slot, op, limit) ||
         MatchLocalCompare<tok::kLessEqual>(e, slot, op, limit) ||
         MatchLocalCompare<tok::kGreater>(e, slot, op, limit) ||
         MatchLocalCompare<tok::kGreaterEqual>(e, slot, op, limit) ||
         MatchLocalCompare<tok::kNotEqual>(e, slot, op, limit);
}

ExprPtr MakeConstant(int32_t position, const RValue& value) {
  return std::make_unique<Constant>(position, value);
}

// value may be null when only the test is wanted. Just Constant nodes count: a minus sign applied
// to a constant is a Unary and gives false.
bool IsConstant(const ExprNode& e, RValue* value) {
  auto* c = dynamic_cast<const Constant*>(&e);
  if (c != nullptr && value != nullptr) *value = c->Value();
  return c != nullptr;
}

ExprPtr MakeBadExpression(int32_t position, const char* message) {
  return std::make_unique<BadExpression>(position, message);
}

ExprPtr MakeUnary(int32_t position, int32_t op, ExprPtr operand) {
  return std::make_unique<Unary>(position, op, std::move(operand));
}

// Chooses the most specialised node that fits. argument0 + 1 becomes an ArgumentBinaryConst, a
// local compared with 5 a LocalBinaryConst, and a call times 2 a BinaryConst. 2 times a call
// becomes a Binary, because only the right side is checked for a constant. A string constant on
// the right also leads to the general nodes.
ExprPtr MakeBinary(int32_t position, int32_t op, ExprPtr left, ExprPtr right) {
  RValue constant;
  if (IsConstant(*right, &constant) && constant.IsReal()) {
    int32_t rightPosition = right->Position;
    int32_t slot, id;
    // The new node takes just the slot number, so the left node is not moved and is destroyed with
    // the parameter on return.
    if (IsArgumentRead(*left, &slot)) {
      if (ExprPtr e = MakeFor<ArgumentBinaryConst>(op, position, ArgumentSource{slot},
                                                   rightPosition, constant.RealUnchecked()))
        return e;
    } else if (IsLocalRead(*left, &slot, &id)) {
      // The local's own position goes along, since a failed read is reported there and not at the
      // operator.
      if (ExprPtr e = MakeFor<LocalBinaryConst>(op, position, LocalSource{slot, id, left->Position},
                                                rightPosition, constant.RealUnchecked()))
        return e;
    }
    if (ExprPtr e = MakeFor<BinaryConst>(op, position, std::move(left), rightPosition,
                                         constant.RealUnchecked()))
      return e;
    // MakeFor moved nothing when it made no node.
  }
  // Reached with a right side that is not a real constant, or with an operator MakeFor does not
  // know; in that case both operands are still intact for GenericBinary.
  if (ExprPtr e = MakeFor<Binary>(op, position, std::move(left), std::move(right))) return e;
  return std::make_unique<GenericBinary>(position, op, std::move(left), std::move(right));
}

ExprPtr MakeBuiltinCall(int32_t position, int32_t id, std::vector<ExprPtr> args) {
  return std::make_unique<BuiltinCall>(position, id, std::move(args));
}

ExprPtr MakeScriptCall(int32_t position, int32_t index, std::vector<ExprPtr> args) {
  return std::make_unique<ScriptCall>(position, index, std::move(args));
}

// Only the index is stored. The host is taken from the state at each call, so the node can be
// built before a host is set.
ExprPtr MakeExtensionCall(int32_t position, int32_t index, std::vector<ExprPtr> args) {
  return std::make_unique<ExtensionCall>(position, index, std::move(args));
}

}  // namespace vorlan
