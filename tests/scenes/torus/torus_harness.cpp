// Driving the torus scene frame by frame.
#include "tests/scenes/torus/torus_harness.h"

#include <algorithm>

#include "content/frame_state.h"

bool TorusHarness::setUp(bool drawing) {
  torus.timeline = &timeline;
  torus.setBoxScene(&boxes);
  if ((drawing ? torus.init() : torus.initWithoutDrawing()) != 0) return false;
  if (flares.init() != 0) return false;
  torus.flares = &flares;
  return true;
}

void TorusHarness::runTo(double t, const std::function<void()>& onFrame) {
  while (now + kStep <= t + 1e-9) {
    now += kStep;
    std::fill(channelLevelLeft, channelLevelLeft + kLevelSlots, 0.0f);
    std::fill(channelLevelRight, channelLevelRight + kLevelSlots, 0.0f);
    if (levels) levels(now);
    timeline.run(now, kStep);
    if (now >= kSwitchOn && now - kStep < kSwitchOn) torus.active = torus.visible = 1;
    torus.update(now, kStep);
    flares.update(now, kStep);
    if (onFrame) onFrame();
  }
}
