#include "support/run_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

extern char** environ;

namespace vorlan::test {

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string MakeTestFolder(const std::string& name) {
  // CTest runs every test in a process of its own, side by side: a folder
  // named only by the caller would be emptied under a neighbour that shares
  // a fixture, so each test gets its own tree.
  std::filesystem::path dir = std::filesystem::path(VORLAN_TEST_TMP);
  if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
    dir /= std::string(test->test_suite_name()) + "." + test->name();
  dir /= name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::vector<std::string>& env, const std::string& cwd) {
  // Output goes through files so that large outputs cannot block the child.
  char out_name[] = "/tmp/vorlan-test-out-XXXXXX";
  char err_name[] = "/tmp/vorlan-test-err-XXXXXX";
  int out_fd = mkstemp(out_name), err_fd = mkstemp(err_name);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
  posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());

  std::vector<std::string> argv_store{program};
  argv_store.insert(argv_store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_store) argv.push_back(a.data());
  argv.push_back(nullptr);

  // An addition replaces the inherited entry of the same name: with both,
  // the child would see whichever comes first.
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=') + 1); };
  std::vector<std::string> env_store;
  for (char** e = environ; *e; ++e) {
    std::string entry(*e);
    bool replaced = false;
    for (const std::string& added : env) replaced = replaced || name_of(added) == name_of(entry);
    if (!replaced) env_store.push_back(std::move(entry));
  }
  env_store.insert(env_store.end(), env.begin(), env.end());
  std::vector<char*> envp;
  for (auto& e : env_store) envp.push_back(e.data());
  envp.push_back(nullptr);

  ProcessResult result;
  pid_t pid;
  // A bare name ("timeout", "xvfb-run") is looked for along PATH, as a
  // shell would; a name with a folder is taken as it is.
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  if (spawned == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) result.ExitStatus = WEXITSTATUS(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(out_fd);
  close(err_fd);
  result.Stdout = ReadWholeFile(out_name);
  result.Stderr = ReadWholeFile(err_name);
  if (spawned != 0) result.Stderr += "cannot start " + program + ": " + std::strerror(spawned) + "\n";
  unlink(out_name);
  unlink(err_name);
  return result;
}

}  // namespace vorlan::test
