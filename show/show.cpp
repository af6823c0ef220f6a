// The show's record: its wiring, start-up steps and per-frame events.
#include "show/show.h"

#include "render/camera.h"
#include "show/invitation_lines.h"
#include "show/show_script.h"

namespace {

// From this show time on, lines keep the camera's up axis of that moment.
constexpr double kFixedTextDirectionTime = 107.0;

}  // namespace

// The slots and links hold addresses of this object's own members, so a copied Show would still
// point into the first one; hence the deleted copy.
Show::Show() {
  SceneSet& s = stage.scenes;
  s[SceneId::Logo] = &logo;
  s[SceneId::TitleLogo] = &titleLogo;
  s[SceneId::Torus] = &torus;
  s[SceneId::BoxDrop] = &boxDrop;
  s[SceneId::Floor] = &floor;
  s[SceneId::Flares1] = &flares1;
  s[SceneId::Flares2] = &flares2;
  s[SceneId::TextOverlay] = &textOverlay;

  TorusLinks torusLinks;
  torusLinks.timeline = &timeline;
  torusLinks.levels = &stage.frame.levels;
  torusLinks.flares = &flares1;
  torusLinks.boxHandOver = &boxDrop;
  torus.link(torusLinks);
  titleLogo.link(TitleLogoLinks{
      &timeline, TorusAnchors{torus.state().model, torus.state().angle, torus.state().rad}});
  BoxDropLinks boxLinks;
  boxLinks.timeline = &timeline;
  boxLinks.frame = &stage.frame;
  boxLinks.logo = &logo;
  boxLinks.flares = &flares1;
  boxLinks.floor = &floor;
  boxLinks.tori = &toriForBoxes;
  boxDrop.link(boxLinks);
  textOverlay.link(TextOverlayLinks{&logo, &flares2, nullptr});
#ifndef NDEBUG
  stage.renderWatch = &glStateCheck;
#endif
}

// The flags are switched only once every init has returned 0. On failure they stay as they were,
// and whatever code the scene gave becomes 1.
int initShowScenes(Show& show) {
  if (initScenes(show.stage.scenes) != 0) return 1;
  switchScenesAfterInit(show.stage.scenes);
  show.textDirectionFixed = false;
  return 0;
}

// Needs the scenes' inits done, since lay() fills the drop table from the box count and box
// centres.
void runShowScripts(Show& show) {
  layInvitationText(show.textOverlay);
  // lay() keeps its own copy of this local, but the pointers in it must stay valid while the
  // timeline runs.
  ShowCast cast;
  cast.scenes = &show.stage.scenes;
  cast.timeline = &show.timeline;
  cast.frame = &show.stage.frame;
  cast.eye = &show.stage.camera.eye;
  cast.aim = &show.stage.camera.aim;
  cast.boxes = &show.boxDrop;
  cast.logo = &show.logo;
  cast.textOverlay = &show.textOverlay;
  show.script.lay(cast);
}

void runShowFrameEvents(Show& show, double t, double dt) {
  show.timeline.run(t, dt);
  // Taken once, on the first frame past the time: with frames at 106.99 and 107.01, the second
  // takes the axis and later ones leave it alone until initShowScenes clears the flag.
  if (!show.textDirectionFixed && t > kFixedTextDirectionTime) {
    show.textDirectionFixed = true;
    show.textOverlay.fixDirection(camera.world.column(1));
  }
}
