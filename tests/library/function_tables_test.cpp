#include <gtest/gtest.h>

#include <set>
#include <string>

#include "code/function_registry.h"
#include "library/date_functions.h"
#include "library/file_functions.h"
#include "library/system_functions.h"

namespace vorlan {
namespace {

// Every function of the file group, the date functions and the system
// functions has an implementation, and the names bind to the fixed list.
TEST(LibraryFunctionTables, CompleteAndBound) {
  FunctionRegistry registry;
  registry.RegisterStandardFunctions();
  struct Table {
    const FunctionTableEntry* (*get)(size_t&);
    size_t expected;
  };
  std::set<std::string> names;
  for (Table t : {Table{FileFunctionTable, 79}, Table{DateFunctionTable, 47}, Table{SystemFunctionTable, 7}}) {
    size_t count = 0;
    const FunctionTableEntry* entries = t.get(count);
    EXPECT_EQ(t.expected, count);
    EXPECT_TRUE(registry.Bind(entries, count).empty());
    for (size_t i = 0; i < count; ++i) {
      EXPECT_NE(nullptr, entries[i].implementation) << entries[i].name;
      EXPECT_TRUE(names.insert(entries[i].name).second) << "twice: " << entries[i].name;
      EXPECT_NE(nullptr, registry.At(registry.Find(entries[i].name)).Implementation) << entries[i].name;
    }
  }
}

}  // namespace
}  // namespace vorlan
