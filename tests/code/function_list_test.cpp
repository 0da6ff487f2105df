#include <gtest/gtest.h>

#include "code/function_registry.h"
#include "code/module_bindings.h"

namespace vorlan {
namespace {

void Nothing(CInstance&, CInstance&, int32_t, RValue&, const RValue*) {}

TEST(BuiltinFunctionList, IdsAndCountsAreFixed) {
  FunctionRegistry registry;
  EXPECT_TRUE(InstallBuiltinFunctions(registry).empty());
  EXPECT_EQ(registry.Count(), 1252);
  struct Case {
    const char* name;
    int32_t id;
    int32_t args;
  } cases[] = {
      {"action_path_old", 0, 3}, {"is_real", 135, 1},   {"min", -1, -1},
      {"MCI_command", 1177, 1},  {"d3d_start", 1178, 0}, {"instance_create", -1, 3},
  };
  for (const auto& c : cases) {
    int32_t id = registry.Find(c.name);
    ASSERT_GE(id, 0) << c.name;
    if (c.id >= 0) EXPECT_EQ(id, c.id) << c.name;
    EXPECT_EQ(registry.At(id).ArgCount, c.args) << c.name;
  }
  EXPECT_EQ(registry.Find("Min"), -1);  // names are case-sensitive
}

TEST(BuiltinFunctionList, BindingChecksNamesAndCounts) {
  FunctionRegistry registry;
  registry.RegisterStandardFunctions();
  const FunctionTableEntry table[] = {
      {"abs", Nothing, 1},
      {"abs_typo", Nothing, 1},
      {"sqrt", Nothing, 2},
  };
  EXPECT_EQ(registry.Bind(table, 3), (std::vector<std::string>{"abs_typo", "sqrt"}));
  EXPECT_EQ(registry.At(registry.Find("abs")).Implementation, &Nothing);
  EXPECT_EQ(registry.At(registry.Find("sqrt")).Implementation, nullptr);
}

}  // namespace
}  // namespace vorlan
