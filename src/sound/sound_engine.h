#pragma once
// The playback engine: a table of slots, each holding one sound's samples
// in the mixer and the settings of how it plays. Normal and 3D sounds may
// overlap themselves; background music is one stream that replaces the one
// before; multimedia sounds play one file at a time through the media
// stream. Everything is mixed by OpenAL's loopback device, which the
// output (a sound device, a silent real-time sink, or a test) pulls from.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sound/sound_output.h"

namespace vorlan {

struct PcmAudio;
class CAudioMixer;

// The effect bits, in the order the chain is built.
namespace sound_effect {
inline constexpr int32_t kChorus = 1;
inline constexpr int32_t kEcho = 2;
inline constexpr int32_t kFlanger = 4;
inline constexpr int32_t kGargle = 8;
inline constexpr int32_t kReverb = 16;
inline constexpr int32_t kCompressor = 32;
inline constexpr int32_t kEqualizer = 64;
inline constexpr int32_t kDistortion = 128;
inline constexpr int32_t kI3dl2Reverb = 256;
inline constexpr std::array<int32_t, 9> kChainOrder = {kChorus,     kEcho,       kFlanger,    kGargle,      kEqualizer,
                                                     kReverb,     kCompressor, kDistortion, kI3dl2Reverb};
}  // namespace sound_effect

// The settings of a 3D sound as last set.
struct Sound3D {
  std::array<double, 3> Position{0, 0, 0};
  std::array<double, 3> Velocity{0, 0, 0};
  double MinDistance = 1;
  double MaxDistance = 1e9;
  std::array<double, 3> ConeOrientation{0, 0, 1};
  int32_t ConeInside = 360;
  int32_t ConeOutside = 360;
  int32_t ConeOutsideMb = 0;
};

class CSoundEngine {
 public:
  CSoundEngine();
  ~CSoundEngine();
  CSoundEngine(const CSoundEngine&) = delete;
  CSoundEngine& operator=(const CSoundEngine&) = delete;

  // Opens the mixer and its output, stopping a previous engine first. False
  // when no mixer could be made: every slot is then multimedia, which plays
  // nothing without a mixer.
  bool Start(SoundOutput output);
  // Frees every slot and closes mixer and output.
  void Stop();
  bool HasMixer() const { return mixer_ != nullptr; }

  // A slot holding the sound in `bytes`, or -1. Sounds of a format the
  // engine cannot play from memory give -1 (the caller then plays them as
  // a multimedia file).
  int32_t SlotFromData(const std::vector<uint8_t>& bytes, int32_t kind);
  // A slot for the file at `path` (a host path), or -1 when it does not
  // exist. A file that cannot be loaded as `kind` makes a multimedia slot.
  int32_t SlotFromFile(const std::string& path, int32_t kind);
  void FreeSlot(int32_t slot);
  // -1 for a slot not in use.
  int32_t SlotKind(int32_t slot) const;

  void PlaySlot(int32_t slot, bool loop);
  void StopSlot(int32_t slot);
  void StopAll();
  bool SlotIsPlaying(int32_t slot);
  // The volume 0..1 reached after `time_ms` milliseconds (0: at once).
  void SetSlotVolume(int32_t slot, int32_t time_ms, double volume);
  void SetSlotPan(int32_t slot, double pan);
  void SetSlotEffects(int32_t slot, int32_t bits);
  // All parameters of one effect at once, as the game passes them; nothing
  // when the slot's chain has no such effect.
  void SetEffectParameters(int32_t slot, int32_t effect, const std::vector<double>& values);
  void Set3DPosition(int32_t slot, double x, double y, double z);
  void Set3DVelocity(int32_t slot, double x, double y, double z);
  void Set3DDistance(int32_t slot, double min_distance, double max_distance);
  void Set3DCone(int32_t slot, double x, double y, double z, int32_t inside, int32_t outside, double vol_outside);
  void SetGlobalVolume(double volume);
  void SetBackgroundTempo(double factor);

  // What the settings came to, in the engine's units (for the debugger and
  // tests): volume and pan in hundredths of a decibel, the effect chain in
  // order, an effect's parameters, the 3D settings.
  int32_t SlotVolumeMb(int32_t slot) const;
  int32_t SlotPan(int32_t slot) const;
  std::vector<int32_t> SlotEffectChain(int32_t slot) const;
  std::vector<double> SlotEffectParameters(int32_t slot, int32_t effect) const;
  Sound3D Slot3D(int32_t slot) const;
  int32_t MasterVolumeMb() const { return masterMb_; }
  double Tempo() const { return tempo_; }

  // Mixes the next `frames` stereo frames (interleaved floats). The output
  // calls it; with SoundOutput::kManual the caller does.
  void Render(float* out, int32_t frames);
  static constexpr int32_t kRate = 44100;

  // Messages for the player ("Music file name too long for player.").
  std::function<void(const std::string&)> Message;

 private:
  struct Slot;
  struct Voice;
  Slot* Find(int32_t slot);
  const Slot* Find(int32_t slot) const;
  int32_t NewSlot(int32_t kind);
  bool LoadInto(Slot& s, const PcmAudio& audio);
  void ReleaseAudio(Slot& s);
  void StopVoices(Slot& s);
  void ReapVoices(Slot& s);
  bool StartVoice(Slot& s, bool loop, Voice& voice);
  void ApplyGains(Slot& s);
  void Apply3D(Slot& s);
  void ApplyEffects(Slot& s);
  void ApplySends(Slot& s, Voice& v);
  void ApplyPitch(Slot& s);
  void PlayMedia(Slot& s, bool loop);
  bool MediaPlaying();
  void StopMedia();
  double CurrentMb(const Slot& s) const;
  void Use() const;

  mutable std::recursive_mutex mutex_;
  std::unique_ptr<CAudioMixer> mixer_;
  std::unique_ptr<CSoundOutput> output_;
  std::vector<std::unique_ptr<Slot>> slots_;
  int32_t primarySlot_ = -1;  // the slot of the background music playing
  int32_t masterMb_ = 0;
  double tempo_ = 1;
  std::atomic<int64_t> framesRendered_{0};
  // The media stream: the file it has open and its voice.
  std::string mediaFile_;
  int32_t mediaSlot_ = -1;
};

}  // namespace vorlan
