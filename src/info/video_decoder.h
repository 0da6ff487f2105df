#pragma once
// Video files decoded with libavformat and libavcodec: frames as pictures
// at their time, converted with libswscale, and the sound track as
// interleaved 16-bit stereo samples for the mixer.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/bitmap32.h"

namespace vorlan {

class CVideoDecoder {
 public:
  // Null when the file cannot be opened or holds no video it can decode.
  static std::unique_ptr<CVideoDecoder> Open(const std::string& path);
  ~CVideoDecoder();
  CVideoDecoder(const CVideoDecoder&) = delete;
  CVideoDecoder& operator=(const CVideoDecoder&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // Decodes up to the frame due `seconds` after the start; true when the
  // picture changed.
  bool Advance(double seconds);
  // True once the last frame has been shown.
  bool Finished() const { return finished_; }
  // Back to the start (a looping video plays again).
  void Rewind();
  const TBitmap32& Frame() const { return frame_; }

  // The whole sound track at 44,100 Hz, stereo, 16 bits (empty when the
  // file has none or it cannot be decoded).
  const std::vector<int16_t>& Sound() const { return sound_; }

 private:
  CVideoDecoder();
  bool DecodeNextFrame();
  void DecodeSound(const std::string& path);

  struct Av;
  std::unique_ptr<Av> av_;
  int32_t width_ = 0, height_ = 0;
  TBitmap32 frame_;
  double frameTime_ = -1;  // of the picture in frame_
  bool finished_ = false;
  bool pendingFrame_ = false;
  TBitmap32 next_;
  double nextTime_ = 0;
  double firstTime_ = 0;
  std::vector<int16_t> sound_;
};

}  // namespace vorlan
