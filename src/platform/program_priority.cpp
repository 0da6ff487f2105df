/*
 * Turns a level into a nice value, where lower means more favoured, and sets it on the calling
 * process, ignoring a refusal.
 */
#include "platform/program_priority.h"

#include <sys/resource.h>

namespace vorlan {

void SetProgramPriority(int level) {
  int nice_value;
  switch (level) {
    case -3: nice_value = 19; break;
    case -2: nice_value = 10; break;
    case -1: nice_value = 5; break;
    case 1: nice_value = -5; break;
    case 2: nice_value = -10; break;
    case 3: nice_value = -20; break;
    default: nice_value = 0; break;
  }
  setpriority(PRIO_PROCESS, 0, nice_value);
}

}  // namespace vorlan
