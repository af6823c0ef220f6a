// frame_cost: the fixed cost of one show frame with no scenes on the current
// GL implementation: shadow, depth, velocity and colour passes, resolve,
// mipmap generation and the composition (the fade quad is off).
//
// Each frame is timed from its first clear to glFinish, the swap excluded.
// Prints the median over 200 frames; the last line is "ms per frame: N".
// Run on an X display (e.g. Xvfb 800x600); LP_NUM_THREADS limits llvmpipe.
#include <cstdio>

#include "bench/render/frame_timing.h"
#include "content/frame_state.h"

namespace {

constexpr int kWarmUpFrames = 20;
constexpr int kMeasuredFrames = 200;
constexpr double kFrameStep = 1.0 / 60.0;

}  // namespace

int main() {
  if (!openFrameBench("frame_cost")) {
    std::fprintf(stderr, "frame_cost: needs an X display with GL 2.0 and FBOs\n");
    return 1;
  }
  printRenderer();

  const std::vector<double> times = timeFrames(kWarmUpFrames, kMeasuredFrames, kFrameStep,
                                               [](int frame) { return frame * kFrameStep; });
  std::printf("frames: %d (after %d warm-up)\n", kMeasuredFrames, kWarmUpFrames);
  printFrameTimes(times);
  closeFrameBench();
  return 0;
}
