// Decoding the sound files games carry, damaged ones included.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "sound/sound_decode.h"
#include "sound/sound_fixtures.h"
#include "support/run_process.h"

namespace vorlan::test {
namespace {

TEST(SoundDecode, WavKeepsRateChannelsAndSamples) {
  for (int32_t channels : {1, 2}) {
    const std::vector<uint8_t> wav = SineWav(0.1, 22050, channels, 0.5);
    PcmAudio audio;
    ASSERT_TRUE(DecodeAny(wav.data(), wav.size(), audio)) << channels;
    EXPECT_EQ(audio.Rate, 22050);
    EXPECT_EQ(audio.Channels, channels);
    EXPECT_EQ(audio.Frames(), 2205u);
    int16_t peak = 0;
    for (int16_t s : audio.Samples) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
    EXPECT_NEAR(peak, 16384, 40);
  }
}

// Files that are cut short or not what they claim must fail or decode only
// what is really there; nothing may crash or allocate what a header says.
TEST(SoundDecode, DamagedFilesFailOrStayWithinTheirBytes) {
  const std::vector<uint8_t> wav = SineWav(0.05);
  std::vector<uint8_t> lying = wav;
  // The data chunk claims a gigabyte.
  lying[40] = 0x00;
  lying[41] = 0x00;
  lying[42] = 0x00;
  lying[43] = 0x40;
  std::vector<uint8_t> bad_format = wav;
  bad_format[20] = 0x77;  // an encoding that does not exist
  std::vector<uint8_t> zero_channels = wav;
  zero_channels[22] = 0;
  const std::vector<uint8_t> midi = OneNoteMidi(0.2);
  std::vector<uint8_t> midi_cut(midi.begin(), midi.begin() + 20);
  std::vector<uint8_t> mp3_junk = {0xFF, 0xFB, 0x90, 0x64};
  mp3_junk.resize(3000, 0x55);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"header cut", std::vector<uint8_t>(wav.begin(), wav.begin() + 30)},
      {"riff alone", std::vector<uint8_t>(wav.begin(), wav.begin() + 12)},
      {"data chunk lies", lying},
      {"unknown encoding", bad_format},
      {"no channels", zero_channels},
      {"midi cut", midi_cut},
      {"midi header only", std::vector<uint8_t>(midi.begin(), midi.begin() + 14)},
      {"mp3 junk", mp3_junk},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
      {"nothing", {}},
  };
  for (const auto& c : cases) {
    PcmAudio audio;
    if (DecodeAny(c.bytes.data(), c.bytes.size(), audio)) {
      // Only the lying file holds real samples, and an MPEG frame header
      // may carry a frame of noise: never more than their bytes.
      EXPECT_TRUE(std::string(c.what) == "data chunk lies" || std::string(c.what) == "mp3 junk") << c.what;
      EXPECT_LE(audio.Samples.size() * 2, c.bytes.size()) << c.what;
    } else {
      EXPECT_TRUE(audio.Samples.empty()) << c.what;
    }
  }
}

TEST(SoundDecode, Mp3ThroughMpg123) {
  // The fixture is made here, by libsndfile's MP3 writer.
  const std::string folder = MakeTestFolder("sound_mp3");
  const std::string path = folder + "/tone.mp3";
  SF_INFO info{};
  info.samplerate = 44100;
  info.channels = 1;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  if (!sf_format_check(&info)) GTEST_SKIP() << "this libsndfile writes no MP3";
  SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(out, nullptr) << sf_strerror(nullptr);
  std::vector<short> tone(44100 / 2);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<short>(12000 * std::sin(2 * M_PI * 440 * i / 44100.0));
  sf_write_short(out, tone.data(), static_cast<sf_count_t>(tone.size()));
  sf_close(out);
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_EQ(DetectAudioFormat(bytes.data(), bytes.size()), AudioFormat::kMp3);
  PcmAudio audio;
  ASSERT_TRUE(DecodeMp3(bytes.data(), bytes.size(), audio));
  EXPECT_EQ(audio.Rate, 44100);
  EXPECT_EQ(audio.Channels, 1);
  // The encoder pads both ends a little.
  EXPECT_GE(audio.Frames(), tone.size());
  EXPECT_LT(audio.Frames(), tone.size() + 4000);
  int peak = 0;
  for (int16_t s : audio.Samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 8000);
}

TEST(SoundDecode, MidiRendersTheSameEveryTime) {
  if (MidiSoundFont().empty()) GTEST_SKIP() << "no General MIDI sound font installed";
  const std::vector<uint8_t> midi = OneNoteMidi(0.5);
  PcmAudio first, second;
  ASSERT_TRUE(RenderMidi(midi.data(), midi.size(), first));
  ASSERT_TRUE(RenderMidi(midi.data(), midi.size(), second));
  EXPECT_EQ(first.Rate, 44100);
  EXPECT_EQ(first.Channels, 2);
  EXPECT_EQ(first.Samples, second.Samples);
  // The note sounds, and the rendering ends soon after its release
  // instead of running on for the player's idle seconds.
  int peak = 0;
  for (int16_t s : first.Samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 1000);
  EXPECT_GE(first.Frames(), 44100u / 2);
  EXPECT_LT(first.Frames(), 44100u * 3);
}

}  // namespace
}  // namespace vorlan::test
