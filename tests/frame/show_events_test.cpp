// The show's per-frame events: the frame loop runs the show's timeline with
// each frame's time, so events fire on the first frame at or after their start.
#include <gtest/gtest.h>

#include <vector>

#include "base/timeline.h"
#include "frame/show_hooks.h"
#include "frame/show_scenes.h"
#include "render/camera.h"
#include "scenes/text_overlay/text_overlay_scene.h"

namespace {

std::vector<double> fired;

int recordTime(double time, double, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
  fired.push_back(time);
  return 0;
}

TEST(ShowFrameEvents, RunTheShowTimelineWithTheFramesTime) {
  showTimeline.add(recordTime, 0, 0, 0, 0, 0, 1.0, 0.0, 0.0);
  runShowFrameEvents(0.5, 0.5);
  EXPECT_TRUE(fired.empty());
  runShowFrameEvents(1.25, 0.75);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_DOUBLE_EQ(fired[0], 1.25);
  runShowFrameEvents(2.0, 0.75);
  EXPECT_EQ(fired.size(), 1u) << "a one-shot event fires once";
}

TEST(ShowFrameEvents, LinesTakeTheCamerasUpAxisOnceAfter107Seconds) {
  initShowScenes();  // without a display the inits fail, but the slots are set
  auto* overlay = dynamic_cast<TextOverlayScene*>(showScenes[SceneId::TextOverlay]);
  ASSERT_TRUE(overlay);
  camera.world.setColumn(1, Vec4(0.1f, 0.9f, 0.2f, 0));
  runShowFrameEvents(107.0, 0.02);
  EXPECT_FALSE(overlay->fixedDirectionOn);
  runShowFrameEvents(107.02, 0.02);
  ASSERT_TRUE(overlay->fixedDirectionOn);
  EXPECT_EQ(overlay->fixedDirection.y, 0.9f);
  camera.world.setColumn(1, Vec4(0, 1, 0, 0));
  runShowFrameEvents(130.0, 22.98);
  EXPECT_EQ(overlay->fixedDirection.y, 0.9f) << "taken once only";
}

}  // namespace
