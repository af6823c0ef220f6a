// The show's per-frame events: the frame loop runs the show's timeline with
// each frame's time, so events fire on the first frame at or after their start.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/timeline.h"
#include "render/camera.h"
#include "show/show.h"

namespace {

std::vector<double> fired;

int recordTime(double time, double, uintptr_t, uintptr_t, uintptr_t, uintptr_t) {
  fired.push_back(time);
  return 0;
}

TEST(ShowFrameEvents, RunTheShowTimelineWithTheFramesTime) {
  auto show = std::make_unique<Show>();
  show->timeline.add(recordTime, 0, 0, 0, 0, 0, 1.0, 0.0, 0.0);
  runShowFrameEvents(*show, 0.5, 0.5);
  EXPECT_TRUE(fired.empty());
  runShowFrameEvents(*show, 1.25, 0.75);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_DOUBLE_EQ(fired[0], 1.25);
  runShowFrameEvents(*show, 2.0, 0.75);
  EXPECT_EQ(fired.size(), 1u) << "a one-shot event fires once";
}

TEST(ShowFrameEvents, LinesTakeTheCamerasUpAxisOnceAfter107Seconds) {
  auto show = std::make_unique<Show>();
  const TextOverlayScene* overlay = &show->textOverlay;
  camera.world.setColumn(1, Vec4(0.1f, 0.9f, 0.2f, 0));
  runShowFrameEvents(*show, 107.0, 0.02);
  EXPECT_EQ(overlay->fixedDirection(), nullptr);
  runShowFrameEvents(*show, 107.02, 0.02);
  ASSERT_NE(overlay->fixedDirection(), nullptr);
  EXPECT_EQ(overlay->fixedDirection()->y, 0.9f);
  camera.world.setColumn(1, Vec4(0, 1, 0, 0));
  runShowFrameEvents(*show, 130.0, 22.98);
  EXPECT_EQ(overlay->fixedDirection()->y, 0.9f) << "taken once only";
}

}  // namespace
