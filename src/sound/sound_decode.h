#pragma once
// Sound files turned into 16-bit samples for the mixer. Files come from
// games and may be damaged or lie about themselves: every decoder fails
// cleanly (false) instead of trusting a header.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorlan {

struct PcmAudio {
  int32_t Rate = 44100;
  int32_t Channels = 1;          // 1 or 2
  std::vector<int16_t> Samples;  // interleaved
  size_t Frames() const { return Channels > 0 ? Samples.size() / static_cast<size_t>(Channels) : 0; }
};

enum class AudioFormat { kUnknown, kWave, kOgg, kMidi, kMp3 };

// By the file's own signature, not its name.
AudioFormat DetectAudioFormat(const uint8_t* bytes, size_t count);

// WAV and OGG (through libsndfile), MP3 (libmpg123), standard MIDI files
// (rendered with FluidSynth and the General MIDI sound font).
bool DecodeSampled(const uint8_t* bytes, size_t count, PcmAudio& out);
bool DecodeMp3(const uint8_t* bytes, size_t count, PcmAudio& out);
bool RenderMidi(const uint8_t* bytes, size_t count, PcmAudio& out);

// Whatever the format: false for an unknown or broken file.
bool DecodeAny(const uint8_t* bytes, size_t count, PcmAudio& out);

// The sound font MIDI is rendered with: $VORLAN_SOUNDFONT when set, else the
// installed General MIDI font; empty when none is found.
std::string MidiSoundFont();

// No file decodes to more than this many frames (20 minutes at 48 kHz): a
// small compressed file must not grow without end.
inline constexpr size_t kMaxDecodedFrames = size_t{48000} * 60 * 20;

}  // namespace vorlan
