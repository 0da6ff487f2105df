#include "sound/sound_output.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace vorlan {

namespace {

// While SDL tries its audio drivers, the sound libraries below it write
// each failure to standard error: with no sound card that is a screenful
// for one fact, which the player then says in one line.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

SoundOutput CSoundOutput::Open(SoundOutput wanted, int32_t rate, RenderFn render) {
  Close();
  render_ = std::move(render);
  if (wanted == SoundOutput::kManual) return wanted;
  if (wanted == SoundOutput::kDevice) {
    std::string why;
    {
      QuietStandardError quiet;
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        audioSubsystem_ = true;
        SDL_AudioSpec want{}, have{};
        want.freq = rate;
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = DeviceCallback;
        want.userdata = this;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
      }
      if (device_ == 0) why = SDL_GetError();
    }
    if (device_ != 0) {
      SDL_PauseAudioDevice(device_, 0);
      return SoundOutput::kDevice;
    }
    if (audioSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioSubsystem_ = false;
    std::fprintf(stderr, "vorlan: no sound device (%s); the game plays without sound\n", why.c_str());
  }
  quit_ = false;
  thread_ = std::thread([this, rate] { SilentLoop(rate); });
  return SoundOutput::kSilent;
}

void CSoundOutput::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);
    device_ = 0;
  }
  if (audioSubsystem_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioSubsystem_ = false;
  }
  if (thread_.joinable()) {
    quit_ = true;
    thread_.join();
  }
  render_ = nullptr;
}

void CSoundOutput::DeviceCallback(void* user, uint8_t* stream, int len) {
  auto* self = static_cast<CSoundOutput*>(user);
  self->render_(reinterpret_cast<float*>(stream), len / static_cast<int>(2 * sizeof(float)));
}

// Renders in 10 ms pieces at the pace of the clock, so sounds end when
// they would on a device.
void CSoundOutput::SilentLoop(int32_t rate) {
  const int32_t piece = rate / 100;
  std::vector<float> scratch(static_cast<size_t>(piece) * 2);
  auto next = std::chrono::steady_clock::now();
  while (!quit_) {
    render_(scratch.data(), piece);
    next += std::chrono::milliseconds(10);
    auto now = std::chrono::steady_clock::now();
    // After a long stall (a debugger, a suspended machine) the sink does
    // not race to catch up.
    if (next < now - std::chrono::milliseconds(200)) next = now;
    std::this_thread::sleep_until(next);
  }
}

}  // namespace vorlan
