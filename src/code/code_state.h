#pragma once
// The state of the game language for one running game: variable names and
// stores, the tables of built-in functions and variables, constants,
// scripts, the argument slots of the running script and the error state.
#include <cstdint>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "code/builtin_variables.h"
#include "code/constants.h"
#include "code/error_reporting.h"
#include "code/function_registry.h"
#include "code/scripts.h"
#include "code/value.h"
#include "code/variables.h"

namespace vorlan {

class CCode;
class CInstance;
class Runner;

// Owner codes of variable references and instance selectors.
namespace owner {
inline constexpr int32_t kSelf = -1;
inline constexpr int32_t kOther = -2;
inline constexpr int32_t kAll = -3;
inline constexpr int32_t kNoone = -4;
inline constexpr int32_t kGlobal = -5;
inline constexpr int32_t kUnqualified = -6;
inline constexpr int32_t kLocal = -7;
}  // namespace owner

inline constexpr int32_t kFirstScriptFunctionId = 100000;
inline constexpr int32_t kFirstExtensionFunctionId = 500000;

// Functions brought by extension packages; installed by their module.
class CExtensionHost {
 public:
  virtual ~CExtensionHost() = default;
  // Extension function index, or -1.
  virtual int32_t FindExtensionFunction(std::string_view name) = 0;
  // -1 for any number of arguments, -100 when no such function.
  virtual int32_t ExtensionFunctionArgCount(int32_t index) = 0;
  // False when the call failed; the last error text tells why.
  virtual bool CallExtensionFunction(int32_t index, CInstance& self, CInstance& other,
                                     RValue& result, const RValue* args, int32_t argc) = 0;
};

// The 16 argument slots of one script call. Only the slots that were ever
// written hold values; the others read as real 0.
class ArgumentFrame {
 public:
  ArgumentFrame() = default;
  ArgumentFrame(const ArgumentFrame&) = delete;
  ArgumentFrame& operator=(const ArgumentFrame&) = delete;
  ~ArgumentFrame() { std::destroy_n(Values(), inUse_); }

  const RValue& At(int32_t k) const { return k < inUse_ ? Values()[k] : kZero; }
  void Set(int32_t k, const RValue& value) {
    Grow(k + 1);
    Values()[k] = value;
  }
  // The slot after the last written one, as real 0, for the next argument.
  RValue& Next() { return *::new (static_cast<void*>(Values() + inUse_++)) RValue(); }
  // Takes over n values (left as real 0).
  void Take(RValue* values, int32_t n) {
    for (int32_t k = 0; k < n; ++k) ::new (static_cast<void*>(Values() + inUse_++)) RValue(std::move(values[k]));
  }
  int32_t Count() const { return inUse_; }

 private:
  static const RValue kZero;
  RValue* Values() { return std::launder(reinterpret_cast<RValue*>(raw_)); }
  const RValue* Values() const { return std::launder(reinterpret_cast<const RValue*>(raw_)); }
  void Grow(int32_t count) {
    while (inUse_ < count) ::new (static_cast<void*>(Values() + inUse_++)) RValue();
  }

  alignas(RValue) unsigned char raw_[kMaxArguments * sizeof(RValue)];
  int32_t inUse_ = 0;
};

class CodeState {
 public:
  explicit CodeState(Runner& runner);
  ~CodeState();
  CodeState(const CodeState&) = delete;
  CodeState& operator=(const CodeState&) = delete;

  Runner& runner() const { return runner_; }

  // The game setting that turns failed variable reads into real 0.
  bool TreatUninitializedAsZero = false;

  VariableNames Names;
  BuiltinVariableTable Builtins;
  FunctionRegistry Functions;
  ConstantTable Constants;
  ScriptTable Scripts;
  GlobalStore Globals;
  CExtensionHost* Extensions = nullptr;
  // The error window, the log file, error_occurred and error_last.
  CErrorReporter Errors;
  // Resolves a name to a resource index for the compiler: objects, sprites,
  // sounds, backgrounds, paths, fonts, time lines, scripts, rooms and
  // trigger constants, in that order. Without it only scripts are known.
  std::function<bool(std::string_view name, double& value)> ResourceNames;

  // Variable names.
  int32_t VariableIdOf(std::string_view name);
  std::string VariableNameOf(int32_t id) const;

  // Functions: scripts, then extension functions, then built-in functions.
  bool FindFunction(std::string_view name, int32_t& id) const;
  // -1 for a variable count (every script), -100 when the id names nothing.
  int32_t FunctionArgCount(int32_t id) const;
  // A resource name or constant for the compiler.
  bool FindConstantValue(std::string_view name, RValue& value) const;

  // The 16 argument slots of the running script.
  const RValue& Argument(int32_t k) const { return arguments_->At(k); }
  void SetArgument(int32_t k, const RValue& value) { arguments_->Set(k, value); }
  // The slots of one script call live in a frame held by the caller, so a
  // call moves nothing in or out: entering points the slots at the frame,
  // leaving points them back at the previous one.
  ArgumentFrame* EnterArguments(ArgumentFrame& frame) {
    ArgumentFrame* previous = arguments_;
    arguments_ = &frame;
    return previous;
  }
  void LeaveArguments(ArgumentFrame* previous) { arguments_ = previous; }

  // Error state: only the first error after ClearError is recorded.
  void ClearError() { errorRecorded_ = false; }
  bool ErrorRecorded() const { return errorRecorded_; }
  void ReportCodeError(const CCode& code, int32_t position, std::string_view message);
  std::string LastErrorText() const;
  void SetLastErrorText(std::string text);
  // Puts heading in front of the last error text (cheap, even when nested
  // thousands of times).
  void PrefixLastError(std::string heading);

  // Running code. Execute is false when the code stopped with an error.
  bool Execute(CInstance* self, CInstance* other, CCode& code, RValue& result);
  void ExecuteOrReport(CInstance* self, CInstance* other, CCode& code, RValue& result);
  void EvaluateOrError(CInstance* self, CInstance* other, CCode& code, RValue& result);
  // EvaluateOrError for code that has no other party, as the game's constant
  // values are computed before any instance exists: every variable reached
  // through `other` is unknown, so reading one fails as for a variable never
  // set (real 0 when uninitialised variables read as 0) and writing one fails.
  void EvaluateWithoutOther(CInstance* self, CCode& code, RValue& result);
  bool IsAbsentOther(const CInstance* instance) const { return instance == absentOther_; }
  // A script call as code makes it; false when the script failed (result is
  // then "ERROR" and the last error text names the script) or is missing.
  // The arguments are moved out of args.
  bool CallScript(int32_t index, CInstance& self, CInstance& other, RValue* args, int32_t argc,
                  RValue& result);
  // The same with the arguments already in a frame.
  bool CallScript(int32_t index, CInstance& self, CInstance& other, ArgumentFrame& args,
                  RValue& result);

  // Variable stores reached from instances and owner codes.
  bool GetInstanceVariable(CInstance& instance, int32_t id, int32_t index, RValue& value);
  bool SetInstanceVariable(CInstance& instance, int32_t id, int32_t index, const RValue& value);
  bool ReadOwnedVariable(int32_t owner, int32_t id, int32_t index, RValue& value);
  bool WriteOwnedVariable(int32_t owner, int32_t id, int32_t index, const RValue& value);

  // Runs that must end whatever the code (the fuzzer) limit the loop
  // iterations of all code together; by default loops run unlimited.
  void LimitLoopIterations(int64_t count) {
    loopsLimited_ = true;
    loopIterationsLeft_ = count;
  }
  bool NextIteration() { return !loopsLimited_ || loopIterationsLeft_-- > 0; }

  // Nesting of running code, bounded so that endless recursion is an error.
  int32_t Depth() const { return depth_; }
  static constexpr int32_t kMaxDepth = 4000;

  // A reused list for one `with` snapshot; nested uses get their own.
  class InstanceBuffer {
   public:
    explicit InstanceBuffer(CodeState& state);
    ~InstanceBuffer();
    InstanceBuffer(const InstanceBuffer&) = delete;
    InstanceBuffer& operator=(const InstanceBuffer&) = delete;
    std::vector<CInstance*>& List() { return *list_; }

   private:
    CodeState& state_;
    std::vector<CInstance*>* list_;
  };

 private:
  bool Run(CInstance* self, CInstance* other, CCode& code, RValue& result);

  Runner& runner_;
  // The slots of code that runs outside any script call.
  ArgumentFrame topArguments_;
  ArgumentFrame* arguments_ = &topArguments_;
  bool errorRecorded_ = false;
  std::string lastError_;
  std::vector<std::string> errorHeadings_;
  int32_t depth_ = 0;
  // The stand-in for `other` while EvaluateWithoutOther runs.
  const CInstance* absentOther_ = nullptr;
  bool loopsLimited_ = false;
  int64_t loopIterationsLeft_ = 0;
  // Lowest stack address nesting may reach, for the thread that runs code.
  uintptr_t stackFloor_ = 0;
  unsigned long stackThread_ = 0;
  std::vector<std::unique_ptr<std::vector<CInstance*>>> instanceBuffers_;
  size_t instanceBuffersUsed_ = 0;

 public:
  // Used by the interpreter to bound nesting.
  bool EnterNesting();
  void LeaveNesting() { --depth_; }
};

}  // namespace vorlan
