// The CD functions as the command strings they send to the device and the
// answers they read back.
#include <gtest/gtest.h>

#include <map>

#include "sound/cd_audio.h"

namespace vorlan::test {
namespace {

// A drive that answers from a table and records every command.
struct FakeDrive {
  std::map<std::string, std::string> answers;
  std::vector<std::string> sent;
  MciSender Sender() {
    return [this](const std::string& command) {
      sent.push_back(command);
      auto it = answers.find(command);
      return it != answers.end() ? it->second : std::string();
    };
  }
  // The commands other than the ones every function asks first.
  std::vector<std::string> Actions() const {
    std::vector<std::string> out;
    for (const std::string& c : sent)
      if (c.rfind("play", 0) == 0 || c.rfind("seek", 0) == 0 || c.rfind("stop", 0) == 0 ||
          c.rfind("pause", 0) == 0 || c.rfind("status cdaudio length", 0) == 0)
        out.push_back(c);
    return out;
  }
};

FakeDrive Disc(int tracks, const std::string& mode, const std::string& tmsf_position) {
  FakeDrive d;
  d.answers = {{"status cdaudio media present", "true"},
               {"status cdaudio number of tracks", std::to_string(tracks)},
               {"status cdaudio mode", mode},
               {"status cdaudio position", tmsf_position},
               {"status cdaudio length track 3", "184000"}};
  return d;
}

TEST(CdAudio, PlayRanges) {
  struct Case {
    int64_t first, last;
    std::vector<std::string> actions;
  };
  const Case cases[] = {
      {3, 2, {}},
      {0, 2, {"play cdaudio from 1 to 3"}},
      {2, 99, {"play cdaudio from 2"}},
      {2, 11, {"play cdaudio from 2 to 12"}},
      {5, 12, {"play cdaudio from 5"}},  // the last track plays to the end of the disc
  };
  for (const Case& c : cases) {
    FakeDrive d = Disc(12, "stopped", "01:00:00:00");
    CCdAudio(d.Sender()).Play(c.first, c.last);
    EXPECT_EQ(d.Actions(), c.actions) << c.first << ".." << c.last;
  }
}

TEST(CdAudio, PositionsInATrack) {
  FakeDrive playing = Disc(12, "playing", "04:02:07:30");
  CCdAudio cd(playing.Sender());
  EXPECT_EQ(cd.Track(), 4);
  EXPECT_EQ(cd.TrackPosition(), 2 * 60000 + 7 * 1000);
  playing.sent.clear();
  cd.SetTrackPosition(75500);
  EXPECT_EQ(playing.Actions(), std::vector<std::string>{"play cdaudio from 4:1:15"});
  EXPECT_EQ(playing.sent.back(), "set cdaudio time format tmsf");

  FakeDrive stopped = Disc(12, "stopped", "04:02:07:30");
  CCdAudio(stopped.Sender()).SetPosition(1234);
  EXPECT_EQ(stopped.Actions(), std::vector<std::string>{"seek cdaudio to 1234"});
}

TEST(CdAudio, TrackLengthsAskOnlyForTracksOnTheDisc) {
  FakeDrive d = Disc(12, "stopped", "01:00:00:00");
  CCdAudio cd(d.Sender());
  EXPECT_EQ(cd.TrackLength(0), 0);
  EXPECT_EQ(cd.TrackLength(13), 0);
  EXPECT_TRUE(d.Actions().empty());
  EXPECT_EQ(cd.TrackLength(3), 184000);
  EXPECT_EQ(d.Actions(), std::vector<std::string>{"status cdaudio length track 3"});
}

TEST(CdAudio, ModesAndMissingDiscs) {
  for (auto [mode, playing, paused] : {std::tuple{"playing", true, false}, std::tuple{"paused", false, true},
                                       std::tuple{"stopped", false, true}, std::tuple{"seeking", false, false}}) {
    FakeDrive d = Disc(3, mode, "01:00:00:00");
    CCdAudio cd(d.Sender());
    EXPECT_EQ(cd.Playing(), playing) << mode;
    EXPECT_EQ(cd.Paused(), paused) << mode;
  }
  // Without a drive every command fails: no disc, nothing played, zeros.
  CCdAudio none{MciSender()};
  EXPECT_FALSE(none.Present());
  EXPECT_EQ(none.Number(), 0);
  EXPECT_EQ(none.Length(), 0);
  EXPECT_EQ(none.Command("status cdaudio mode"), "");
  FakeDrive empty;
  empty.answers = {{"status cdaudio media present", "false"}};
  CCdAudio cd(empty.Sender());
  cd.Play(1, 2);
  cd.Stop();
  cd.Resume();
  EXPECT_TRUE(empty.Actions().empty());
}

TEST(CdAudio, AnswersAreReadAsTheDeviceGaveThem) {
  EXPECT_EQ(CCdAudio::NumberOf("12"), 12);
  EXPECT_EQ(CCdAudio::NumberOf("01:02:03"), 10203);
  EXPECT_EQ(CCdAudio::NumberOf("none"), 0);
  // The CD functions see at most 19 characters; a command sent by the game
  // sees up to 254.
  FakeDrive d;
  d.answers = {{"status cdaudio media present", "true"},
               {"status cdaudio number of tracks", "00000000000000000123"},
               {"info cdaudio product", std::string(300, 'p')}};
  CCdAudio cd(d.Sender());
  EXPECT_EQ(cd.Number(), 12);  // the twentieth character is cut off
  EXPECT_EQ(cd.Command("info cdaudio product").size(), 254u);
}

}  // namespace
}  // namespace vorlan::test
