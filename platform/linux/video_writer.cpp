// The video file through libavformat, libavcodec and libswscale.
//
// Audio is gathered into the audio encoder's frame size (AAC wants exactly
// 1024 samples a frame, FLAC a fixed block size but a shorter last one).
#include "platform/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <vector>

namespace {

// A fixed count so that the encoded stream does not depend on the machine.
constexpr int kEncoderThreads = 4;
constexpr int64_t kAacBitRate = 192000;

// libx264's AVX-512 macroblock-tree code lets bytes it never wrote into its
// rate decisions: the same pictures then encode differently from run to run,
// depending on what the heap held before (in the capture the renderer's
// allocations make that differ every time). Its AVX2 code has no such fault
// and is about as fast here, so the encoder is held to that when the processor
// has it; older processors never reach the faulty code anyway.
void capEncoderInstructionSet(AVCodecContext* c) {
#if defined(__x86_64__) || defined(__i386__)
  constexpr int kAvx2Set =
      AV_CPU_FLAG_AVX2 | AV_CPU_FLAG_FMA3 | AV_CPU_FLAG_BMI1 | AV_CPU_FLAG_BMI2;
  if ((av_get_cpu_flags() & kAvx2Set) == kAvx2Set)
    av_opt_set(c->priv_data, "x264-params", "asm=AVX2", 0);
#else
  (void)c;
#endif
}

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

struct VideoWriter::Streams {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  int64_t videoPts = 0;
  int64_t audioPts = 0;
  std::vector<int16_t> pending;  // interleaved stereo not yet a whole audio frame
  bool headerWritten = false;
  bool fileOpen = false;

  ~Streams() {
    if (fileOpen) avio_closep(&format->pb);
    avformat_free_context(format);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    sws_freeContext(scaler);
    av_frame_free(&picture);
    av_frame_free(&sound);
    av_packet_free(&packet);
  }
};

VideoWriter::VideoWriter() = default;
VideoWriter::~VideoWriter() = default;

bool VideoWriter::fail(const std::string& what, int code) {
  error_ = code ? what + ": " + avError(code) : what;
  return false;
}

namespace {

AVCodecContext* openVideoEncoder(const VideoSettings& v, bool globalHeader, std::string* error) {
  const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
  if (!codec) {
    *error = "this FFmpeg has no H.264 encoder (libx264)";
    return nullptr;
  }
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = v.width;
  c->height = v.height;
  c->time_base = AVRational{1, v.fps};
  c->framerate = AVRational{v.fps, 1};
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->color_range = AVCOL_RANGE_MPEG;
  c->colorspace = AVCOL_SPC_SMPTE170M;  // what the scaler's default conversion produces
  c->color_primaries = AVCOL_PRI_BT709;
  c->color_trc = AVCOL_TRC_IEC61966_2_1;
  c->thread_count = kEncoderThreads;
  c->flags |= AV_CODEC_FLAG_BITEXACT;
  if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  av_opt_set(c->priv_data, "preset", "medium", 0);
  av_opt_set_int(c->priv_data, "crf", v.crf, 0);
  capEncoderInstructionSet(c);
  const int r = avcodec_open2(c, codec, nullptr);
  if (r < 0) {
    *error = "the H.264 encoder refused its settings: " + avError(r);
    avcodec_free_context(&c);
  }
  return c;
}

AVCodecContext* openAudioEncoder(const VideoSettings& v, bool globalHeader, std::string* error) {
  const bool flac = v.container == VideoContainer::Mkv;
  const char* name = flac ? "flac" : "aac";
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) {
    *error =
        std::string("this FFmpeg has no ") + (flac ? "FLAC" : "AAC") + " encoder (" + name + ")";
    return nullptr;
  }
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->sample_rate = v.sampleRate;
  c->time_base = AVRational{1, v.sampleRate};
  av_channel_layout_default(&c->ch_layout, 2);
  c->sample_fmt = flac ? AV_SAMPLE_FMT_S16 : AV_SAMPLE_FMT_FLTP;
  if (!flac) c->bit_rate = kAacBitRate;
  c->thread_count = 1;
  c->flags |= AV_CODEC_FLAG_BITEXACT;
  if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int r = avcodec_open2(c, codec, nullptr);
  if (r < 0) {
    *error = std::string("the ") + name + " encoder refused its settings: " + avError(r);
    avcodec_free_context(&c);
  }
  return c;
}

AVStream* addStream(AVFormatContext* format, const AVCodecContext* codec) {
  AVStream* stream = avformat_new_stream(format, nullptr);
  if (!stream) return nullptr;
  stream->time_base = codec->time_base;
  avcodec_parameters_from_context(stream->codecpar, codec);
  return stream;
}

}  // namespace

bool VideoWriter::open(const char* path, const VideoSettings& settings) {
  // The encoders report their settings and statistics at length; only errors matter here.
  av_log_set_level(AV_LOG_ERROR);
  s_.reset(new Streams);
  Streams& s = *s_;
  const char* muxer = settings.container == VideoContainer::Mkv ? "matroska" : "mp4";
  int r = avformat_alloc_output_context2(&s.format, nullptr, muxer, path);
  if (r < 0) return fail(std::string("no ") + muxer + " muxer", r);
  // No version strings, dates or random ids: the same input, the same file.
  s.format->flags |= AVFMT_FLAG_BITEXACT;
  const bool globalHeader = (s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0;

  s.video = openVideoEncoder(settings, globalHeader, &error_);
  if (!s.video) return false;
  s.audio = openAudioEncoder(settings, globalHeader, &error_);
  if (!s.audio) return false;
  s.videoStream = addStream(s.format, s.video);
  s.audioStream = addStream(s.format, s.audio);
  if (!s.videoStream || !s.audioStream) return fail("cannot add the streams", 0);

  s.scaler = sws_getContext(
      settings.width, settings.height, AV_PIX_FMT_RGBA, settings.width, settings.height,
      AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
  s.picture = av_frame_alloc();
  s.sound = av_frame_alloc();
  s.packet = av_packet_alloc();
  if (!s.scaler || !s.picture || !s.sound || !s.packet) return fail("out of memory", 0);
  s.picture->format = AV_PIX_FMT_YUV420P;
  s.picture->width = settings.width;
  s.picture->height = settings.height;
  if ((r = av_frame_get_buffer(s.picture, 0)) < 0) return fail("out of memory", r);

  if ((r = avio_open(&s.format->pb, path, AVIO_FLAG_WRITE)) < 0)
    return fail(std::string("cannot write ") + path, r);
  s.fileOpen = true;
  if ((r = avformat_write_header(s.format, nullptr)) < 0)
    return fail("cannot write the file header", r);
  s.headerWritten = true;
  return true;
}

namespace {

// Sends one frame (null: flush) and writes every packet that comes out.
int encode(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVFrame* frame,
           AVPacket* packet) {
  int r = avcodec_send_frame(codec, frame);
  if (r < 0) return r;
  for (;;) {
    r = avcodec_receive_packet(codec, packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
    if (r < 0) return r;
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    r = av_interleaved_write_frame(format, packet);
    if (r < 0) return r;
  }
}

// One audio frame of `frames` pairs from interleaved 16-bit stereo, in the
// encoder's sample format.
int fillSound(AVCodecContext* codec, AVFrame* frame, const int16_t* stereo, int frames) {
  av_frame_unref(frame);
  frame->format = codec->sample_fmt;
  frame->nb_samples = frames;
  frame->sample_rate = codec->sample_rate;
  int r = av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
  if (r < 0 || (r = av_frame_get_buffer(frame, 0)) < 0) return r;
  if (codec->sample_fmt == AV_SAMPLE_FMT_S16) {
    auto* out = reinterpret_cast<int16_t*>(frame->data[0]);
    for (int i = 0; i < 2 * frames; ++i) out[i] = stereo[i];
  } else {
    auto* left = reinterpret_cast<float*>(frame->data[0]);
    auto* right = reinterpret_cast<float*>(frame->data[1]);
    for (int i = 0; i < frames; ++i) {
      left[i] = stereo[2 * i] * (1.0f / 32768.0f);
      right[i] = stereo[2 * i + 1] * (1.0f / 32768.0f);
    }
  }
  return 0;
}

}  // namespace

bool VideoWriter::writeFrame(const uint8_t* rgba) {
  Streams& s = *s_;
  int r = av_frame_make_writable(s.picture);
  if (r < 0) return fail("out of memory", r);
  const uint8_t* planes[1] = {rgba};
  const int strides[1] = {4 * s.video->width};
  sws_scale(s.scaler, planes, strides, 0, s.video->height, s.picture->data, s.picture->linesize);
  s.picture->pts = s.videoPts++;
  r = encode(s.format, s.video, s.videoStream, s.picture, s.packet);
  return r < 0 ? fail("encoding a picture failed", r) : true;
}

bool VideoWriter::writeAudio(const int16_t* stereo, int frames) {
  Streams& s = *s_;
  s.pending.insert(s.pending.end(), stereo, stereo + 2 * frames);
  const int frameSize = s.audio->frame_size;
  size_t used = 0;
  while (s.pending.size() - used >= static_cast<size_t>(2 * frameSize)) {
    int r = fillSound(s.audio, s.sound, s.pending.data() + used, frameSize);
    if (r < 0) return fail("out of memory", r);
    s.sound->pts = s.audioPts;
    s.audioPts += frameSize;
    used += 2 * static_cast<size_t>(frameSize);
    r = encode(s.format, s.audio, s.audioStream, s.sound, s.packet);
    if (r < 0) return fail("encoding the sound failed", r);
  }
  s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<ptrdiff_t>(used));
  return true;
}

bool VideoWriter::finish() {
  if (!s_ || !s_->headerWritten) return fail("the file was not opened", 0);
  Streams& s = *s_;
  int r = 0;
  const int rest = static_cast<int>(s.pending.size() / 2);
  if (rest > 0) {
    // AAC takes only whole frames: its last one is padded with silence.
    const int frames = s.audio->sample_fmt == AV_SAMPLE_FMT_S16 ? rest : s.audio->frame_size;
    s.pending.resize(2 * static_cast<size_t>(frames), 0);
    if ((r = fillSound(s.audio, s.sound, s.pending.data(), frames)) < 0)
      return fail("out of memory", r);
    s.sound->pts = s.audioPts;
    s.audioPts += frames;
    s.pending.clear();
    if ((r = encode(s.format, s.audio, s.audioStream, s.sound, s.packet)) < 0)
      return fail("encoding the sound failed", r);
  }
  if ((r = encode(s.format, s.video, s.videoStream, nullptr, s.packet)) < 0)
    return fail("encoding a picture failed", r);
  if ((r = encode(s.format, s.audio, s.audioStream, nullptr, s.packet)) < 0)
    return fail("encoding the sound failed", r);
  if ((r = av_write_trailer(s.format)) < 0) return fail("writing the file's index failed", r);
  s.fileOpen = false;
  if ((r = avio_closep(&s.format->pb)) < 0) return fail("closing the file failed", r);
  return true;
}
