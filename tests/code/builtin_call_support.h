#pragma once
// Calls of built-in functions through compiled code: the value, its kind and
// the runtime errors they showed.
#include <cstdio>
#include <string>
#include <vector>

#include "code_test_support.h"

namespace vorlan::testing {

// A value with its kind and every digit of a real.
inline std::string Exact(const RValue& v) {
  if (v.IsString()) return "\"" + v.StdString() + "\"";
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.17g", v.Real());
  return buffer;
}

inline RValue Str(const std::string& s) { return RValue::String(s); }

// One call: source of an expression, the expected value and the runtime
// error it shows ("" for none).
struct CallCase {
  std::string source;
  RValue expected;
  std::string error = "";
};

class BuiltinCallFixture : public CodeFixture {
 protected:
  // Evaluates an expression; the value, or a note when it did not run.
  std::string Value(const std::string& source) {
    shown_.clear();
    Outcome out = Eval(source);
    if (!out.compiled) return "compile error: " + out.error;
    if (!out.ok) return "run error: " + out.error;
    return Exact(out.result);
  }
  // The errors shown since the last Value, joined by "|".
  std::string Shown() const {
    std::string all;
    for (const std::string& s : shown_) all += (all.empty() ? "" : "|") + s;
    return all;
  }
  void Check(const std::vector<CallCase>& cases) {
    for (const CallCase& c : cases) {
      EXPECT_EQ(Value(c.source), Exact(c.expected)) << c.source;
      EXPECT_EQ(Shown(), c.error) << c.source;
    }
  }
};

}  // namespace vorlan::testing
