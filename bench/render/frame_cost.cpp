// frame_cost: the fixed cost of one show frame with no scenes on the current
// GL implementation: shadow, depth, velocity and colour passes, resolve,
// mipmap generation and the composition (the fade quad is off).
//
// Each frame is timed from its first clear to glFinish, the swap excluded.
// Prints the median over 200 frames; the last line is "ms per frame: N".
// Run on an X display (e.g. Xvfb 800x600); LP_NUM_THREADS limits llvmpipe.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <GL/gl.h>

#include "base/resource_archive.h"
#include "content/frame_state.h"
#include "data/embedded.h"
#include "frame/show_hooks.h"
#include "platform/gl_window.h"
#include "render/gl_entry_points.h"

namespace {

constexpr int kWarmUpFrames = 20;
constexpr int kMeasuredFrames = 200;
constexpr double kFrameStep = 1.0 / 60.0;

double milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main() {
  mountTextArchive(shaderArchive.bytes, shaderArchive.size);
  if (!createGlWindow("frame_cost", displayConfig.windowWidth, displayConfig.windowHeight, false) ||
      !loadGlEntryPoints()) {
    std::fprintf(stderr, "frame_cost: needs an X display with GL 2.0 and FBOs\n");
    return 1;
  }
  if (createShowTargets() != 0) return 1;
  computeLight();
  setupShowShading();
  displayConfig.postProcess = 1;
  fadeLevel = 0.0f;

  std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("LP_NUM_THREADS: %s\n", threads ? threads : "(unset: all cores)");

  FrameRenderer& renderer = showFrameRenderer();
  std::vector<double> times;
  times.reserve(kMeasuredFrames);
  for (int frame = 0; frame < kWarmUpFrames + kMeasuredFrames; ++frame) {
    const double t = frame * kFrameStep;
    const auto start = std::chrono::steady_clock::now();
    renderer.beginFrame();
    renderer.drawFrame(t, kFrameStep);
    renderer.endFrame();
    glFinish();
    const auto end = std::chrono::steady_clock::now();
    swapGlWindow();
    if (frame >= kWarmUpFrames) times.push_back(milliseconds(end - start));
  }
  std::sort(times.begin(), times.end());
  std::printf("frames: %d (after %d warm-up)\n", kMeasuredFrames, kWarmUpFrames);
  std::printf("min %.3f ms, p90 %.3f ms, max %.3f ms\n", times.front(),
              times[kMeasuredFrames * 9 / 10], times.back());
  std::printf("ms per frame: %.3f\n", times[kMeasuredFrames / 2]);
  destroyShowTargets();
  killGlWindow();
  return 0;
}
