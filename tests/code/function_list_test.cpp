/*
 * Checks the registry of built-in functions, which is filled in two stages: the standard list
 * gives names, ids and argument counts, and tables of implementations are then bound to those
 * entries. Registration has to come first, because binding looks names up in the list. Binding
 * returns the names it objects to, so an empty result means that all entries found their place.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "code/function_registry.h"
#include "code/module_bindings.h"

namespace vorlan {
namespace {

// Has the signature of an implementation; the tests compare its address and do not call it.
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
    // An id of -1 in the table leaves the position open, but the name must still be found.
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
  // abs_typo is not in the list and sqrt takes 1 argument, not 2. Both names are returned, and
  // sqrt stays without an implementation.
  EXPECT_EQ(registry.Bind(table, 3), (std::vector<std::string>{"abs_typo", "sqrt"}));
  EXPECT_EQ(registry.At(registry.Find("abs")).Implementation, &Nothing);
  EXPECT_EQ(registry.At(registry.Find("sqrt")).Implementation, nullptr);
}

const FunctionTableEntry kFirstTable[] = {{"abs", Nothing, 1}, {"sign", Nothing, 1}};
const FunctionTableEntry kSecondTable[] = {{"sqrt", Nothing, 1}, {"abs", Nothing, 1}, {"sqrt", Nothing, 1}};
const FunctionTableEntry* FirstTable(size_t& count) {
  count = std::size(kFirstTable);
  return kFirstTable;
}
const FunctionTableEntry* SecondTable(size_t& count) {
  count = std::size(kSecondTable);
  return kSecondTable;
}

// The real tables are checked by IdsAndCountsAreFixed; this shows that a
// name bound by two modules, or twice by one, would make that check fail.
TEST(BuiltinFunctionList, NameBoundTwiceIsReported) {
  FunctionRegistry registry;
  registry.RegisterStandardFunctions();
  // abs repeats across the two tables, sqrt within the second; the null source between them is
  // skipped.
  const FunctionTableSource tables[] = {FirstTable, nullptr, SecondTable};
  EXPECT_EQ(BindFunctionTables(registry, tables),
            (std::vector<std::string>{"abs (bound twice)", "sqrt (bound twice)"}));
  const FunctionTableSource distinct[] = {FirstTable};
  // A new registry, since abs is already bound in the first.
  FunctionRegistry clean;
  clean.RegisterStandardFunctions();
  EXPECT_TRUE(BindFunctionTables(clean, distinct).empty());
}

}  // namespace
}  // namespace vorlan
