// The sound record of the game data, and telling sound files apart.
#include <gtest/gtest.h>

#include "gamedata/stream.h"
#include "sound/sound_decode.h"
#include "sound/sound_fixtures.h"
#include "sound/sound_resource.h"

namespace vorlan::test {
namespace {

TEST(SoundRecord, WritesAndReadsEveryField) {
  CSound in;
  in.Kind = sound_kind::kBackground;
  in.FileType = ".mid";
  in.FileName = "theme.mid";
  in.Data = std::vector<uint8_t>{1, 2, 3, 250};
  in.Effects = 17;
  in.Volume = 0.75;
  in.Pan = -0.25;
  in.Preload = false;
  CStream s;
  WriteSound(s, in);
  s.SetPosition(0);
  CSound out;
  out.Slot = 4;  // reading starts from a cleared sound
  ASSERT_TRUE(ReadSound(s, out));
  EXPECT_EQ(out.Kind, in.Kind);
  EXPECT_EQ(out.FileType, in.FileType);
  EXPECT_EQ(out.FileName, in.FileName);
  EXPECT_EQ(out.Data, in.Data);
  EXPECT_EQ(out.Effects, 17);
  EXPECT_EQ(out.Volume, 0.75);
  EXPECT_EQ(out.Pan, -0.25);
  EXPECT_FALSE(out.Preload);
  EXPECT_EQ(out.Slot, -1);
  EXPECT_EQ(s.Remaining(), 0u);

  // Without data the record has no block at all.
  CSound none;
  none.Kind = sound_kind::kNone;
  CStream t;
  WriteSound(t, none);
  t.SetPosition(0);
  ASSERT_TRUE(ReadSound(t, out));
  EXPECT_FALSE(out.Data.has_value());
  EXPECT_EQ(out.Kind, sound_kind::kNone);
}

TEST(SoundRecord, RefusesOtherVersionsAndShortRecords) {
  CStream wrong;
  wrong.WriteInteger(700);
  wrong.SetPosition(0);
  CSound sound;
  EXPECT_FALSE(ReadSound(wrong, sound));

  CSound full;
  full.Data = std::vector<uint8_t>(100, 7);
  CStream whole;
  WriteSound(whole, full);
  // Every cut through the record fails as a read error, never a crash or
  // an allocation of what a damaged length claims.
  for (size_t cut = 4; cut < whole.Size(); cut += 3) {
    CStream part(whole.Data(), cut);
    EXPECT_THROW(ReadSound(part, sound), std::exception) << cut;
  }
}

TEST(SoundRecord, NamesAndExtensions) {
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"C:\\music\\Theme.MID", "Theme.MID", ".MID"},
      {"sounds/jump.wav", "jump.wav", ".wav"},
      {"noext", "noext", ""},
      {"dir.v2\\noext", "noext", ""},
      {"a.b.ogg", "a.b.ogg", ".ogg"},
  };
  for (auto [path, name, ext] : cases) {
    EXPECT_EQ(FileNameOnly(path), name) << path;
    EXPECT_EQ(FileExtension(path), ext) << path;
  }
}

TEST(SoundFormats, TellsFilesApartByTheirContent) {
  const std::vector<uint8_t> wav = SineWav(0.01);
  const std::vector<uint8_t> midi = OneNoteMidi(0.1);
  const struct {
    std::vector<uint8_t> bytes;
    AudioFormat format;
  } cases[] = {
      {wav, AudioFormat::kWave},
      {midi, AudioFormat::kMidi},
      {{'O', 'g', 'g', 'S', 0}, AudioFormat::kOgg},
      {{'I', 'D', '3', 4, 0}, AudioFormat::kMp3},
      {{0xFF, 0xFB, 0x90, 0x64}, AudioFormat::kMp3},
      {{0xFF, 0xE0}, AudioFormat::kUnknown},  // no layer: not an audio frame
      {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, AudioFormat::kUnknown},
      {{'R', 'I', 'F'}, AudioFormat::kUnknown},
      {{}, AudioFormat::kUnknown},
  };
  for (const auto& c : cases) EXPECT_EQ(DetectAudioFormat(c.bytes.data(), c.bytes.size()), c.format);
}

}  // namespace
}  // namespace vorlan::test
