// The start of a show record, kept and repeated.
#include "frame/show_restart.h"

#include <cstdio>

#include "content/random.h"
#include "frame/show_hooks.h"
#include "render/camera.h"

namespace {

struct ShowStart {
  bool kept = false;
  MersenneTwister twister;
  Lcg lcg;
  Camera camera;
  LightCamera lightCamera;
  FrameState frame;
};
ShowStart start;

}  // namespace

void keepShowStart(const Show& show) {
  start.kept = true;
  start.twister = globalMersenneTwister();
  start.lcg = globalLcg();
  start.camera = camera;
  start.lightCamera = lightCamera;
  start.frame = show.stage.frame;
}

std::unique_ptr<Show> restartShow() {
  if (!start.kept) return nullptr;
  auto show = std::make_unique<Show>();
  show->stage.frame = start.frame;
  globalMersenneTwister() = start.twister;
  globalLcg() = start.lcg;
  camera = start.camera;
  lightCamera = start.lightCamera;
  if (setupShowCamera(show->stage.camera) != 0 || initShowScenes(*show) != 0) {
    std::fprintf(stderr, "vantobel: the show cannot be started again\n");
    return nullptr;
  }
  runShowScripts(*show);
  return show;
}
