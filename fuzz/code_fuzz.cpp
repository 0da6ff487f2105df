// Any text as a program and as an expression: the compiler must accept it
// or fail with an error text, and compiled code must run to an end or to a
// runtime error. Never a crash, a hang or a bad access.
//
// Runs are bounded: loops get a shared budget of iterations, and only the
// functions of the language itself (arithmetic, strings, running text,
// scripts, variables by name) do anything; the rest of the game's functions
// are stubs here, so no input touches files or the screen.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "code/code.h"
#include "code/code_functions.h"
#include "code/code_state.h"
#include "code/math_functions.h"
#include "code/string_functions.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace {

using namespace vorlan;

void Nothing(CInstance&, CInstance&, int32_t, RValue&, const RValue*) {}

// The functions that stay live: those of the language's own modules, less
// the one that reads files.
std::set<std::string> LiveFunctions() {
  std::set<std::string> live;
  for (auto table : {MathFunctionTable, StringFunctionTable, CodeFunctionTable}) {
    size_t count = 0;
    const FunctionTableEntry* entries = table(count);
    for (size_t i = 0; i < count; ++i) live.insert(entries[i].name);
  }
  live.erase("execute_file");
  return live;
}

struct World {
  World()
      : self(&runner.Instances().Create(0)),
        other(&runner.Instances().Create(0)),
        pristine(&runner.Instances().Create(0)) {
    runner.SetRuntimeErrorSink([](const std::string&, bool) {});
    CodeState& code = runner.Code();
    static const std::set<std::string> live = LiveFunctions();
    for (int32_t id = 0; id < code.Functions.Count(); ++id) {
      const RBuiltinFunction& f = code.Functions.At(id);
      if (live.count(f.Name) != 0) continue;
      const FunctionTableEntry stub{f.Name.c_str(), Nothing, f.ArgCount};
      code.Functions.Bind(&stub, 1);
    }
    AddScript("s_add", "return argument0 + argument1;");
    AddScript("s_self", "if (argument0 > 0) return s_self(argument0 - 1) + 1; return 0;");
    AddScript("s_text", "var t; t = string(argument0); t += 'x'; return t;");
  }
  void AddScript(const char* name, const char* source) {
    CodeState& code = runner.Code();
    // In the table before it compiles, so that it may call itself.
    CScript* script = code.Scripts.ScriptAt(code.Scripts.Add(std::make_unique<CScript>(name, source)));
    script->Code = std::make_unique<CCode>(code, source, false);
    if (!script->Code->Compile()) __builtin_trap();
  }
  // Back to the state before the first input: no globals, and self and
  // other as they were made, so that a finding replays alone.
  void Reset() {
    runner.Code().Globals.Reset();
    for (CInstance* inst : {self, other}) {
      const int32_t id = inst->id;
      CopyInstance(*inst, *pristine);
      inst->id = id;
    }
  }
  Runner runner;
  CInstance* self;
  CInstance* other;
  CInstance* pristine;
};

void RunAs(World& world, const std::string& source, bool expression) {
  CodeState& code = world.runner.Code();
  CCode program(code, source, expression);
  if (!program.Compile()) {
    if (code.LastErrorText().empty()) __builtin_trap();
    code.ClearError();
    return;
  }
  code.LimitLoopIterations(20000);
  RValue result;
  if (!code.Execute(world.self, world.other, program, result) && code.LastErrorText().empty()) __builtin_trap();
  code.ClearError();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  // One world for every input (making a runner costs far more than running
  // most inputs), reset after each.
  static World* world = new World();
  const std::string source(reinterpret_cast<const char*>(data), size);
  RunAs(*world, source, false);
  world->Reset();
  RunAs(*world, source, true);
  world->Reset();
  return 0;
}
