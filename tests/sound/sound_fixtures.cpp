/*
 * Builds WAV and MIDI files byte by byte in memory and measures what an engine renders. The small
 * writers append numbers in the byte order of each format, little-endian for WAV and big-endian
 * for MIDI, and the two file makers put their chunks together with them. RenderFrames moves the
 * engine on and returns interleaved stereo, which Peak then reduces to one level.
 */
#include "sound/sound_fixtures.h"

#include <cmath>

#include "sound/sound_engine.h"

namespace vorlan::test {

namespace {
void U32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Keeps the low 16 bits only, so a negative sample must come in as its two's complement bits.
void U16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Text(std::vector<uint8_t>& out, const char* s) {
  while (*s) out.push_back(static_cast<uint8_t>(*s++));
}
}  // namespace

// The length is cut down to whole frames. The amplitude must not exceed 1, as larger samples would
// wrap round in 16 bits.
std::vector<uint8_t> SineWav(double seconds, int32_t rate, int32_t channels, double amplitude) {
  const uint32_t frames = static_cast<uint32_t>(seconds * rate);
  const uint32_t data_bytes = frames * static_cast<uint32_t>(channels) * 2;
  std::vector<uint8_t> out;
  Text(out, "RIFF");
  // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk and
  // 8 for the data header make 36. Half a second of mono at 22050 has 11025 frames, so 22050 data
  // bytes and a size of 22086.
  U32(out, 36 + data_bytes);
  Text(out, "WAVEfmt ");
  U32(out, 16);
  U16(out, 1);
  U16(out, static_cast<uint32_t>(channels));
  U32(out, static_cast<uint32_t>(rate));
  U32(out, static_cast<uint32_t>(rate * channels * 2));
  U16(out, static_cast<uint32_t>(channels * 2));
  U16(out, 16);
  Text(out, "data");
  U32(out, data_bytes);
  for (uint32_t f = 0; f < frames; ++f) {
    const double v = amplitude * std::sin(2 * M_PI * 440.0 * f / rate);
    for (int32_t c = 0; c < channels; ++c) U16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
  }
  return out;
}

std::vector<uint8_t> OneNoteMidi(double seconds) {
  // Format 0, one track, 480 ticks per quarter at the default 120 beats a
  // minute: 960 ticks a second.
  const uint32_t ticks = static_cast<uint32_t>(seconds * 960);
  std::vector<uint8_t> track = {0x00, 0xC0, 0x00, 0x00, 0x90, 60, 100};
  // The delta time as a variable-length number.
  std::vector<uint8_t> delta;
  uint32_t t = ticks;
  // Seven bits go in each byte, highest first, with the top bit set on all but the last. 0.2 s is
  // 192 ticks, written as 0x81 0x40.
  delta.insert(delta.begin(), static_cast<uint8_t>(t & 0x7F));
  while ((t >>= 7) != 0) delta.insert(delta.begin(), static_cast<uint8_t>((t & 0x7F) | 0x80));
  track.insert(track.end(), delta.begin(), delta.end());
  for (uint8_t b : {0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}) track.push_back(b);
  std::vector<uint8_t> out;
  Text(out, "MThd");
  Be32(out, 6);
  for (uint8_t b : {0, 0, 0, 1, 0x01, 0xE0}) out.push_back(b);
  Text(out, "MTrk");
  // The track is built first because its length stands before its data.
  Be32(out, static_cast<uint32_t>(track.size()));
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

std::string AsText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<float> RenderFrames(CSoundEngine& engine, int32_t frames) {
  std::vector<float> mix(static_cast<size_t>(frames) * 2);
  engine.Render(mix.data(), frames);
  return mix;
}

// Even indexes are left and odd ones right. An empty mix gives 0.
float Peak(const std::vector<float>& mix, int channel) {
  float peak = 0;
  for (size_t i = 0; i < mix.size(); ++i)
    if (channel < 0 || static_cast<int>(i % 2) == channel) peak = std::max(peak, std::fabs(mix[i]));
  return peak;
}

}  // namespace vorlan::test
