#pragma once
// The main loop's clock: a monotonic microsecond count, and the wait that
// keeps handling window messages while it waits.
#include <chrono>
#include <cstdint>
#include <functional>

namespace vorlan {

class CStepClock {
 public:
  CStepClock() { Restart(); }
  // Microseconds from now on count from zero.
  void Restart() { start_ = std::chrono::steady_clock::now(); }
  // Whole microseconds since the last restart.
  int64_t Now() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
  }
  // Waits `micros` microseconds: nothing for zero or less; long waits
  // first sleep until about a millisecond before the target, then the last
  // stretch polls the clock, calling `pump` (window messages) on each turn.
  void Wait(int64_t micros, const std::function<void()>& pump) const;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace vorlan
