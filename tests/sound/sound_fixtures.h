#pragma once
// Sound files made by the tests themselves: a sine tone as a WAV, a tiny
// MIDI file, and the mix of an engine rendered into memory.
#include <cstdint>
#include <string>
#include <vector>

namespace vorlan {
class CSoundEngine;
}

namespace vorlan::test {

// A 16-bit PCM WAV of a 440 Hz sine at `amplitude` (0..1).
std::vector<uint8_t> SineWav(double seconds, int32_t rate = 22050, int32_t channels = 1, double amplitude = 0.5);
// One note (middle C, a piano) held for about `seconds`.
std::vector<uint8_t> OneNoteMidi(double seconds);
std::string AsText(const std::vector<uint8_t>& bytes);

// The next `frames` stereo frames of the engine's mix.
std::vector<float> RenderFrames(CSoundEngine& engine, int32_t frames);
// The largest absolute sample of one channel (0 left, 1 right), or of both
// for -1.
float Peak(const std::vector<float>& mix, int channel = -1);

}  // namespace vorlan::test
