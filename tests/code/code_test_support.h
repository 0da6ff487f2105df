#pragma once
// A running game with one instance, for tests that compile and run code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "code/code.h"
#include "code/code_state.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan::testing {

struct Outcome {
  bool compiled = false;
  bool ok = false;
  RValue result;
  std::string error;  // the last error text when compiling or running failed
};

inline std::string Describe(const RValue& v) {
  if (v.IsString()) return "\"" + v.StdString() + "\"";
  return std::to_string(v.Real());
}

class CodeFixture : public ::testing::Test {
 protected:
  CodeFixture() : self_(runner_.Instances().Create(0)) {
    runner_.SetRuntimeErrorSink(
        [this](const std::string& message, bool) { shown_.push_back(message); });
    ConstantTable& c = state().Constants;
    c.AddConstant("self", -1.0);
    c.AddConstant("other", -2.0);
    c.AddConstant("all", -3.0);
    c.AddConstant("noone", -4.0);
    c.AddConstant("global", -5.0);
    c.AddConstant("local", -7.0);
    c.AddConstant("true", 1.0);
    c.AddConstant("false", 0.0);
  }

  CodeState& state() { return runner_.Code(); }
  CInstance& self() { return self_; }

  // Compiles source as a program (or expression) and runs it for self.
  Outcome Run(const std::string& source, bool expression = false) {
    return RunFor(self_, self_, source, expression);
  }
  Outcome Eval(const std::string& source) { return Run(source, true); }

  Outcome RunFor(CInstance& self, CInstance& other, const std::string& source,
                 bool expression = false) {
    Outcome out;
    auto code = std::make_unique<CCode>(state(), source, expression);
    out.compiled = code->Compile();
    if (!out.compiled) {
      out.error = state().LastErrorText();
      return out;
    }
    out.ok = state().Execute(&self, &other, *code, out.result);
    if (!out.ok) out.error = state().LastErrorText();
    return out;
  }

  // The compile error text, or "" when the source compiles.
  std::string CompileError(const std::string& source, bool expression = false) {
    CCode code(state(), source, expression);
    return code.Compile() ? std::string() : state().LastErrorText();
  }

  // Adds a script compiled from source; returns its index.
  int32_t AddScript(const std::string& name, const std::string& source) {
    auto script = std::make_unique<CScript>(name, source);
    CScript* raw = script.get();
    int32_t index = state().Scripts.Add(std::move(script));
    raw->Code = std::make_unique<CCode>(state(), source, false);
    EXPECT_TRUE(raw->Code->Compile()) << state().LastErrorText();
    return index;
  }

  // The value of a variable of self (user or built-in), or "<missing>".
  std::string Var(const std::string& name, int32_t index = 0) {
    RValue v;
    if (!state().GetInstanceVariable(self_, state().VariableIdOf(name), index, v))
      return "<missing>";
    return Describe(v);
  }

  Runner runner_;
  CInstance& self_;
  std::vector<std::string> shown_;
};

// The last error text a program of one line gives for a message at column c.
inline std::string LineError(const std::string& line, int column, const std::string& message) {
  return "Error in code at line 1:\r   " + line + "\r" + std::string(column + 1, ' ') +
         "^\rat position " + std::to_string(column) + ": " + message;
}

}  // namespace vorlan::testing
