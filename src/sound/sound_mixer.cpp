/*
 * Sets up an OpenAL Soft loopback device whose stereo float mix is produced when Render is called.
 * Open gets the device, then the context, then the effect entry points, and gives null if the
 * loopback functions, the device or the context cannot be had. A thread must call Use before its
 * own al* calls, and Release lets go of the context again.
 */
#include "sound/sound_mixer.h"

namespace vorlan {

namespace {
// Enough for many overlapping playbacks; every playback of a stereo sound
// takes two sources.
constexpr ALCint kMonoSources = 256;
constexpr ALCint kStereoSources = 1024;
constexpr ALCint kWantedSends = 9;  // one per effect a chain can hold
}  // namespace

std::unique_ptr<CAudioMixer> CAudioMixer::Open(int32_t rate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  auto open_loopback =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (open_loopback == nullptr || render == nullptr) return nullptr;
  // The unique_ptr owns the half-built mixer, so an early return below runs the destructor, which
  // frees just the handles already set.
  std::unique_ptr<CAudioMixer> mixer(new CAudioMixer());
  mixer->render_ = render;
  mixer->device_ = open_loopback(nullptr);
  if (mixer->device_ == nullptr) return nullptr;
  // Every attribute is given, so stray configuration files cannot change
  // the mix.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_MONO_SOURCES, kMonoSources,
                               ALC_STEREO_SOURCES, kStereoSources, ALC_MAX_AUXILIARY_SENDS, kWantedSends, 0};
  mixer->context_ = alcCreateContext(mixer->device_, attributes);
  if (mixer->context_ == nullptr) return nullptr;
  if (alcIsExtensionPresent(mixer->device_, "ALC_EXT_thread_local_context"))
    mixer->setThreadContext_ =
        reinterpret_cast<SetThreadContextFn>(alcGetProcAddress(mixer->device_, "alcSetThreadContext"));
  // The context must be current from here on, as the al* calls below act on the current context.
  mixer->Use();
  if (alcIsExtensionPresent(mixer->device_, "ALC_EXT_EFX")) {
    mixer->genEffects = reinterpret_cast<LPALGENEFFECTS>(alGetProcAddress("alGenEffects"));
    mixer->deleteEffects = reinterpret_cast<LPALDELETEEFFECTS>(alGetProcAddress("alDeleteEffects"));
    mixer->effecti = reinterpret_cast<LPALEFFECTI>(alGetProcAddress("alEffecti"));
    mixer->effectf = reinterpret_cast<LPALEFFECTF>(alGetProcAddress("alEffectf"));
    mixer->genSlots = reinterpret_cast<LPALGENAUXILIARYEFFECTSLOTS>(alGetProcAddress("alGenAuxiliaryEffectSlots"));
    mixer->deleteSlots =
        reinterpret_cast<LPALDELETEAUXILIARYEFFECTSLOTS>(alGetProcAddress("alDeleteAuxiliaryEffectSlots"));
    mixer->sloti = reinterpret_cast<LPALAUXILIARYEFFECTSLOTI>(alGetProcAddress("alAuxiliaryEffectSloti"));
    mixer->slotf = reinterpret_cast<LPALAUXILIARYEFFECTSLOTF>(alGetProcAddress("alAuxiliaryEffectSlotf"));
    // The entry points are needed as a set. If one is missing, genEffects becomes null, which is
    // what HasEffects tests.
    if (!mixer->genEffects || !mixer->deleteEffects || !mixer->effecti || !mixer->effectf || !mixer->genSlots ||
        !mixer->deleteSlots || !mixer->sloti || !mixer->slotf)
      mixer->genEffects = nullptr;
    // kWantedSends is only a request, so the number of sends the device really gives is read back.
    ALCint sends = 0;
    alcGetIntegerv(mixer->device_, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
    mixer->sends_ = sends;
  }
  // The listener faces into the screen with y up, as the games' 3D
  // coordinates assume once z is turned around.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return mixer;
}

// The order matters: the context must not be current when it is destroyed, and the device can
// close only once its context is gone.
CAudioMixer::~CAudioMixer() {
  if (context_ != nullptr) {
    if (setThreadContext_ != nullptr) setThreadContext_(nullptr);
    if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
  }
  if (device_ != nullptr) alcCloseDevice(device_);
}

// With the extension the context is set for this thread alone, otherwise for the whole process.
void CAudioMixer::Use() const {
  if (setThreadContext_ != nullptr)
    setThreadContext_(context_);
  else
    alcMakeContextCurrent(context_);
}

// Without the extension this does nothing: the context is then shared by all threads, and clearing
// it would take it from the others too.
void CAudioMixer::Release() const {
  if (setThreadContext_ != nullptr) setThreadContext_(nullptr);
}

// out must hold two floats per frame, so 441 frames need room for 882.
void CAudioMixer::Render(float* out, int32_t frames) { render_(device_, out, frames); }

}  // namespace vorlan
