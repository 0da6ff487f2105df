// Sounds in games: built by the builder, played by the game's code, with
// the mix rendered between steps as a sound device would take it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "library/library_state.h"
#include "runtime/runtime_game.h"
#include "sound/sound_fixtures.h"
#include "sound/sound_resource.h"
#include "sound/sound_system.h"
#include "support/run_process.h"

namespace vorlan::test {
namespace {

// The game runs at 30 steps a second; the mix advances as much per step.
void StepWithSound(PlayedGame& game, int32_t steps) {
  for (int32_t i = 0; i < steps; ++i) {
    game.Step();
    RenderFrames(game.runner().Sound().Engine(), CSoundEngine::kRate / 30);
  }
}

TEST(SoundGame, PlaysStopsAndEnds) {
  GameDef def;
  def.sounds = {{"snd_tone", AsText(SineWav(0.25))}, {"snd_loop", AsText(SineWav(0.1)), ".wav", "background"}};
  def.objects = {{"obj",
                  {{"step", 0,
                    "n += 1;"
                    "if (n == 1) sound_play(snd_tone);"
                    "if (n == 2) sound_loop(snd_loop);"
                    "if (n == 15) sound_stop(snd_loop);"
                    "trace(sound_isplaying(snd_tone), sound_isplaying(snd_loop));"},
                   {"create", 0, "n = 0;"}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  PlayedGame game(def, "sound_play_stop");
  game.runner().Sound().StartSound(SoundOutput::kManual);
  game.Start();
  StepWithSound(game, 16);
  // 0.25 s is 7.5 steps: playing while the steps are within it, then over;
  // the looping music plays until stopped.
  std::vector<std::string> expected = {"1 0"};
  for (int i = 2; i <= 8; ++i) expected.push_back("1 1");
  for (int i = 9; i <= 14; ++i) expected.push_back("0 1");
  expected.push_back("0 0");
  expected.push_back("0 0");
  EXPECT_EQ(game.Trace, expected);
  EXPECT_TRUE(game.Errors.empty());
}

TEST(SoundGame, SettingsFromTheGameFileApplyWhenPrepared) {
  GameDef def;
  SoundDef quiet{"snd_quiet", AsText(SineWav(1.0))};
  quiet.volume = 0.5;
  quiet.pan = 1;
  quiet.effects = 16;
  quiet.preload = false;
  def.sounds = {quiet};
  def.objects = {{"obj", {{"create", 0, "trace(sound_get_preload(snd_quiet), sound_get_kind(snd_quiet));"}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  PlayedGame game(def, "sound_settings");
  CSoundSystem& sound = game.runner().Sound();
  sound.StartSound(SoundOutput::kManual);
  sound.PrepareSounds();
  CSound* snd = game.game().Sounds.Get(0);
  ASSERT_NE(snd, nullptr);
  EXPECT_EQ(snd->Slot, -1);  // not preloaded
  game.Start();
  EXPECT_EQ(game.Trace, std::vector<std::string>{"0 0"});
  const int32_t slot = sound.GetSlot(*snd);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(sound.Engine().SlotVolumeMb(slot), -4800);
  EXPECT_EQ(sound.Engine().SlotPan(slot), 10000);
  EXPECT_EQ(sound.Engine().SlotEffectChain(slot), std::vector<int32_t>{16});
  // A change made by the game lasts until the sound is prepared anew.
  sound.Engine().SetSlotVolume(slot, 0, 1);
  sound.Unprepare(*snd);
  EXPECT_EQ(snd->Slot, -1);
  EXPECT_EQ(sound.Engine().SlotVolumeMb(sound.GetSlot(*snd)), -4800);
}

// The effect and 3D functions hand their arguments on in order.
TEST(SoundGame, EffectAnd3DArgumentsArriveInOrder) {
  GameDef def;
  def.sounds = {{"snd", AsText(SineWav(0.5))}, {"snd3d", AsText(SineWav(0.5)), ".wav", "3d"}};
  def.objects = {{"obj",
                  {{"create", 0,
                    "sound_effect_set(snd, se_echo | se_gargle | se_chorus);"
                    "sound_effect_echo(snd, 30, 10, 100, 150, 1);"
                    "sound_effect_gargle(snd, 40, 1);"
                    "sound_effect_chorus(snd, 1, 2, 3, 4, 0, 5, 1);"
                    "sound_effect_reverb(snd, -1, -2, 300, 0.5);"  // not in the chain: ignored
                    "sound_3d_set_sound_position(snd3d, 1, 2, 3);"
                    "sound_3d_set_sound_velocity(snd3d, 4, 5, 6);"
                    "sound_3d_set_sound_distance(snd3d, -2, 80);"
                    "sound_3d_set_sound_cone(snd3d, 0, 1, 0, 45, 90, 0.25);"}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  PlayedGame game(def, "sound_effect_args");
  CSoundEngine& engine = game.runner().Sound().Engine();
  game.runner().Sound().StartSound(SoundOutput::kManual);
  game.Start();
  EXPECT_TRUE(game.Errors.empty());
  const int32_t slot = game.game().Sounds.Get(0)->Slot;
  using namespace sound_effect;
  EXPECT_EQ(engine.SlotEffectChain(slot), (std::vector<int32_t>{kChorus, kEcho, kGargle}));
  EXPECT_EQ(engine.SlotEffectParameters(slot, kEcho), (std::vector<double>{30, 10, 100, 150, 1}));
  EXPECT_EQ(engine.SlotEffectParameters(slot, kGargle), (std::vector<double>{40, 1}));
  EXPECT_EQ(engine.SlotEffectParameters(slot, kChorus), (std::vector<double>{1, 2, 3, 4, 0, 5, 1}));
  EXPECT_EQ(engine.SlotEffectParameters(slot, kReverb), std::vector<double>());
  const Sound3D d = engine.Slot3D(game.game().Sounds.Get(1)->Slot);
  EXPECT_EQ(d.Position, (std::array<double, 3>{1, 2, 3}));
  EXPECT_EQ(d.Velocity, (std::array<double, 3>{4, 5, 6}));
  EXPECT_EQ(d.MinDistance, 0);
  EXPECT_EQ(d.MaxDistance, 80);
  EXPECT_EQ(d.ConeOrientation, (std::array<double, 3>{0, 1, 0}));
  EXPECT_EQ(d.ConeInside, 45);
  EXPECT_EQ(d.ConeOutside, 90);
  EXPECT_EQ(d.ConeOutsideMb, -7500);
}

class SoundResourceGame : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = MakeTestFolder("sound_resource_game");
    Write(folder + "/tone.wav", AsText(SineWav(0.5)));
    Write(folder + "/fake.wav", "this is no sound at all");
    std::filesystem::create_directories(folder + "/temp");
  }
  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Runs `code` in the create event of a game with one sound; the temporary
  // folder is the test's own.
  std::unique_ptr<PlayedGame> Run(const std::string& code, const std::string& name) {
    GameDef def;
    def.sounds = {{"snd_first", AsText(SineWav(0.2))}};
    def.constants = {{"DIR", "\"" + folder + "/\""}};
    def.objects = {{"obj", {{"create", 0, code}}}};
    def.rooms = {{"room0", {{"obj", 0, 0}}}};
    auto game = std::make_unique<PlayedGame>(def, name);
    game->runner().Library().TempFolder = folder + "/temp";
    game->runner().Sound().StartSound(SoundOutput::kManual);
    game->Start();
    return game;
  }
  std::string folder;
};

TEST_F(SoundResourceGame, AddReplaceAndDelete) {
  auto game = Run(
      "a = sound_add(DIR + 'missing.wav', 0, true);"
      "b = sound_add(DIR + 'tone.wav', 1, false);"
      "trace(a, b, sound_get_kind(b), sound_get_preload(b), sound_get_name(b));"
      "sound_play(b); trace(sound_isplaying(b));"
      "trace(sound_replace(b, DIR + 'missing.wav', 0, true), sound_exists(b), sound_get_kind(b));"
      "trace(sound_replace(7, DIR + 'tone.wav', 0, true));"
      "trace(sound_delete(snd_first), sound_exists(snd_first), sound_isplaying(snd_first));"
      "sound_play(snd_first); sound_delete(snd_first);"
      "trace(sound_get_kind(snd_first), sound_get_preload(99));",
      "sound_add_replace");
  EXPECT_EQ(game->Trace, (std::vector<std::string>{
                             "-1 1 1 0 __newsound1",  // the failed add gave its index back
                             "1",
                             "0 1 -1",  // a failed replace leaves a cleared sound
                             "0",
                             "1 0 0",
                             "-1 -1",
                         }));
  EXPECT_EQ(game->Errors, (std::vector<std::string>{"Trying to replace non-existing sound.", "Sound does not exist.",
                                                    "Trying to delete non-existing sound."}));
}

TEST_F(SoundResourceGame, SearchDirectoryFindsFilesNamedWithoutAFolder) {
  auto game = Run(
      "a = sound_add('tone.wav', 0, true);"
      "sound_set_search_directory(DIR);"
      "b = sound_add('tone.wav', 0, true);"
      "c = sound_replace(snd_first, 'tone.wav', 1, true);"
      "d = sound_add('missing.wav', 0, true);"
      "trace(a, b >= 1, c, d, sound_get_kind(snd_first));",
      "sound_search_directory");
  // Only the search folder holds tone.wav; a name it does not hold fails.
  EXPECT_EQ(game->Trace, (std::vector<std::string>{"-1 1 1 -1 1"}));
}

TEST_F(SoundResourceGame, BrokenFilesBecomeSilentMultimedia) {
  auto game = Run(
      "f = sound_add(DIR + 'fake.wav', 0, true);"
      "trace(f, sound_get_kind(f));"
      "sound_play(f); trace(sound_isplaying(f));"
      "sound_discard(snd_first); sound_restore(snd_first); sound_play(snd_first);"
      "trace(sound_get_kind(snd_first), sound_isplaying(snd_first));",
      "sound_broken");
  EXPECT_EQ(game->Trace, (std::vector<std::string>{"1 3", "0", "0 1"}));
  EXPECT_TRUE(game->Errors.empty());
  // The broken file went to the temporary folder for the media stream.
  const CSound* fake = game->game().Sounds.Get(1);
  ASSERT_NE(fake, nullptr);
  EXPECT_FALSE(fake->Data.has_value());
  EXPECT_EQ(fake->TempFile.rfind(folder + "/temp/a", 0), 0u) << fake->TempFile;
  EXPECT_EQ(fake->TempFile.substr(fake->TempFile.size() - 4), ".wav");
  EXPECT_TRUE(std::filesystem::exists(fake->TempFile));
}

TEST(SoundGameWithoutDevice, MessageAndNoPlayback) {
  GameDef def;
  def.sounds = {{"snd", AsText(SineWav(0.2))}};
  def.objects = {{"obj", {{"create", 0, "sound_play(snd); trace(sound_isplaying(snd), sound_get_kind(snd));"}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  PlayedGame game(def, "sound_no_device");
  // Nothing started: the sound cannot be prepared from memory, and without
  // a temporary folder it has no file either.
  game.Start();
  EXPECT_EQ(game.Trace, std::vector<std::string>{"0 3"});
  EXPECT_TRUE(game.Errors.empty());
}

}  // namespace
}  // namespace vorlan::test

namespace vorlan::test {
namespace {

// The real player, headless: the mix runs at real time into nothing, so a
// sound ends after its length in steps at the room's speed, and the player
// shuts its sound down cleanly.
TEST(SoundPlayer, HeadlessPlaybackKeepsTime) {
  GameDef def;
  def.sounds = {{"snd_tone", AsText(SineWav(0.2))}, {"snd_midi", AsText(OneNoteMidi(0.2)), ".mid", "background"}};
  def.objects = {{"obj",
                  {{"create", 0, "n = 0; sound_play(snd_tone); sound_loop(snd_midi); was = sound_isplaying(snd_tone);"},
                   {"step", 0,
                    "n += 1;"
                    "if (n == 12) {"
                    "  if (was && !sound_isplaying(snd_tone) && sound_isplaying(snd_midi)) game_end();"
                    "  else show_error('sound state ' + string(was), true);"
                    "}"}}}};
  def.rooms = {{"room0", {{"obj", 0, 0}}}};
  const std::string file = BuildGameFile(def, "sound_headless_player");
  ProcessResult r = RunProcess(VORLAN_PLAYER_PATH, {"--headless", "--steps", "40", file});
  EXPECT_EQ(r.ExitStatus, 0) << r.Stderr;
  EXPECT_EQ(r.Stderr, "");
}

}  // namespace
}  // namespace vorlan::test
