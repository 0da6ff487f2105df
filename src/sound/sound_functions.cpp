/*
 * Implements the sound functions a game's code can call and lists them in one table. Playback
 * calls on a single sound turn their first argument into a sound, then into an engine slot, and
 * hand that slot to the engine with the remaining arguments converted. The resource functions work
 * on the game's sound list and the sound system instead, loading, freeing or describing entries.
 * Nothing but the table is kept here: slots live in the sounds, the search folder in the sound
 * system.
 */
#include "sound/sound_functions.h"

#include <vector>

#include "base/numbers.h"
#include "gamedata/game_data.h"
#include "platform/file_system.h"
#include "platform/paths.h"
#include "runtime/instance.h"
#include "runtime/runner.h"
#include "sound/sound_system.h"

namespace vorlan {

namespace {

using Args = const RValue*;

int32_t Int(const RValue& v) { return RoundToInt(v.Real()); }
// A real counts as true from 0.5 upwards: 0.5 gives true, 0.4 and negative numbers give false.
bool Flag(const RValue& v) { return v.Real() >= 0.5; }

CSoundSystem& System(CInstance& self) { return self.runner().Sound(); }
CSoundEngine& Engine(CInstance& self) { return self.runner().Sound().Engine(); }

// Null stands both for no loaded game and for an index without a sound, so callers need one test.
// The index is rounded first, so a real close to a whole number still finds its entry.
CSound* FindSound(CInstance& self, const RValue& index) {
  GameData* game = self.runner().Game();
  return game != nullptr ? game->Sounds.Get(RoundToInt64(index.Real())) : nullptr;
}

// The slot of the sound the game names, prepared on first use; -1 when the
// sound has none (the call then does nothing). A missing sound is the
// game's error.
int32_t SlotOf(CInstance& self, const RValue& index) {
  CSound* sound = FindSound(self, index);
  if (sound == nullptr) {
    self.runner().ShowRuntimeError("Sound does not exist.", false);
    return -1;
  }
  // GetSlot may load the sound at this point, so even a stop or volume call on an unprepared sound
  // prepares it first.
  return System(self).GetSlot(*sound);
}

// The last argument of PlaySlot is the loop flag: false here, true in sound_loop, which is
// otherwise the same.
void F_sound_play(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (int32_t slot = SlotOf(self, a[0]); slot >= 0) Engine(self).PlaySlot(slot, false);
}
void F_sound_loop(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (int32_t slot = SlotOf(self, a[0]); slot >= 0) Engine(self).PlaySlot(slot, true);
}
void F_sound_stop(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (int32_t slot = SlotOf(self, a[0]); slot >= 0) Engine(self).StopSlot(slot);
}
void F_sound_stop_all(CInstance& self, CInstance&, int32_t, RValue&, Args) { Engine(self).StopAll(); }

void F_sound_isplaying(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  CSound* sound = FindSound(self, a[0]);
  // Unlike SlotOf, a missing sound raises no error here, and the result stays as the caller set
  // it.
  if (sound == nullptr) return;
  // Going through GetSlot means that merely asking can prepare a sound; one that gets no slot
  // answers 0.
  const int32_t slot = System(self).GetSlot(*sound);
  r.SetReal(slot >= 0 && Engine(self).SlotIsPlaying(slot) ? 1 : 0);
}

// The 0 stands where sound_fade passes its time, so the volume is set without a fade.
void F_sound_volume(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (int32_t slot = SlotOf(self, a[0]); slot >= 0) Engine(self).SetSlotVolume(slot, 0, a[1].Real());
}
// The game gives sound, volume, time, while the engine takes slot, time, volume, so a[2] goes
// before a[1].
void F_sound_fade(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (int32_t slot = SlotOf(self, a[0]); slot >= 0) Engine(self).SetSlotVolume(slot, Int(a[2]), a[1].Real());
}
void F_sound_pan(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (int32_t slot = SlotOf(self, a[0]); slot >= 0) Engine(self).SetSlotPan(slot, a[1].Real());
}
void F_sound_background_tempo(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  Engine(self).SetBackgroundTempo(a[0].Real());
}
void F_sound_global_volume(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  Engine(self).SetGlobalVolume(a[0].Real());
}
// Stored as given, with no check that the folder exists; SoundFilePath reads it on the next
// sound_add or sound_replace.
void F_sound_set_search_directory(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  System(self).SearchDirectory = a[0].StdString();
}

void F_sound_effect_set(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (int32_t slot = SlotOf(self, a[0]); slot >= 0) Engine(self).SetSlotEffects(slot, Int(a[1]));
}

// The effect parameter functions differ only in the effect and how many
// values follow the sound.
template <int32_t kEffect, int kValues>
void F_sound_effect_params(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  // The slot is settled before the values are read, so a missing sound reports its error and no
  // list is built.
  const int32_t slot = SlotOf(self, a[0]);
  if (slot < 0) return;
  std::vector<double> values;
  // a[0] is the sound, so the values start at a[1]. With kValues 2, as for gargle, a[1] and a[2]
  // are read and the table entry says 3 arguments.
  for (int i = 1; i <= kValues; ++i) values.push_back(a[i].Real());
  Engine(self).SetEffectParameters(slot, kEffect, values);
}

void F_sound_3d_set_sound_position(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (int32_t slot = SlotOf(self, a[0]); slot >= 0)
    Engine(self).Set3DPosition(slot, a[1].Real(), a[2].Real(), a[3].Real());
}
void F_sound_3d_set_sound_velocity(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (int32_t slot = SlotOf(self, a[0]); slot >= 0)
    Engine(self).Set3DVelocity(slot, a[1].Real(), a[2].Real(), a[3].Real());
}
void F_sound_3d_set_sound_distance(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (int32_t slot = SlotOf(self, a[0]); slot >= 0) Engine(self).Set3DDistance(slot, a[1].Real(), a[2].Real());
}
void F_sound_3d_set_sound_cone(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (int32_t slot = SlotOf(self, a[0]); slot >= 0)
    Engine(self).Set3DCone(slot, a[1].Real(), a[2].Real(), a[3].Real(), Int(a[4]), Int(a[5]), a[6].Real());
}

// Resource functions.

void F_sound_exists(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  r.SetReal(FindSound(self, a[0]) != nullptr ? 1 : 0);
}
void F_sound_name(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  GameData* game = self.runner().Game();
  // The sound list itself decides what an absent sound is called; the fixed text covers only the
  // case of no loaded game.
  r.SetString(game != nullptr ? game->Sounds.Name(RoundToInt64(a[0].Real())) : std::string("<undefined>"));
}
// The -1 for a missing sound equals kNone, so the two look alike to the game. The kind can also
// differ from the one given to sound_add, because Prepare changes it to kMultimedia when the
// engine gives no slot for the data.
void F_sound_get_kind(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  const CSound* sound = FindSound(self, a[0]);
  r.SetReal(sound != nullptr ? sound->Kind : -1);
}
void F_sound_get_preload(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  const CSound* sound = FindSound(self, a[0]);
  r.SetReal(sound == nullptr ? -1 : sound->Preload ? 1 : 0);
}
// Only the slot is freed. The entry stays in the list, so the next play prepares it again through
// GetSlot.
void F_sound_discard(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CSound* sound = FindSound(self, a[0])) System(self).Unprepare(*sound);
}
// Prepare frees a slot the sound already holds, so restoring a prepared sound rebuilds it with the
// resource's own volume and pan.
void F_sound_restore(CInstance& self, CInstance&, int32_t, RValue&, Args a) {
  if (CSound* sound = FindSound(self, a[0])) System(self).Prepare(*sound);
}
// A sound file named without a folder that is not in the working folder is
// looked for in the folder sound_set_search_directory gave.
std::string SoundFilePath(CInstance& self, const std::string& name) {
  const std::string direct = HostPath(name);
  const std::string& folder = System(self).SearchDirectory;
  // An empty folder turns the search off, and a name that EscapesFolder picks out is not joined to
  // the search folder.
  if (IsRegularFile(direct) || folder.empty() || EscapesFolder(name)) return direct;
  const std::string searched = HostPath(JoinPath(folder, name));
  // When neither place has the file, the direct path is returned and the caller's load then fails
  // on it.
  return IsRegularFile(searched) ? searched : direct;
}
void F_sound_add(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  GameData* game = self.runner().Game();
  // Set before anything can fail, so both early returns below give -1.
  r.SetReal(-1);
  if (game == nullptr) return;
  const std::string name = a[0].StdString();
  // The entry must exist before the load, as LoadFromFile fills a sound in place.
  const int32_t index = game->Sounds.Add();
  if (!System(self).LoadFromFile(*game->Sounds.Get(index), SoundFilePath(self, name), name, Int(a[1]), Flag(a[2]))) {
    // The failed entry goes again, so the next add takes the same index.
    game->Sounds.Resize(static_cast<size_t>(index));
    return;
  }
  r.SetReal(index);
}
void F_sound_replace(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  CSound* sound = FindSound(self, a[0]);
  if (sound == nullptr) return self.runner().ShowRuntimeError("Trying to replace non-existing sound.", false);
  const std::string name = a[1].StdString();
  // The new file goes into the existing entry, so indices the game already holds keep pointing at
  // this sound.
  r.SetReal(System(self).LoadFromFile(*sound, SoundFilePath(self, name), name, Int(a[2]), Flag(a[3])) ? 1 : 0);
}
void F_sound_delete(CInstance& self, CInstance&, int32_t, RValue& r, Args a) {
  GameData* game = self.runner().Game();
  CSound* sound = FindSound(self, a[0]);
  // A sound that was found implies a loaded game, so game needs no null test of its own after this
  // line.
  if (sound == nullptr) return self.runner().ShowRuntimeError("Trying to delete non-existing sound.", false);
  // Clear has to come before Delete: it gives the slot back to the engine while the entry still
  // knows its number.
  System(self).Clear(*sound);
  game->Sounds.Delete(RoundToInt64(a[0].Real()));
  r.SetReal(1);
}

std::vector<FunctionTableEntry> BuildTable() {
  using namespace sound_effect;
  // The last number of each entry must be one more than the highest argument index its function
  // reads: sound_fade reads up to a[2] and has 3. Two names may share a function, as sound_name
  // and sound_get_name do.
  std::vector<FunctionTableEntry> t = {
      {"sound_name", F_sound_name, 1},
      {"sound_exists", F_sound_exists, 1},
      {"sound_get_name", F_sound_name, 1},
      {"sound_get_kind", F_sound_get_kind, 1},
      {"sound_get_preload", F_sound_get_preload, 1},
      {"sound_discard", F_sound_discard, 1},
      {"sound_restore", F_sound_restore, 1},
      {"sound_add", F_sound_add, 3},
      {"sound_replace", F_sound_replace, 4},
      {"sound_delete", F_sound_delete, 1},
      {"sound_play", F_sound_play, 1},
      {"sound_loop", F_sound_loop, 1},
      {"sound_stop", F_sound_stop, 1},
      {"sound_stop_all", F_sound_stop_all, 0},
      {"sound_isplaying", F_sound_isplaying, 1},
      {"sound_volume", F_sound_volume, 2},
      {"sound_fade", F_sound_fade, 3},
      {"sound_pan", F_sound_pan, 2},
      {"sound_background_tempo", F_sound_background_tempo, 1},
      {"sound_global_volume", F_sound_global_volume, 1},
      {"sound_set_search_directory", F_sound_set_search_directory, 1},
      {"sound_effect_set", F_sound_effect_set, 2},
      {"sound_effect_chorus", F_sound_effect_params<kChorus, 7>, 8},
      {"sound_effect_compressor", F_sound_effect_params<kCompressor, 6>, 7},
      {"sound_effect_echo", F_sound_effect_params<kEcho, 5>, 6},
      {"sound_effect_flanger", F_sound_effect_params<kFlanger, 7>, 8},
      {"sound_effect_gargle", F_sound_effect_params<kGargle, 2>, 3},
      {"sound_effect_equalizer", F_sound_effect_params<kEqualizer, 3>, 4},
      {"sound_effect_reverb", F_sound_effect_params<kReverb, 4>, 5},
      {"sound_3d_set_sound_position", F_sound_3d_set_sound_position, 4},
      {"sound_3d_set_sound_velocity", F_sound_3d_set_sound_velocity, 4},
      {"sound_3d_set_sound_distance", F_sound_3d_set_sound_distance, 3},
      {"sound_3d_set_sound_cone", F_sound_3d_set_sound_cone, 7},
  };
  size_t count = 0;
  const FunctionTableEntry* cd = CdFunctionTable(count);
  t.insert(t.end(), cd, cd + count);
  return t;
}

}  // namespace

// The table is built on the first call and kept until the program ends, so the returned pointer
// stays valid and later calls return the same one.
const FunctionTableEntry* SoundFunctionTable(size_t& count) {
  static const std::vector<FunctionTableEntry> table = BuildTable();
  count = table.size();
  return table.data();
}

}  // namespace vorlan
