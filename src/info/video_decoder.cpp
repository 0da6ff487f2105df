/*
 * Plays the picture stream of a file against a clock given by the caller and decodes its sound in
 * one go when the file is opened. A decoded picture first waits in next_ with its time, and
 * Advance moves it to frame_ once it is due. Picture and sound use separate StreamDecoder objects,
 * each with the file opened for itself, so reading one does not use up packets of the other.
 */
#include "info/video_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>

namespace vorlan {

namespace {

constexpr int kSoundRate = 44100;
// Sound tracks longer than this are cut: the whole track is decoded
// ahead, and a hostile file must not claim unbounded memory.
constexpr size_t kMaxSoundSamples = size_t{kSoundRate} * 2 * 600;

// A decoder of one stream of an opened file.
struct StreamDecoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  int stream = -1;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  // Set once the file has no more packets and the decoder has been told so.
  bool flushed = false;

  // Copes with an Open that stopped at any point, since members not yet made are still null.
  ~StreamDecoder() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format != nullptr) avformat_close_input(&format);
  }

  // Meant to be called once per object. After a failure the members made so far are left for the
  // destructor. The log level it sets applies to the whole process.
  bool Open(const std::string& path, AVMediaType type) {
    av_log_set_level(AV_LOG_QUIET);
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) {
      format = nullptr;
      return false;
    }
    if (avformat_find_stream_info(format, nullptr) < 0) return false;
    const AVCodec* decoder = nullptr;
    // The two -1 values leave the choice of stream to the library, which also names a decoder for
    // it.
    stream = av_find_best_stream(format, type, -1, -1, &decoder, 0);
    if (stream < 0 || decoder == nullptr) return false;
    codec = avcodec_alloc_context3(decoder);
    if (codec == nullptr) return false;
    if (avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0) return false;
    if (avcodec_open2(codec, decoder, nullptr) < 0) return false;
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    return packet != nullptr && frame != nullptr;
  }

  // The next decoded frame into `frame`; false at the end or on a fault.
  bool Next() {
    // The decoder is asked first and fed only when it wants more input, because one packet may
    // yield no frame or several.
    for (;;) {
      const int got = avcodec_receive_frame(codec, frame);
      if (got == 0) return true;
      if (got != AVERROR(EAGAIN)) return false;
      if (flushed) return false;
      const int read = av_read_frame(format, packet);
      if (read < 0) {
        flushed = true;
        // An empty packet starts draining: the decoder gives out the frames it still holds, then
        // reports the end.
        avcodec_send_packet(codec, nullptr);
        continue;
      }
      // Packets of other streams are dropped. Every packet read must be released before the next
      // read.
      if (packet->stream_index == stream) avcodec_send_packet(codec, packet);
      av_packet_unref(packet);
    }
  }

  double Seconds(int64_t pts) const {
    if (pts == AV_NOPTS_VALUE) return 0;
    // With a time base of 1/90000, a stamp of 45000 is 0.5 seconds.
    return static_cast<double>(pts) * av_q2d(format->streams[stream]->time_base);
  }

  void Rewind() {
    av_seek_frame(format, stream, 0, AVSEEK_FLAG_BACKWARD);
    // The decoder must forget the frames it holds from the old position, and after draining it
    // takes no packets until it is flushed.
    avcodec_flush_buffers(codec);
    flushed = false;
  }
};

}  // namespace

struct CVideoDecoder::Av {
  StreamDecoder video;
  SwsContext* scale = nullptr;
  // Accepts null, as when no frame was ever converted.
  ~Av() { sws_freeContext(scale); }
};

CVideoDecoder::CVideoDecoder() : av_(std::make_unique<Av>()) {}
// Defined here because destroying the unique_ptr needs the complete Av.
CVideoDecoder::~CVideoDecoder() = default;

std::unique_ptr<CVideoDecoder> CVideoDecoder::Open(const std::string& path) {
  std::unique_ptr<CVideoDecoder> d(new CVideoDecoder());
  StreamDecoder& v = d->av_->video;
  if (!v.Open(path, AVMEDIA_TYPE_VIDEO)) return nullptr;
  const int w = v.codec->width, h = v.codec->height;
  if (w < 1 || h < 1 || static_cast<int64_t>(w) * h > kMaxBitmapPixels) return nullptr;
  d->width_ = w;
  d->height_ = h;
  // The first picture must decode, else the file is no video we can show.
  if (!d->DecodeNextFrame()) return nullptr;
  // A missing or unreadable sound track leaves sound_ empty and does not fail the opening.
  d->DecodeSound(path);
  return d;
}

bool CVideoDecoder::DecodeNextFrame() {
  StreamDecoder& v = av_->video;
  if (!v.Next()) return false;
  AVFrame* f = v.frame;
  // Reuses the converter while the frame's size and format stay the same and replaces it
  // otherwise. Frames that change size midway are scaled to the size found at opening.
  av_->scale = sws_getCachedContext(av_->scale, f->width, f->height, static_cast<AVPixelFormat>(f->format), width_,
                                    height_, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (av_->scale == nullptr) return false;
  next_.SetSize(width_, height_);
  uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(next_.Pixels()), nullptr, nullptr, nullptr};
  int strides[4] = {width_ * 4, 0, 0, 0};
  sws_scale(av_->scale, f->data, f->linesize, 0, f->height, planes, strides);
  // The pictures are opaque whatever the format's alpha says.
  for (int64_t i = 0, n = static_cast<int64_t>(width_) * height_; i < n; ++i) next_.Pixels()[i] |= 0xFF000000u;
  nextTime_ = v.Seconds(f->best_effort_timestamp);
  pendingFrame_ = true;
  av_frame_unref(f);
  return true;
}

// With pictures at 0, 0.04 and 0.08, Advance(0.05) passes the first, leaves the second in frame_
// and keeps the third pending.
bool CVideoDecoder::Advance(double seconds) {
  bool changed = false;
  for (;;) {
    if (!pendingFrame_ && !DecodeNextFrame()) {
      // The last picture stays in frame_ after the end.
      finished_ = true;
      return changed;
    }
    // Times count from the first picture, whatever its stamp.
    if (frameTime_ < 0) firstTime_ = nextTime_;
    if (frameTime_ >= 0 && nextTime_ - firstTime_ > seconds) return changed;
    frame_ = next_;
    frameTime_ = nextTime_;
    pendingFrame_ = false;
    changed = true;
  }
}

void CVideoDecoder::Rewind() {
  av_->video.Rewind();
  // A negative time means nothing is shown yet, so the next Advance takes the first picture
  // whatever the clock says and sets firstTime_ again.
  frameTime_ = -1;
  finished_ = false;
  pendingFrame_ = false;
}

void CVideoDecoder::DecodeSound(const std::string& path) {
  StreamDecoder a;
  if (!a.Open(path, AVMEDIA_TYPE_AUDIO)) return;
  SwrContext* swr = nullptr;
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, kSoundRate, &a.codec->ch_layout, a.codec->sample_fmt,
                          a.codec->sample_rate, 0, nullptr) < 0 ||
      swr_init(swr) < 0) {
    swr_free(&swr);
    return;
  }
  while (a.Next() && sound_.size() < kMaxSoundSamples) {
    // An upper bound: the buffer grows by that many stereo pairs and is cut back to what was
    // really made. A failed conversion adds nothing.
    const int room = swr_get_out_samples(swr, a.frame->nb_samples);
    if (room > 0) {
      const size_t at = sound_.size();
      sound_.resize(at + static_cast<size_t>(room) * 2);
      uint8_t* out[1] = {reinterpret_cast<uint8_t*>(sound_.data() + at)};
      const int made =
          swr_convert(swr, out, room, const_cast<const uint8_t**>(a.frame->extended_data), a.frame->nb_samples);
      sound_.resize(at + static_cast<size_t>(std::max(made, 0)) * 2);
    }
    av_frame_unref(a.frame);
  }
  // The loop checks the limit only between frames, so the last one may overshoot it. The limit is
  // 52,920,000 values, ten minutes of stereo.
  if (sound_.size() > kMaxSoundSamples) sound_.resize(kMaxSoundSamples);
  swr_free(&swr);
}

}  // namespace vorlan
