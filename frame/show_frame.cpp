// The show's frame: the passes, then the levels and the scene updates, then
// the composition. Scenes always draw the state of the previous frame: their
// updates run after the passes.
#include "frame/show_hooks.h"

void ShowRenderer::beginFrame() {
  beginShowFrame();
}

void ShowRenderer::drawFrame(double t, double dt) {
  renderShowPasses(show_.stage, t, dt);
  advanceShowScenes(show_, t, dt);
  composeShowFrame(show_.stage);
}

void ShowRenderer::endFrame() {
  endShowFrame();
}

void advanceShowScenes(Show& show, double t, double dt) {
  sampleShowLevels(show.stage.frame.levels);
  updateScenes(show.stage.scenes, t, dt);
}

void advanceShowFrame(Show& show, double t, double dt) {
  // The camera keeps last frame's matrices for the velocity pass, so its
  // set-up runs even where nothing is drawn.
  setShowCamera(show.stage, t, dt);
  advanceShowScenes(show, t, dt);
}
