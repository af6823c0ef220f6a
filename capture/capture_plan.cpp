// Frame numbers, worker shares and the frames' soundtrack spans.
#include "capture/capture_plan.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "capture/capture_options.h"

namespace {

// Times given on the command line are decimal: 2.5 * 60 may come out a hair
// under 150, which is still frame 150.
constexpr double kFrameSlack = 1e-6;

// Rounds up to the first frame at or after the time. At 60 fps, 0.01 s is 0.6 and gives frame 1;
// used for both ends, a span of 0.01 to 0.05 s gives frames 1 and 2.
uint32_t firstFrameFrom(double seconds, int fps) {
  return static_cast<uint32_t>(std::ceil(seconds * fps - kFrameSlack));
}

}  // namespace

uint32_t frameAt(double seconds, int fps) {
  return static_cast<uint32_t>(std::llround(seconds * fps));
}

double frameTime(uint32_t frame, int fps) {
  return static_cast<double>(frame) / fps;
}

CapturePlan planCapture(const CaptureOptions& options) {
  CapturePlan plan;
  plan.fps = options.fps;
  plan.picture = options.size;
  if (!options.at.empty()) {
    for (double t : options.at) plan.frames.push_back(frameAt(t, options.fps));
    // Close times can round to one frame (1.0 and 1.005 s are both 60 at 60 fps), and unique drops
    // only neighbours, so the sort comes first.
    std::sort(plan.frames.begin(), plan.frames.end());
    plan.frames.erase(std::unique(plan.frames.begin(), plan.frames.end()), plan.frames.end());
    return plan;
  }
  const uint32_t first = firstFrameFrom(options.from, options.fps);
  const uint32_t end = firstFrameFrom(options.to, options.fps);
  for (uint32_t n = first; n < end; ++n) plan.frames.push_back(n);
  return plan;
}

// k is a position in the plan, not a frame number. With 2 workers and chunk 30, positions 0-29 go
// to worker 0, 30-59 to worker 1, 60-89 to worker 0 again.
int workerOf(size_t k, int workers, uint32_t chunk) {
  return static_cast<int>((k / chunk) % static_cast<size_t>(workers));
}

CapturePlan workerShare(const CapturePlan& plan, int worker, int workers, uint32_t chunk) {
  CapturePlan share;
  share.fps = plan.fps;
  share.picture = plan.picture;
  for (size_t k = 0; k < plan.frames.size(); ++k)
    if (workerOf(k, workers, chunk) == worker) share.frames.push_back(plan.frames[k]);
  return share;
}

// next_ only moves forward, so frames must come in ascending order. For written frames 5 and 6: 3
// advances, 4 draws, 5 and 6 write.
FrameWork FrameSchedule::work(uint32_t frame) {
  const std::vector<uint32_t>& f = plan_.frames;
  while (next_ < f.size() && f[next_] < frame) ++next_;
  if (next_ == f.size()) return FrameWork::Advance;
  if (f[next_] == frame) return FrameWork::Write;
  return f[next_] == frame + 1 ? FrameWork::Draw : FrameWork::Advance;
}

// Rounds down from the start each time, so no error builds up: at 24 fps the first two frames get
// 1837 and 1838 samples.
uint64_t samplesBeforeFrame(uint32_t frame, int fps) {
  return static_cast<uint64_t>(frame) * kCaptureSampleRate / static_cast<uint64_t>(fps);
}

// Adding half the divisor rounds to nearest: frame 1 at 60 fps is 2060 / 120 = 17, "t000.017.png".
std::string stillName(uint32_t frame, int fps) {
  // Whole milliseconds, rounded once, so that the name never shows 2.4999.
  const uint64_t ms = (static_cast<uint64_t>(frame) * 1000 * 2 + fps) / (2 * fps);
  char name[32];
  std::snprintf(name, sizeof name, "t%03llu.%03llu.png", static_cast<unsigned long long>(ms / 1000),
                static_cast<unsigned long long>(ms % 1000));
  return name;
}
