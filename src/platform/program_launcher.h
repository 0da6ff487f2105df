#pragma once
// Starting other programs: always with an argument list, never through a
// shell, so no character of a name or argument has a special meaning.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>
#include <sys/types.h>

namespace vorlan {

class ProgramLauncher {
 public:
  ProgramLauncher() = default;
  // Programs still running are left running; the system collects them.
  ~ProgramLauncher() = default;
  ProgramLauncher(const ProgramLauncher&) = delete;
  ProgramLauncher& operator=(const ProgramLauncher&) = delete;

  // Starts argv[0] (searched on PATH when it has no slash) with the
  // arguments, in the current folder, with the player's environment. With
  // `wait`, returns once it has ended, calling `tick` every 50 ms in the
  // meantime. False when it could not be started.
  bool Run(const std::vector<std::string>& argv, bool wait, const std::function<void()>& tick);

  // Opens a document or address with the desktop's opener ($VORLAN_OPENER
  // when set, else xdg-open), handing it over as a single argument.
  bool OpenDocument(const std::string& document);

  // Collects programs started without waiting that have ended.
  void Reap();

 private:
  std::vector<pid_t> running_;
};

}  // namespace vorlan
