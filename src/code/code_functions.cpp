#include "code/code_functions.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/numbers.h"
#include "code/code.h"
#include "code/code_state.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {

namespace {

CodeState& StateOf(CInstance& self) { return self.runner().Code(); }

void Fail(CInstance& self, const char* message) { self.runner().ShowRuntimeError(message, false); }

// --- running text as code ---

// Compiles text as a program and runs it for self and other with the
// arguments after the first in the argument slots.
void RunText(CInstance& self, CInstance& other, int32_t argc, RValue& result, const RValue* args,
             const std::string& text, const char* compileHeading) {
  CodeState& state = StateOf(self);
  const int32_t n = std::min(argc, kMaxArguments);
  ArgumentFrame slots;
  for (int32_t k = 1; k < n; ++k) slots.Next() = args[k];
  ArgumentFrame* previous = state.EnterArguments(slots);
  {
    CCode code(state, text, false);
    if (code.Compile()) {
      // As ExecuteOrReport, but a return cut short by an error leaves no
      // half-computed result behind.
      if (!state.Execute(&self, &other, code, result)) {
        result.SetReal(0.0);
        const std::string error = state.LastErrorText();
        state.ClearError();
        self.runner().ShowRuntimeError(error, false);
      }
    } else {
      const std::string error = state.LastErrorText();
      state.ClearError();
      self.runner().ReportError(std::string(compileHeading) + "\r" + error, false);
    }
  }
  state.LeaveArguments(previous);
}

void ExecuteString(CInstance& self, CInstance& other, int32_t argc, RValue& result, const RValue* args) {
  if (argc < 1) return;
  RunText(self, other, argc, result, args, args[0].StdString(), "COMPILATION ERROR in string to be executed");
}

// The file's lines, each ended by a carriage return whatever ended it in
// the file.
bool ReadLinesAsCode(const std::string& path, std::string& text) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return false;
  text.clear();
  text.reserve(bytes.size() + 1);
  size_t i = 0;
  while (i < bytes.size()) {
    char c = bytes[i++];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i < bytes.size() && bytes[i] == '\n') ++i;
      text += '\r';
    } else {
      text += c;
      if (i == bytes.size()) text += '\r';
    }
  }
  return true;
}

void ExecuteFile(CInstance& self, CInstance& other, int32_t argc, RValue& result, const RValue* args) {
  if (argc < 1) return;
  const std::string path = args[0].StdString();
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    Fail(self, "Trying to execute non-existing file.");
    return;
  }
  std::string text;
  if (!ReadLinesAsCode(path, text)) {
    Fail(self, "Cannot read the file to be executed.");
    return;
  }
  RunText(self, other, argc, result, args, text, "COMPILATION ERROR in file to be executed");
}

// --- scripts ---

int32_t ScriptIndex(const RValue& v) { return RoundToInt(v.Real()); }

// With no argument at all it runs script 0, as an index of 0 would.

void ScriptExecute(CInstance& self, CInstance& other, int32_t argc, RValue& result, const RValue* args) {
  CodeState& state = StateOf(self);
  const int32_t index = argc > 0 ? ScriptIndex(args[0]) : 0;
  if (!state.Scripts.ScriptExists(index)) {
    Fail(self, "Trying to execute non-existing script.");
    return;
  }
  const int32_t n = std::min(argc, kMaxArguments);
  RValue slots[kMaxArguments];
  for (int32_t k = 1; k < n; ++k) slots[k - 1] = args[k];
  if (!state.CallScript(index, self, other, slots, std::max(n - 1, 0), result)) {
    // Reported here, so that the calling code goes on and a later error of
    // its own is recorded with its own text.
    const std::string error = state.LastErrorText();
    state.ClearError();
    self.runner().ShowRuntimeError(error, false);
  }
}

// --- variables by name ---

// The store a variable function reaches.
enum class Scope { kGlobal, kLocal };

bool ReadNamed(CInstance& self, Scope scope, const RValue& name, int32_t index, RValue& value) {
  CodeState& state = StateOf(self);
  const int32_t id = state.VariableIdOf(name.Str());
  if (scope == Scope::kGlobal) return state.Globals.List().GetValue(id, index, value, state.TreatUninitializedAsZero);
  return state.GetInstanceVariable(self, id, index, value);
}

void WriteNamed(CInstance& self, Scope scope, const RValue& name, int32_t index, const RValue& value) {
  CodeState& state = StateOf(self);
  const int32_t id = state.VariableIdOf(name.Str());
  if (scope == Scope::kGlobal) {
    state.Globals.List().SetValue(id, index, value);
  } else {
    // A read-only built-in variable refuses silently.
    state.SetInstanceVariable(self, id, index, value);
  }
}

// The element index a[i] or a[i, j] addresses, after the checks that come
// before the name is looked up. False when nothing may be read or written
// (a message was shown where one is due). A negative index is an error only
// for writing; a read with it simply finds nothing.
bool ElementIndex(CInstance& self, const RValue* indexes, int32_t count, bool writing, int32_t& index) {
  int64_t k[2] = {0, 0};
  for (int32_t i = 0; i < count; ++i) k[i] = RoundToInt64(indexes[i].Real());
  for (int32_t i = 0; i < count; ++i)
    if (k[i] >= kArrayRowLength) {
      Fail(self, "Array index >= 32000");
      return false;
    }
  if (writing) {
    for (int32_t i = 0; i < count; ++i)
      if (k[i] < 0) {
        Fail(self, "Negative array index");
        return false;
      }
  }
  int64_t element = count == 2 ? (k[0] < 0 ? -1 : k[0] * kArrayRowLength + k[1]) : k[0];
  if (element < 0) return false;
  index = static_cast<int32_t>(element);
  return true;
}

template <Scope S>
void VariableExists(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  RValue value;
  result.SetReal(ReadNamed(self, S, args[0], 0, value) ? 1.0 : 0.0);
}

template <Scope S>
void VariableGet(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  RValue value;
  if (ReadNamed(self, S, args[0], 0, value)) result = std::move(value);
}

template <Scope S, int32_t Count>
void VariableArrayGet(CInstance& self, CInstance&, int32_t, RValue& result, const RValue* args) {
  int32_t index;
  if (!ElementIndex(self, args + 1, Count, false, index)) return;
  RValue value;
  if (ReadNamed(self, S, args[0], index, value)) result = std::move(value);
}

template <Scope S>
void VariableSet(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  WriteNamed(self, S, args[0], 0, args[1]);
}

template <Scope S, int32_t Count>
void VariableArraySet(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  int32_t index;
  if (!ElementIndex(self, args + 1, Count, true, index)) return;
  WriteNamed(self, S, args[0], index, args[1 + Count]);
}

// --- errors ---

void ShowError(CInstance& self, CInstance&, int32_t, RValue&, const RValue* args) {
  self.runner().ShowRuntimeError(args[0].StdString(), args[1].Real() >= 0.5);
}

const FunctionTableEntry kFunctions[] = {
    {"execute_string", ExecuteString, kVariableArgCount},
    {"execute_file", ExecuteFile, kVariableArgCount},
    {"script_execute", ScriptExecute, kVariableArgCount},
    {"variable_global_exists", VariableExists<Scope::kGlobal>, 1},
    {"variable_global_get", VariableGet<Scope::kGlobal>, 1},
    {"variable_global_array_get", VariableArrayGet<Scope::kGlobal, 1>, 2},
    {"variable_global_array2_get", VariableArrayGet<Scope::kGlobal, 2>, 3},
    {"variable_global_set", VariableSet<Scope::kGlobal>, 2},
    {"variable_global_array_set", VariableArraySet<Scope::kGlobal, 1>, 3},
    {"variable_global_array2_set", VariableArraySet<Scope::kGlobal, 2>, 4},
    {"variable_local_exists", VariableExists<Scope::kLocal>, 1},
    {"variable_local_get", VariableGet<Scope::kLocal>, 1},
    {"variable_local_array_get", VariableArrayGet<Scope::kLocal, 1>, 2},
    {"variable_local_array2_get", VariableArrayGet<Scope::kLocal, 2>, 3},
    {"variable_local_set", VariableSet<Scope::kLocal>, 2},
    {"variable_local_array_set", VariableArraySet<Scope::kLocal, 1>, 3},
    {"variable_local_array2_set", VariableArraySet<Scope::kLocal, 2>, 4},
    {"show_error", ShowError, 2},
};

}  // namespace

const FunctionTableEntry* CodeFunctionTable(size_t& count) {
  count = std::size(kFunctions);
  return kFunctions;
}

}  // namespace vorlan
