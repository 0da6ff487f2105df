#pragma once
// Every module that implements built-in functions binds its table here, so
// that one call equips a registry with all of them.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace vorlan {

class FunctionRegistry;
struct FunctionTableEntry;

// A module's table of implementations.
using FunctionTableSource = const FunctionTableEntry* (*)(size_t& count);

// Binds the tables in order. Returns the names that did not bind and, as
// "NAME (bound twice)", every name that an earlier entry already bound.
std::vector<std::string> BindFunctionTables(FunctionRegistry& registry, std::span<const FunctionTableSource> tables);

// Registers the standard functions and binds every module's table. Returns
// the problems BindFunctionTables finds (empty when every table matches the
// list and binds names of its own).
std::vector<std::string> InstallBuiltinFunctions(FunctionRegistry& registry);

}  // namespace vorlan
