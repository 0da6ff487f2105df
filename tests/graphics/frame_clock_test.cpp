// The main loop's clock and its waits.
#include <gtest/gtest.h>

#include "graphics/frame_clock.h"

namespace vorlan {
namespace {

// A zero or negative wait must return without pumping, while 1500 and 5000 microseconds must pump
// at least once.
TEST(FrameClock, WaitsAtLeastAsLongAsAskedAndPumpsMessages) {
  CFrameClock clock;
  clock.StartClock();
  int pumps = 0;
  clock.PumpMessages = [&] { ++pumps; };
  struct Case {
    int64_t us;
    bool pumps;
  };
  for (const Case& c : {Case{0, false}, Case{-5, false}, Case{1500, true}, Case{5000, true}}) {
    pumps = 0;
    const int64_t start = clock.ClockMicroseconds();
    clock.WaitMicroseconds(c.us);
    const int64_t waited = clock.ClockMicroseconds() - start;
    EXPECT_GE(waited, c.us) << c.us;
    // The extra 50 ms leaves room for a busy machine to wake the thread late.
    EXPECT_LT(waited, c.us + 50000) << c.us;
    EXPECT_EQ(pumps > 0, c.pumps) << c.us;
  }
  // The clock runs on from StartClock, so it holds at least the waits 1500 + 5000.
  EXPECT_GE(clock.ClockMicroseconds(), 6500);
}

}  // namespace
}  // namespace vorlan
