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
#include <cstdio>
#include <string>

#include "base/resource_archive.h"
#include "bench/render/frame_timing.h"
#include "content/camera_setup.h"
#include "content/frame_state.h"
#include "content/palette.h"
#include "data/embedded.h"
#include "render/camera.h"
#include "render/show_textures.h"
#include "show/scene_table.h"
#include "show/show_script.h"
#include "tests/scenes/torus/torus_harness.h"

namespace {

constexpr int kWarmUpFrames = 20;
constexpr int kMeasuredFrames = 100;
constexpr double kStart = 70.0;

bool openShow() {
  if (!openFrameBench("torus_frame_cost")) return false;
  mountSizedArchive(pathArchive.bytes, pathArchive.size);
  fillPalette();
  buildTextures();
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
  static ShowCamera showCamera;
  setupCameraPaths(showCamera);
  ShowCast cast;
  cast.timeline = &h.timeline;
  cast.eye = &showCamera.eye;
  cast.aim = &showCamera.aim;
  cast.view = &camera;
  static ShowScript script;
  script.lay(cast);
  ShowStage& stage = benchStage();
  auto followCamera = [outside, &stage] {
    Vec4 eye, aim;
    evaluateCamera(showCamera, h.now, TorusHarness::kStep, &eye, &aim);
    if (outside) {
      eye = Vec4(420, 260, -260, 1);
      aim = Vec4(60, 170, 0, 1);
    }
    holdCamera(stage.camera, eye, aim);
  };
  h.runTo(kStart, followCamera);
  stage.scenes[SceneId::Torus] = &h.torus;
  stage.scenes[SceneId::Flares1] = &h.flares;

  printRenderer();
  std::printf("view: %s\n", outside ? "outside, still" : "the show's camera");
  std::printf("mesh: %u vertices, %u triangles per torus, ten tori in five passes\n",
              h.torus.blockMesh().vertexCount, h.torus.blockMesh().triangleCount);

  const std::vector<double> times =
      timeFrames(kWarmUpFrames, kMeasuredFrames, TorusHarness::kStep, [&](int) {
        h.runTo(h.now + TorusHarness::kStep, followCamera);
        return h.now;
      });
  std::printf("frames: %d (after %d warm-up), show time %.2f-%.2f s\n", kMeasuredFrames,
              kWarmUpFrames, kStart, h.now);
  printFrameTimes(times);
  closeFrameBench();
  return 0;
}
