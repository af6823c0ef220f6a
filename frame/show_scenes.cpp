// Scene wiring and show control steps of the show.
#include "frame/show_scenes.h"

#include "base/timeline.h"
#include "content/camera_setup.h"
#include "frame/show_hooks.h"
#include "render/camera.h"
#include "scenes/boxdrop/box_drop_scene.h"
#include "scenes/flares/flare_scene.h"
#include "scenes/floor/floor_scene.h"
#include "scenes/logo/logo_scene.h"
#include "scenes/text_overlay/text_overlay_scene.h"
#include "show/invitation_lines.h"
#include "show/show_script.h"

ShowScenes showScenes;

namespace {

LogoScene logoScene;
BoxDropScene boxDropScene;
FloorScene floorScene;
FlareScene flareScene1;  // additive: the light the boxes and tori carry
FlareScene flareScene2;  // darkening: the specks of bursting letters
TextOverlayScene textOverlayScene;

// From this show time on, lines keep the camera's up axis of that moment.
constexpr double kFixedTextDirectionTime = 107.0;
bool textDirectionFixed = false;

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
  ShowScenes& s = showScenes;
  s.logo = &logoScene;
  s.boxDrop = &boxDropScene;
  s.floor = &floorScene;
  s.flares1 = &flareScene1;
  s.flares2 = &flareScene2;
  boxDropScene.logo = &logoScene;
  s.textOverlay = &textOverlayScene;
  for (Scene* scene : {s.logo, s.titleLogo, s.torus, s.boxDrop, s.floor, s.flares1, s.flares2})
    if (scene && scene->init() != 0) return 1;
  flareScene2.darkening = true;
  if (textOverlayScene.init() != 0) return 1;

  textOverlayScene.flares = &flareScene2;
  textOverlayScene.logo = &logoScene;
  boxDropScene.flares = &flareScene1;
  boxDropScene.floor = &floorScene;
  for (Scene* scene : {s.logo, s.boxDrop, s.floor, s.textOverlay})
    if (scene) scene->active = scene->visible = 1;
  textDirectionFixed = false;
  return 0;
}
void runShowScripts() {
  layInvitationText(textOverlayScene);
  ShowCast cast;
  cast.timeline = &showTimeline;
  cast.eye = &eyeSwitcher;
  cast.aim = &aimSwitcher;
  cast.titleLogo = showScenes.titleLogo;
  cast.boxes = &boxDropScene;
  runShowScript(cast);
}
void runShowFrameEvents(double t, double dt) {
  showTimeline.run(t, dt);
  if (!textDirectionFixed && t > kFixedTextDirectionTime) {
    textDirectionFixed = true;
    textOverlayScene.fixedDirection = camera.world.column(1);
    textOverlayScene.fixedDirectionOn = true;
  }
}

void updateShowScenes(double t, double dt) {
  const ShowScenes& s = showScenes;
  updateScenes(
      {s.torus, s.boxDrop, s.logo, s.floor, s.flares1, s.flares2, s.textOverlay, s.titleLogo}, t,
      dt);
}
