#include "platform/termination.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>

namespace vorlan {

namespace {

std::atomic<bool> requested{false};

extern "C" void OnTermination(int sig) {
  if (requested.exchange(true)) {
    // The second signal: die of it, as without a handler.
    signal(sig, SIG_DFL);
    raise(sig);
  }
}

}  // namespace

void InstallTerminationHandlers() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = OnTermination;
  sigemptyset(&action.sa_mask);
  // Reads and writes under way carry on rather than fail.
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT}) sigaction(sig, &action, nullptr);
}

bool TerminationRequested() { return requested.load(std::memory_order_relaxed); }

}  // namespace vorlan
