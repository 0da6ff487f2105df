/*
 * Finds the running executable through /proc and adjusts the process's nice value.
 */
#include "platform/process.h"

#include <sys/resource.h>
#include <unistd.h>

#include <climits>

namespace vorlan {

std::string OwnExecutablePath() {
  char buf[PATH_MAX];
  // readlink writes no terminator, so the returned length bounds the string.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return std::string();
  return std::string(buf, static_cast<size_t>(n));
}

void ApplyProcessPriority(int code) {
  int nice_value = code == 1 ? -5 : code == 2 ? -10 : 0;
  if (nice_value != 0) setpriority(PRIO_PROCESS, 0, nice_value);
}

}  // namespace vorlan
