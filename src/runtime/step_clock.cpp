#include "runtime/step_clock.h"

#include <thread>

namespace vorlan {

void CStepClock::Wait(int64_t micros, const std::function<void()>& pump) const {
  if (micros <= 0) return;
  const int64_t start = Now();
  const int64_t target = start + micros;
  if (micros >= 2000) std::this_thread::sleep_for(std::chrono::milliseconds((micros - 1000) / 1000));
  for (;;) {
    if (pump) pump();
    const int64_t now = Now();
    // A clock that runs backwards ends the wait rather than stretching it.
    if (now >= target || now < start) return;
    std::this_thread::yield();
  }
}

}  // namespace vorlan
