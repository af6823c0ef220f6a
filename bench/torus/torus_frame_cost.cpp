// torus_frame_cost: the GL cost of one show frame with the ten tori, all
// passes (shadow, depth, velocity, colour, overlay, resolve, composition),
// seen by the show's camera from 70 s on, with the song's levels absent.
//
// The tori are advanced one frame between draws (untimed); each frame is
// timed from its first clear to glFinish, the swap excluded. Prints the
// median over 100 frames; the last line is "ms per frame: N". Run on an X
// display (e.g. Xvfb 800x600); LP_NUM_THREADS limits llvmpipe.
//
//   torus_frame_cost [--outside]
//
// --outside looks at the whole row from a still point outside instead: far
// fewer pixels, the same geometry, so the two figures separate vertex from
// fragment cost.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "base/resource_archive.h"
#include "content/camera_setup.h"
#include "content/frame_state.h"
#include "content/palette.h"
#include "data/embedded.h"
#include "frame/show_hooks.h"
#include "frame/show_scenes.h"
#include "platform/gl_window.h"
#include "render/gl_entry_points.h"
#include "render/show_textures.h"
#include "show/show_script.h"
#include "tests/render/frame_stub.h"
#include "tests/torus/torus_harness.h"

namespace {

constexpr int kWarmUpFrames = 20;
constexpr int kMeasuredFrames = 100;
constexpr double kStart = 70.0;

double milliseconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

bool openShow() {
  mountTextArchive(shaderArchive.bytes, shaderArchive.size);
  mountSizedArchive(pathArchive.bytes, pathArchive.size);
  if (!createGlWindow("torus_frame_cost", displayConfig.windowWidth, displayConfig.windowHeight,
                      false) ||
      !loadGlEntryPoints())
    return false;
  if (createShowTargets() != 0) return false;
  computeLight();
  setupShowShading();
  fillPalette();
  buildTextures();
  setupCameraPaths();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool outside = argc > 1 && std::string(argv[1]) == "--outside";
  if (!openShow()) {
    std::fprintf(stderr, "torus_frame_cost: needs an X display with GL 2.0 and FBOs\n");
    return 1;
  }
  static TorusHarness h;
  if (!h.setUp(true)) return 1;
  ShowCast cast;
  cast.timeline = &h.timeline;
  cast.eye = &eyeSwitcher;
  cast.aim = &aimSwitcher;
  runShowScript(cast);
  auto followCamera = [outside] {
    evaluateCamera(h.now, TorusHarness::kStep, &stubCameraEye, &stubCameraAim);
    if (outside) {
      stubCameraEye = Vec4(420, 260, -260, 1);
      stubCameraAim = Vec4(60, 170, 0, 1);
    }
  };
  h.runTo(kStart, followCamera);
  showScenes.torus = &h.torus;
  showScenes.flares1 = &h.flares;
  displayConfig.postProcess = 1;

  std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("LP_NUM_THREADS: %s\n", threads ? threads : "(unset: all cores)");
  std::printf("view: %s\n", outside ? "outside, still" : "the show's camera");
  std::printf("mesh: %u vertices, %u triangles per torus, ten tori in five passes\n",
              h.torus.blockMesh().vertexCount, h.torus.blockMesh().triangleCount);

  FrameRenderer& renderer = showFrameRenderer();
  std::vector<double> times;
  times.reserve(kMeasuredFrames);
  for (int frame = 0; frame < kWarmUpFrames + kMeasuredFrames; ++frame) {
    h.runTo(h.now + TorusHarness::kStep, followCamera);
    fadeLevel = 0.0f;
    const auto start = std::chrono::steady_clock::now();
    renderer.beginFrame();
    renderer.drawFrame(h.now, TorusHarness::kStep);
    renderer.endFrame();
    glFinish();
    const auto end = std::chrono::steady_clock::now();
    swapGlWindow();
    if (frame >= kWarmUpFrames) times.push_back(milliseconds(end - start));
  }
  std::sort(times.begin(), times.end());
  std::printf("frames: %d (after %d warm-up), show time %.2f-%.2f s\n", kMeasuredFrames,
              kWarmUpFrames, kStart, h.now);
  std::printf("min %.3f ms, p90 %.3f ms, max %.3f ms\n", times.front(),
              times[kMeasuredFrames * 9 / 10], times.back());
  std::printf("ms per frame: %.3f\n", times[kMeasuredFrames / 2]);
  destroyShowTargets();
  killGlWindow();
  return 0;
}
