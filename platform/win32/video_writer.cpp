// Video files on Windows: the Windows build carries no FFmpeg, so every
// open fails with a reason and the show writes stills only (--png). The rate
// factors are those the Linux build's encoders take, so that the capture's
// options are judged alike on both systems.
#include "platform/video_writer.h"

struct VideoWriter::Streams {};

int defaultCrf(VideoContainer container) {
  return container == VideoContainer::WebM ? 24 : 18;
}

int maxCrf(VideoContainer container) {
  return container == VideoContainer::WebM ? 63 : 51;
}

VideoWriter::VideoWriter() = default;
VideoWriter::~VideoWriter() = default;

bool VideoWriter::open(const char*, const VideoSettings&) {
  error_ = "this build writes no video files (stills only: --png DIR)";
  return false;
}

bool VideoWriter::writeFrame(const uint8_t*) {
  return false;
}

bool VideoWriter::writeAudio(const int16_t*, int) {
  return false;
}

bool VideoWriter::finish() {
  return false;
}

bool VideoWriter::fail(const std::string& what, int) {
  error_ = what;
  return false;
}

bool VideoWriter::encodeAudio(bool) {
  return false;
}
