// Timing show frames through the real frame passes on the current GL
// implementation, for the frame-cost benchmarks: the window and targets they
// draw into, the lines naming what was measured on, and the frames timed.
//
// Each frame is timed from its first clear to glFinish, the swap excluded.
#pragma once

#include <algorithm>
#include <vector>

#include "show/show_stage.h"

// What the timed frames draw: no scenes, the light computed, no fade, and
// the camera held at (0, 150, -500) looking at the origin until a benchmark
// puts its own scenes and view into it.
ShowStage& benchStage();

// Shaders mounted, a window of the show's size named `name`, the GL entry
// points, the show's targets, light and shading; false when any is missing
// (no X display, no GL 2.0 or no FBOs).
bool openFrameBench(const char* name);
void closeFrameBench();

// "renderer: ..." and "LP_NUM_THREADS: ..." (llvmpipe's thread count).
void printRenderer();

// One frame of the bench stage at show time t, dt after the last, without
// the levels and the updates; its time in milliseconds.
double timeFrame(double t, double dt);

// Draws warmUp + measured frames, each at the show time that `advance(frame)`
// returns (its own work is not timed); the measured frames' times, sorted.
template <typename Advance>
std::vector<double> timeFrames(int warmUp, int measured, double dt, Advance advance) {
  std::vector<double> times;
  times.reserve(measured);
  for (int frame = 0; frame < warmUp + measured; ++frame) {
    const double ms = timeFrame(advance(frame), dt);
    if (frame >= warmUp) times.push_back(ms);
  }
  std::sort(times.begin(), times.end());
  return times;
}

// "min, p90, max" and last the median as "ms per frame: N".
void printFrameTimes(const std::vector<double>& sorted);
