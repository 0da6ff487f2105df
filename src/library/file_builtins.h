/*
 * Declares the file functions that are implemented outside file_functions.cpp, so that its table
 * can name them, along with two helpers defined there. A function added here also needs an entry
 * in that table, with its argument count, before it can be found by name.
 */
#pragma once
// Implementations behind the file function table, shared between the files
// that hold them. Not for other modules: they go through the registry.
#include <cstdint>
#include <string>

#include "code/value.h"

namespace vorlan {

// Forward declarations are enough, because the signatures use these classes only by reference.
class CInstance;
class CLibraryState;

namespace file_builtins {

// Gives every declaration the one signature that the table's entries share. The BUILTIN macro in
// file_functions.cpp repeats it, so both must change together.
#define VORLAN_BUILTIN(name) \
  void name(CInstance& self, CInstance& other, int32_t argc, RValue& result, const RValue* args)

// Folders, names, included files, programs, environment.
VORLAN_BUILTIN(file_exists);
VORLAN_BUILTIN(file_delete);
VORLAN_BUILTIN(file_rename);
VORLAN_BUILTIN(file_copy);
VORLAN_BUILTIN(directory_exists);
VORLAN_BUILTIN(directory_create);
VORLAN_BUILTIN(file_find_first);
VORLAN_BUILTIN(file_find_next);
VORLAN_BUILTIN(file_find_close);
VORLAN_BUILTIN(file_attributes);
VORLAN_BUILTIN(filename_name);
VORLAN_BUILTIN(filename_path);
VORLAN_BUILTIN(filename_dir);
VORLAN_BUILTIN(filename_drive);
VORLAN_BUILTIN(filename_ext);
VORLAN_BUILTIN(filename_change_ext);
VORLAN_BUILTIN(export_include_file);
VORLAN_BUILTIN(export_include_file_location);
VORLAN_BUILTIN(discard_include_file);
VORLAN_BUILTIN(execute_program);
VORLAN_BUILTIN(execute_shell);
VORLAN_BUILTIN(parameter_count);
VORLAN_BUILTIN(parameter_string);
VORLAN_BUILTIN(environment_get_variable);
// disk_free and disk_size are entered with kVariableArgCount instead of a fixed number of
// arguments.
VORLAN_BUILTIN(disk_free);
VORLAN_BUILTIN(disk_size);

// Registry and INI files.
VORLAN_BUILTIN(registry_write_string);
VORLAN_BUILTIN(registry_write_real);
VORLAN_BUILTIN(registry_read_string);
VORLAN_BUILTIN(registry_read_real);
VORLAN_BUILTIN(registry_exists);
// The _ext forms take one argument more than their plain counterparts: three to write, two to read
// or test.
VORLAN_BUILTIN(registry_write_string_ext);
VORLAN_BUILTIN(registry_write_real_ext);
VORLAN_BUILTIN(registry_read_string_ext);
VORLAN_BUILTIN(registry_read_real_ext);
VORLAN_BUILTIN(registry_exists_ext);
VORLAN_BUILTIN(registry_set_root);
VORLAN_BUILTIN(ini_open);
VORLAN_BUILTIN(ini_close);
VORLAN_BUILTIN(ini_read_string);
VORLAN_BUILTIN(ini_read_real);
VORLAN_BUILTIN(ini_write_string);
VORLAN_BUILTIN(ini_write_real);
VORLAN_BUILTIN(ini_key_exists);
VORLAN_BUILTIN(ini_section_exists);
VORLAN_BUILTIN(ini_key_delete);
VORLAN_BUILTIN(ini_section_delete);

#undef VORLAN_BUILTIN

// Shared helpers.
CLibraryState& Lib(CInstance& self);
void Error(CInstance& self, const std::string& message);

}  // namespace file_builtins
}  // namespace vorlan
