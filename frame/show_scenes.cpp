// Scene wiring and show control steps of the show.
#include "frame/show_scenes.h"

#include "base/timeline.h"
#include "content/camera_setup.h"
#include "frame/show_hooks.h"
#include "scenes/floor/floor_scene.h"
#include "show/show_script.h"

ShowScenes showScenes;

namespace {
FloorScene floorScene;
}  // namespace

void renderScenes(std::initializer_list<Scene*> scenes, RenderPass pass) {
  for (Scene* scene : scenes)
    if (scene && scene->visible) scene->render(pass);
}

void updateScenes(std::initializer_list<Scene*> scenes, double t, double dt) {
  for (Scene* scene : scenes)
    if (scene && scene->active) scene->update(t, dt);
}

int initShowScenes() {
  if (floorScene.init() != 0) return 1;
  // Stays off until the box drop that splashes it is part of the show.
  showScenes.floor = &floorScene;
  return 0;
}
void runShowScripts() {
  ShowCast cast;
  cast.timeline = &showTimeline;
  cast.eye = &eyeSwitcher;
  cast.aim = &aimSwitcher;
  cast.titleLogo = showScenes.titleLogo;
  runShowScript(cast);
}
void runShowFrameEvents(double t, double dt) {
  showTimeline.run(t, dt);
}

void updateShowScenes(double t, double dt) {
  const ShowScenes& s = showScenes;
  updateScenes(
      {s.torus, s.boxDrop, s.logo, s.floor, s.flares1, s.flares2, s.textOverlay, s.titleLogo}, t,
      dt);
}
