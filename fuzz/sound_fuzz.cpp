// Any bytes as a sound file: WAV and OGG (and whatever the sampled decoder
// takes), MP3, MIDI, and the format detection that picks among them. The
// first byte picks the decoder. Each must decode within its caps or fail;
// never a crash or a hang.
#include <cstddef>
#include <cstdint>

#include "sound/sound_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace vorlan;
  if (size < 1) return 0;
  const uint8_t choice = data[0];
  ++data;
  --size;
  PcmAudio audio;
  bool ok = false;
  switch (choice % 4) {
    case 0: ok = DecodeSampled(data, size, audio); break;
    case 1: ok = DecodeMp3(data, size, audio); break;
    case 2: ok = RenderMidi(data, size, audio); break;
    default: DetectAudioFormat(data, size); ok = DecodeAny(data, size, audio); break;
  }
  if (ok && (audio.Channels < 1 || audio.Channels > 2 || audio.Frames() > kMaxDecodedFrames)) __builtin_trap();
  return 0;
}
