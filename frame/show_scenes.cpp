// Scene wiring and show control steps of the show.
#include "frame/show_scenes.h"

#include "base/timeline.h"
#include "content/camera_setup.h"
#include "frame/show_hooks.h"
#include "scenes/flares/flare_scene.h"
#include "scenes/torus/torus_scene.h"
#include "show/show_script.h"

ShowScenes showScenes;

namespace {
TorusScene torusScene;
FlareScene flares1;  // additive: the boxes' and the tori's lights
FlareScene flares2;  // darkening: the letters' specks
}  // namespace

void renderScenes(std::initializer_list<Scene*> scenes, RenderPass pass) {
  for (Scene* scene : scenes)
    if (scene && scene->visible) scene->render(pass);
}

void updateScenes(std::initializer_list<Scene*> scenes, double t, double dt) {
  for (Scene* scene : scenes)
    if (scene && scene->active) scene->update(t, dt);
}

// Scenes absent from the list are skipped; each woken by its own events.
int initShowScenes() {
  ShowScenes& s = showScenes;
  s.torus = &torusScene;
  s.flares1 = &flares1;
  s.flares2 = &flares2;
  for (Scene* scene : {s.logo, s.titleLogo, s.torus, s.boxDrop, s.floor, s.flares1, s.flares2})
    if (scene && scene->init() != 0) return 1;
  flares2.darkening = true;
  if (s.textOverlay && s.textOverlay->init() != 0) return 1;
  torusScene.flares = &flares1;
  torusScene.active = torusScene.visible = 0;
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
