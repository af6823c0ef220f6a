// Driving the torus scene frame by frame.
#include "tests/scenes/torus/torus_harness.h"

bool TorusHarness::setUp(bool drawing) {
  TorusLinks links;
  links.timeline = &timeline;
  links.levels = &music;
  links.flares = &flares;
  links.boxHandOver = &boxes;
  torus.link(links);
  // A failed torus init returns before the flares are initialised.
  if ((drawing ? torus.init() : torus.initWithoutDrawing()) != 0) return false;
  return flares.init() == 0;
}

void TorusHarness::runTo(double t, const std::function<void()>& onFrame) {
  // The slack absorbs rounding from the repeated additions, so a frame due at t still runs.
  while (now + kStep <= t + 1e-9) {
    now += kStep;
    // Cleared each frame, so a level lasts only while the callback keeps setting it.
    music = MusicLevels();
    if (levels) levels(now);
    timeline.run(now, kStep);
    if (now >= kSwitchOn && now - kStep < kSwitchOn) torus.active = torus.visible = 1;
    if (now >= kSwitchOff && now - kStep < kSwitchOff) torus.active = torus.visible = 0;
    torus.update(now, kStep);
    flares.update(now, kStep);
    if (onFrame) onFrame();
  }
}
