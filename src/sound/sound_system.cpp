/*
 * Links the game's sound resources to the engine's playback slots. Prepare turns a sound's data
 * into a slot and applies its effects, volume and pan; GetSlot does this on first use, and
 * Unprepare gives the slot back. A sound's Slot field is the shared state: -1 means unprepared, so
 * it must be reset whenever the engine's slot goes.
 */
#include "sound/sound_system.h"

#include <cstdio>

#include "gamedata/game_data.h"
#include "gamedata/stream.h"
#include "library/library_state.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "runtime/runner.h"
#include "sound/sound_resource.h"

namespace vorlan {

namespace {
// Longer types than any real one (".mid", ".mp3", ".ogg") add nothing.
constexpr size_t kMaxFileTypeLength = 32;
}  // namespace

CSoundSystem::CSoundSystem(Runner& runner) : runner_(runner), engine_(std::make_unique<CSoundEngine>()) {
  engine_->Message = [this](const std::string& text) { ShowMessage(text); };
}

// Stops the engine while the other members still exist, as its Message callback uses this object.
CSoundSystem::~CSoundSystem() { engine_->Stop(); }

void CSoundSystem::SetMessageSink(std::function<void(const std::string&)> sink) { messageSink_ = std::move(sink); }

void CSoundSystem::ShowMessage(const std::string& text) const {
  if (messageSink_)
    messageSink_(text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

void CSoundSystem::StartSound(SoundOutput output) {
  if (!engine_->Start(output)) ShowMessage("No sound device detected. Sounds might not play.");
}

void CSoundSystem::PrepareSounds() {
  GameData* game = runner_.Game();
  if (game == nullptr) return;
  for (int32_t i = 0; i < game->Sounds.Count(); ++i)
    if (CSound* sound = game->Sounds.Get(i); sound != nullptr && sound->Preload) Prepare(*sound);
}

// Slots are forgotten rather than freed one by one, since the engine stops as a whole. With Slot
// at -1, a later GetSlot prepares the sound again.
void CSoundSystem::StopSound() {
  if (GameData* game = runner_.Game())
    for (int32_t i = 0; i < game->Sounds.Count(); ++i)
      if (CSound* sound = game->Sounds.Get(i)) sound->Slot = -1;
  engine_->Stop();
}

std::string CSoundSystem::WriteTempFile(const CSound& sound) {
  const std::string& folder = runner_.Library().TempFolder;
  if (folder.empty()) return std::string();
  // Names are drawn until one is free; the folder is this run's own, so
  // this ends quickly. The file type comes from the game data: only safe
  // characters of it reach the name.
  const std::string type = SafeNamePart(sound.FileType, kMaxFileTypeLength);
  for (int attempt = 0; attempt < 1000000; ++attempt) {
    std::string path =
        JoinPath(folder, "a" + std::to_string(runner_.Random().RandomBelow(100000)) + type);
    // A name already in use is skipped, so another sound's temporary file is not overwritten.
    if (IsRegularFile(path)) continue;
    CStream bytes(*sound.Data);
    return bytes.SaveToFile(path) ? path : std::string();
  }
  return std::string();
}

void CSoundSystem::Prepare(CSound& sound) {
  // Without this the old slot's number would be overwritten and the slot never freed.
  if (sound.Slot >= 0) Unprepare(sound);
  if (sound.Kind >= sound_kind::kNormal && sound.Kind <= sound_kind::k3D && sound.Data) {
    sound.Slot = engine_->SlotFromData(*sound.Data, sound.Kind);
    // Data the engine gives no slot for is retried as multimedia by the block below, and the
    // changed kind stays with the sound.
    if (sound.Slot < 0) sound.Kind = sound_kind::kMultimedia;
  }
  if (sound.Kind == sound_kind::kMultimedia) {
    if (sound.Data) {
      sound.TempFile = WriteTempFile(sound);
      sound.Data.reset();
    }
    // On a later Prepare the data is gone, but TempFile still names the file written the first
    // time, so it is used again.
    if (sound.TempFile.empty()) return;
    sound.Slot = engine_->SlotFromFile(sound.TempFile, sound_kind::kMultimedia);
  }
  if (sound.Slot >= 0) {
    if (sound.Effects >= 1) engine_->SetSlotEffects(sound.Slot, sound.Effects);
    engine_->SetSlotVolume(sound.Slot, 0, sound.Volume);
    engine_->SetSlotPan(sound.Slot, sound.Pan);
  }
}

void CSoundSystem::Unprepare(CSound& sound) {
  if (sound.Slot >= 0) engine_->FreeSlot(sound.Slot);
  sound.Slot = -1;
}

// A sound whose Prepare left it at -1 is tried again on each call.
int32_t CSoundSystem::GetSlot(CSound& sound) {
  if (sound.Slot == -1) Prepare(sound);
  return sound.Slot;
}

void CSoundSystem::Clear(CSound& sound) {
  Unprepare(sound);
  sound.ClearFields();
}

bool CSoundSystem::LoadFromFile(CSound& sound, const std::string& host_path, const std::string& game_name,
                                int32_t kind, bool preload) {
  // The old slot is freed before the fields are filled; overwriting them first would lose its
  // number.
  Clear(sound);
  CStream file;
  if (!IsRegularFile(host_path) || !file.LoadFromFile(host_path)) return false;
  sound.FileType = FileExtension(game_name);
  sound.FileName = FileNameOnly(game_name);
  sound.Data = file.Bytes();
  sound.Kind = kind;
  sound.Preload = preload;
  // Without preload the slot stays -1 and the first GetSlot does the work. True means the file was
  // read, not that a slot was found.
  if (preload) Prepare(sound);
  return true;
}

}  // namespace vorlan
