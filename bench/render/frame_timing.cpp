// The frame benchmarks' window, their report lines and one timed frame.
#include "bench/render/frame_timing.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <GL/gl.h>

#include "base/resource_archive.h"
#include "content/frame_state.h"
#include "data/embedded.h"
#include "frame/show_hooks.h"
#include "platform/gl_window.h"
#include "render/gl_entry_points.h"

// Keeps one stage in a function-local static, so what openFrameBench sets up and what a benchmark
// changes through the reference is what timeFrame draws. openFrameBench has to succeed before a
// frame is timed, since the passes need its window, entry points and targets; closeFrameBench
// comes last.
ShowStage& benchStage() {
  static ShowStage stage;
  return stage;
}

bool openFrameBench(const char* name) {
  ShowStage& stage = benchStage();
  const DisplayConfig& config = stage.frame.config;
  mountTextArchive(shaderArchive.bytes, shaderArchive.size);
  if (!createGlWindow(name, config.windowWidth, config.windowHeight, false) || !loadGlEntryPoints())
    return false;
  if (createShowTargets(config) != 0) return false;
  computeLight(stage.frame);
  setupShowShading(config);
  stage.frame.fadeLevel = 0.0f;
  holdCamera(stage.camera, Vec4(0, 150, -500, 1), Vec4(0, 0, 0, 1));
  return true;
}

void closeFrameBench() {
  destroyShowTargets();
  killGlWindow();
}

void printRenderer() {
  std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("LP_NUM_THREADS: %s\n", threads ? threads : "(unset: all cores)");
}

double timeFrame(double t, double dt) {
  ShowStage& stage = benchStage();
  const auto start = std::chrono::steady_clock::now();
  beginShowFrame();
  renderShowPasses(stage, t, dt);
  composeShowFrame(stage);
  endShowFrame();
  // GL may queue commands and return early; waiting here puts the rendering itself inside the
  // measured time, not just its submission.
  glFinish();
  const auto end = std::chrono::steady_clock::now();
  swapGlWindow();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

void printFrameTimes(const std::vector<double>& sorted) {
  const size_t n = sorted.size();
  // Needs at least one time, in ascending order. With 200 times p90 is element 180 and the median
  // below is element 100, the upper of the two middle ones.
  std::printf("min %.3f ms, p90 %.3f ms, max %.3f ms\n", sorted.front(), sorted[n * 9 / 10],
              sorted.back());
  std::printf("ms per frame: %.3f\n", sorted[n / 2]);
}
