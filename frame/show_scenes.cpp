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
#include "scenes/title_logo/title_logo_scene.h"
#include "scenes/torus/torus_scene.h"
#include "scenes/torus/torus_state.h"
#include "show/invitation_lines.h"
#include "show/show_script.h"

SceneSet showScenes;

namespace {

LogoScene logoScene;
TitleLogoScene titleLogoScene;  // switched on by the show script
TorusScene torusScene;
BoxDropScene boxDropScene;
TorusSceneTori toriForBoxes(torusScene);
FlareScene flareScene1;  // additive: the lights of the boxes and the tori
FloorScene floorScene;
FlareScene flareScene2;  // darkening: the specks of bursting letters
TextOverlayScene textOverlayScene;

// From this show time on, lines keep the camera's up axis of that moment.
constexpr double kFixedTextDirectionTime = 107.0;
bool textDirectionFixed = false;

}  // namespace

int initShowScenes() {
  SceneSet& s = showScenes;
  s[SceneId::Logo] = &logoScene;
  s[SceneId::TitleLogo] = &titleLogoScene;
  s[SceneId::Torus] = &torusScene;
  s[SceneId::BoxDrop] = &boxDropScene;
  s[SceneId::Floor] = &floorScene;
  s[SceneId::Flares1] = &flareScene1;
  s[SceneId::Flares2] = &flareScene2;
  s[SceneId::TextOverlay] = &textOverlayScene;
  torusScene.setBoxScene(&boxDropScene);
  boxDropScene.logo = &logoScene;
  // The second flare scene darkens: it is switched before the inits.
  flareScene2.darkening = true;
  if (initScenes(s) != 0) return 1;

  textOverlayScene.flares = &flareScene2;
  textOverlayScene.logo = &logoScene;
  boxDropScene.tori = &toriForBoxes;
  boxDropScene.torusScene = &torusScene;
  boxDropScene.flares = &flareScene1;
  boxDropScene.floor = &floorScene;
  torusScene.flares = &flareScene1;
  titleLogoScene.tori = TorusAnchors{torusState.model, torusState.angle, torusState.rad};
  switchScenesAfterInit(s);
  textDirectionFixed = false;
  return 0;
}
void runShowScripts() {
  layInvitationText(textOverlayScene);
  ShowCast cast;
  cast.timeline = &showTimeline;
  cast.eye = &eyeSwitcher;
  cast.aim = &aimSwitcher;
  cast.titleLogo = &titleLogoScene;
  cast.boxes = &boxDropScene;
  cast.logo = &logoScene;
  cast.textOverlay = &textOverlayScene;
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
  updateScenes(showScenes, t, dt);
}
