// The capture tool's command line.
//
//   vantobel-capture -o FILE.mp4|FILE.mkv|FILE.webm [--from S] [--to S] [--fps N] [--crf N]
//                    [--size WxH] [--jobs N]
//   vantobel-capture --png DIR --at T1,T2,...  [--fps N] [--size WxH] [--jobs N]
//   vantobel-capture --png DIR [--from S] [--to S] [--fps N] [--size WxH] [--jobs N]
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "content/picture_size.h"
#include "platform/video_writer.h"

struct CaptureOptions {
  std::string video;       // -o: the video file
  std::string pngDir;      // --png: a folder for stills
  std::vector<double> at;  // --at: show times of single stills
  double from = 0.0;       // show seconds; the span is [from, to)
  double to = 156.0;
  bool spanGiven = false;  // --from or --to was on the line
  int fps = 60;
  int crf = -1;      // -1: the video encoder's default (defaultCrf)
  PictureSize size;  // --size: the written pictures, 800 x 450 unless given
  int jobs = 0;  // worker processes; 1 = render in this process, 0 = not given (see defaultJobs)
  // A worker started by a parent: its number and the descriptor it writes to.
  int worker = -1;
  int workerFd = -1;
};

constexpr int kMaxCaptureFps = 240;
constexpr int kMaxCaptureJobs = 64;

// The container a video file name asks for by its ending: .mp4, .mkv or
// .webm; false for any other name.
bool videoContainerFor(const std::string& path, VideoContainer* container);

// Fills `options`; false with a one-line reason in *error.
bool parseCaptureOptions(int argc, const char* const* argv, CaptureOptions* options,
                         std::string* error);

extern const char kCaptureUsage[];

// Peak memory of one worker process drawing pictures of this size (its
// targets, the shadow map, the read-back buffers and the show's own data),
// from peak resident sizes measured at 800x450 (290 MB), 1920x1080 (450 MB)
// and 3840x2160 (1.2 GB), rounded up.
uint64_t workerPeakBytes(const PictureSize& picture);
// One picture on its way to the writer: 8-bit RGBA.
uint64_t pictureBytes(const PictureSize& picture);

// The worker count when --jobs is not given: one per core (each worker then
// draws with cores / N = one llvmpipe rasteriser thread; the frames spread
// over the workers better than one frame over llvmpipe's threads), but no
// more than there are runs of `chunk` frames among `frames`, so that a short
// capture keeps its cores in few workers, and no more than half of
// `memoryBytes` holds (0: unknown, no limit) with each worker's peak plus
// the run of pictures the parent may hold for it.
int defaultJobs(unsigned cores, size_t frames, uint32_t chunk, uint64_t memoryBytes,
                const PictureSize& picture);
