// docs/functions.md lists what the player really has: every built-in
// function in order, marked when it is not built yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "code/function_registry.h"
#include "code/module_bindings.h"

namespace vorlan::test {
namespace {

// One table row of the document, reduced to what the registry can confirm.
struct DocRow {
  std::string name;
  int args = 0;  // -1: "(...)"
  bool not_built = false;
};

// Keeps lines that begin like a table row with a code span and hold a complete signature; headings
// and prose are skipped. A file that cannot be opened gives no rows, which the count check in the
// test then reports.
std::vector<DocRow> ReadRows(const std::string& path) {
  std::ifstream in(path);
  std::vector<DocRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("| `", 0) != 0) continue;
    size_t open = line.find('('), close = line.find(")`");
    if (open == std::string::npos || close == std::string::npos || close < open) continue;
    DocRow row;
    row.name = line.substr(3, open - 3);
    std::string args = line.substr(open + 1, close - open - 1);
    // Counts commas: "a, b, c" has two, so three arguments. An empty list has to be told apart,
    // since no commas would otherwise mean one.
    row.args = args == "..." ? -1 : args.empty() ? 0 : static_cast<int>(std::count(args.begin(), args.end(), ',')) + 1;
    row.not_built = line.find("*(not built yet)*", close) != std::string::npos;
    rows.push_back(row);
  }
  return rows;
}

TEST(FunctionsDoc, MatchesThePlayersFunctions) {
  FunctionRegistry registry;
  InstallBuiltinFunctions(registry);
  std::vector<DocRow> rows = ReadRows(std::string(VORLAN_SOURCE_DIR) + "/docs/functions.md");
  const char* fix = "docs/functions.md is out of date: run tools/docs/make_functions_doc";
  // Has to stop the test when the counts differ, because the loop indexes rows by function id.
  ASSERT_EQ(rows.size(), static_cast<size_t>(registry.Count())) << fix;
  for (int32_t id = 0; id < registry.Count(); ++id) {
    const RBuiltinFunction& f = registry.At(id);
    const DocRow& row = rows[static_cast<size_t>(id)];
    EXPECT_EQ(row.name, f.Name) << fix;
    EXPECT_EQ(row.args, f.ArgCount) << f.Name << ": " << fix;
    EXPECT_EQ(row.not_built, f.Implementation == nullptr) << f.Name << ": " << fix;
  }
}

}  // namespace
}  // namespace vorlan::test
