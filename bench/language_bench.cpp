// The game language against Lua 5.4 on the same small programs: recursive
// calls, an arithmetic loop, a large two-dimensional array, string appends,
// built-in calls, a `with` over many instances, script calls with one to
// four arguments, list and map reads, string building and number texts. Each benchmark times our
// interpreter and Lua on the same program and reports the best processor
// times as counters: ms, lua_ms and ratio (ours / Lua; below 2 is the
// target).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <cstdio>
#include <memory>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "code/code.h"
#include "code/code_state.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan {
namespace {

// Processor time of this thread: the machine may be busy with other work.
struct Clock {
  using time_point = double;
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
};

double SecondsSince(double start) { return Clock::now() - start; }

class LuaProgram {
 public:
  // setup runs once and may leave globals for the program.
  explicit LuaProgram(const std::string& source, const std::string& setup = "") : lua_(luaL_newstate()) {
    luaL_openlibs(lua_);
    if (!setup.empty() && luaL_dostring(lua_, setup.c_str()) != LUA_OK) Fail();
    if (luaL_loadstring(lua_, source.c_str()) != LUA_OK) Fail();
    ref_ = luaL_ref(lua_, LUA_REGISTRYINDEX);
  }
  ~LuaProgram() { lua_close(lua_); }
  double Run() {
    lua_rawgeti(lua_, LUA_REGISTRYINDEX, ref_);
    if (lua_pcall(lua_, 0, 1, 0) != LUA_OK) Fail();
    double value = lua_tonumber(lua_, -1);
    lua_pop(lua_, 1);
    return value;
  }
  // The best of n runs, in seconds.
  double Best(int n) {
    double best = 1e100;
    for (int i = 0; i < n; ++i) {
      auto start = Clock::now();
      benchmark::DoNotOptimize(Run());
      best = std::min(best, SecondsSince(start));
    }
    return best;
  }

 private:
  [[noreturn]] void Fail() {
    std::fprintf(stderr, "lua: %s\n", lua_tostring(lua_, -1));
    std::abort();
  }
  lua_State* lua_;
  int ref_ = LUA_NOREF;
};

class OurProgram {
 public:
  OurProgram(const std::string& source, int instances = 1)
      : runner_(std::make_unique<Runner>()), self_(&runner_->Instances().Create(0)) {
    for (int i = 1; i < instances; ++i) runner_->Instances().Create(0);
    runner_->SetRuntimeErrorSink([](const std::string& m, bool) { std::fprintf(stderr, "error: %s\n", m.c_str()); });
    code_ = std::make_unique<CCode>(runner_->Code(), source, false);
    if (!code_->Compile()) Fail();
  }
  void AddScript(const std::string& name, const std::string& source) {
    CodeState& state = runner_->Code();
    auto script = std::make_unique<CScript>(name, source);
    script->Code = std::make_unique<CCode>(state, source, false);
    CScript* raw = script.get();
    state.Scripts.Add(std::move(script));
    if (!raw->Code->Compile()) Fail();
  }
  // Scripts must exist before the program that calls them compiles.
  void Recompile(const std::string& source) {
    code_ = std::make_unique<CCode>(runner_->Code(), source, false);
    if (!code_->Compile()) Fail();
  }
  double Run() {
    RValue result;
    if (!runner_->Code().Execute(self_, self_, *code_, result)) Fail();
    return result.IsReal() ? result.Real() : static_cast<double>(result.Str().size());
  }

 private:
  [[noreturn]] void Fail() {
    std::fprintf(stderr, "vorlan: %s\n", runner_->Code().LastErrorText().c_str());
    std::abort();
  }
  std::unique_ptr<Runner> runner_;
  CInstance* self_;
  std::unique_ptr<CCode> code_;
};

void Compare(benchmark::State& state, OurProgram& ours, LuaProgram& lua) {
  const double ourResult = ours.Run();
  const double luaResult = lua.Run();
  if (ourResult != luaResult) {
    state.SkipWithError(("results differ: " + std::to_string(ourResult) + " vs " + std::to_string(luaResult)).c_str());
    return;
  }
  // Best times on both sides, Lua's taken before and after ours: other
  // work on the machine only ever slows a run down.
  double luaSeconds = lua.Best(3);
  double best = 1e100;
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(ours.Run());
    best = std::min(best, SecondsSince(start));
  }
  luaSeconds = std::min(luaSeconds, lua.Best(3));
  state.counters["ms"] = best * 1e3;
  state.counters["lua_ms"] = luaSeconds * 1e3;
  state.counters["ratio"] = best / luaSeconds;
}

void BM_RecursiveFibonacci(benchmark::State& state) {
  OurProgram ours("");
  ours.AddScript("fib", "if (argument0 < 2) return argument0; return fib(argument0 - 1) + fib(argument0 - 2);");
  ours.Recompile("return fib(27);");
  LuaProgram lua(
      "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end "
      "return fib(27)");
  Compare(state, ours, lua);
}

void BM_ArithmeticLoop(benchmark::State& state) {
  OurProgram ours("var i, s; s = 0; for (i = 0; i < 10000000; i += 1) s += i * 2 mod 7; return s;");
  LuaProgram lua("local s = 0 local i = 0 while i < 10000000 do s = s + i * 2 % 7 i = i + 1 end return s");
  Compare(state, ours, lua);
}

void BM_ArrayFillAndSum(benchmark::State& state) {
  OurProgram ours(
      "var a, i, j, s; for (i = 0; i < 1000; i += 1) for (j = 0; j < 1000; j += 1) a[i, j] = i + j; "
      "s = 0; for (i = 0; i < 1000; i += 1) for (j = 0; j < 1000; j += 1) s += a[i, j]; return s;");
  LuaProgram lua(
      "local a = {} for i = 0, 999 do for j = 0, 999 do a[i * 1000 + j + 1] = i + j end end "
      "local s = 0 for i = 0, 999 do for j = 0, 999 do s = s + a[i * 1000 + j + 1] end end return s");
  Compare(state, ours, lua);
}

void BM_StringAppends(benchmark::State& state) {
  OurProgram ours("var s; s = ''; repeat (20000) s += 'xy'; return string_length(s);");
  LuaProgram lua("local s = '' for i = 1, 20000 do s = s .. 'xy' end return #s");
  Compare(state, ours, lua);
}

void BM_BuiltinCalls(benchmark::State& state) {
  OurProgram ours("var i, s; s = 0; for (i = 0; i < 10000000; i += 1) s += abs(-i); return s;");
  LuaProgram lua("local s = 0 local i = 0 while i < 10000000 do s = s + math.abs(-i) i = i + 1 end return s");
  Compare(state, ours, lua);
}

void BM_WithOverInstances(benchmark::State& state) {
  OurProgram ours("var n; n = 0; repeat (10) with (all) { x += 1; n += 1; } return n;", 10000);
  LuaProgram lua(
      "local list = instances local n = 0 "
      "for r = 1, 10 do for _, inst in ipairs(list) do inst.x = inst.x + 1 n = n + 1 end end return n",
      "instances = {} for i = 1, 10000 do instances[i] = {x = 0} end");
  Compare(state, ours, lua);
}

// A script of n arguments that adds them up, called a million times.
void BM_ScriptCalls(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::string body = "return argument0", params = "a0", sum = "a0", args = "i", luaArgs = "i";
  for (int k = 1; k < n; ++k) {
    body += " + argument" + std::to_string(k);
    params += ", a" + std::to_string(k);
    sum += " + a" + std::to_string(k);
    args += ", " + std::to_string(k);
    luaArgs += ", " + std::to_string(k);
  }
  OurProgram ours("");
  ours.AddScript("scr_sum", body + ";");
  ours.Recompile("var i, s; s = 0; for (i = 0; i < 1000000; i += 1) s += scr_sum(" + args + "); return s;");
  LuaProgram lua("local function sum(" + params + ") return " + sum + " end " +
                 "local s = 0 local i = 0 while i < 1000000 do s = s + sum(" + luaArgs + ") i = i + 1 end return s");
  Compare(state, ours, lua);
}

void BM_ListReads(benchmark::State& state) {
  OurProgram ours(
      "var l, i, s; l = ds_list_create(); for (i = 0; i < 1000; i += 1) ds_list_add(l, i); "
      "s = 0; for (i = 0; i < 1000000; i += 1) s += ds_list_find_value(l, i mod 1000); "
      "ds_list_destroy(l); return s;");
  LuaProgram lua(
      "local l = {} local i = 0 while i < 1000 do l[#l + 1] = i i = i + 1 end "
      "local s = 0 i = 0 while i < 1000000 do s = s + l[i % 1000 + 1] i = i + 1 end return s");
  Compare(state, ours, lua);
}

// Sparse whole keys, which Lua keeps in its hash part.
void BM_MapReads(benchmark::State& state) {
  OurProgram ours(
      "var m, i, s; m = ds_map_create(); for (i = 0; i < 1000; i += 1) ds_map_add(m, i * 7919, i); "
      "s = 0; for (i = 0; i < 1000000; i += 1) s += ds_map_find_value(m, (i mod 1000) * 7919); "
      "ds_map_destroy(m); return s;");
  LuaProgram lua(
      "local m = {} local i = 0 while i < 1000 do m[i * 7919] = i i = i + 1 end "
      "local s = 0 i = 0 while i < 1000000 do s = s + m[(i % 1000) * 7919] i = i + 1 end return s");
  Compare(state, ours, lua);
}

// One character at a time; Lua builds through a table, its usual way.
void BM_StringBuilding(benchmark::State& state) {
  OurProgram ours("var s, i; s = ''; for (i = 0; i < 200000; i += 1) s += chr(65 + i mod 26); return string_length(s);");
  LuaProgram lua(
      "local t = {} local i = 0 while i < 200000 do t[#t + 1] = string.char(65 + i % 26) i = i + 1 end "
      "return #table.concat(t)");
  Compare(state, ours, lua);
}

// Whole numbers and fractions as text: the fractions with two decimals.
void BM_NumberTexts(benchmark::State& state) {
  OurProgram ours("var s, i; s = 0; for (i = 0; i < 200000; i += 1) s += string_length(string(i / 8)); return s;");
  LuaProgram lua(
      "local s = 0 local i = 0 while i < 200000 do local v = i / 8 local t "
      "if v == math.floor(v) then t = string.format('%d', v) else t = string.format('%.2f', v) end "
      "s = s + #t i = i + 1 end return s");
  Compare(state, ours, lua);
}

BENCHMARK(BM_RecursiveFibonacci)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArithmeticLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrayFillAndSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringAppends)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuiltinCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WithOverInstances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptCalls)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringBuilding)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberTexts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlan
