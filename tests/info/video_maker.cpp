/*
 * Encodes bitmaps as lossless FFV1 and, on request, a sine tone as 16-bit PCM, and muxes both into
 * one Matroska file through libav. The encoders and their streams are set up first, because the
 * header written next describes them; then come the pictures, the tone and the trailer. Both
 * encoders hand their packets to the file through the same drain loop and share one packet and one
 * frame. A single struct owns the libav objects, so an early return on failure frees them.
 */
#include "info/video_maker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vorlan::test {

namespace {

struct Writer {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* audioStream = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Contexts that were not created are still null, which the libav free calls accept. The file is
  // closed before its format context goes, because freeing the context does not close it.
  ~Writer() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avcodec_free_context(&audio);
    if (format != nullptr) {
      if (format->pb != nullptr) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }
  // Moves finished packets from an encoder to the file. EAGAIN means that the encoder wants more
  // input and EOF that it has been flushed, so both are normal ends.
  bool Drain(AVCodecContext* from, AVStream* to) {
    for (;;) {
      const int got = avcodec_receive_packet(from, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return false;
      // The muxer may choose its own stream time base when the header is written, so times are
      // converted here: Matroska counts milliseconds, and frame 1 at 10 fps becomes 100.
      av_packet_rescale_ts(packet, from->time_base, to->time_base);
      packet->stream_index = to->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
  }
  bool Drain() { return Drain(codec, stream); }

  bool OpenAudio() {
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
    if (encoder == nullptr) return false;
    audio = avcodec_alloc_context3(encoder);
    audio->sample_fmt = AV_SAMPLE_FMT_S16;
    audio->sample_rate = 22050;
    audio->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    // One tick per sample, so a frame's pts is the number of its first sample.
    audio->time_base = AVRational{1, 22050};
    if (avcodec_open2(audio, encoder, nullptr) < 0) return false;
    audioStream = avformat_new_stream(format, nullptr);
    if (audioStream == nullptr || avcodec_parameters_from_context(audioStream->codecpar, audio) < 0) return false;
    audioStream->time_base = audio->time_base;
    return true;
  }

  bool WriteTone(double seconds) {
    // 0.5 seconds are 11,025 samples: ten chunks of 1024 and a last one of 785.
    const int total = static_cast<int>(seconds * 22050);
    const int chunk = 1024;
    for (int at = 0; at < total; at += chunk) {
      // Drops the previous chunk's buffer and resets the fields, which av_frame_get_buffer needs
      // filled in again.
      av_frame_unref(frame);
      frame->format = AV_SAMPLE_FMT_S16;
      frame->sample_rate = 22050;
      frame->ch_layout = AV_CHANNEL_LAYOUT_MONO;
      frame->nb_samples = std::min(chunk, total - at);
      if (av_frame_get_buffer(frame, 0) < 0) return false;
      int16_t* samples = reinterpret_cast<int16_t*>(frame->data[0]);
      for (int i = 0; i < frame->nb_samples; ++i)
        samples[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * (at + i) / 22050.0));
      frame->pts = at;
      if (avcodec_send_frame(audio, frame) < 0 || !Drain(audio, audioStream)) return false;
    }
    // A null frame tells the encoder that the input has ended, so the drain runs to EOF.
    return avcodec_send_frame(audio, nullptr) >= 0 && Drain(audio, audioStream);
  }
};

}  // namespace

bool WriteTestVideo(const std::string& path, const std::vector<TBitmap32>& frames, int fps, double toneSeconds) {
  if (frames.empty()) return false;
  Writer w;
  if (avformat_alloc_output_context2(&w.format, nullptr, "matroska", path.c_str()) < 0) return false;
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_FFV1);
  if (encoder == nullptr) return false;
  w.codec = avcodec_alloc_context3(encoder);
  w.codec->width = frames[0].Width();
  w.codec->height = frames[0].Height();
  w.codec->time_base = AVRational{1, fps};
  w.codec->framerate = AVRational{fps, 1};
  w.codec->pix_fmt = AV_PIX_FMT_RGB32;
  // Has to be set before avcodec_open2, so that the encoder puts its setup data where the file
  // header can take it.
  if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(w.codec, encoder, nullptr) < 0) return false;
  w.stream = avformat_new_stream(w.format, nullptr);
  if (w.stream == nullptr || avcodec_parameters_from_context(w.stream->codecpar, w.codec) < 0) return false;
  w.stream->time_base = w.codec->time_base;
  if (toneSeconds > 0 && !w.OpenAudio()) return false;
  if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(w.format, nullptr) < 0) return false;
  for (size_t i = 0; i < frames.size(); ++i) {
    av_frame_unref(w.frame);
    w.frame->format = AV_PIX_FMT_RGB32;
    w.frame->width = w.codec->width;
    w.frame->height = w.codec->height;
    if (av_frame_get_buffer(w.frame, 0) < 0) return false;
    // Rows are copied singly because linesize may include padding.
    for (int y = 0; y < w.codec->height; ++y)
      std::memcpy(w.frame->data[0] + static_cast<ptrdiff_t>(y) * w.frame->linesize[0], frames[i].Row(y),
                  static_cast<size_t>(w.codec->width) * 4);
    w.frame->pts = static_cast<int64_t>(i);
    if (avcodec_send_frame(w.codec, w.frame) < 0 || !w.Drain()) return false;
  }
  if (avcodec_send_frame(w.codec, nullptr) < 0 || !w.Drain()) return false;
  if (toneSeconds > 0 && !w.WriteTone(toneSeconds)) return false;
  return av_write_trailer(w.format) == 0;
}

}  // namespace vorlan::test
