// The capture tool's command line.
//
//   vantobel-capture -o FILE.mp4|FILE.mkv [--from S] [--to S] [--fps N] [--crf N] [--jobs N]
//   vantobel-capture --png DIR --at T1,T2,...  [--fps N] [--jobs N]
//   vantobel-capture --png DIR [--from S] [--to S] [--fps N] [--jobs N]
#pragma once

#include <string>
#include <vector>

struct CaptureOptions {
  std::string video;       // -o: the video file
  std::string pngDir;      // --png: a folder for stills
  std::vector<double> at;  // --at: show times of single stills
  double from = 0.0;       // show seconds; the span is [from, to)
  double to = 156.0;
  bool spanGiven = false;  // --from or --to was on the line
  int fps = 60;
  int crf = 18;
  int jobs = 1;  // worker processes; 1 = render in this process
  // A worker started by a parent: its number and the descriptor it writes to.
  int worker = -1;
  int workerFd = -1;
};

constexpr int kMaxCaptureFps = 240;
constexpr int kMaxCaptureJobs = 64;

// Fills `options`; false with a one-line reason in *error.
bool parseCaptureOptions(int argc, const char* const* argv, CaptureOptions* options,
                         std::string* error);

extern const char kCaptureUsage[];
