// The engine's mix rendered into memory: what plays, how loud, on which
// side, and when it stops.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "sound/sound_engine.h"
#include "sound/sound_fixtures.h"
#include "sound/sound_resource.h"
#include "support/run_process.h"

namespace vorlan::test {
namespace {

// Frames of the mix per second. The tests derive render lengths from it, so kRate / 4 is a quarter
// of a second of sound.
constexpr int32_t kRate = CSoundEngine::kRate;
// At half of full scale, two copies started together peak at 1.0, so a doubled playback can be
// told from a single one by its peak.
constexpr float kTone = 0.5f;  // the fixtures' amplitude

// Each test gets its own engine, started in manual mode. Sound time moves on only when a test
// renders frames, so "still playing" and "over" depend on frame counts and not on the clock.
class SoundEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The fatal assertion ends the test here if the engine does not start; otherwise every later
    // check would fail for the same reason.
    ASSERT_TRUE(engine.Start(SoundOutput::kManual));
    folder = MakeTestFolder("sound_engine_files");
    // Messages are collected so that a test can check both that one was sent and that none was.
    engine.Message = [this](const std::string& m) { messages.push_back(m); };
  }
  // Loads a fresh tone from memory and returns its slot. The check is not fatal: a failed load is
  // reported, but the negative slot is still handed to the test.
  int32_t Slot(int32_t kind, double seconds = 0.3, int32_t channels = 1) {
    int32_t slot = engine.SlotFromData(SineWav(seconds, 22050, channels, kTone), kind);
    EXPECT_GE(slot, 0);
    return slot;
  }
  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  CSoundEngine engine;
  std::vector<std::string> messages;
  std::string folder;
};

TEST_F(SoundEngineTest, PlaysUntilStoppedOrOver) {
  const int32_t slot = Slot(sound_kind::kNormal);
  EXPECT_EQ(engine.SlotKind(slot), sound_kind::kNormal);
  // A loaded slot is silent until it is played, and the mix is then exactly zero.
  EXPECT_EQ(Peak(RenderFrames(engine, 4410)), 0.0f);
  EXPECT_FALSE(engine.SlotIsPlaying(slot));

  engine.PlaySlot(slot, false);
  EXPECT_TRUE(engine.SlotIsPlaying(slot));
  EXPECT_NEAR(Peak(RenderFrames(engine, 4410)), kTone, 0.02);
  engine.StopSlot(slot);
  EXPECT_FALSE(engine.SlotIsPlaying(slot));
  EXPECT_EQ(Peak(RenderFrames(engine, 4410)), 0.0f);

  // Played to its end (0.3 s) it stops by itself.
  engine.PlaySlot(slot, false);
  // 0.25 s of the 0.3 s tone have passed, so it still plays. The next 0.1 s takes it to 0.35 s,
  // past its end.
  RenderFrames(engine, kRate / 4);
  EXPECT_TRUE(engine.SlotIsPlaying(slot));
  RenderFrames(engine, kRate / 10);
  EXPECT_FALSE(engine.SlotIsPlaying(slot));
  EXPECT_EQ(Peak(RenderFrames(engine, 4410)), 0.0f);
}

TEST_F(SoundEngineTest, NormalSoundsOverlapAndStopTogether) {
  const int32_t slot = Slot(sound_kind::kNormal);
  engine.PlaySlot(slot, false);
  engine.PlaySlot(slot, false);
  // Started on the same sample, the two add up.
  EXPECT_NEAR(Peak(RenderFrames(engine, 4410)), 2 * kTone, 0.04);
  // A single stop has to end both playbacks; one left running would still peak at kTone.
  engine.StopSlot(slot);
  EXPECT_EQ(Peak(RenderFrames(engine, 4410)), 0.0f);
}

TEST_F(SoundEngineTest, LoopingGoesOnPastTheEnd) {
  const int32_t slot = Slot(sound_kind::kNormal, 0.1);
  engine.PlaySlot(slot, true);
  // Half a second is five times the length of the 0.1 s tone, so only a looping playback can still
  // be running.
  RenderFrames(engine, kRate / 2);
  EXPECT_TRUE(engine.SlotIsPlaying(slot));
  EXPECT_GT(Peak(RenderFrames(engine, 2205)), 0.4f);
  engine.StopAll();
  EXPECT_FALSE(engine.SlotIsPlaying(slot));
}

// Background slots share one place: starting one ends the other. Normal sounds are outside this
// rule, so the effect started in between keeps playing.
TEST_F(SoundEngineTest, BackgroundMusicReplacesTheOneBefore) {
  const int32_t first = Slot(sound_kind::kBackground), second = Slot(sound_kind::kBackground);
  const int32_t effect = Slot(sound_kind::kNormal);
  engine.PlaySlot(first, true);
  engine.PlaySlot(effect, false);
  engine.PlaySlot(second, true);
  EXPECT_FALSE(engine.SlotIsPlaying(first));
  EXPECT_TRUE(engine.SlotIsPlaying(second));
  EXPECT_TRUE(engine.SlotIsPlaying(effect));
  // Playing the same music again restarts it rather than doubling it.
  engine.PlaySlot(second, true);
  // The effect has to stop before the measurement, as its tone would add to the music. What
  // remains should peak at 0.5; music playing twice would reach 1.0.
  engine.StopSlot(effect);
  EXPECT_NEAR(Peak(RenderFrames(engine, 4410)), kTone, 0.02);
}

// Levels are compared as linear factors of the tone, 10^(dB / 20). Volume 0.5 is -48 dB, or
// 0.003981; pan -0.3 puts the right side at -30 dB, or 0.031623. Global volume starts at 1000
// hundredths of a dB, and that level counts as factor 1, so -4500 lies 55 dB below it, or
// 0.001778.
TEST_F(SoundEngineTest, VolumePanAndGlobalVolumeScaleEachSide) {
  struct Case {
    const char* what;
    double volume, pan, global;
    double left, right;  // relative to the tone
  };
  const Case cases[] = {
      {"as loaded", 1, 0, 1, 1, 1},
      {"half volume is -48 dB", 0.5, 0, 1, 0.003981, 0.003981},
      {"panned right", 1, 1, 1, 1e-5, 1},
      {"a little left", 1, -0.3, 1, 1, 0.031623},
      {"global half is -55 dB below the start", 1, 0, 0.5, 0.001778, 0.001778},
  };
  for (const Case& c : cases) {
    const int32_t slot = Slot(sound_kind::kNormal);
    engine.SetSlotVolume(slot, 0, c.volume);
    engine.SetSlotPan(slot, c.pan);
    // Global volume belongs to the engine and outlives the slot, so each case has to set it again,
    // even to 1.
    engine.SetGlobalVolume(c.global);
    engine.PlaySlot(slot, false);
    const std::vector<float> mix = RenderFrames(engine, 4410);
    // The mixer takes -100 dB for silence.
    EXPECT_NEAR(Peak(mix, 0) / kTone, c.left, c.left * 0.05 + 2e-5) << c.what;
    // The tolerance is 5 % of the expected factor plus a small fixed part. The fixed part lets a
    // side expected at 1e-5 come out as plain silence.
    EXPECT_NEAR(Peak(mix, 1) / kTone, c.right, c.right * 0.05 + 2e-5) << c.what;
    engine.FreeSlot(slot);
  }
  // Still the setting of the last case, 0.5. A case added after it with another global volume
  // changes this number.
  EXPECT_EQ(engine.MasterVolumeMb(), -4500);
}

TEST_F(SoundEngineTest, PanAppliesToPlaybacksAlreadyRunning) {
  // Both channels of the stereo tone carry the same samples, so any difference between the sides
  // comes from the pan.
  const int32_t slot = Slot(sound_kind::kNormal, 1.0, 2);
  engine.PlaySlot(slot, false);
  RenderFrames(engine, 1000);
  engine.SetSlotPan(slot, -1);
  RenderFrames(engine, 1024);  // the mixer ramps to new gains without a click
  const std::vector<float> mix = RenderFrames(engine, 4410);
  EXPECT_NEAR(Peak(mix, 0), kTone, 0.02);
  // At -100 dB the right side would peak near 0.000005, well under this limit.
  EXPECT_LT(Peak(mix, 1), 1e-4);
  EXPECT_EQ(engine.SlotPan(slot), -10000);
}

TEST_F(SoundEngineTest, FadeGlidesToItsVolume) {
  const int32_t slot = Slot(sound_kind::kNormal, 2.0);
  engine.PlaySlot(slot, false);
  // The second argument is the length of the glide in milliseconds: 200 spans two renders of kRate
  // / 10.
  engine.SetSlotVolume(slot, 200, 0);
  // The first frames of the glide must still be loud, which shows that the volume does not jump to
  // its target. These 441 frames also count towards the glide, so it is surely over after the two
  // renders below.
  const float start = Peak(RenderFrames(engine, 441));
  RenderFrames(engine, kRate / 10);
  const int32_t halfway = engine.SlotVolumeMb(slot);
  // The limits lie around -4800, the middle between 0 and -9600, with room for the extra frames
  // and for the step in which the engine updates the glide.
  EXPECT_LT(halfway, -3000);
  EXPECT_GT(halfway, -6600);
  RenderFrames(engine, kRate / 10);
  EXPECT_EQ(engine.SlotVolumeMb(slot), -9600);
  EXPECT_GT(start, 0.3f);
  // The glide has reached its target, but the mixer's own gain ramp may lag behind it. These
  // frames are thrown away so that the peak below sees only the final level.
  RenderFrames(engine, 1024);
  EXPECT_LT(Peak(RenderFrames(engine, 4410)), 1e-4f);
  // A volume set at once ends a glide.
  engine.SetSlotVolume(slot, 0, 1);
  RenderFrames(engine, 1024);
  EXPECT_NEAR(Peak(RenderFrames(engine, 4410)), kTone, 0.02);
}

TEST_F(SoundEngineTest, EffectChainsFollowTheBitsInTheirOrder) {
  using namespace sound_effect;
  const int32_t slot = Slot(sound_kind::kNormal, 1.0);
  // The chain has a fixed order of its own: chorus comes before reverb however the bits are
  // written. In the next call 1024 matches no effect and is left out without an error.
  engine.SetSlotEffects(slot, kReverb + kChorus);
  EXPECT_EQ(engine.SlotEffectChain(slot), (std::vector<int32_t>{kChorus, kReverb}));
  engine.SetSlotEffects(slot, kI3dl2Reverb | kEqualizer | kGargle | kEcho | 1024);
  EXPECT_EQ(engine.SlotEffectChain(slot), (std::vector<int32_t>{kEcho, kGargle, kEqualizer, kI3dl2Reverb}));

  // Parameters reach only an effect the chain holds.
  engine.SetEffectParameters(slot, kEcho, {30, 10, 100, 150, 1});
  // The chain has no chorus, so this call is dropped, and asking for its parameters below gives an
  // empty list.
  engine.SetEffectParameters(slot, kChorus, {1, 2, 3, 4, 0, 5, 1});
  EXPECT_EQ(engine.SlotEffectParameters(slot, kEcho), (std::vector<double>{30, 10, 100, 150, 1}));
  EXPECT_EQ(engine.SlotEffectParameters(slot, kChorus), std::vector<double>());
  engine.PlaySlot(slot, false);
  // Effects change the level, so only a lower limit is checked here.
  EXPECT_GT(Peak(RenderFrames(engine, 4410)), 0.3f);

  // Building the chain again starts every effect from its defaults.
  engine.SetSlotEffects(slot, kEcho);
  EXPECT_EQ(engine.SlotEffectParameters(slot, kEcho), (std::vector<double>{50, 50, 500, 500, 0}));
  // The chain is taken away while the sound plays. The peak below shows that the playback survives
  // this and reaches the mix directly.
  engine.SetSlotEffects(slot, 0);
  EXPECT_TRUE(engine.SlotEffectChain(slot).empty());
  EXPECT_GT(Peak(RenderFrames(engine, 4410)), 0.3f);
}

// An effect is heard: an echo goes on after its sound has ended.
TEST_F(SoundEngineTest, EchoLeavesATail) {
  // The run without the effect is the control: the 0.05 s tone ends within the first 0.1 s
  // rendered, so its tail must be exactly zero.
  for (bool echo : {false, true}) {
    const int32_t slot = Slot(sound_kind::kNormal, 0.05);
    if (echo) engine.SetSlotEffects(slot, sound_effect::kEcho);
    engine.PlaySlot(slot, false);
    RenderFrames(engine, kRate / 10);
    const float tail = Peak(RenderFrames(engine, kRate / 5));
    if (echo)
      EXPECT_GT(tail, 0.01f);
    else
      EXPECT_EQ(tail, 0.0f);
    engine.FreeSlot(slot);
  }
}

TEST_F(SoundEngineTest, ThreeDimensionalSoundsArePlacedNotPanned) {
  const int32_t slot = Slot(sound_kind::k3D, 1.0);
  EXPECT_EQ(engine.SlotKind(slot), sound_kind::k3D);
  // A negative minimum distance is held at 0. The cone's outside volume is stored in hundredths of
  // a dB, where 0.5 becomes -5000.
  engine.Set3DDistance(slot, -5, 50);
  engine.Set3DCone(slot, 0, 0, 1, 90, 180, 0.5);
  const Sound3D d = engine.Slot3D(slot);
  EXPECT_EQ(d.MinDistance, 0);
  EXPECT_EQ(d.MaxDistance, 50);
  EXPECT_EQ(d.ConeOutsideMb, -5000);
  engine.Set3DDistance(slot, 1, 50);
  engine.Set3DPosition(slot, 5, 0, 0);
  engine.SetSlotPan(slot, -1);  // ignored for a 3D sound
  EXPECT_EQ(engine.SlotPan(slot), 0);
  engine.PlaySlot(slot, false);
  const std::vector<float> mix = RenderFrames(engine, 4410);
  // A source at x = 5 is heard on the right. As pan is ignored for this slot, the difference
  // between the sides can come only from its position.
  EXPECT_GT(Peak(mix, 1), 2 * Peak(mix, 0));
  // Pan, volume and effects apply to sounds of the mixer only; a normal
  // sound's position is ignored.
  const int32_t flat = Slot(sound_kind::kNormal);
  engine.Set3DPosition(flat, 5, 0, 0);
  EXPECT_EQ(engine.Slot3D(flat).Position[0], 0);
}

TEST_F(SoundEngineTest, TempoAndGlobalVolumeAreHeldInRange) {
  engine.SetBackgroundTempo(0);
  EXPECT_EQ(engine.Tempo(), 0.01);
  engine.SetBackgroundTempo(1000);
  EXPECT_EQ(engine.Tempo(), 100);
  engine.SetGlobalVolume(0.5);
  EXPECT_EQ(engine.MasterVolumeMb(), -4500);
  engine.SetGlobalVolume(3);
  // 3 is held at 1, which stands for 1000, the top of the range.
  EXPECT_EQ(engine.MasterVolumeMb(), 1000);
}

// At most one multimedia file plays at a time: playing a second closes the first, even when the
// second cannot be read. The steps build on each other, so their order matters.
TEST_F(SoundEngineTest, MultimediaSoundsShareOneStream) {
  const std::string a = WriteFile("a.wav", SineWav(1.0, 22050, 1, kTone));
  const std::string b = WriteFile("b.wav", SineWav(1.0, 22050, 1, kTone));
  const std::string junk = WriteFile("junk.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v'});
  EXPECT_EQ(engine.SlotFromFile(a + ".missing", sound_kind::kMultimedia), -1);
  const int32_t sa = engine.SlotFromFile(a, sound_kind::kMultimedia);
  const int32_t sb = engine.SlotFromFile(b, sound_kind::kMultimedia);
  // A file the mixer cannot load as a normal sound becomes multimedia.
  const int32_t sj = engine.SlotFromFile(junk, sound_kind::kNormal);
  ASSERT_GE(sa, 0);
  ASSERT_GE(sj, 0);
  EXPECT_EQ(engine.SlotKind(sj), sound_kind::kMultimedia);

  engine.PlaySlot(sa, false);
  EXPECT_TRUE(engine.SlotIsPlaying(sa));
  // Volume does not reach the media stream.
  engine.SetSlotVolume(sa, 0, 0);
  EXPECT_NEAR(Peak(RenderFrames(engine, 4410)), kTone, 0.02);
  engine.PlaySlot(sb, true);
  EXPECT_FALSE(engine.SlotIsPlaying(sa));
  EXPECT_TRUE(engine.SlotIsPlaying(sb));
  // Stopping a file that is not the one open leaves the stream alone.
  engine.StopSlot(sa);
  EXPECT_TRUE(engine.SlotIsPlaying(sb));
  // Two seconds are twice the length of the file, so it must have started again.
  RenderFrames(engine, kRate * 2);
  EXPECT_TRUE(engine.SlotIsPlaying(sb));  // looping
  // The unreadable file stops the stream and plays nothing.
  engine.PlaySlot(sj, false);
  EXPECT_FALSE(engine.SlotIsPlaying(sb));
  EXPECT_FALSE(engine.SlotIsPlaying(sj));
  EXPECT_EQ(Peak(RenderFrames(engine, 4410)), 0.0f);
  // A file that cannot be read fails quietly, unlike the name that is too long below.
  EXPECT_TRUE(messages.empty());

  // The file name alone has 134 characters. The file is really written, because a missing one
  // gives no slot and would never reach the player.
  std::string long_name = folder + "/" + std::string(130, 'x') + ".wav";
  std::ofstream(long_name) << "x";
  const int32_t sl = engine.SlotFromFile(long_name, sound_kind::kMultimedia);
  engine.PlaySlot(sl, false);
  EXPECT_EQ(messages, std::vector<std::string>{"Music file name too long for player."});
}

TEST_F(SoundEngineTest, FreedSlotsAreTakenAgain) {
  const int32_t first = Slot(sound_kind::kNormal), second = Slot(sound_kind::kNormal);
  engine.PlaySlot(first, true);
  // Freeing a slot also ends its looping playback, so whoever takes the number next does not
  // inherit the sound.
  engine.FreeSlot(first);
  EXPECT_EQ(engine.SlotKind(first), -1);
  EXPECT_EQ(Peak(RenderFrames(engine, 4410)), 0.0f);
  EXPECT_EQ(Slot(sound_kind::kNormal), first);
  EXPECT_NE(second, first);
  // From memory, only what the mixer can load: anything else gives no slot.
  EXPECT_EQ(engine.SlotFromData({'I', 'D', '3', 3, 0, 0}, sound_kind::kNormal), -1);
  EXPECT_EQ(engine.SlotFromData({}, sound_kind::kBackground), -1);
}

// This test does without the fixture because the engine must not be started. Data in memory then
// gets no slot, while a file still gets one of the multimedia kind.
TEST(SoundEngineWithoutMixer, EverythingIsMultimediaAndSilent) {
  CSoundEngine engine;
  const std::string path = MakeTestFolder("sound_no_mixer") + "/a.wav";
  const std::vector<uint8_t> wav = SineWav(0.5);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wav.data()),
                                              static_cast<std::streamsize>(wav.size()));
  EXPECT_EQ(engine.SlotFromData(wav, sound_kind::kNormal), -1);
  const int32_t slot = engine.SlotFromFile(path, sound_kind::kNormal);
  EXPECT_EQ(engine.SlotKind(slot), sound_kind::kMultimedia);
  engine.PlaySlot(slot, false);
  EXPECT_FALSE(engine.SlotIsPlaying(slot));
  // The buffer is filled with ones, so the engine has to write the silence itself; leaving the
  // buffer untouched would fail. 100 stereo frames are 200 floats.
  std::vector<float> mix(200, 1.0f);
  engine.Render(mix.data(), 100);
  EXPECT_EQ(Peak(mix), 0.0f);
}

}  // namespace
}  // namespace vorlan::test
