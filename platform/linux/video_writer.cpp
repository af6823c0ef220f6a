// The video file through libavformat, libavcodec, libswscale and
// libswresample.
//
// Audio is gathered into the audio encoder's frame size (AAC wants exactly
// 1024 samples a frame, FLAC and Opus a fixed size but a shorter last one).
#include "platform/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/cpu.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <vector>

namespace {

// A fixed count so that the encoded stream does not depend on the machine.
constexpr int kEncoderThreads = 4;
constexpr int64_t kLossyAudioBitRate = 192000;
constexpr int kChannels = 2;

// What each container holds and how its sound is encoded.
struct ContainerFormat {
  const char* muxer;
  const char* videoEncoder;
  const char* videoName;  // for messages
  int defaultCrf;
  int maxCrf;
  const char* audioEncoder;
  const char* audioName;
  AVSampleFormat sampleFormat;  // S16 interleaved or FLTP
  int audioRate;                // 0: the rate the sound comes in at
  int64_t audioBitRate;         // 0: lossless
  bool padLastAudioFrame;       // the encoder takes whole frames only
  const char* muxerOptions;     // for av_dict_parse_string
  // The muxer times pictures by their packets' durations alone: without
  // them MP4 gives the last picture no time and its video track ends a frame
  // early. (Matroska tracks state one duration for every frame.)
  bool pictureDurations;
};

const ContainerFormat kFormats[] = {
    // MP4: the index ahead of the media, so that it plays while it downloads.
    {"mp4", "libx264", "H.264", 18, 51, "aac", "AAC", AV_SAMPLE_FMT_FLTP, 0, kLossyAudioBitRate,
     true, "movflags=+faststart", true},
    {"matroska", "libx264", "H.264", 18, 51, "flac", "FLAC", AV_SAMPLE_FMT_S16, 0, 0, false, "",
     false},
    // WebM: the cues ahead of the clusters, so that a browser seeks at once.
    {"webm", "libvpx-vp9", "VP9", 24, 63, "libopus", "Opus", AV_SAMPLE_FMT_S16, 48000,
     kLossyAudioBitRate, false, "cues_to_front=1", false},
};

static_assert(sizeof kFormats / sizeof kFormats[0] == static_cast<size_t>(VideoContainer::WebM) + 1,
              "one row per VideoContainer, in its order");

const ContainerFormat& formatOf(VideoContainer container) {
  return kFormats[static_cast<int>(container)];
}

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

void configureH264(AVCodecContext* c, int crf) {
  av_opt_set(c->priv_data, "preset", "medium", 0);
  av_opt_set_int(c->priv_data, "crf", crf, 0);
  capEncoderInstructionSet(c);
}

// libvpx in its "good" mode, whose choices depend on the pictures alone (the
// real-time mode is made to trade quality for the time left). Its threads
// share the work by tile columns and by rows within them; both give the same
// bytes on every run for a fixed thread count. Key frames come every four
// seconds, so that a browser seeks quickly.
void configureVp9(AVCodecContext* c, int crf, int fps) {
  av_opt_set(c->priv_data, "deadline", "good", 0);
  av_opt_set_int(c->priv_data, "cpu-used", 4, 0);
  av_opt_set_int(c->priv_data, "crf", crf, 0);
  av_opt_set_int(c->priv_data, "row-mt", 1, 0);
  av_opt_set_int(c->priv_data, "tile-columns", 2, 0);  // log2; libvpx narrows it to the width
  c->bit_rate = 0;                                     // constant quality, no rate target
  c->gop_size = 4 * fps;
}

std::string avError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

int defaultCrf(VideoContainer container) {
  return formatOf(container).defaultCrf;
}

int maxCrf(VideoContainer container) {
  return formatOf(container).maxCrf;
}

struct VideoWriter::Streams {
  const ContainerFormat* kind = nullptr;
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  SwsContext* scaler = nullptr;
  SwrContext* resampler = nullptr;  // only when the encoder wants another rate
  AVFrame* picture = nullptr;
  AVFrame* sound = nullptr;
  AVPacket* packet = nullptr;
  int64_t videoPts = 0;
  int64_t audioPts = 0;
  std::vector<int16_t> pending;    // interleaved stereo not yet a whole audio frame
  std::vector<int16_t> resampled;  // the resampler's output, reused
  bool headerWritten = false;
  bool fileOpen = false;

  ~Streams() {
    if (fileOpen) avio_closep(&format->pb);
    avformat_free_context(format);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    sws_freeContext(scaler);
    swr_free(&resampler);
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
  const ContainerFormat& f = formatOf(v.container);
  const AVCodec* codec = avcodec_find_encoder_by_name(f.videoEncoder);
  if (!codec) {
    *error = std::string("this FFmpeg has no ") + f.videoName + " encoder (" + f.videoEncoder + ")";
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
  const int crf = v.crf < 0 ? f.defaultCrf : v.crf;
  if (v.container == VideoContainer::WebM)
    configureVp9(c, crf, v.fps);
  else
    configureH264(c, crf);
  const int r = avcodec_open2(c, codec, nullptr);
  if (r < 0) {
    *error = std::string("the ") + f.videoName + " encoder refused its settings: " + avError(r);
    avcodec_free_context(&c);
  }
  return c;
}

AVCodecContext* openAudioEncoder(const VideoSettings& v, bool globalHeader, std::string* error) {
  const ContainerFormat& f = formatOf(v.container);
  const AVCodec* codec = avcodec_find_encoder_by_name(f.audioEncoder);
  if (!codec) {
    *error = std::string("this FFmpeg has no ") + f.audioName + " encoder (" + f.audioEncoder + ")";
    return nullptr;
  }
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->sample_rate = f.audioRate ? f.audioRate : v.sampleRate;
  c->time_base = AVRational{1, c->sample_rate};
  av_channel_layout_default(&c->ch_layout, kChannels);
  c->sample_fmt = f.sampleFormat;
  c->bit_rate = f.audioBitRate;
  c->thread_count = 1;
  c->flags |= AV_CODEC_FLAG_BITEXACT;
  if (globalHeader) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int r = avcodec_open2(c, codec, nullptr);
  if (r < 0) {
    *error = std::string("the ") + f.audioName + " encoder refused its settings: " + avError(r);
    avcodec_free_context(&c);
  }
  return c;
}

// Interleaved 16-bit stereo from the input rate to the encoder's.
SwrContext* openResampler(int fromRate, int toRate) {
  AVChannelLayout stereo;
  av_channel_layout_default(&stereo, kChannels);
  SwrContext* swr = nullptr;
  if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, toRate, &stereo, AV_SAMPLE_FMT_S16,
                          fromRate, 0, nullptr) < 0 ||
      swr_init(swr) < 0)
    swr_free(&swr);
  return swr;
}

AVStream* addStream(AVFormatContext* format, const AVCodecContext* codec) {
  AVStream* stream = avformat_new_stream(format, nullptr);
  if (!stream) return nullptr;
  stream->time_base = codec->time_base;
  avcodec_parameters_from_context(stream->codecpar, codec);
  // Named as FFmpeg's own tools name a stream's encoder.
  av_dict_set(&stream->metadata, "encoder",
              (std::string(LIBAVCODEC_IDENT) + " " + codec->codec->name).c_str(), 0);
  return stream;
}

// The file's tags. The encoder tag names the version of the libraries built
// against, which the build fixes. Initialising a muxer in its bit-exact mode
// drops that tag, so it is set afterwards, before the header is written; the
// MP4 muxer takes it from "encoding_tool" (and Matroska ignores that key).
void tagFile(AVFormatContext* format, const VideoSettings& v) {
  if (!v.title.empty()) av_dict_set(&format->metadata, "title", v.title.c_str(), 0);
  const std::string encoder =
      (v.software.empty() ? std::string() : v.software + " ") + "(" LIBAVFORMAT_IDENT ")";
  av_dict_set(&format->metadata, "encoder", encoder.c_str(), 0);
  av_dict_set(&format->metadata, "encoding_tool", encoder.c_str(), 0);
}

}  // namespace

bool VideoWriter::open(const char* path, const VideoSettings& settings) {
  // The encoders report their settings and statistics at length; only errors matter here.
  av_log_set_level(AV_LOG_ERROR);
  s_.reset(new Streams);
  Streams& s = *s_;
  s.kind = &formatOf(settings.container);
  int r = avformat_alloc_output_context2(&s.format, nullptr, s.kind->muxer, path);
  if (r < 0) return fail(std::string("no ") + s.kind->muxer + " muxer", r);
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
  if (s.audio->sample_rate != settings.sampleRate) {
    s.resampler = openResampler(settings.sampleRate, s.audio->sample_rate);
    if (!s.resampler) return fail("cannot resample the sound for the audio encoder", 0);
  }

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
  AVDictionary* options = nullptr;
  av_dict_parse_string(&options, s.kind->muxerOptions, "=", ":", 0);
  r = avformat_init_output(s.format, &options);
  av_dict_free(&options);
  if (r < 0) return fail("the " + std::string(s.kind->muxer) + " muxer refused its settings", r);
  tagFile(s.format, settings);
  if ((r = avformat_write_header(s.format, nullptr)) < 0)
    return fail("cannot write the file header", r);
  s.headerWritten = true;
  return true;
}

namespace {

// Sends one frame (null: flush) and writes every packet that comes out;
// with `oneFrameEach` each packet lasts one tick of the encoder's clock.
int encode(AVFormatContext* format, AVCodecContext* codec, AVStream* stream, AVFrame* frame,
           AVPacket* packet, bool oneFrameEach = false) {
  int r = avcodec_send_frame(codec, frame);
  if (r < 0) return r;
  for (;;) {
    r = avcodec_receive_packet(codec, packet);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
    if (r < 0) return r;
    if (oneFrameEach && packet->duration == 0) packet->duration = 1;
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

// Runs `frames` pairs (none: the resampler's delay line) through the
// resampler and appends what comes out to `out`.
int resample(SwrContext* swr, const int16_t* stereo, int frames, std::vector<int16_t>* scratch,
             std::vector<int16_t>* out) {
  const int room = swr_get_out_samples(swr, frames);
  if (room < 0) return room;
  scratch->resize(static_cast<size_t>(kChannels) * room);
  auto* to = reinterpret_cast<uint8_t*>(scratch->data());
  const auto* from = reinterpret_cast<const uint8_t*>(stereo);
  const int made = swr_convert(swr, &to, room, frames ? &from : nullptr, frames);
  if (made < 0) return made;
  out->insert(out->end(), scratch->begin(), scratch->begin() + kChannels * made);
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
  r = encode(s.format, s.video, s.videoStream, s.picture, s.packet, s.kind->pictureDurations);
  return r < 0 ? fail("encoding a picture failed", r) : true;
}

bool VideoWriter::writeAudio(const int16_t* stereo, int frames) {
  Streams& s = *s_;
  if (s.resampler) {
    const int r = resample(s.resampler, stereo, frames, &s.resampled, &s.pending);
    if (r < 0) return fail("resampling the sound failed", r);
  } else {
    s.pending.insert(s.pending.end(), stereo, stereo + kChannels * frames);
  }
  return encodeAudio(false);
}

// Encodes the whole audio frames gathered; with `last` the rest as well, as
// a short frame or, for encoders that take whole frames only, padded with
// silence.
bool VideoWriter::encodeAudio(bool last) {
  Streams& s = *s_;
  const int frameSize = s.audio->frame_size;
  size_t used = 0;
  for (;;) {
    const int left = static_cast<int>((s.pending.size() - used) / kChannels);
    if (left == 0 || (left < frameSize && !last)) break;
    int frames = left < frameSize ? left : frameSize;
    if (frames < frameSize && s.kind->padLastAudioFrame) {
      s.pending.resize(used + static_cast<size_t>(kChannels) * frameSize, 0);
      frames = frameSize;
    }
    int r = fillSound(s.audio, s.sound, s.pending.data() + used, frames);
    if (r < 0) return fail("out of memory", r);
    s.sound->pts = s.audioPts;
    s.audioPts += frames;
    used += static_cast<size_t>(kChannels) * frames;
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
  if (s.resampler && (r = resample(s.resampler, nullptr, 0, &s.resampled, &s.pending)) < 0)
    return fail("resampling the sound failed", r);
  if (!encodeAudio(true)) return false;
  r = encode(s.format, s.video, s.videoStream, nullptr, s.packet, s.kind->pictureDurations);
  if (r < 0) return fail("encoding a picture failed", r);
  if ((r = encode(s.format, s.audio, s.audioStream, nullptr, s.packet)) < 0)
    return fail("encoding the sound failed", r);
  if ((r = av_write_trailer(s.format)) < 0) return fail("writing the file's index failed", r);
  s.fileOpen = false;
  if ((r = avio_closep(&s.format->pb)) < 0) return fail("closing the file failed", r);
  return true;
}
