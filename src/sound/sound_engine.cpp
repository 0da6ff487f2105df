/*
 * Plays sounds from a table of numbered slots by driving OpenAL through `CAudioMixer`. Loading
 * decodes a sound to samples and copies them into OpenAL buffers; playing creates sources on those
 * buffers, puts the slot's stored volume, pan, pitch, 3D and effect settings on them and starts
 * them. The setters store a setting first and then apply it to voices already sounding, so later
 * voices start with it too. Nothing is heard until the output, or the caller in manual mode, pulls
 * frames through `Render`, which also moves the clock that volume glides run on. One recursive
 * mutex guards the slots, because the output calls in from its own thread and public methods call
 * one another. Multimedia slots share a single stream that is known by its file name.
 */
#include "sound/sound_engine.h"

#include <algorithm>
#include <cmath>

#include "sound/sound_decode.h"
#include "sound/sound_mixer.h"
#include "sound/sound_resource.h"
#include "sound/sound_units.h"

#include "gamedata/stream.h"
#include "platform/file_system.h"

namespace vorlan {

using namespace sound_units;

// One playback of a slot's sound. It holds only OpenAL source ids and does not delete them itself:
// `StopVoices` or `ReapVoices` must do that before a Voice is dropped.
struct CSoundEngine::Voice {
  // Stereo sounds play as two sources, one per channel, so that pan can
  // turn one side down on its own; 3D sounds are one mono source.
  ALuint a = 0;
  // Zero means the voice has one source; the code tests this instead of the slot's kind.
  ALuint b = 0;
};

// A sound and how it plays. The ids in it are plain numbers, so `ReleaseAudio` has to run before a
// slot is overwritten or its OpenAL objects are lost.
struct CSoundEngine::Slot {
  bool InUse = false;
  int32_t Kind = sound_kind::kNormal;
  // True while the buffers hold samples. A multimedia slot gets there only at its first play, in
  // `PlayMedia`.
  bool Loaded = false;
  bool Midi = false;
  // Either the left and right pair or the mono buffer is filled, depending on whether `Kind` is
  // 3D.
  ALuint BufLeft = 0, BufRight = 0, BufMono = 0;
  std::vector<Voice> Voices;
  // Set by `SlotFromFile` for multimedia slots only; it stays empty for a sound that was loaded at
  // once.
  std::string File;
  // The volume glides from FromMb to ToMb over FadeFrames mixed frames.
  double FromMb = 0, ToMb = 0;
  // Measured on the `framesRendered_` clock, not in wall time. `FadeFrames` of 0 means no glide,
  // and the volume is simply `ToMb`.
  int64_t FadeStart = 0, FadeFrames = 0;
  int32_t Pan = 0;
  int32_t EffectBits = 0;
  std::array<std::vector<double>, 9> EffectParams;  // by position in the chain order
  // Same positions as `EffectParams`; 0 where the chain has no such effect or it could not be
  // created.
  std::array<ALuint, 9> Effects{};
  std::array<ALuint, 9> AuxSlots{};
  Sound3D S3D;
};

namespace {

// `PlayMedia` refuses names of this length or more, so the longest that plays has 126 bytes.
constexpr size_t kMaxFileName = 127;

// Index of an effect bit in the chain, which is also its index in the slot's nine-element arrays:
// 64 (equalizer) gives 4 and 16 (reverb) gives 5. Zero, an unknown bit or several bits together
// give 9, which callers must test before indexing.
size_t ChainPosition(int32_t effect) {
  for (size_t i = 0; i < sound_effect::kChainOrder.size(); ++i)
    if (sound_effect::kChainOrder[i] == effect) return i;
  return sound_effect::kChainOrder.size();
}

// The parameters every effect starts with, as games were tuned against.
std::vector<double> DefaultParameters(int32_t effect) {
  // `ConfigureEffect` indexes these lists without checking their length, so each must be as long
  // as the highest parameter it reads for that effect. Distortion and I3DL2 reverb have none and
  // read none.
  switch (effect) {
    case sound_effect::kChorus: return {50, 10, 25, 1.1, 1, 16, 3};
    case sound_effect::kEcho: return {50, 50, 500, 500, 0};
    case sound_effect::kFlanger: return {50, 100, -50, 0.25, 1, 2, 2};
    case sound_effect::kGargle: return {20, 0};
    case sound_effect::kEqualizer: return {8000, 12, 0};
    case sound_effect::kReverb: return {0, 0, 1000, 0.001};
    case sound_effect::kCompressor: return {0, 10, 200, -20, 3, 4};
    default: return {};
  }
}

// The OpenAL effect standing in for each game effect; gargle, for one, becomes a ring modulator.
ALint EffectType(int32_t effect) {
  switch (effect) {
    case sound_effect::kChorus: return AL_EFFECT_CHORUS;
    case sound_effect::kEcho: return AL_EFFECT_ECHO;
    case sound_effect::kFlanger: return AL_EFFECT_FLANGER;
    case sound_effect::kGargle: return AL_EFFECT_RING_MODULATOR;
    case sound_effect::kEqualizer: return AL_EFFECT_EQUALIZER;
    case sound_effect::kReverb: return AL_EFFECT_REVERB;
    case sound_effect::kCompressor: return AL_EFFECT_COMPRESSOR;
    case sound_effect::kDistortion: return AL_EFFECT_DISTORTION;
    case sound_effect::kI3dl2Reverb: return AL_EFFECT_EAXREVERB;
    default: return AL_EFFECT_NULL;
  }
}

float Clampf(double v, double lo, double hi) {
  // `std::clamp` would hand a NaN straight through, since every comparison with it is false, so it
  // is turned into the lower bound here.
  if (std::isnan(v)) return static_cast<float>(lo);
  return static_cast<float>(std::clamp(v, lo, hi));
}

// The game's effect parameters in the mixer's terms; the wet/dry mix
// becomes the level of the effect's send.
void ConfigureEffect(CAudioMixer& m, ALuint fx, ALuint aux, int32_t effect, const std::vector<double>& p) {
  float send = 1;
  switch (effect) {
    case sound_effect::kChorus:
    case sound_effect::kFlanger: {
      const bool chorus = effect == sound_effect::kChorus;
      // Percent to a gain: the default mix of 50 sends at 0.5.
      send = Clampf(p[0] / 100, 0, 1);
      // The game's wave 0 is a triangle, 1 a sine; the phase counts in
      // quarter turns from -180 degrees.
      const ALint wave = RoundToInt(p[4]) == 0 ? 1 : 0;
      // The default phase 3 gives 3 * 90 - 180 = 90 degrees, and 2 gives 0.
      const ALint phase = std::clamp(RoundToInt(p[6]) * 90 - 180, -180, 180);
      m.effecti(fx, chorus ? AL_CHORUS_WAVEFORM : AL_FLANGER_WAVEFORM, wave);
      m.effecti(fx, chorus ? AL_CHORUS_PHASE : AL_FLANGER_PHASE, phase);
      m.effectf(fx, chorus ? AL_CHORUS_DEPTH : AL_FLANGER_DEPTH, Clampf(p[1] / 100, 0, 1));
      m.effectf(fx, chorus ? AL_CHORUS_FEEDBACK : AL_FLANGER_FEEDBACK, Clampf(p[2] / 100, -1, 1));
      m.effectf(fx, chorus ? AL_CHORUS_RATE : AL_FLANGER_RATE, Clampf(p[3], 0, 10));
      m.effectf(fx, chorus ? AL_CHORUS_DELAY : AL_FLANGER_DELAY,
                Clampf(p[5] / 1000, 0, chorus ? AL_CHORUS_MAX_DELAY : AL_FLANGER_MAX_DELAY));
      break;
    }
    case sound_effect::kEcho:
      send = Clampf(p[0] / 100, 0, 1);
      m.effectf(fx, AL_ECHO_FEEDBACK, Clampf(p[1] / 100, 0, AL_ECHO_MAX_FEEDBACK));
      // Milliseconds to seconds. The default of 500 ms is 0.5 s, more than OpenAL's echo accepts,
      // so the clamp brings it down to the longest delay allowed.
      m.effectf(fx, AL_ECHO_DELAY, Clampf(p[2] / 1000, 0, AL_ECHO_MAX_DELAY));
      m.effectf(fx, AL_ECHO_LRDELAY, Clampf(p[3] / 1000, 0, AL_ECHO_MAX_LRDELAY));
      m.effectf(fx, AL_ECHO_SPREAD, RoundToInt(p[4]) != 0 ? -1.0f : 0.0f);
      break;
    case sound_effect::kGargle:
      m.effectf(fx, AL_RING_MODULATOR_FREQUENCY, Clampf(p[0], 0, AL_RING_MODULATOR_MAX_FREQUENCY));
      m.effecti(fx, AL_RING_MODULATOR_WAVEFORM, RoundToInt(p[1]) == 0 ? 0 : 2);
      break;
    case sound_effect::kEqualizer:
      m.effectf(fx, AL_EQUALIZER_MID1_CENTER,
                Clampf(p[0], AL_EQUALIZER_MIN_MID1_CENTER, AL_EQUALIZER_MAX_MID1_CENTER));
      m.effectf(fx, AL_EQUALIZER_MID1_WIDTH, Clampf(p[1] / 12, AL_EQUALIZER_MIN_MID1_WIDTH, AL_EQUALIZER_MAX_MID1_WIDTH));
      // Decibels to a linear factor: 0 dB gives 1, 6 dB about 2 and -20 dB gives 0.1, before the
      // clamp.
      m.effectf(fx, AL_EQUALIZER_MID1_GAIN,
                Clampf(std::pow(10.0, p[2] / 20), AL_EQUALIZER_MIN_MID1_GAIN, AL_EQUALIZER_MAX_MID1_GAIN));
      break;
    case sound_effect::kReverb:
      // Both levels are in decibels and add up to the send's gain: 0 and 0 give 1, while -20 and 0
      // give 0.1. A sum above 0 is held at 1.
      send = Clampf(std::pow(10.0, (p[0] + p[1]) / 20), 0, 1);
      m.effectf(fx, AL_REVERB_DECAY_TIME, Clampf(p[2] / 1000, AL_REVERB_MIN_DECAY_TIME, AL_REVERB_MAX_DECAY_TIME));
      // The default ratio 0.001 lies below OpenAL's minimum and is raised to it.
      m.effectf(fx, AL_REVERB_DECAY_HFRATIO,
                Clampf(p[3], AL_REVERB_MIN_DECAY_HFRATIO, AL_REVERB_MAX_DECAY_HFRATIO));
      break;
    case sound_effect::kCompressor:
      // Only the switch is passed on; the six values stay readable through `SlotEffectParameters`.
      m.effecti(fx, AL_COMPRESSOR_ONOFF, 1);
      break;
    default:
      break;
  }
  m.slotf(aux, AL_EFFECTSLOT_GAIN, send);
  // A slot copies the effect when it is attached: attach again after every
  // change.
  m.sloti(aux, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(fx));
}

// Makes a stereo buffer with one side silent, so each half can be turned down by its own source. A
// stereo frame (5, 7) becomes (5, 0) for channel 0 and (0, 7) for channel 1; mono samples go to
// the chosen side, so the two calls together give centred sound.
std::vector<int16_t> ChannelOnly(const PcmAudio& audio, int channel) {
  const size_t frames = audio.Frames();
  std::vector<int16_t> out(frames * 2, 0);
  for (size_t f = 0; f < frames; ++f) {
    const int16_t v = audio.Channels == 1 ? audio.Samples[f] : audio.Samples[f * 2 + static_cast<size_t>(channel)];
    out[f * 2 + static_cast<size_t>(channel)] = v;
  }
  return out;
}

// OpenAL positions only mono buffers in space, so 3D sounds are averaged down. The sum is made in
// 32 bits because two loud samples, say 30000 and 30000, exceed 16 bits before the halving.
std::vector<int16_t> MonoMix(const PcmAudio& audio) {
  if (audio.Channels == 1) return audio.Samples;
  const size_t frames = audio.Frames();
  std::vector<int16_t> out(frames);
  for (size_t f = 0; f < frames; ++f)
    out[f] = static_cast<int16_t>((static_cast<int32_t>(audio.Samples[f * 2]) + audio.Samples[f * 2 + 1]) / 2);
  return out;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes) {
  CStream file;
  if (!file.LoadFromFile(path)) return false;
  bytes = file.Bytes();
  return true;
}

}  // namespace

CSoundEngine::CSoundEngine() = default;
CSoundEngine::~CSoundEngine() { Stop(); }

// The plain `al*` calls act on whichever context is current, so methods using them call this
// first. The output thread gives the context up again at the end of `Render`.
void CSoundEngine::Use() const {
  if (mixer_) mixer_->Use();
}

bool CSoundEngine::Start(SoundOutput output) {
  Stop();
  std::lock_guard lock(mutex_);
  masterMb_ = MasterVolumeToMb(1);
  tempo_ = 1;
  mixer_ = CAudioMixer::Open(kRate);
  if (!mixer_) return false;
  Use();
  // The gain is relative to `kMasterStartMb`: a master volume at that level is a change of 0 dB.
  alListenerf(AL_GAIN, static_cast<ALfloat>(MbToGain(masterMb_ - kMasterStartMb)));
  output_ = std::make_unique<CSoundOutput>();
  // The mutex is still held here, so if another thread calls `Render` right away, it waits until
  // `Start` has finished.
  output_->Open(output, kRate, [this](float* out, int32_t frames) { Render(out, frames); });
  return true;
}

void CSoundEngine::Stop() {
  // The output goes first: its thread renders through this engine.
  if (output_) output_->Close();
  // Locked only after `Close()`: the output's thread takes this mutex in `Render`, so closing
  // while holding it could leave the two waiting for each other.
  std::lock_guard lock(mutex_);
  output_.reset();
  // Slots are freed while the mixer still exists, because `ReleaseAudio` does nothing without it.
  // `FreeSlot` locks again, which the recursive mutex allows.
  for (size_t i = 0; i < slots_.size(); ++i) FreeSlot(static_cast<int32_t>(i));
  slots_.clear();
  mixer_.reset();
  primarySlot_ = -1;
  mediaSlot_ = -1;
  mediaFile_.clear();
  framesRendered_ = 0;
}

// The check behind each use of a slot number: null for a negative, out-of-range or free slot. That
// is why -1 can stand for "none" in `primarySlot_` and `mediaSlot_` and be looked up without a
// test. The caller must hold the mutex for as long as it uses the pointer.
CSoundEngine::Slot* CSoundEngine::Find(int32_t slot) {
  if (slot < 0 || static_cast<size_t>(slot) >= slots_.size() || !slots_[slot]->InUse) return nullptr;
  return slots_[static_cast<size_t>(slot)].get();
}
const CSoundEngine::Slot* CSoundEngine::Find(int32_t slot) const {
  if (slot < 0 || static_cast<size_t>(slot) >= slots_.size() || !slots_[slot]->InUse) return nullptr;
  return slots_[static_cast<size_t>(slot)].get();
}

// Takes the lowest free index before growing the table, so numbers are reused: with 0, 1 and 2 in
// use and 1 freed, the next slot is 1. Slots are held by pointer, so growing the table does not
// move the existing ones.
int32_t CSoundEngine::NewSlot(int32_t kind) {
  size_t index = 0;
  while (index < slots_.size() && slots_[index]->InUse) ++index;
  if (index == slots_.size()) slots_.push_back(std::make_unique<Slot>());
  Slot& s = *slots_[index];
  s = Slot();
  s.InUse = true;
  // A kind out of range, or any kind without a mixer, becomes multimedia, so callers must look at
  // `s.Kind` rather than at the kind they asked for.
  s.Kind = mixer_ && kind >= sound_kind::kNormal && kind <= sound_kind::k3D ? kind : sound_kind::kMultimedia;
  return static_cast<int32_t>(index);
}

// Copies the samples into OpenAL buffers in the layout the slot's kind needs. Sound with no frames
// is refused, and after a failure no buffers are left behind.
bool CSoundEngine::LoadInto(Slot& s, const PcmAudio& audio) {
  if (!mixer_ || audio.Frames() == 0) return false;
  Use();
  // OpenAL keeps an error until it is read. Clearing it here makes the check below speak for this
  // load alone, and one check then covers every call in between.
  alGetError();
  if (s.Kind == sound_kind::k3D) {
    std::vector<int16_t> mono = MonoMix(audio);
    alGenBuffers(1, &s.BufMono);
    alBufferData(s.BufMono, AL_FORMAT_MONO16, mono.data(), static_cast<ALsizei>(mono.size() * sizeof(int16_t)),
                 audio.Rate);
  } else {
    std::vector<int16_t> left = ChannelOnly(audio, 0), right = ChannelOnly(audio, 1);
    alGenBuffers(1, &s.BufLeft);
    alBufferData(s.BufLeft, AL_FORMAT_STEREO16, left.data(), static_cast<ALsizei>(left.size() * sizeof(int16_t)),
                 audio.Rate);
    alGenBuffers(1, &s.BufRight);
    alBufferData(s.BufRight, AL_FORMAT_STEREO16, right.data(),
                 static_cast<ALsizei>(right.size() * sizeof(int16_t)), audio.Rate);
  }
  if (alGetError() != AL_NO_ERROR) {
    ReleaseAudio(s);
    return false;
  }
  s.Loaded = true;
  return true;
}

// Drops all the slot has in OpenAL but keeps its settings. The order matters: sources go first,
// because OpenAL refuses to delete a buffer or an effect slot that a source still uses.
void CSoundEngine::ReleaseAudio(Slot& s) {
  if (!mixer_) return;
  Use();
  StopVoices(s);
  for (ALuint* b : {&s.BufLeft, &s.BufRight, &s.BufMono})
    if (*b != 0) {
      alDeleteBuffers(1, b);
      *b = 0;
    }
  if (mixer_->HasEffects())
    for (size_t i = 0; i < s.AuxSlots.size(); ++i) {
      if (s.AuxSlots[i] != 0) mixer_->deleteSlots(1, &s.AuxSlots[i]);
      if (s.Effects[i] != 0) mixer_->deleteEffects(1, &s.Effects[i]);
      s.AuxSlots[i] = s.Effects[i] = 0;
    }
  s.Loaded = false;
}

// The slot is taken before decoding, since `NewSlot` settles the kind, and is given back on
// failure. A multimedia kind skips decoding and so ends in -1 as well.
int32_t CSoundEngine::SlotFromData(const std::vector<uint8_t>& bytes, int32_t kind) {
  std::lock_guard lock(mutex_);
  if (!mixer_) return -1;
  const int32_t index = NewSlot(kind);
  Slot& s = *slots_[static_cast<size_t>(index)];
  if (s.Kind != sound_kind::kMultimedia) {
    // From memory the engine plays sampled sounds and MIDI; anything else
    // (MP3 among them) goes to the media stream as a file.
    PcmAudio audio;
    const AudioFormat format = DetectAudioFormat(bytes.data(), bytes.size());
    bool ok = false;
    if (format == AudioFormat::kWave || format == AudioFormat::kOgg) ok = DecodeSampled(bytes.data(), bytes.size(), audio);
    if (format == AudioFormat::kMidi) ok = RenderMidi(bytes.data(), bytes.size(), audio);
    s.Midi = format == AudioFormat::kMidi;
    if (ok && LoadInto(s, audio)) return index;
  }
  FreeSlot(index);
  return -1;
}

int32_t CSoundEngine::SlotFromFile(const std::string& path, int32_t kind) {
  std::lock_guard lock(mutex_);
  if (!IsRegularFile(path)) return -1;
  const int32_t index = NewSlot(kind);
  Slot& s = *slots_[static_cast<size_t>(index)];
  if (s.Kind != sound_kind::kMultimedia) {
    std::vector<uint8_t> bytes;
    PcmAudio audio;
    const AudioFormat format = ReadWholeFile(path, bytes) ? DetectAudioFormat(bytes.data(), bytes.size())
                                                          : AudioFormat::kUnknown;
    bool ok = false;
    if (format == AudioFormat::kWave || format == AudioFormat::kOgg) ok = DecodeSampled(bytes.data(), bytes.size(), audio);
    if (format == AudioFormat::kMidi) ok = RenderMidi(bytes.data(), bytes.size(), audio);
    s.Midi = format == AudioFormat::kMidi;
    if (ok && LoadInto(s, audio)) return index;
    // The file was not readable here as WAV, OGG or MIDI, an MP3 for instance. The slot now keeps
    // just the path, and `PlayMedia` tries the full set of decoders when it is played.
    s.Kind = sound_kind::kMultimedia;
  }
  s.File = path;
  return index;
}

// Does nothing for a slot not in use. Playback stops first, then the OpenAL objects go, and only
// then is the slot reset and its number free for `NewSlot`.
void CSoundEngine::FreeSlot(int32_t slot) {
  std::lock_guard lock(mutex_);
  Slot* s = Find(slot);
  if (s == nullptr) return;
  StopSlot(slot);
  ReleaseAudio(*s);
  // The number may soon belong to another sound; if it stayed here, the next background music
  // would stop that sound.
  if (primarySlot_ == slot) primarySlot_ = -1;
  if (mediaSlot_ == slot) {
    mediaSlot_ = -1;
    mediaFile_.clear();
  }
  *s = Slot();
}

int32_t CSoundEngine::SlotKind(int32_t slot) const {
  std::lock_guard lock(mutex_);
  const Slot* s = Find(slot);
  return s != nullptr ? s->Kind : -1;
}

// Ends and deletes all voices of the slot. Both halves of a stereo voice are stopped in one call
// so that neither runs on alone.
void CSoundEngine::StopVoices(Slot& s) {
  if (!mixer_) {
    s.Voices.clear();
    return;
  }
  Use();
  for (Voice& v : s.Voices) {
    const ALuint ids[2] = {v.a, v.b};
    const ALsizei n = v.b != 0 ? 2 : 1;
    alSourceStopv(n, ids);
    alDeleteSources(n, ids);
  }
  s.Voices.clear();
}

// Finished sources stay allocated until something deletes them, so `PlaySlot` calls this before
// each new voice to keep a repeated sound from using them all up. Source `a` speaks for both
// halves, as they start together and are equally long. `remove_if` tests each voice once, so
// deleting inside the test is fine.
void CSoundEngine::ReapVoices(Slot& s) {
  Use();
  auto finished = [](const Voice& v) {
    ALint state = AL_STOPPED;
    alGetSourcei(v.a, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED) return false;
    const ALuint ids[2] = {v.a, v.b};
    alDeleteSources(v.b != 0 ? 2 : 1, ids);
    return true;
  };
  s.Voices.erase(std::remove_if(s.Voices.begin(), s.Voices.end(), finished), s.Voices.end());
}

// Creates the sources of one playback and starts them. The slot must be loaded. On false no voice
// was added.
bool CSoundEngine::StartVoice(Slot& s, bool loop, Voice& v) {
  Use();
  alGetError();
  const bool mono = s.Kind == sound_kind::k3D;
  ALuint ids[2] = {0, 0};
  const ALsizei n = mono ? 1 : 2;
  alGenSources(n, ids);
  if (alGetError() != AL_NO_ERROR) return false;  // out of sources: the playback is dropped
  v.a = ids[0];
  v.b = mono ? 0 : ids[1];
  for (ALsizei i = 0; i < n; ++i) {
    alSourcei(ids[i], AL_BUFFER, static_cast<ALint>(mono ? s.BufMono : i == 0 ? s.BufLeft : s.BufRight));
    alSourcei(ids[i], AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    if (!mono) {
      // Stereo halves stay at the listener's own position, so distance and 3D placement do not
      // touch them. Direct channels send left to left and right to right, leaving the balance to
      // the two gains.
      alSourcei(ids[i], AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(ids[i], AL_POSITION, 0, 0, 0);
      alSourcei(ids[i], AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
  }
  // Added before the settings are applied because `ApplyGains`, `ApplyPitch` and `Apply3D` walk
  // `s.Voices`. All of it comes before the start, so the first samples already sound right.
  s.Voices.push_back(v);
  ApplyGains(s);
  ApplyPitch(s);
  if (mono) Apply3D(s);
  ApplySends(s, v);
  // One call starts both halves together; two calls could set them apart.
  alSourcePlayv(n, ids);
  return true;
}

// The volume at this moment, moving in a straight line in hundredths of a decibel. From -2000 to 0
// over 44100 frames, it stands at -1500 after 11025 frames. From the last frame on it is exactly
// `ToMb`.
double CSoundEngine::CurrentMb(const Slot& s) const {
  if (s.FadeFrames <= 0) return s.ToMb;
  const int64_t elapsed = framesRendered_ - s.FadeStart;
  if (elapsed >= s.FadeFrames) return s.ToMb;
  return s.FromMb + (s.ToMb - s.FromMb) * static_cast<double>(elapsed) / static_cast<double>(s.FadeFrames);
}

// Puts volume and pan on every voice of the slot. During a glide `Render` repeats this for each
// piece. Multimedia sounds take neither setting and play at full gain, under the master volume
// alone.
void CSoundEngine::ApplyGains(Slot& s) {
  if (!mixer_) return;
  Use();
  const double gain = s.Kind == sound_kind::kMultimedia ? 1.0 : MbToGain(CurrentMb(s));
  const ChannelGains pan = s.Kind == sound_kind::kMultimedia ? ChannelGains() : PanGains(s.Pan);
  for (const Voice& v : s.Voices) {
    if (v.b == 0) {
      alSourcef(v.a, AL_GAIN, static_cast<ALfloat>(gain));
    } else {
      alSourcef(v.a, AL_GAIN, static_cast<ALfloat>(gain * pan.left));
      alSourcef(v.b, AL_GAIN, static_cast<ALfloat>(gain * pan.right));
    }
  }
}

// Needs the context to be current already; both callers, `StartVoice` and `SetBackgroundTempo`,
// see to that.
void CSoundEngine::ApplyPitch(Slot& s) {
  // The tempo drives MIDI music; sampled sounds keep their speed.
  const float pitch = s.Midi ? static_cast<float>(tempo_) : 1.0f;
  for (const Voice& v : s.Voices) {
    alSourcef(v.a, AL_PITCH, pitch);
    if (v.b != 0) alSourcef(v.b, AL_PITCH, pitch);
  }
}

void CSoundEngine::Apply3D(Slot& s) {
  if (!mixer_ || s.Kind != sound_kind::k3D) return;
  Use();
  const Sound3D& d = s.S3D;
  // The games' z points into the screen; the mixer's out of it.
  for (const Voice& v : s.Voices) {
    alSource3f(v.a, AL_POSITION, static_cast<ALfloat>(d.Position[0]), static_cast<ALfloat>(d.Position[1]),
               static_cast<ALfloat>(-d.Position[2]));
    alSource3f(v.a, AL_VELOCITY, static_cast<ALfloat>(d.Velocity[0]), static_cast<ALfloat>(d.Velocity[1]),
               static_cast<ALfloat>(-d.Velocity[2]));
    alSourcef(v.a, AL_REFERENCE_DISTANCE, static_cast<ALfloat>(d.MinDistance));
    // Kept from falling below the minimum: with a minimum of 5 and a maximum of 2, OpenAL gets 5
    // for both.
    alSourcef(v.a, AL_MAX_DISTANCE, static_cast<ALfloat>(std::max(d.MaxDistance, d.MinDistance)));
    alSource3f(v.a, AL_DIRECTION, static_cast<ALfloat>(d.ConeOrientation[0]),
               static_cast<ALfloat>(d.ConeOrientation[1]), static_cast<ALfloat>(-d.ConeOrientation[2]));
    alSourcef(v.a, AL_CONE_INNER_ANGLE, static_cast<ALfloat>(std::clamp(d.ConeInside, 0, 360)));
    alSourcef(v.a, AL_CONE_OUTER_ANGLE, static_cast<ALfloat>(std::clamp(d.ConeOutside, 0, 360)));
    alSourcef(v.a, AL_CONE_OUTER_GAIN, static_cast<ALfloat>(MbToGain(d.ConeOutsideMb)));
  }
}

// Connects the slot's effects to the sends of one voice, without gaps and in chain order. With
// echo at position 1 and reverb at 5, echo gets send 0 and reverb send 1. When the chain has more
// effects than the mixer has sends, the later ones are left out.
void CSoundEngine::ApplySends(Slot& s, Voice& v) {
  if (!mixer_ || !mixer_->HasEffects()) return;
  ALint send = 0;
  for (size_t i = 0; i < s.AuxSlots.size(); ++i) {
    if (s.AuxSlots[i] == 0) continue;
    if (send >= mixer_->Sends()) break;
    for (ALuint id : {v.a, v.b})
      if (id != 0) alSource3i(id, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(s.AuxSlots[i]), send, AL_FILTER_NULL);
    ++send;
  }
  // The remaining sends are disconnected, so nothing from an earlier chain stays attached.
  for (; send < mixer_->Sends(); ++send)
    for (ALuint id : {v.a, v.b})
      if (id != 0) alSource3i(id, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, send, AL_FILTER_NULL);
}

// Rebuilds the whole chain from `EffectBits`. Without effect support the bits and parameters are
// still stored and readable, but nothing is built.
void CSoundEngine::ApplyEffects(Slot& s) {
  if (!mixer_ || !mixer_->HasEffects()) return;
  Use();
  CAudioMixer& m = *mixer_;
  // Sends are cut before their slots go away.
  const std::array<ALuint, 9> oldSlots = s.AuxSlots, oldEffects = s.Effects;
  // With the ids zeroed, `ApplySends` finds no effects and disconnects every send. The copies
  // above are what the old objects are then deleted by.
  s.AuxSlots = {};
  s.Effects = {};
  for (Voice& v : s.Voices) ApplySends(s, v);
  for (size_t i = 0; i < oldSlots.size(); ++i) {
    if (oldSlots[i] != 0) m.deleteSlots(1, &oldSlots[i]);
    if (oldEffects[i] != 0) m.deleteEffects(1, &oldEffects[i]);
  }
  for (size_t i = 0; i < sound_effect::kChainOrder.size(); ++i) {
    const int32_t effect = sound_effect::kChainOrder[i];
    if ((s.EffectBits & effect) == 0) continue;
    alGetError();
    m.genEffects(1, &s.Effects[i]);
    m.genSlots(1, &s.AuxSlots[i]);
    // An effect that cannot be created is skipped and the rest of the chain is still built; its
    // zero id makes `ApplySends` and `SetEffectParameters` pass over it.
    if (alGetError() != AL_NO_ERROR) {
      s.Effects[i] = s.AuxSlots[i] = 0;
      continue;
    }
    m.effecti(s.Effects[i], AL_EFFECT_TYPE, EffectType(effect));
    if (s.EffectParams[i].empty()) s.EffectParams[i] = DefaultParameters(effect);
    ConfigureEffect(m, s.Effects[i], s.AuxSlots[i], effect, s.EffectParams[i]);
  }
  // Voices already playing are joined to the new chain, so an effect change is heard at once.
  for (Voice& v : s.Voices) ApplySends(s, v);
}

// Adds a voice, so a normal or 3D sound played twice overlaps itself. Multimedia sounds go to the
// shared stream instead.
void CSoundEngine::PlaySlot(int32_t slot, bool loop) {
  std::lock_guard lock(mutex_);
  Slot* s = Find(slot);
  if (s == nullptr || !mixer_) return;
  if (s->Kind == sound_kind::kMultimedia) {
    PlayMedia(*s, loop);
    return;
  }
  if (!s->Loaded) return;
  if (s->Kind == sound_kind::kBackground) {
    // Only one background sound plays at a time. This may be the same slot, in which case its
    // music starts over.
    if (Slot* old = Find(primarySlot_)) StopVoices(*old);
    primarySlot_ = slot;
  }
  ReapVoices(*s);
  Voice v;
  StartVoice(*s, loop, v);
}

// Plays the slot's file on the media stream. A name that is too long or a missing file is turned
// away before `StopMedia`, so what was playing goes on; a file that fails to decode comes after it
// and leaves silence.
void CSoundEngine::PlayMedia(Slot& s, bool loop) {
  if (s.File.size() >= kMaxFileName) {
    if (Message) Message("Music file name too long for player.");
    return;
  }
  if (!IsRegularFile(s.File)) return;
  StopMedia();
  // The media stream decodes when it opens the file; a file it cannot
  // read simply does not play.
  if (!s.Loaded) {
    std::vector<uint8_t> bytes;
    PcmAudio audio;
    if (!ReadWholeFile(s.File, bytes) || !DecodeAny(bytes.data(), bytes.size(), audio)) return;
    s.Midi = DetectAudioFormat(bytes.data(), bytes.size()) == AudioFormat::kMidi;
    if (!LoadInto(s, audio)) return;
  }
  mediaFile_ = s.File;
  // The stream remembers a slot number, but only a reference came in, so the slot is found by its
  // address.
  for (size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].get() == &s) mediaSlot_ = static_cast<int32_t>(i);
  Voice v;
  StartVoice(s, loop, v);
}

void CSoundEngine::StopMedia() {
  if (Slot* m = Find(mediaSlot_)) StopVoices(*m);
  mediaSlot_ = -1;
  mediaFile_.clear();
}

// Stops all voices of a slot and keeps its samples and settings for the next play.
void CSoundEngine::StopSlot(int32_t slot) {
  std::lock_guard lock(mutex_);
  Slot* s = Find(slot);
  if (s == nullptr) return;
  // The media stream knows only its file: any sound of that file stops it.
  if (s->Kind == sound_kind::kMultimedia) {
    if (!mediaFile_.empty() && mediaFile_ == s->File) StopMedia();
    return;
  }
  StopVoices(*s);
}

void CSoundEngine::StopAll() {
  std::lock_guard lock(mutex_);
  for (size_t i = 0; i < slots_.size(); ++i) StopSlot(static_cast<int32_t>(i));
}

// True while at least one voice is sounding. A multimedia slot is matched by file: two slots on
// the same file both answer true, and the voices looked at are those of the slot that started the
// stream.
bool CSoundEngine::SlotIsPlaying(int32_t slot) {
  std::lock_guard lock(mutex_);
  Slot* s = Find(slot);
  if (s == nullptr || !mixer_) return false;
  if (s->Kind == sound_kind::kMultimedia) {
    if (mediaFile_.empty() || mediaFile_ != s->File) return false;
    s = Find(mediaSlot_);
    if (s == nullptr) return false;
  }
  Use();
  for (const Voice& v : s->Voices) {
    ALint state = AL_STOPPED;
    alGetSourcei(v.a, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) return true;
  }
  return false;
}

void CSoundEngine::SetSlotVolume(int32_t slot, int32_t time_ms, double volume) {
  std::lock_guard lock(mutex_);
  Slot* s = Find(slot);
  if (s == nullptr || s->Kind == sound_kind::kMultimedia) return;
  // Must come first, as `CurrentMb` reads the fields changed below. Starting from the present
  // volume lets a new glide take over from an unfinished one without a jump.
  s->FromMb = CurrentMb(*s);
  s->ToMb = VolumeToMb(volume);
  s->FadeStart = framesRendered_;
  // 500 ms is 500 * 44100 / 1000 = 22050 frames. The product is made in 64 bits, since a minute
  // already gives 60000 * 44100, which does not fit in 32. A time of zero or less sets the volume
  // at once.
  s->FadeFrames = time_ms > 0 ? int64_t{time_ms} * kRate / 1000 : 0;
  ApplyGains(*s);
}

void CSoundEngine::SetSlotPan(int32_t slot, double pan) {
  std::lock_guard lock(mutex_);
  Slot* s = Find(slot);
  // A 3D sound is placed by its position, not panned.
  if (s == nullptr || (s->Kind != sound_kind::kNormal && s->Kind != sound_kind::kBackground)) return;
  s->Pan = PanToHundredths(pan);
  ApplyGains(*s);
}

void CSoundEngine::SetSlotEffects(int32_t slot, int32_t bits) {
  std::lock_guard lock(mutex_);
  Slot* s = Find(slot);
  if (s == nullptr || s->Kind == sound_kind::kMultimedia) return;
  int32_t known = 0;
  for (int32_t effect : sound_effect::kChainOrder) known |= effect;
  // The known bits add up to 511, so 514 (512 + 2) is stored as 2, echo alone.
  s->EffectBits = bits & known;
  // Every effect starts again from its defaults when the chain is built.
  for (auto& p : s->EffectParams) p.clear();
  for (size_t i = 0; i < sound_effect::kChainOrder.size(); ++i)
    if (s->EffectBits & sound_effect::kChainOrder[i]) s->EffectParams[i] = DefaultParameters(sound_effect::kChainOrder[i]);
  ApplyEffects(*s);
}

// Takes exactly one effect bit. Values that are missing keep their defaults and extra ones are
// ignored: a single 30 for gargle gives {30, 0}.
void CSoundEngine::SetEffectParameters(int32_t slot, int32_t effect, const std::vector<double>& values) {
  std::lock_guard lock(mutex_);
  Slot* s = Find(slot);
  const size_t i = ChainPosition(effect);
  if (s == nullptr || s->Kind == sound_kind::kMultimedia || i >= s->EffectParams.size() ||
      (s->EffectBits & effect) == 0)
    return;
  std::vector<double> p = DefaultParameters(effect);
  for (size_t k = 0; k < p.size() && k < values.size(); ++k) p[k] = values[k];
  s->EffectParams[i] = p;
  // Changes the existing effect in place, so the chain is not rebuilt and the voices keep their
  // sends.
  if (mixer_ && mixer_->HasEffects() && s->Effects[i] != 0) {
    Use();
    ConfigureEffect(*mixer_, s->Effects[i], s->AuxSlots[i], effect, p);
  }
}

void CSoundEngine::Set3DPosition(int32_t slot, double x, double y, double z) {
  std::lock_guard lock(mutex_);
  Slot* s = Find(slot);
  if (s == nullptr || s->Kind != sound_kind::k3D) return;
  s->S3D.Position = {x, y, z};
  Apply3D(*s);
}

void CSoundEngine::Set3DVelocity(int32_t slot, double x, double y, double z) {
  std::lock_guard lock(mutex_);
  Slot* s = Find(slot);
  if (s == nullptr || s->Kind != sound_kind::k3D) return;
  s->S3D.Velocity = {x, y, z};
  Apply3D(*s);
}

void CSoundEngine::Set3DDistance(int32_t slot, double min_distance, double max_distance) {
  std::lock_guard lock(mutex_);
  Slot* s = Find(slot);
  if (s == nullptr || s->Kind != sound_kind::k3D) return;
  // NaN is tested separately because `std::max(NaN, 0.0)` returns NaN. Negative distances become
  // 0.
  s->S3D.MinDistance = std::isnan(min_distance) ? 0 : std::max(min_distance, 0.0);
  // Stored as given, so `Slot3D` reports it unchanged; `Apply3D` does the limiting.
  s->S3D.MaxDistance = max_distance;
  Apply3D(*s);
}

void CSoundEngine::Set3DCone(int32_t slot, double x, double y, double z, int32_t inside, int32_t outside,
                             double vol_outside) {
  std::lock_guard lock(mutex_);
  Slot* s = Find(slot);
  if (s == nullptr || s->Kind != sound_kind::k3D) return;
  s->S3D.ConeOrientation = {x, y, z};
  s->S3D.ConeInside = inside;
  s->S3D.ConeOutside = outside;
  s->S3D.ConeOutsideMb = ConeOutsideToMb(vol_outside);
  Apply3D(*s);
}

// Works on the listener, so it covers every voice, multimedia included. Ignored without a mixer.
void CSoundEngine::SetGlobalVolume(double volume) {
  std::lock_guard lock(mutex_);
  if (!mixer_) return;
  masterMb_ = MasterVolumeToMb(volume);
  Use();
  alListenerf(AL_GAIN, static_cast<ALfloat>(MbToGain(masterMb_ - kMasterStartMb)));
}

void CSoundEngine::SetBackgroundTempo(double factor) {
  std::lock_guard lock(mutex_);
  if (!mixer_) return;
  tempo_ = ClampTempo(factor);
  Use();
  // Every slot in use is visited, but `ApplyPitch` gives sampled sounds 1 whatever the tempo.
  // Voices started later read `tempo_` themselves.
  for (auto& s : slots_)
    if (s->InUse) ApplyPitch(*s);
}

// During a glide this is the volume reached so far, not the target. An unused slot gives 0.
int32_t CSoundEngine::SlotVolumeMb(int32_t slot) const {
  std::lock_guard lock(mutex_);
  const Slot* s = Find(slot);
  return s != nullptr ? RoundToInt(CurrentMb(*s)) : 0;
}

int32_t CSoundEngine::SlotPan(int32_t slot) const {
  std::lock_guard lock(mutex_);
  const Slot* s = Find(slot);
  return s != nullptr ? s->Pan : 0;
}

// Listed in chain order, not by bit value: the bits 80 (64 + 16) give {64, 16}, the equalizer
// before the reverb.
std::vector<int32_t> CSoundEngine::SlotEffectChain(int32_t slot) const {
  std::lock_guard lock(mutex_);
  std::vector<int32_t> chain;
  if (const Slot* s = Find(slot))
    for (int32_t effect : sound_effect::kChainOrder)
      if (s->EffectBits & effect) chain.push_back(effect);
  return chain;
}

// Empty for an unknown effect and also for one outside the slot's chain, whose parameters
// `SetSlotEffects` has cleared.
std::vector<double> CSoundEngine::SlotEffectParameters(int32_t slot, int32_t effect) const {
  std::lock_guard lock(mutex_);
  const Slot* s = Find(slot);
  const size_t i = ChainPosition(effect);
  if (s == nullptr || i >= s->EffectParams.size()) return {};
  return s->EffectParams[i];
}

Sound3D CSoundEngine::Slot3D(int32_t slot) const {
  std::lock_guard lock(mutex_);
  const Slot* s = Find(slot);
  return s != nullptr ? s->S3D : Sound3D();
}

// Fills `out` with `frames` stereo frames, two floats each, so it must have room for twice
// `frames`. The mutex is held throughout: other threads' calls that change slots wait until the
// block is mixed.
void CSoundEngine::Render(float* out, int32_t frames) {
  std::lock_guard lock(mutex_);
  if (!mixer_ || frames <= 0) {
    // Without a mixer the caller gets silence rather than an untouched buffer; a negative count
    // writes nothing.
    std::fill(out, out + std::max(frames, 0) * 2, 0.0f);
    return;
  }
  Use();
  // Glides move on between short pieces, however much the caller asks for.
  constexpr int32_t kPiece = 256;
  for (int32_t done = 0; done < frames;) {
    // A request for 600 frames is mixed as 256, 256 and 88. At 44100 Hz a full piece lasts under 6
    // ms, which makes the volume steps of a glide small.
    const int32_t n = std::min(kPiece, frames - done);
    for (auto& s : slots_) {
      if (!s->InUse || s->FadeFrames <= 0) continue;
      if (!s->Voices.empty()) ApplyGains(*s);
      // Tested after `ApplyGains`, so the final volume has already been set on the voices when the
      // glide is switched off.
      if (framesRendered_ - s->FadeStart >= s->FadeFrames) {
        s->FromMb = s->ToMb;
        s->FadeFrames = 0;
      }
    }
    mixer_->Render(out + static_cast<size_t>(done) * 2, n);
    framesRendered_ += n;
    done += n;
  }
  // The output's thread may end at any time; it must not end holding the
  // context.
  mixer_->Release();
}

}  // namespace vorlan
