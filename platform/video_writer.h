// A video file written through FFmpeg's libraries: H.264 (yuv420p) pictures
// with AAC audio in MP4, or with FLAC audio in Matroska (lossless, so the
// decoded samples are the ones written), or VP9 pictures with Opus audio in
// WebM. MP4 keeps its index before the media (fast start) and WebM its cues,
// so that a browser plays and seeks either while it is still downloading.
// Every file carries its title and the writing program in its tags.
//
// Pictures come in as 8-bit RGBA rows, top row first; audio as interleaved
// 16-bit stereo at the sample rate given to open, in any run lengths (Opus
// runs at 48 kHz: its sound is resampled on the way in). The same calls give
// the same bytes on every run: the muxers and encoders run bit-exact with a
// fixed thread count, and the H.264 encoder is kept off its code that reads
// memory it never wrote.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum class VideoContainer : uint8_t { Mp4, Mkv, WebM };

struct VideoSettings {
  VideoContainer container = VideoContainer::Mkv;
  int width = 0;  // pixels, even
  int height = 0;
  int fps = 60;
  int crf = -1;  // constant rate factor, 0 up to maxCrf(container); -1: defaultCrf(container)
  int sampleRate = 44100;
  std::string title;     // the file's title tag
  std::string software;  // the writing program, named in the file's encoder tag
};

// Constant rate factors by container: x264's for H.264 (0 lossless to 51),
// libvpx's for VP9 (0 to 63). Each default keeps the show's fine detail.
int defaultCrf(VideoContainer container);
int maxCrf(VideoContainer container);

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
  bool encodeAudio(bool last);

  std::unique_ptr<Streams> s_;
  std::string error_;
};
