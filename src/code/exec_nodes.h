#pragma once
// Constructors of the interpreter's node kinds, used by the lowering pass.
// Internal to the code subsystem.
#include <cstdint>
#include <vector>

#include "code/compiled_code.h"

namespace vorlan {

// What the compiler knows of a variable reference.
struct VarRefSpec {
  int32_t Id = 0;
  int32_t Position = 0;
  // The owner code when it was a constant; else OwnerExpr computes it.
  int32_t Owner = 0;
  ExprPtr OwnerExpr;
  int32_t OwnerPosition = 0;
  ExprPtr Index[2];
  int32_t IndexCount = 0;
  // Slot for a local (owner -7 fixed), else -1.
  int32_t LocalSlot = -1;
};

// Variables.
ExprPtr MakeVariableRead(CodeState& state, VarRefSpec spec);
// For `v = v + e` with a side-effect-free e, appended is a second copy of e:
// the assignment then adds to v in place when v exists.
StmtPtr MakeAssignment(CodeState& state, int32_t position, int32_t op, VarRefSpec target,
                       ExprPtr value, ExprPtr appended);

// What a read node reads, for nodes that read it directly.
bool IsArgumentRead(const ExprNode& e, int32_t* slot);
bool IsLocalRead(const ExprNode& e, int32_t* slot, int32_t* id);
// A local read that failed: real 0 under TreatUninitializedAsZero, else the
// unknown-variable error at position.
bool LocalReadFailed(ExecFrame& f, int32_t id, int32_t position, RValue& out);

// A `var` local compared with a real constant (i < 100): the slot, the
// comparison token and the constant.
bool IsLocalCompare(const ExprNode& e, int32_t* slot, int32_t* op, double* limit);
// `local += c` or `local -= c` with a real constant: the slot and what is
// added when the local holds a real.
bool IsLocalStep(const StmtNode& s, int32_t* slot, double* delta);

// Expressions.
ExprPtr MakeConstant(int32_t position, const RValue& value);
bool IsConstant(const ExprNode& e, RValue* value);
ExprPtr MakeUnary(int32_t position, int32_t op, ExprPtr operand);
ExprPtr MakeBinary(int32_t position, int32_t op, ExprPtr left, ExprPtr right);
ExprPtr MakeBuiltinCall(int32_t position, int32_t id, std::vector<ExprPtr> args);
ExprPtr MakeScriptCall(int32_t position, int32_t index, std::vector<ExprPtr> args);
ExprPtr MakeExtensionCall(int32_t position, int32_t index, std::vector<ExprPtr> args);
// A node that reports an error when run (for trees that no parse makes).
ExprPtr MakeBadExpression(int32_t position, const char* message);

// Statements.
StmtPtr MakeBlock(int32_t position, std::vector<StmtPtr> statements);
StmtPtr MakeCallStatement(ExprPtr call);
StmtPtr MakeIf(int32_t position, ExprPtr condition, StmtPtr then, StmtPtr otherwise);
StmtPtr MakeWhile(int32_t position, ExprPtr condition, StmtPtr body);
StmtPtr MakeDo(int32_t position, StmtPtr body, ExprPtr condition);
StmtPtr MakeFor(int32_t position, StmtPtr init, ExprPtr condition, StmtPtr step, StmtPtr body);
StmtPtr MakeRepeat(int32_t position, ExprPtr count, StmtPtr body);
StmtPtr MakeWith(int32_t position, ExprPtr owner, StmtPtr body);
struct SwitchItem {
  enum Kind { kStatement, kCase, kDefault } Type = kStatement;
  ExprPtr Label;
  StmtPtr Statement;
};
StmtPtr MakeSwitch(int32_t position, ExprPtr value, std::vector<SwitchItem> items);
StmtPtr MakeReturn(int32_t position, ExprPtr value);
// exit, break, continue: a fixed completion code.
StmtPtr MakeJump(int32_t position, int code);
StmtPtr MakeGlobalVar(int32_t position, std::vector<int32_t> ids);
StmtPtr MakeNothing(int32_t position);
// A statement that reports message when run (stray labels, empty statements).
StmtPtr MakeBadStatement(int32_t position, const char* message);

}  // namespace vorlan
