#pragma once
// The main loop's clock in microseconds and its wait: a kernel sleep for all
// but about a millisecond of longer waits, then a busy wait that keeps
// window messages flowing, for accuracy where sleeps are coarse.
#include <cstdint>
#include <functional>

namespace vorlan {

class CFrameClock {
 public:
  void StartClock();
  int64_t ClockMicroseconds() const;
  // Nothing for us <= 0. Stops early when the clock goes backwards.
  void WaitMicroseconds(int64_t us);

  // Runs pending window messages during the busy part of a wait.
  std::function<void()> PumpMessages;

 private:
  int64_t start_ = 0;
};

}  // namespace vorlan
