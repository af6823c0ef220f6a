// Scene wiring and show control steps of the show.
#include "frame/show_scenes.h"

#include "frame/show_hooks.h"
#include "base/timeline.h"

ShowScenes showScenes;

void renderScenes(std::initializer_list<Scene*> scenes, RenderPass pass) {
  for (Scene* scene : scenes)
    if (scene && scene->visible) scene->render(pass);
}

void updateScenes(std::initializer_list<Scene*> scenes, double t, double dt) {
  for (Scene* scene : scenes)
    if (scene && scene->active) scene->update(t, dt);
}

int initShowScenes() {
  return 0;
}
void runShowScripts() {}
void runShowFrameEvents(double t, double dt) {
  showTimeline.run(t, dt);
}

void updateShowScenes(double t, double dt) {
  const ShowScenes& s = showScenes;
  updateScenes(
      {s.torus, s.boxDrop, s.logo, s.floor, s.flares1, s.flares2, s.textOverlay, s.titleLogo}, t,
      dt);
}
