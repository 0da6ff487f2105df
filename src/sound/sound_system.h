#pragma once
// The runner's sound: the playback engine and what joins it to the sound
// resources (preparing a sound gives it a slot, multimedia sounds are
// written to the temporary folder first).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "sound/cd_audio.h"
#include "sound/sound_engine.h"

namespace vorlan {

class Runner;
struct CSound;

class CSoundSystem {
 public:
  explicit CSoundSystem(Runner& runner);
  ~CSoundSystem();

  CSoundEngine& Engine() { return *engine_; }

  // Messages for the player (message boxes; stderr until one is set).
  void SetMessageSink(std::function<void(const std::string&)> sink);
  void ShowMessage(const std::string& text) const;

  // Opens the engine with the output given; without a mixer the player is
  // told that sounds might not play. Starting again restarts.
  void StartSound(SoundOutput output);
  // Prepares every sound that preloads (start-up).
  void PrepareSounds();
  void StopSound();

  // The operations of a sound resource that need the engine.
  void Prepare(CSound& sound);
  void Unprepare(CSound& sound);
  // The sound's slot, preparing it first when it has none; may stay -1.
  int32_t GetSlot(CSound& sound);
  // Frees the slot, then back to a new sound's values.
  void Clear(CSound& sound);
  // Loads the file at `host_path` into the sound; false when it does not
  // exist (the sound is cleared either way). `game_name` is the name the
  // game gave, which the sound keeps without its folder.
  bool LoadFromFile(CSound& sound, const std::string& host_path, const std::string& game_name, int32_t kind,
                    bool preload);

  // Where instruments and files that sounds refer to are looked up.
  std::string SearchDirectory;
  // The multimedia command layer the CD functions talk to; none by
  // default, so every command fails.
  MciSender Mci;

 private:
  std::string WriteTempFile(const CSound& sound);

  Runner& runner_;
  std::unique_ptr<CSoundEngine> engine_;
  std::function<void(const std::string&)> messageSink_;
};

}  // namespace vorlan
