/*
 * Provides the shared base of the library tests. SetUp enters the test folder and TearDown goes
 * back, while Call finds a built-in in the three function tables and runs its implementation
 * directly, without any game script. Real and Str wrap Call for the two kinds of result. Messages
 * from the runner pile up in errors_ until TakeErrors empties it, so a test has to take the
 * earlier ones before it checks for a particular message.
 */
#pragma once
// A running game with one instance whose working folder is a fresh test
// folder, and a way to call the library's built-in functions by name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "code/function_registry.h"
#include "code/value.h"
#include "library/date_functions.h"
#include "library/file_functions.h"
#include "library/library_state.h"
#include "library/system_functions.h"
#include "runtime/instance.h"
#include "runtime/runner.h"
#include "support/run_process.h"

namespace vorlan::testing {

// A file that cannot be opened reads as an empty string, so a test that must tell missing from
// empty has to check existence as well.
inline std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps the bytes as given, which the tests with explicit line ends rely on.
inline void WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline RValue S(std::string_view text) { return RValue::String(text); }

class LibraryFixture : public ::testing::Test {
 protected:
  LibraryFixture() : self_(runner_.Instances().Create(0)) {
    runner_.SetRuntimeErrorSink([this](const std::string& message, bool) { errors_.push_back(message); });
  }

  // Suite and test name together give each test its own folder. The old working folder has to be
  // saved before the switch, or TearDown could not return to it.
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = test::MakeTestFolder(std::string("library_") + info->test_suite_name() + "_" + info->name());
    old_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    lib().Registry.SetStorePath(dir_ + "/store/user_store.db");
  }
  void TearDown() override { std::filesystem::current_path(old_cwd_); }

  CLibraryState& lib() { return runner_.Library(); }

  // Calls the built-in function of that name with the arguments; the
  // argument count must suit the function.
  RValue Call(std::string_view name, std::initializer_list<RValue> list = {}) {
    const FunctionTableEntry* entry = Find(name);
    // An unknown name fails the test but still returns a default value, so the caller runs on.
    if (!entry) {
      ADD_FAILURE() << "no built-in function " << name;
      return RValue();
    }
    auto argc = static_cast<int32_t>(list.size());
    // A negative argCount marks a function without a fixed number of arguments, so there is
    // nothing to compare.
    if (entry->argCount >= 0) EXPECT_EQ(entry->argCount, argc) << name;
    // The list may hold at most kMaxArguments values, as they are copied into this fixed array.
    RValue args[kMaxArguments];
    int32_t i = 0;
    for (const RValue& v : list) args[i++] = v;
    RValue result;
    entry->implementation(self_, self_, argc, result, args);
    return result;
  }
  double Real(std::string_view name, std::initializer_list<RValue> list = {}) { return Call(name, list).Real(); }
  std::string Str(std::string_view name, std::initializer_list<RValue> list = {}) {
    RValue v = Call(name, list);
    EXPECT_TRUE(v.IsString()) << name << " gave a real";
    return v.StdString();
  }

  // The messages shown since the last call, which forgets them.
  std::vector<std::string> TakeErrors() { return std::exchange(errors_, {}); }

  // The name must match exactly, including its case; the result is null when no table has it.
  static const FunctionTableEntry* Find(std::string_view name) {
    struct Table {
      const FunctionTableEntry* entries;
      size_t count;
    };
    for (Table t : {Table{kFileFunctions, kFileFunctionCount}, Table{kDateFunctions, kDateFunctionCount},
                    Table{kSystemFunctions, kSystemFunctionCount}})
      for (size_t i = 0; i < t.count; ++i)
        if (name == t.entries[i].name) return &t.entries[i];
    return nullptr;
  }

  // Must stay declared before self_: members are initialised in this order, and self_ refers to an
  // instance created by the runner.
  Runner runner_;
  CInstance& self_;
  std::vector<std::string> errors_;
  std::string dir_;
  std::filesystem::path old_cwd_;
};

}  // namespace vorlan::testing
