/*
 * Lets a test call a built-in by its name and look at the result, the device and the reported
 * errors. SetUp fills the registry, binds the graphics table to it and creates one instance, which
 * Call passes as both self and other.
 */
#pragma once
// A runner with the graphics built-ins bound, on the shared headless device:
// tests call the built-ins by name as games do.
#include <string>
#include <vector>

#include "code/function_registry.h"
#include "graphics/gfx_fixture.h"
#include "graphics/graphics_functions.h"
#include "runtime/instance.h"
#include "runtime/runner.h"

namespace vorlan::testing_gfx {

class GraphicsFunctionsTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    registry_.RegisterStandardFunctions();
    size_t count = 0;
    const FunctionTableEntry* table = GraphicsFunctionTable(count);
    mismatched_ = registry_.Bind(table, count);
    runner_.SetRuntimeErrorSink([this](const std::string& m, bool fatal) { errors_.push_back(m); });
    self_ = &runner_.Instances().Create(0);
    if (g != nullptr) runner_.SetGraphics(g);
  }
  // The device outlives this test's runner, so it is detached before the runner is destroyed.
  void TearDown() override { runner_.SetGraphics(nullptr); }

  // An unknown or unbound name fails the test and yields a default RValue instead of crashing;
  // args may hold at most kMaxArguments values.
  RValue Call(const char* name, std::vector<RValue> args) {
    const int32_t id = registry_.Find(name);
    EXPECT_GE(id, 0) << name;
    RValue slots[kMaxArguments];
    for (size_t i = 0; i < args.size(); ++i) slots[i] = args[i];
    RValue result;
    if (id < 0) return result;
    BuiltinFunction f = registry_.At(id).Implementation;
    EXPECT_NE(f, nullptr) << name;
    if (f) f(*self_, *self_, static_cast<int32_t>(args.size()), result, slots);
    return result;
  }

  FunctionRegistry registry_;
  std::vector<std::string> mismatched_;
  Runner runner_;
  CInstance* self_ = nullptr;
  std::vector<std::string> errors_;
};

}  // namespace vorlan::testing_gfx
