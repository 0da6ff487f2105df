#pragma once
// Runs one of our programs the way a player or a script would, for the
// end-to-end tests: arguments, environment additions, captured output.
#include <string>
#include <vector>

namespace vorlan::test {

struct ProcessResult {
  // -1 when it did not exit normally or could not be started (Stderr
  // then ends with the reason)
  int ExitStatus = -1;
  std::string Stdout;
  std::string Stderr;
};

// Runs `program` (a path, or a bare name looked for along PATH) with
// `args` in `cwd` (empty: the current folder); `env` holds NAME=VALUE
// entries added to the test's own environment.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env = {}, const std::string& cwd = "");

// The bytes of a file; empty when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// A fresh empty folder under the build's test area, named after the test.
std::string MakeTestFolder(const std::string& name);

}  // namespace vorlan::test
