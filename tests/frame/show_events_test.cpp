// The show's per-frame events: the frame loop runs the show's timeline with
// each frame's time, so events fire on the first frame at or after their start.
#include <gtest/gtest.h>

#include <vector>

#include "frame/show_hooks.h"
#include "base/timeline.h"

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

}  // namespace
