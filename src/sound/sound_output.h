#pragma once
// Where the mix goes: the sound device through SDL, a silent sink that
// consumes it at real time (headless runs, or no device), or nowhere until
// a test pulls it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

namespace vorlan {

enum class SoundOutput { kManual, kSilent, kDevice };

class CSoundOutput {
 public:
  using RenderFn = std::function<void(float* out, int32_t frames)>;
  ~CSoundOutput() { Close(); }
  // kDevice falls back to the silent sink when no device opens, so games
  // keep their timing; the result says which one runs.
  SoundOutput Open(SoundOutput wanted, int32_t rate, RenderFn render);
  void Close();

 private:
  static void DeviceCallback(void* user, uint8_t* stream, int len);
  void SilentLoop(int32_t rate);

  RenderFn render_;
  uint32_t device_ = 0;
  bool audioSubsystem_ = false;
  std::thread thread_;
  std::atomic<bool> quit_{false};
};

}  // namespace vorlan
