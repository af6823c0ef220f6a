// A video file written through FFmpeg's libraries: H.264 (yuv420p) pictures
// with AAC audio in MP4, or with FLAC audio in Matroska (lossless, so the
// decoded samples are the ones written).
//
// Pictures come in as 8-bit RGBA rows, top row first; audio as interleaved
// 16-bit stereo at the sample rate given to open, in any run lengths. The
// same calls give the same bytes on every run: the muxers and encoders run
// bit-exact with a fixed thread count, and the H.264 encoder is kept off its
// code that reads memory it never wrote.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum class VideoContainer : uint8_t { Mp4, Mkv };

struct VideoSettings {
  VideoContainer container = VideoContainer::Mkv;
  int width = 0;  // pixels, even
  int height = 0;
  int fps = 60;
  int crf = 18;  // x264's constant rate factor, 0 (lossless) to 51
  int sampleRate = 44100;
};

class VideoWriter {
 public:
  VideoWriter();
  ~VideoWriter();
  VideoWriter(const VideoWriter&) = delete;
  VideoWriter& operator=(const VideoWriter&) = delete;

  // Creates or truncates `path`. False with error() set when an encoder is
  // missing or the file cannot be written.
  bool open(const char* path, const VideoSettings& settings);
  bool writeFrame(const uint8_t* rgba);
  bool writeAudio(const int16_t* stereo, int frames);
  // Flushes the encoders and closes the file; false when anything failed.
  bool finish();
  const std::string& error() const { return error_; }

 private:
  struct Streams;
  bool fail(const std::string& what, int code);

  std::unique_ptr<Streams> s_;
  std::string error_;
};
