#pragma once
// Action lists (object events and time-line moments) in the project: a code
// action is a text file; any other action lists its fields. Every field has
// a default, so a hand-written action names only what matters, and unpack
// writes only what differs from the defaults.
#include <string>

#include "build/project_files.h"
#include "build/resource_files.h"
#include "resources/action.h"

namespace vorlan::builder {

// Appends the actions of the JSON list at `path` to `event`.
void ReadActionList(ResourceFileReader& reader, const Json& list, const std::string& path, CEvent& event);

// The JSON list for `event`. Code goes to text files in `code_folder`
// (relative to the project), named from `stem` through `names`.
Json WriteActionList(ResourceFileWriter& writer, const CEvent& event, const std::string& code_folder,
                     const std::string& stem, FileNameAllocator& names);

}  // namespace vorlan::builder
