// Lowers a checked code tree into the interpreter's nodes.
#include "base/numbers.h"
#include "code/code.h"
#include "code/code_state.h"
#include "code/exec_nodes.h"
#include "code/lexer.h"

namespace vorlan {

namespace {

// Walks the tree recursively: Expr and Stmt switch on a token's Kind and lower its children first,
// so each node owns finished subtrees. Child positions are read without a count check in most
// cases, so the tree must already have the shape its Kind calls for. The class keeps only
// references, so the state and the output must outlive it.
class Lowerer {
 public:
  Lowerer(CodeState& state, CompiledCode& out) : state_(state), out_(out) {}

  ExprPtr Expr(const RToken& n);
  StmtPtr Stmt(const RToken& n);

 private:
  // Gives each local id one dense slot, numbered in order of first use. A negative answer from
  // SlotOf means the id is new: with two ids already listed, the third is appended and gets slot 3
  // - 1 = 2. Later references to the same id find that slot again.
  int32_t SlotFor(int32_t id) {
    int32_t slot = out_.SlotOf(id);
    if (slot >= 0) return slot;
    out_.LocalIds.push_back(id);
    return static_cast<int32_t>(out_.LocalIds.size()) - 1;
  }
  VarRefSpec Ref(const RToken& n);
  ExprPtr Call(const RToken& n);
  std::vector<ExprPtr> Args(const RToken& n) {
    std::vector<ExprPtr> args;
    args.reserve(n.Children.size());
    for (const RToken& c : n.Children) args.push_back(Expr(c));
    return args;
  }
  StmtPtr Assignment(const RToken& n);

  CodeState& state_;
  CompiledCode& out_;
};

// Child 0 is the owner and the remaining children are array indexes, so even a variable whose
// owner is already fixed needs a first child, which supplies OwnerPosition.
VarRefSpec Lowerer::Ref(const RToken& n) {
  VarRefSpec spec;
  spec.Id = n.Id;
  spec.Position = n.Position;
  const RToken& ownerNode = n.Children[0];
  spec.OwnerPosition = ownerNode.Position;
  if (n.Kind == tok::kVariableFixed) {
    spec.Owner = n.Owner;
  } else if (ownerNode.Kind == tok::kConstant && ownerNode.Value.IsReal()) {
    // A literal owner is settled here, which leaves OwnerExpr null and lets the local test further
    // down see the number.
    spec.Owner = RoundToInt(ownerNode.Value.RealUnchecked());
  } else {
    spec.OwnerExpr = Expr(ownerNode);
  }
  // The count records every index written, but at most two are lowered. With four children
  // IndexCount is 3 while only Index[0] and Index[1] are filled.
  spec.IndexCount = n.ChildCount() - 1;
  for (int32_t i = 0; i < spec.IndexCount && i < 2; ++i) spec.Index[i] = Expr(n.Children[i + 1]);
  // This has to follow the owner branches: an owner that is still an expression is unknown until
  // run time, so it gets no slot here.
  if (spec.OwnerExpr == nullptr && spec.Owner == owner::kLocal) spec.LocalSlot = SlotFor(n.Id);
  return spec;
}

// One id space holds three ranges, tested from the top down, so the extension test must stay ahead
// of the script test. Each base is subtracted, which gives the first script function index 0,
// while built-in ids pass through unchanged.
ExprPtr Lowerer::Call(const RToken& n) {
  const int32_t id = n.Id;
  if (id >= kFirstExtensionFunctionId)
    return MakeExtensionCall(n.Position, id - kFirstExtensionFunctionId, Args(n));
  if (id >= kFirstScriptFunctionId)
    return MakeScriptCall(n.Position, id - kFirstScriptFunctionId, Args(n));
  return MakeBuiltinCall(n.Position, id, Args(n));
}

// An unexpected kind yields a node carrying a message instead of stopping, so lowering still
// returns a complete tree.
ExprPtr Lowerer::Expr(const RToken& n) {
  switch (n.Kind) {
    case tok::kConstant:
      return MakeConstant(n.Position, n.Value);
    case tok::kVariable:
    case tok::kVariableFixed:
      return MakeVariableRead(state_, Ref(n));
    case tok::kFunction:
      return Call(n);
    case node::kUnary:
      return MakeUnary(n.Position, n.Id, Expr(n.Children[0]));
    case node::kBinary:
      // C++ leaves the order of these two calls open, so locals first met here may get their slots
      // in either order.
      return MakeBinary(n.Position, n.Id, Expr(n.Children[0]), Expr(n.Children[1]));
    default:
      return MakeBadExpression(n.Position, "(Sub-)expression expected.");
  }
}

StmtPtr Lowerer::Assignment(const RToken& n) {
  const RToken& target = n.Children[0];
  const RToken& value = n.Children[1];
  ExprPtr appended;
  // v = v + e on a simple user variable: e is lowered a second time so the
  // assignment can add to v in place (amortised O(1) string appends).
  if (n.Id == tok::kAssign && target.Kind == tok::kVariableFixed &&
      target.Id >= kFirstUserVariableId && value.Kind == node::kBinary &&
      value.Id == tok::kPlus && value.Children[0].Kind == tok::kVariableFixed &&
      value.Children[0].Id == target.Id && value.Children[0].Owner == target.Owner &&
      (target.Owner == owner::kLocal || target.Owner == owner::kUnqualified ||
       target.Owner == owner::kSelf || target.Owner == owner::kGlobal)) {
    // Only the right operand of the plus is lowered here, and v must stand on the left: v = 1 + v
    // does not match, because joining strings depends on the order.
    appended = Expr(value.Children[1]);
    // An e that is not pure is dropped, so the assignment is then built from the full value alone.
    if (!appended->IsPure()) appended.reset();
  }
  return MakeAssignment(state_, n.Position, n.Id, Ref(target), Expr(value), std::move(appended));
}

StmtPtr Lowerer::Stmt(const RToken& n) {
  switch (n.Kind) {
    case node::kBlock: {
      std::vector<StmtPtr> statements;
      statements.reserve(n.Children.size());
      for (const RToken& c : n.Children) statements.push_back(Stmt(c));
      return MakeBlock(n.Position, std::move(statements));
    }
    case tok::kFunction:
      return MakeCallStatement(Call(n));
    case node::kAssignment:
      return Assignment(n);
    case tok::kIf:
      // The else branch is an optional third child, and a null statement stands for its absence.
      return MakeIf(n.Position, Expr(n.Children[0]), Stmt(n.Children[1]),
                    n.ChildCount() > 2 ? Stmt(n.Children[2]) : nullptr);
    case tok::kWhile:
      return MakeWhile(n.Position, Expr(n.Children[0]), Stmt(n.Children[1]));
    case tok::kDo:
      return MakeDo(n.Position, Stmt(n.Children[0]), Expr(n.Children[1]));
    case tok::kFor:
      return MakeFor(n.Position, Stmt(n.Children[0]), Expr(n.Children[1]), Stmt(n.Children[2]),
                     Stmt(n.Children[3]));
    case tok::kRepeat:
      return MakeRepeat(n.Position, Expr(n.Children[0]), Stmt(n.Children[1]));
    case tok::kWith:
      return MakeWith(n.Position, Expr(n.Children[0]), Stmt(n.Children[1]));
    case tok::kSwitch: {
      std::vector<SwitchItem> items;
      // Child 0 is the value switched on, so the items start at 1. Labels and statements stay in
      // one flat list in source order: a case, a statement and a default make three items, and
      // only the statement item has Statement set.
      for (int32_t i = 1; i < n.ChildCount(); ++i) {
        const RToken& c = n.Children[i];
        SwitchItem& item = items.emplace_back();
        if (c.Kind == tok::kCase) {
          item.Type = SwitchItem::kCase;
          item.Label = Expr(c.Children[0]);
        } else if (c.Kind == tok::kDefault) {
          item.Type = SwitchItem::kDefault;
        } else {
          item.Statement = Stmt(c);
        }
      }
      return MakeSwitch(n.Position, Expr(n.Children[0]), std::move(items));
    }
    // Labels that are direct children of a switch are consumed by the loop above, so this is
    // reached only for a label elsewhere, such as one inside a nested block.
    case tok::kCase:
      return MakeBadStatement(n.Position, "Case statement only allowed inside switch statement.");
    case tok::kDefault:
      return MakeBadStatement(n.Position,
                              "Default statement only allowed inside switch statement.");
    case tok::kExit:
      return MakeJump(n.Position, completion::kExit);
    case tok::kBreak:
      return MakeJump(n.Position, completion::kBreak);
    case tok::kContinue:
      return MakeJump(n.Position, completion::kContinue);
    case tok::kReturn:
      return MakeReturn(n.Position, Expr(n.Children[0]));
    case tok::kVar:
      // A declaration needs no work, since a local gets its slot from SlotFor when a reference to
      // it is lowered.
      return MakeNothing(n.Position);
    case tok::kGlobalVar: {
      std::vector<int32_t> ids;
      for (const RToken& c : n.Children) ids.push_back(c.Id);
      return MakeGlobalVar(n.Position, std::move(ids));
    }
    default:
      return MakeBadStatement(n.Position, "Statement expected.");
  }
}

}  // namespace

// Code that is not a program is lowered as one expression. For a program exactly one of
// EmptyProgram, Body and NotAProgram is set, so a null Body alone does not tell an empty program
// from a root of the wrong kind.
std::unique_ptr<CompiledCode> LowerCode(CodeState& state, CCode& code, const RToken& root) {
  auto out = std::make_unique<CompiledCode>();
  Lowerer lowerer(state, *out);
  if (code.CodeKind != code_kind::kProgram) {
    out->Expr = lowerer.Expr(root);
  } else if (root.Kind == node::kEmptyProgram) {
    out->EmptyProgram = true;
  } else if (root.Kind == node::kBlock) {
    out->Body = lowerer.Stmt(root);
  } else {
    out->NotAProgram = true;
  }
  return out;
}

}  // namespace vorlan
