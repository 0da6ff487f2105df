#pragma once
// Every module that implements built-in functions binds its table here, so
// that one call equips a registry with all of them.
#include <string>
#include <vector>

namespace vorlan {

class FunctionRegistry;

// Registers the standard functions and binds every module's table. Returns
// the names that did not bind (empty when every table matches the list).
std::vector<std::string> InstallBuiltinFunctions(FunctionRegistry& registry);

}  // namespace vorlan
