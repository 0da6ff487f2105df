/*
 * Starts child programs with posix_spawn and collects them with waitpid. Run reaps earlier
 * children first, then either stores the new pid in running_ or polls until that child ends.
 * OpenDocument is a Run that does not wait. An ended child whose pid is in running_ stays there
 * until the next Run or Reap.
 */
#include "platform/program_launcher.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>

extern char** environ;

namespace vorlan {

namespace {

bool Spawn(const std::vector<std::string>& argv, pid_t& pid) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers borrow from argv, which outlives the spawn call; the cast only meets the
  // signature of posix_spawn.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  posix_spawnattr_t attr;
  if (posix_spawnattr_init(&attr) != 0) return false;
  // The child starts with no blocked signals and default handlers for the
  // ones the player may have changed.
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGQUIT, SIGHUP, SIGCHLD}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  bool search = argv[0].find('/') == std::string::npos;
  int rc = search ? posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ)
                  : posix_spawn(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  return rc == 0;
}

}  // namespace

bool ProgramLauncher::Run(const std::vector<std::string>& argv, bool wait, const std::function<void()>& tick) {
  Reap();
  pid_t pid = 0;
  if (!Spawn(argv, pid)) return false;
  if (!wait) {
    running_.push_back(pid);
    return true;
  }
  while (true) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // An interrupted call is tried again, but another error, such as no such child, must end the
    // loop or it would spin forever. The exit status is dropped: true means started, not
    // succeeded.
    if (r == pid || (r < 0 && errno != EINTR)) break;
    if (tick) tick();
    timespec pause{0, 50 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  return true;
}

bool ProgramLauncher::OpenDocument(const std::string& document) {
  const char* opener = std::getenv("VORLAN_OPENER");
  return Run({opener && *opener ? opener : "xdg-open", document}, false, {});
}

void ProgramLauncher::Reap() {
  running_.erase(std::remove_if(running_.begin(), running_.end(),
                                [](pid_t pid) {
                                  int status = 0;
                                  pid_t r = waitpid(pid, &status, WNOHANG);
                                  // waitpid returns 0 for a child still running, which keeps its
                                  // pid. ECHILD means there is nothing left to collect, so the pid
                                  // goes too.
                                  return r == pid || (r < 0 && errno == ECHILD);
                                }),
                 running_.end());
}

}  // namespace vorlan
