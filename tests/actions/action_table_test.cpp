// Every action function the registry knows has an implementation once the
// modules are installed, and the action table matches the fixed list.
#include <gtest/gtest.h>

#include <string>

#include "actions/action_functions.h"
#include "code/function_registry.h"
#include "code/module_bindings.h"

namespace vorlan {
namespace {

TEST(ActionTable, BindsEveryActionFunction) {
  FunctionRegistry registry;
  registry.RegisterStandardFunctions();
  size_t count = 0;
  const FunctionTableEntry* entries = ActionFunctionTable(count);
  EXPECT_EQ(registry.Bind(entries, count), std::vector<std::string>());

  FunctionRegistry installed;
  EXPECT_EQ(InstallBuiltinFunctions(installed), std::vector<std::string>());
  int32_t actions = 0;
  for (int32_t id = 0; id < installed.Count(); ++id) {
    const RBuiltinFunction& f = installed.At(id);
    if (f.Name.rfind("action_", 0) != 0) continue;
    ++actions;
    EXPECT_NE(f.Implementation, nullptr) << f.Name;
  }
  EXPECT_EQ(actions, 135);
}

}  // namespace
}  // namespace vorlan
