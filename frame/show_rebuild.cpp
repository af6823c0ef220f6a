// The start-up state kept, and the show built again from it.
#include "frame/show_rebuild.h"

#include <new>

#include "content/camera_setup.h"
#include "content/random.h"
#include "render/camera.h"
#include "render/shader_reload.h"

namespace {

// What the inits and the first frame read from outside the show's record.
struct StartState {
  bool kept = false;
  FrameState frame;  // the configuration and light before the script changes them
  MersenneTwister twister;
  Lcg lcg;
  Camera camera;
  LightCamera lightCamera;
};
StartState start;

}  // namespace

void keepShowStartState(const Show& show) {
  start.kept = true;
  start.frame = show.stage.frame;
  start.twister = globalMersenneTwister();
  start.lcg = globalLcg();
  start.camera = camera;
  start.lightCamera = lightCamera;
}

int rebuildShow(Show& show) {
  const FrameState frame = start.kept ? start.frame : show.stage.frame;
  const std::vector<BuiltProgram> old = forgetShowPrograms();
  show.~Show();
  new (&show) Show();
  show.stage.frame = frame;
  setupCameraPaths(show.stage.camera);
  if (start.kept) {
    globalMersenneTwister() = start.twister;
    globalLcg() = start.lcg;
    camera = start.camera;
    lightCamera = start.lightCamera;
  }
  const int result = initShowScenes(show);
  if (result == 0) runShowScripts(show);
  // Nothing draws with the old programs any more.
  deleteShowPrograms(old);
  return result;
}
