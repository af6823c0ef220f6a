// The start of a show record, kept and repeated.
#include "frame/show_restart.h"

#include <cstdio>

#include "content/random.h"
#include "frame/show_hooks.h"
#include "render/camera.h"
#include "render/shader_reload.h"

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

// The seek's watch, asked while the boxes settle as a run-through asks it;
// the seek polled it just before the restart.
struct SettleWatch {
  explicit SettleWatch(FrameHost& host, SeekWatch seek) : timer(host, seek, true) {}
  SeekWatchTimer timer;
  bool ended = false;
};

bool pollSettling(void* context) {
  SettleWatch& w = *static_cast<SettleWatch*>(context);
  w.ended = !w.timer.poll(0.0);
  return !w.ended;
}

// A record made from the start kept, its boxes settling under the watch.
std::unique_ptr<Show> makeShowAnew(FrameHost* host, HeldKeys* held, bool* ended) {
  auto show = std::make_unique<Show>();
  show->stage.frame = start.frame;
  globalMersenneTwister() = start.twister;
  globalLcg() = start.lcg;
  camera = start.camera;
  lightCamera = start.lightCamera;
  std::unique_ptr<SettleWatch> settle;
  if (host) {
    settle = std::make_unique<SettleWatch>(*host, liveSeekWatch(*show, *host, held));
    show->boxDrop.watchSettling(pollSettling, settle.get());
  }
  const bool made = setupShowCamera(show->stage.camera) == 0 && initShowScenes(*show) == 0;
  show->boxDrop.watchSettling(nullptr, nullptr);
  if (settle && settle->ended) {
    if (ended) *ended = true;
    return nullptr;
  }
  if (!made) {
    std::fprintf(stderr, "vantobel: the show cannot be started again\n");
    return nullptr;
  }
  runShowScripts(*show);
  return show;
}

}  // namespace

void keepShowRandom() {
  start.twister = globalMersenneTwister();
  start.lcg = globalLcg();
}

void keepShowStart(const Show& show) {
  start.kept = true;
  start.camera = camera;
  start.lightCamera = lightCamera;
  start.frame = show.stage.frame;
}

std::unique_ptr<Show> restartShow(FrameHost* host, HeldKeys* held, bool* ended) {
  if (!start.kept) return nullptr;
  // The new record builds its programs again; those the older records drew
  // with go once it is made.
  const std::vector<BuiltProgram> old = forgetShowPrograms();
  std::unique_ptr<Show> show = makeShowAnew(host, held, ended);
  deleteShowPrograms(old);
  return show;
}
