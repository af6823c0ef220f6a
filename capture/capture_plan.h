// Which frames a capture writes, what each frame on the way does, and which
// samples of the soundtrack belong to a frame.
//
// Frame n is the show at exactly n / fps seconds. Every frame from 0 on is
// run, because the show's state depends on its history; frames before the
// first written one advance without drawing, except the one right before a
// written frame, which is drawn (and not written) so that the values the
// passes keep from the previous frame are those of an unbroken run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "content/picture_size.h"

struct CaptureOptions;

constexpr int kCaptureSampleRate = 44100;

struct CapturePlan {
  int fps = 60;
  PictureSize picture;           // the written pictures' size
  std::vector<uint32_t> frames;  // the frames to write, ascending, no repeats
};

enum class FrameWork : uint8_t {
  Advance,  // the show's updates, timeline and sound only
  Draw,     // drawn as the show draws it, not written
  Write,    // drawn and written
};

// The span [from, to) or the --at times, as frame numbers.
CapturePlan planCapture(const CaptureOptions& options);
// The --at time nearest to frame n, for the note when a time falls between frames.
uint32_t frameAt(double seconds, int fps);
double frameTime(uint32_t frame, int fps);

// Worker `worker` of `workers` takes every workers-th run of `chunk`
// written frames, starting with run `worker`: the show's heavy and light
// moments spread over all workers, and the parent needs to hold at most
// about one run per worker while it writes them in order.
CapturePlan workerShare(const CapturePlan& plan, int worker, int workers, uint32_t chunk);
// Which worker writes the plan's k-th frame.
int workerOf(size_t k, int workers, uint32_t chunk);

// Walks the frames 0 ... last written one, saying what each does.
class FrameSchedule {
 public:
  explicit FrameSchedule(const CapturePlan& plan) : plan_(plan) {}
  bool done(uint32_t frame) const { return plan_.frames.empty() || frame > plan_.frames.back(); }
  // Call with frame = 0, 1, 2, ... in turn.
  FrameWork work(uint32_t frame);

 private:
  const CapturePlan& plan_;
  size_t next_ = 0;  // index of the first written frame not yet passed
};

// The soundtrack samples (stereo pairs) that play before frame n: the
// frames' shares add up exactly, whatever the rate.
uint64_t samplesBeforeFrame(uint32_t frame, int fps);
inline int samplesInFrame(uint32_t frame, int fps) {
  return static_cast<int>(samplesBeforeFrame(frame + 1, fps) - samplesBeforeFrame(frame, fps));
}

// "t045.500.png": a still's file name, by its show time in milliseconds.
std::string stillName(uint32_t frame, int fps);
