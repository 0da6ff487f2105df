#pragma once
// The file, folder, program, registry and INI built-in functions of the
// game language.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "code/function_registry.h"

namespace vorlan {

// The 79 functions, bound by name (see code/module_bindings.h).
extern const FunctionTableEntry kFileFunctions[];
extern const size_t kFileFunctionCount;
const FunctionTableEntry* FileFunctionTable(size_t& count);

// The arguments of execute_program as a program receives them: blanks and
// tabs separate words, double quotes group (and are dropped).
std::vector<std::string> SplitCommandArguments(std::string_view text);

// environment_get_variable: the variable, its name compared without regard
// to case as on the games' original platform; a few variables that games
// there rely on (TEMP, TMP, USERNAME, USERPROFILE, APPDATA, LOCALAPPDATA)
// take their local equivalents when not set. "" when unknown.
std::string EnvironmentVariable(const std::string& name);

}  // namespace vorlan
