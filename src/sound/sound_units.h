#pragma once
// The game's volume, pan, tempo and 3D values in the units the mixer is
// driven with: hundredths of a decibel, as the games were tuned against.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/numbers.h"

namespace vorlan::sound_units {

inline constexpr int32_t kSilentMb = -9600;
inline constexpr int32_t kMasterMinMb = -10000;
inline constexpr int32_t kMasterMaxMb = 1000;
// The master level games start with; the mixer treats it as unity gain so
// that the headroom above it never clips.
inline constexpr int32_t kMasterStartMb = 1000;

// A sound's volume 0..1: 1 is 0 dB, 0 is -96 dB; values outside are held
// to that range.
inline int32_t VolumeToMb(double v) { return std::clamp(RoundToInt(v * 9600) - 9600, kSilentMb, 0); }

// Pan -1..1: how far the opposite channel is turned down.
inline int32_t PanToHundredths(double p) { return std::clamp(RoundToInt(p * 10000), -10000, 10000); }

// Global volume 0..1: 1 gives +10 dB, 0 gives -100 dB.
inline int32_t MasterVolumeToMb(double v) {
  return std::clamp(RoundToInt(v * 11000 - 10000), kMasterMinMb, kMasterMaxMb);
}

inline double ClampTempo(double f) {
  if (std::isnan(f)) return 0.01;
  return std::clamp(f, 0.01, 100.0);
}

// The volume outside a 3D sound's cone 0..1.
inline int32_t ConeOutsideToMb(double v) { return std::clamp(RoundToInt(v * 10000 - 10000), -10000, 0); }

inline double MbToGain(double mb) { return std::pow(10.0, mb / 2000.0); }

// The gains of the two channels for a pan in hundredths of a decibel: the
// side panned away from is turned down, the other stays whole.
struct ChannelGains {
  double left = 1;
  double right = 1;
};
inline ChannelGains PanGains(int32_t pan) {
  ChannelGains g;
  if (pan > 0) g.left = MbToGain(-pan);
  if (pan < 0) g.right = MbToGain(pan);
  return g;
}

}  // namespace vorlan::sound_units
