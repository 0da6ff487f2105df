/*
 * Recognises a sound file in memory by its first bytes and decodes it to interleaved 16-bit
 * samples in one or two channels, using libsndfile, mpg123 or FluidSynth. DecodeAny picks the
 * decoder from what DetectAudioFormat finds. Each decoder clears the output, appends block by
 * block, and gives up once the frame count passes kMaxDecodedFrames. Success needs at least one
 * decoded frame; after a failure the output may still hold part of the sound and must not be used.
 */
#include "sound/sound_decode.h"

#include <fluidsynth.h>
#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <filesystem>

namespace vorlan {

namespace {

constexpr int32_t kMinRate = 1000;
constexpr int32_t kMaxRate = 384000;
constexpr int32_t kMidiRate = 44100;

// The length is tested before the comparison, so a file too short for the signature just fails to
// match.
bool StartsWith(const uint8_t* b, size_t n, const char* sig, size_t at = 0) {
  size_t len = std::strlen(sig);
  return n >= at + len && std::memcmp(b + at, sig, len) == 0;
}

int16_t ToS16(float v) {
  // Only NaN differs from itself. It has to be caught here because clamping would pass it on to
  // the integer conversion.
  if (!(v == v)) return 0;
  // Scaling by 32767 on both sides keeps the result symmetric: 1.0 gives 32767, -1.0 gives -32767,
  // and 1.7 is first clamped to 1.0.
  float scaled = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
  return static_cast<int16_t>(std::lrintf(scaled));
}

// Keeps the first two channels of a file with more; mono stays mono.
void AppendFrames(const int16_t* in, size_t frames, int in_channels, PcmAudio& out) {
  if (in_channels <= 2) {
    out.Samples.insert(out.Samples.end(), in, in + frames * static_cast<size_t>(in_channels));
    return;
  }
  // Each frame takes in_channels samples in a row, so with six channels the samples at 0, 1, 6, 7
  // and so on are kept.
  for (size_t f = 0; f < frames; ++f) {
    out.Samples.push_back(in[f * in_channels]);
    out.Samples.push_back(in[f * in_channels + 1]);
  }
}

// libsndfile reads from memory through these.
struct MemoryFile {
  const uint8_t* bytes;
  sf_count_t size;
  sf_count_t pos = 0;
};
sf_count_t MemLength(void* user) { return static_cast<MemoryFile*>(user)->size; }
// A whence other than current or end counts from the start. A target outside the file is refused
// without moving the position; the end itself is allowed.
sf_count_t MemSeek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
  sf_count_t target = base + offset;
  if (target < 0 || target > m->size) return -1;
  m->pos = target;
  return m->pos;
}
sf_count_t MemRead(void* out, sf_count_t count, void* user) {
  auto* m = static_cast<MemoryFile*>(user);
  // Limits the read to what is left, so at the end it gives 0, and a negative count reads nothing.
  sf_count_t n = std::clamp<sf_count_t>(m->size - m->pos, 0, std::max<sf_count_t>(count, 0));
  if (n > 0) std::memcpy(out, m->bytes + m->pos, static_cast<size_t>(n));
  m->pos += n;
  return n;
}
// Fills the write slot of the callback table; the file is opened for reading only.
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

uint32_t Be32(const uint8_t* b) {
  // Each byte is widened to unsigned before the shift; as a plain int, a first byte of 0x80 or
  // more would be shifted into the sign bit.
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | uint32_t{b[3]};
}

// The chunk structure of a standard MIDI file: a header of at least six
// bytes naming a format of 0 to 2 and at least one track, then as many
// track chunks as it says, each within the file. The synthesizer is handed
// nothing else.
bool ValidMidiFile(const uint8_t* b, size_t n) {
  // 14 bytes are the 8 of the chunk head plus the 6 smallest header bytes. The test also keeps n -
  // 8 below from wrapping around.
  if (n < 14 || std::memcmp(b, "MThd", 4) != 0) return false;
  const uint32_t header = Be32(b + 4);
  if (header < 6 || header > n - 8) return false;
  const uint32_t format = (uint32_t{b[8]} << 8) | b[9];
  const uint32_t tracks = (uint32_t{b[10]} << 8) | b[11];
  if (format > 2 || tracks == 0) return false;
  size_t pos = 8 + static_cast<size_t>(header);
  uint32_t found = 0;
  while (found < tracks) {
    // pos never exceeds n, because the header and each chunk length were checked against the rest
    // of the file, so the unsigned subtraction cannot wrap.
    if (n - pos < 8) return false;
    const uint32_t length = Be32(b + pos + 4);
    if (length > n - pos - 8) return false;
    // Chunks of other kinds are stepped over without being counted. Every pass moves on by at
    // least 8 bytes, so the loop ends even with zero-length chunks.
    if (std::memcmp(b + pos, "MTrk", 4) == 0) ++found;
    pos += 8 + static_cast<size_t>(length);
  }
  return true;
}

}  // namespace

AudioFormat DetectAudioFormat(const uint8_t* b, size_t n) {
  if (StartsWith(b, n, "RIFF") && StartsWith(b, n, "WAVE", 8)) return AudioFormat::kWave;
  if (StartsWith(b, n, "OggS")) return AudioFormat::kOgg;
  if (StartsWith(b, n, "MThd")) return AudioFormat::kMidi;
  if (StartsWith(b, n, "ID3")) return AudioFormat::kMp3;
  // An MPEG audio frame header: 11 sync bits, a layer other than 0.
  if (n >= 2 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x06) != 0) return AudioFormat::kMp3;
  return AudioFormat::kUnknown;
}

bool DecodeSampled(const uint8_t* bytes, size_t count, PcmAudio& out) {
  out = PcmAudio();
  // libsndfile keeps the address of this record for its callbacks. It is declared before the
  // closer, and so outlives the open handle on every return.
  MemoryFile file{bytes, static_cast<sf_count_t>(count)};
  SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
  SF_INFO info{};
  SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
  if (sf == nullptr) return false;
  std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(sf, sf_close);
  // The channel limit also bounds the block buffer below, at 4096 * 64 = 262144 samples.
  if (info.channels < 1 || info.channels > 64 || info.samplerate < kMinRate || info.samplerate > kMaxRate)
    return false;
  out.Rate = info.samplerate;
  out.Channels = std::min(info.channels, 2);
  // The header's frame count is not trusted: the samples grow with what
  // really decodes.
  constexpr sf_count_t kChunk = 4096;
  std::vector<int16_t> chunk(static_cast<size_t>(kChunk) * static_cast<size_t>(info.channels));
  for (;;) {
    // Counts in frames, not samples, which is why the buffer holds kChunk times the channel count.
    sf_count_t got = sf_readf_short(sf, chunk.data(), kChunk);
    if (got <= 0) break;
    AppendFrames(chunk.data(), static_cast<size_t>(got), info.channels, out);
    if (out.Frames() > kMaxDecodedFrames) return false;
  }
  return out.Frames() > 0;
}

bool DecodeMp3(const uint8_t* bytes, size_t count, PcmAudio& out) {
  out = PcmAudio();
  static std::once_flag once;
  // The library is set up once per process, however many sounds are decoded.
  std::call_once(once, [] { mpg123_init(); });
  int error = 0;
  mpg123_handle* mh = mpg123_new(nullptr, &error);
  if (mh == nullptr) return false;
  std::unique_ptr<mpg123_handle, void (*)(mpg123_handle*)> closer(mh, [](mpg123_handle* h) {
    mpg123_close(h);
    mpg123_delete(h);
  });
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  // Clears the accepted output formats and then allows signed 16-bit alone, since the decoded
  // bytes are read as int16_t further down.
  mpg123_format_none(mh);
  for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
    mpg123_format(mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (mpg123_open_feed(mh) != MPG123_OK) return false;
  if (mpg123_feed(mh, bytes, count) != MPG123_OK) return false;
  std::vector<unsigned char> buffer(16384);
  bool have_format = false;
  for (;;) {
    size_t done = 0;
    int rc = mpg123_read(mh, buffer.data(), buffer.size(), &done);
    // The format is announced ahead of the samples it applies to. A repeated announcement of the
    // same format is accepted.
    if (rc == MPG123_NEW_FORMAT) {
      long rate = 0;
      int channels = 0, encoding = 0;
      mpg123_getformat(mh, &rate, &channels, &encoding);
      // A stream that changes its format midway is not one sound.
      if (have_format && (rate != out.Rate || channels != out.Channels)) return false;
      if (channels < 1 || channels > 2 || rate < kMinRate || rate > kMaxRate) return false;
      out.Rate = static_cast<int32_t>(rate);
      out.Channels = channels;
      have_format = true;
    }
    if (done > 0 && have_format) {
      const auto* samples = reinterpret_cast<const int16_t*>(buffer.data());
      out.Samples.insert(out.Samples.end(), samples, samples + done / sizeof(int16_t));
      if (out.Frames() > kMaxDecodedFrames) return false;
    }
    // An error in the middle ends the loop just like the end of the data, so the part decoded
    // until then is kept and can still count as success.
    if (rc == MPG123_OK || rc == MPG123_NEW_FORMAT) continue;
    break;  // MPG123_NEED_MORE at the end of the data, or an error
  }
  // Drops a left sample without its right one, so that stereo data always ends on a whole frame.
  if (out.Channels == 2 && out.Samples.size() % 2 != 0) out.Samples.pop_back();
  return have_format && out.Frames() > 0;
}

// The environment variable wins and is not checked here; a wrong path shows up when RenderMidi
// fails to load the font. Otherwise the first existing file of the list is taken, and an empty
// result means there is no MIDI sound.
std::string MidiSoundFont() {
  if (const char* env = std::getenv("VORLAN_SOUNDFONT"); env != nullptr && *env != '\0') return env;
  std::error_code ec;
  for (const char* path : {"/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2",
                           "/usr/share/soundfonts/default.sf2"})
    if (std::filesystem::is_regular_file(path, ec)) return path;
  return std::string();
}

bool RenderMidi(const uint8_t* bytes, size_t count, PcmAudio& out) {
  out = PcmAudio();
  if (!ValidMidiFile(bytes, count)) return false;
  const std::string font = MidiSoundFont();
  if (font.empty()) return false;
  // A damaged file is the game's problem, reported as a sound that does
  // not play; the library's own complaints would only clutter the output.
  static std::once_flag quiet;
  std::call_once(quiet, [] {
    for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
      fluid_set_log_function(level, nullptr, nullptr);
  });
  // A synthesizer of its own for each file: rendering then depends on
  // nothing but the file, so it is the same every time.
  fluid_settings_t* settings = new_fluid_settings();
  if (settings == nullptr) return false;
  // The three owners are released in reverse order: the player before the synthesizer it drives,
  // and that before its settings.
  std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)> settings_owner(settings, delete_fluid_settings);
  fluid_settings_setnum(settings, "synth.sample-rate", kMidiRate);
  // Ties the player's time to the samples rendered rather than to the system clock, so the piece
  // renders as fast as the machine allows and with the same timing.
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_settings_setint(settings, "synth.threadsafe-api", 0);
  fluid_settings_setnum(settings, "synth.gain", 0.5);
  fluid_synth_t* synth = new_fluid_synth(settings);
  if (synth == nullptr) return false;
  std::unique_ptr<fluid_synth_t, void (*)(fluid_synth_t*)> synth_owner(synth, delete_fluid_synth);
  if (fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) return false;
  fluid_player_t* player = new_fluid_player(synth);
  if (player == nullptr) return false;
  std::unique_ptr<fluid_player_t, void (*)(fluid_player_t*)> player_owner(player, delete_fluid_player);
  if (fluid_player_add_mem(player, bytes, count) != FLUID_OK) return false;
  if (fluid_player_play(player) != FLUID_OK) return false;
  out.Rate = kMidiRate;
  out.Channels = 2;
  constexpr int kChunk = 1024;
  std::vector<float> left(kChunk), right(kChunk);
  for (;;) {
    if (fluid_player_get_status(player) != FLUID_PLAYER_PLAYING) break;
    // The player reports the end only seconds after its last event; past
    // the last tick, the sound ends with the last voice.
    const int total = fluid_player_get_total_ticks(player);
    // A total of 0 is not taken as the end, because tick 0 would already reach it and the loop
    // would stop before anything was rendered.
    if (total > 0 && fluid_player_get_current_tick(player) >= total &&
        fluid_synth_get_active_voice_count(synth) == 0)
      break;
    // The channels go to separate buffers and are interleaved, left first, in the loop below.
    if (fluid_synth_write_float(synth, kChunk, left.data(), 0, 1, right.data(), 0, 1) != FLUID_OK) return false;
    for (int i = 0; i < kChunk; ++i) {
      out.Samples.push_back(ToS16(left[i]));
      out.Samples.push_back(ToS16(right[i]));
    }
    if (out.Frames() > kMaxDecodedFrames) return false;
  }
  fluid_player_stop(player);
  return out.Frames() > 0;
}

bool DecodeAny(const uint8_t* bytes, size_t count, PcmAudio& out) {
  switch (DetectAudioFormat(bytes, count)) {
    case AudioFormat::kWave:
    case AudioFormat::kOgg:
      return DecodeSampled(bytes, count, out);
    case AudioFormat::kMidi:
      return RenderMidi(bytes, count, out);
    case AudioFormat::kMp3:
      return DecodeMp3(bytes, count, out);
    case AudioFormat::kUnknown:
      break;
  }
  // Clears the output here as well, so an unknown file does not leave an earlier sound in it.
  out = PcmAudio();
  return false;
}

}  // namespace vorlan
