// Where captured frames go: a video file, a folder of stills, or (in a
// worker) the pipe to the parent. Files are written under a side name and
// renamed when complete, so an interrupted capture never leaves a file that
// looks finished, and nothing but a regular file is ever replaced.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "render/frame_capture.h"

struct CaptureOptions;

struct CapturedFrame {
  uint32_t frame = 0;                    // frame number: the show at frame / fps
  const CapturedImage* image = nullptr;  // the plan's size, opaque, top row first
  const int16_t* audio = nullptr;        // the frame's stereo pairs
  int audioFrames = 0;
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // False with error() set; the capture stops.
  virtual bool write(const CapturedFrame& frame) = 0;
  // After the last frame: completes and renames the output.
  virtual bool finish() = 0;
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

// A file written under a side name next to its final one.
class SideFile {
 public:
  ~SideFile();  // removes the side file unless it was committed
  // Refuses a final name that is anything but a regular file (a device, a
  // fifo, a folder, a symbolic link) and creates the side file.
  bool create(const std::string& finalPath, std::string* error);
  const std::string& path() const { return side_; }
  bool commit(std::string* error);

 private:
  std::string final_;
  std::string side_;
};

// On SIGINT, SIGTERM and SIGHUP the side files being written are removed
// before the process ends.
void removeSideFilesOnSignal();

// Checks a final name: it may be missing or a regular file, nothing else.
bool replaceable(const std::string& path, std::string* error);

// The sink the options ask for: the -o video, or the --png folder (made
// when it is missing).
std::unique_ptr<FrameSink> openCaptureSink(const CaptureOptions& options, std::string* error);
std::unique_ptr<FrameSink> openStillSink(const CaptureOptions& options, std::string* error);
