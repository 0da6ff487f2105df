#pragma once
// The executable form of a compiled piece of code and the pieces the
// interpreter's node kinds share. Internal to the code subsystem.
//
// The code tree is lowered once into nodes that carry what the compiler
// could resolve: local variables become slots, simple variables know their
// owner and store, built-in functions their implementation.
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "code/value.h"
#include "code/variables.h"

namespace vorlan {

class CCode;
class CodeState;
class CInstance;
struct CompiledCode;
struct RToken;

// The `var` locals of one execution: a slot for every id the code names as
// a local, plus a list for ids reached only through a computed owner. The
// usual handful of slots lives inside the store, which lives in the frame
// on the stack: a call allocates nothing for its locals.
struct LocalStore {
  static constexpr int32_t kAbsent = INT32_MIN;
  static constexpr size_t kInlineSlots = 4;
  explicit LocalStore(size_t slots) {
    if (slots > kInlineSlots) {
      heap_ = std::make_unique<RVariable[]>(slots);
      Slots = heap_.get();
    } else {
      Slots = inline_;
    }
    for (size_t i = 0; i < slots; ++i) Slots[i].Id = kAbsent;
  }
  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;
  RVariable* Slots;
  CVariableList Extra;

 private:
  RVariable inline_[kInlineSlots];
  std::unique_ptr<RVariable[]> heap_;
};

// One execution of one piece of code.
struct ExecFrame {
  ExecFrame(CInstance* self, CInstance* other, CodeState& state, CCode& code, const CompiledCode& program)
      : Self(self), Other(other), State(state), Code(code), Program(program) {}
  ExecFrame(const ExecFrame&) = delete;
  ExecFrame& operator=(const ExecFrame&) = delete;
  ~ExecFrame() {
    if (Locals) Locals->~LocalStore();
  }

  CInstance* Self;
  CInstance* Other;
  CodeState& State;
  CCode& Code;
  const CompiledCode& Program;
  // Null until the code first writes a local; then the store lives in
  // localSpace_, which is left untouched (not even zeroed) until then.
  LocalStore* Locals = nullptr;

  LocalStore& EnsureLocals() {
    if (!Locals) MakeLocals();
    return *Locals;
  }
  void MakeLocals();
  // Reports a runtime error at a position of the running code; false.
  bool Fail(int32_t position, const char* message);
  bool Fail(int32_t position, const std::string& message);

 private:
  alignas(LocalStore) unsigned char localSpace_[sizeof(LocalStore)];
};

// Completion codes of statements.
namespace completion {
inline constexpr int kNormal = 0;
inline constexpr int kError = -1;
inline constexpr int kExit = -2;
inline constexpr int kBreak = -3;
inline constexpr int kContinue = -4;
}  // namespace completion

struct ExprNode {
  explicit ExprNode(int32_t position) : Position(position) {}
  virtual ~ExprNode() = default;
  // Evaluates into out; false after reporting an error.
  virtual bool Eval(ExecFrame& f, RValue& out) = 0;
  // Evaluates as a condition: 1 true, 0 false, -1 error reported, 2 the
  // value is a string.
  virtual int Cond(ExecFrame& f) {
    RValue v;
    if (!Eval(f, v)) return -1;
    if (!v.IsReal()) return 2;
    return v.RealUnchecked() >= 0.5 ? 1 : 0;
  }
  // Side-effect-free reads that cannot change any variable store.
  virtual bool IsPure() const { return false; }
  const int32_t Position;
};

struct StmtNode {
  explicit StmtNode(int32_t position) : Position(position) {}
  virtual ~StmtNode() = default;
  // Returns a completion code.
  virtual int Exec(ExecFrame& f, RValue& result) = 0;
  const int32_t Position;
};

using ExprPtr = std::unique_ptr<ExprNode>;
using StmtPtr = std::unique_ptr<StmtNode>;

struct CompiledCode {
  // A program has Body, an expression Expr.
  StmtPtr Body;
  ExprPtr Expr;
  bool EmptyProgram = false;
  bool NotAProgram = false;
  // Variable ids of the local slots, by slot.
  std::vector<int32_t> LocalIds;

  int32_t SlotOf(int32_t id) const {
    for (size_t i = 0; i < LocalIds.size(); ++i)
      if (LocalIds[i] == id) return static_cast<int32_t>(i);
    return -1;
  }
};

// Builds the executable form of a compiled tree.
std::unique_ptr<CompiledCode> LowerCode(CodeState& state, CCode& code, const RToken& root);

}  // namespace vorlan
