#pragma once
// `vorlan-build new NAME`: a small project to start from, which builds and
// plays as it is.
#include <filesystem>
#include <string>

namespace vorlan::builder {

// Writes the starter project into `folder`, which must not exist yet (or be
// empty). False with `error` naming what failed.
bool WriteStarterProject(const std::filesystem::path& folder, std::string& error);

}  // namespace vorlan::builder
