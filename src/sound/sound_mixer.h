#pragma once
// OpenAL Soft's loopback device: a mixer that needs no sound card and gives
// its mix to whoever asks, sample-exact. Only sound_engine.cpp talks to it.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <cstdint>
#include <memory>

namespace vorlan {

class CAudioMixer {
 public:
  // Null when OpenAL or its loopback extension is missing.
  static std::unique_ptr<CAudioMixer> Open(int32_t rate);
  ~CAudioMixer();
  CAudioMixer(const CAudioMixer&) = delete;
  CAudioMixer& operator=(const CAudioMixer&) = delete;

  // Makes this mixer's context the calling thread's, before any al* call.
  void Use() const;
  // Lets go of the calling thread's context (render threads, before they
  // end).
  void Release() const;
  void Render(float* out, int32_t frames);
  bool HasEffects() const { return genEffects != nullptr; }
  int32_t Sends() const { return sends_; }

  // The effect extension's entry points (null without it).
  LPALGENEFFECTS genEffects = nullptr;
  LPALDELETEEFFECTS deleteEffects = nullptr;
  LPALEFFECTI effecti = nullptr;
  LPALEFFECTF effectf = nullptr;
  LPALGENAUXILIARYEFFECTSLOTS genSlots = nullptr;
  LPALDELETEAUXILIARYEFFECTSLOTS deleteSlots = nullptr;
  LPALAUXILIARYEFFECTSLOTI sloti = nullptr;
  LPALAUXILIARYEFFECTSLOTF slotf = nullptr;

 private:
  CAudioMixer() = default;
  ALCdevice* device_ = nullptr;
  ALCcontext* context_ = nullptr;
  LPALCRENDERSAMPLESSOFT render_ = nullptr;
  using SetThreadContextFn = ALCboolean(ALC_APIENTRY*)(ALCcontext*);
  SetThreadContextFn setThreadContext_ = nullptr;
  int32_t sends_ = 0;
};

}  // namespace vorlan
