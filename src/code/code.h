#pragma once
// One piece of code in the game language: a program, an expression, or an
// expression that folded to a constant. Compiled once, run many times.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "code/value.h"

namespace vorlan {

class CodeState;
struct CompiledCode;

// A node of the code tree.
struct RToken {
  int32_t Kind = -1;
  int32_t Id = 0;     // function id, variable id or operator kind
  int32_t Owner = 0;  // fixed owner code of a kind 8 node
  RValue Value;       // value of a constant node
  int32_t Position = 0;
  std::vector<RToken> Children;
  int32_t ChildCount() const { return static_cast<int32_t>(Children.size()); }
};

namespace code_kind {
inline constexpr int32_t kProgram = 1;
inline constexpr int32_t kExpression = 2;
inline constexpr int32_t kConstant = 3;
}  // namespace code_kind

// Node kinds beyond the token kinds.
namespace node {
inline constexpr int32_t kEmptyProgram = -2;
inline constexpr int32_t kEmptyStatement = -1;
inline constexpr int32_t kAssignment = 101;
inline constexpr int32_t kBlock = 1000;
inline constexpr int32_t kUnary = 1010;
inline constexpr int32_t kBinary = 1011;
}  // namespace node

class CCode {
 public:
  CCode(CodeState& state, std::string_view source, bool isExpression);
  ~CCode();
  CCode(const CCode&) = delete;
  CCode& operator=(const CCode&) = delete;

  // Runs the four compiler phases; false with the last error text set.
  bool Compile();
  std::string SourceText() const;
  CodeState& State() const { return *state_; }

  int32_t CodeKind;
  bool Compiled = false;
  std::unique_ptr<RToken> Root;
  RValue ConstValue;

  // The form the interpreter runs; present once compiled (not for constants).
  CompiledCode* Executable() const { return compiled_.get(); }

 private:
  CodeState* state_;
  // Kept substituted byte for byte so that plain source text does not sit
  // in memory.
  std::string source_;
  std::unique_ptr<CompiledCode> compiled_;
};

// Forms the error text for a position in the code (line, caret, column).
std::string FormatCodeError(const CCode& code, int32_t position, std::string_view message);

}  // namespace vorlan
