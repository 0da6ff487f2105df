/*
 * Measures microseconds from a stored start on a steady clock and waits in two stages, so
 * StartClock comes before readings that should count from a known moment.
 */
#include "graphics/frame_clock.h"

#include <chrono>
#include <thread>

namespace vorlan {

namespace {

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

void CFrameClock::StartClock() { start_ = Now(); }

int64_t CFrameClock::ClockMicroseconds() const { return Now() - start_; }

void CFrameClock::WaitMicroseconds(int64_t us) {
  if (us <= 0) return;
  const int64_t entry = ClockMicroseconds();
  const int64_t target = entry + us;
  // For us = 16700 this sleeps 15 ms, leaving about 1700 to the loop.
  if (us >= 2000) std::this_thread::sleep_for(std::chrono::milliseconds((us - 1000) / 1000));
  for (;;) {
    if (PumpMessages) PumpMessages();
    const int64_t now = ClockMicroseconds();
    if (now < entry || now >= target) return;
  }
}

}  // namespace vorlan
