// The GL state contract over the whole show: the show starts as the capture
// starts it, runs to moments from the opening to the fade-out (at 15 frames
// per second, without drawing) and draws two frames at each with the check
// around every scene's render on.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "frame/show_entry.h"
#include "frame/show_hooks.h"
#include "show/gl_state_check.h"

namespace {

constexpr double kStep = 1.0 / 15.0;

TEST(ShowGlState, EveryScenesRenderLeavesThePassesStateAsItFoundIt) {
  auto show = std::make_unique<Show>();
  ASSERT_EQ(startShow(*show, ShowMode::Offline), 0);
  GlStateCheck check(false);
  show->stage.renderWatch = &check;
  ShowClock clock;
  beginShow(*show, clock, 0.0);
  ShowRenderer renderer(*show);
  // The tree, the drop, the tori with their flares, the title, the
  // invitation's lines with bursting letters, the return to the tree.
  const double moments[] = {5, 30, 46.5, 56, 66, 80, 95, 108, 116, 123, 140, 152};
  int frame = 0;
  for (double at : moments) {
    for (; frame * kStep < at; ++frame) {
      advanceShowClockSeconds(clock, frame * kStep);
      runShowFrameEvents(*show, clock.showTime, clock.frameDelta);
      advanceShowFrame(*show, clock.showTime, clock.frameDelta);
    }
    for (int k = 0; k < 2; ++k, ++frame) {
      advanceShowClockSeconds(clock, frame * kStep);
      runShowFrameEvents(*show, clock.showTime, clock.frameDelta);
      renderer.beginFrame();
      renderer.drawFrame(clock.showTime, clock.frameDelta);
      renderer.endFrame();
    }
    for (const std::string& b : check.breaches()) ADD_FAILURE() << "at " << at << " s: " << b;
    if (!check.breaches().empty()) break;
  }
  EXPECT_GT(check.scenesChecked(), 200) << "the check saw the scenes' renders";
  endShow();
}

}  // namespace
