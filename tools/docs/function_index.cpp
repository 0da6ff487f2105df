// Prints every built-in function of the game language, one a line:
// NAME, TAB, argument count (-1: any), TAB, 1 when built or 0 when calling it
// reports that it is not implemented yet. make_functions_doc turns this
// into docs/functions.md.
#include <cstdio>

#include "code/function_registry.h"
#include "code/module_bindings.h"

int main() {
  vorlan::FunctionRegistry registry;
  vorlan::InstallBuiltinFunctions(registry);
  for (int32_t id = 0; id < registry.Count(); ++id) {
    const vorlan::RBuiltinFunction& f = registry.At(id);
    std::printf("%s\t%d\t%d\n", f.Name.c_str(), f.ArgCount, f.Implementation != nullptr ? 1 : 0);
  }
  return 0;
}
