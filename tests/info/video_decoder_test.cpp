// Videos read with libav: pictures at their times, the end, rewinding, the
// sound track for the mixer, and files that are no video.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "info/video_decoder.h"
#include "info/video_maker.h"
#include "support/run_process.h"

namespace vorlan {
namespace {

// One plain ARGB colour in a fixed 16 x 12 size, since the frames of a test video must agree in
// size.
TBitmap32 Filled(uint32_t argb) {
  TBitmap32 b(16, 12);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 0; x < 16; ++x) b.At(x, y) = argb;
  return b;
}

// At 10 frames per second the pictures start at 0, 0.1 and 0.2 seconds. Advance is true when a new
// picture is shown, so 0.05 gives false; 5 seconds skips ahead to the last picture and finishes
// the video. The second round shows that Rewind makes the same sequence start over.
TEST(VideoDecoder, FramesAtTheirTimesThenTheEndAndAgain) {
  const std::string path = test::MakeTestFolder("video_decoder_frames") + "/clip.mkv";
  const std::vector<TBitmap32> frames = {Filled(0xFFFF0000u), Filled(0xFF00FF00u), Filled(0xFF0000FFu)};
  ASSERT_TRUE(test::WriteTestVideo(path, frames, 10, 0.5));
  std::unique_ptr<CVideoDecoder> video = CVideoDecoder::Open(path);
  ASSERT_NE(video, nullptr);
  EXPECT_EQ(video->Width(), 16);
  EXPECT_EQ(video->Height(), 12);
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(video->Advance(0));
    EXPECT_EQ(video->Frame().At(3, 3), 0xFFFF0000u);
    EXPECT_FALSE(video->Advance(0.05));
    EXPECT_TRUE(video->Advance(0.1));
    EXPECT_EQ(video->Frame().At(3, 3), 0xFF00FF00u);
    EXPECT_FALSE(video->Finished());
    video->Advance(5);
    EXPECT_EQ(video->Frame().At(3, 3), 0xFF0000FFu);
    EXPECT_TRUE(video->Finished());
    video->Rewind();
  }
  // Half a second of 22,050 Hz mono becomes 44,100 Hz stereo.
  const std::vector<int16_t>& sound = video->Sound();
  // 0.5 s x 44,100 x 2 channels is 44,100 samples; the margin allows for the resampler's edges.
  EXPECT_NEAR(static_cast<double>(sound.size()), 44100.0, 600.0);
  int16_t peak = 0;
  for (int16_t s : sound) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(s)));
  // The tone is written with a peak of 12000, so this rules out silence and leaves room for a
  // level change in the conversion to stereo.
  EXPECT_GT(peak, 6000);
}

TEST(VideoDecoder, FilesThatAreNoVideo) {
  const std::string folder = test::MakeTestFolder("video_decoder_bad");
  std::ofstream(folder + "/text.avi", std::ios::binary) << "RIFF\x10\0\0\0AVI LIST nothing more";
  std::ofstream(folder + "/empty.mkv", std::ios::binary) << "";
  for (const char* name : {"/text.avi", "/empty.mkv", "/missing.mkv"})
    EXPECT_EQ(CVideoDecoder::Open(folder + name), nullptr) << name;
  // A cut-off video gives what it holds, or nothing; never a fault.
  const std::string whole = folder + "/whole.mkv";
  ASSERT_TRUE(test::WriteTestVideo(whole, {Filled(0xFFFF0000u), Filled(0xFF00FF00u)}, 10));
  std::ifstream in(whole, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (size_t keep : {size_t{40}, bytes.size() / 2, bytes.size() - 10}) {
    // The temporary stream closes at the end of the statement, so the shortened file is flushed
    // before Open reads it.
    std::ofstream(folder + "/cut.mkv", std::ios::binary | std::ios::trunc) << bytes.substr(0, keep);
    std::unique_ptr<CVideoDecoder> video = CVideoDecoder::Open(folder + "/cut.mkv");
    // Open may give null for a cut file, and either result passes.
    if (video != nullptr) video->Advance(10);
  }
}

}  // namespace
}  // namespace vorlan
