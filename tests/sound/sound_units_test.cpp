// Game values to mixer units: the numbers games were tuned against.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "sound/sound_units.h"

namespace vorlan::sound_units {
namespace {

// One row of the table: a mapping function, its input and the exact integer expected. The function
// pointer lets a single loop cover mappings with different ranges.
struct UnitCase {
  const char* what;
  int32_t (*map)(double);
  double in;
  int32_t out;
};

// Results are hundredths of a dB, or of a pan step. Volume is (v - 1) * 9600, so 0.5 gives -4800.
// Global volume spans 11000 from -10000 up to 1000, so 0.5 gives -4500. A pan of 0.00005 scales to
// 0.5, which rounds to the even 0.
const UnitCase kUnitCases[] = {
    {"volume full", VolumeToMb, 1.0, 0},
    {"volume half", VolumeToMb, 0.5, -4800},
    {"volume none", VolumeToMb, 0.0, -9600},
    {"volume above one held at 0 dB", VolumeToMb, 2.0, 0},
    {"volume below zero held at -96 dB", VolumeToMb, -1.0, -9600},
    {"volume NaN is silence", VolumeToMb, std::numeric_limits<double>::quiet_NaN(), -9600},
    // 0.25 * 9600 = 2400 exactly; 1/3 rounds to the nearest hundredth.
    {"volume third", VolumeToMb, 1.0 / 3, -6400},
    {"pan centre", PanToHundredths, 0.0, 0},
    {"pan right", PanToHundredths, 1.0, 10000},
    {"pan left", PanToHundredths, -1.0, -10000},
    {"pan beyond held", PanToHundredths, -3.0, -10000},
    {"pan tie to even", PanToHundredths, 0.00005, 0},
    {"global full", MasterVolumeToMb, 1.0, 1000},
    {"global half", MasterVolumeToMb, 0.5, -4500},
    {"global none", MasterVolumeToMb, 0.0, -10000},
    {"global above held", MasterVolumeToMb, 5.0, 1000},
    {"global below held", MasterVolumeToMb, -1.0, -10000},
    {"cone outside full", ConeOutsideToMb, 1.0, 0},
    {"cone outside half", ConeOutsideToMb, 0.5, -5000},
    {"cone outside none", ConeOutsideToMb, 0.0, -10000},
};

TEST(SoundUnits, MapGameValues) {
  for (const UnitCase& c : kUnitCases) EXPECT_EQ(c.map(c.in), c.out) << c.what;
}

// NaN ends at the lower limit. Comparisons with NaN are false, so a plain clamp would pass it
// through.
TEST(SoundUnits, TempoIsHeldBetweenAHundredthAndAHundred) {
  const std::pair<double, double> cases[] = {{0, 0.01}, {1000, 100}, {1, 1}, {0.5, 0.5}, {-3, 0.01},
                                             {std::numeric_limits<double>::quiet_NaN(), 0.01}};
  for (auto [in, out] : cases) EXPECT_DOUBLE_EQ(ClampTempo(in), out) << in;
}

// The side panned towards stays at 1 and the other falls by |pan| / 100 dB: 2000 is 20 dB, a
// factor of 0.1.
TEST(SoundUnits, PanTurnsDownTheOtherSideOnly) {
  struct Case {
    int32_t pan;
    double left, right;
  };
  const Case cases[] = {
      {0, 1, 1},
      {10000, 1e-5, 1},     // -100 dB on the left
      {-10000, 1, 1e-5},
      {2000, 0.1, 1},       // -20 dB
      {-600, 1, 0.501187},  // -6 dB
  };
  for (const Case& c : cases) {
    ChannelGains g = PanGains(c.pan);
    // The tolerance is a tenth of the smallest gain, so -100 dB is told apart from a true zero.
    EXPECT_NEAR(g.left, c.left, 1e-6) << c.pan;
    EXPECT_NEAR(g.right, c.right, 1e-6) << c.pan;
  }
}

}  // namespace
}  // namespace vorlan::sound_units
