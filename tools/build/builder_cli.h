#pragma once
// The command line of vorlan-build, kept apart from main() so tests can
// run it in-process.
#include <ostream>
#include <string>
#include <vector>

namespace vorlan::builder {

// `args` excludes the program name. Returns the exit status: 0 done,
// 1 the work failed (message on `err`), 2 the command line was wrong.
int RunBuilder(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

std::string BuilderUsage();

}  // namespace vorlan::builder
