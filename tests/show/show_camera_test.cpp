// The show's camera flown through the whole show at 30 frames per second by
// the script's own switch events: it stays clear of the floor and of the
// tori's bodies, never looks straight up or down, and only jumps at cuts. A
// mistyped key in one of the path files shows up here as a frame inside the
// geometry or as a leap.
#include <gtest/gtest.h>

#include <cmath>

#include "base/resource_archive.h"
#include "base/timeline.h"
#include "content/camera_setup.h"
#include "data/embedded.h"
#include "show/show_script.h"

namespace {

constexpr double kStep = 1.0 / 30.0;
constexpr double kShowEnd = 156.0;
constexpr float kFloorY = -20.0f;
// Show times of the script's camera cuts (the time offset is -0.58).
constexpr double kCuts[] = {43.92, 46.42, 48.42, 88.0};

// The ten tori: x = 300 - 60 i, axis along x at height 170, from the blend
// onto them until they burst. Swelling, a tube reaches from 28 to 158 units
// off the axis and 20 units either side of its plane.
constexpr double kToriFrom = 53.0, kToriUntil = 104.1;
constexpr float kTorusAxisY = 170.0f;
constexpr float kTubeHalfWidth = 20.0f, kHoleRadius = 25.0f, kOuterRadius = 160.0f;

bool nearCut(double t) {
  for (double cut : kCuts)
    if (std::fabs(t - cut) < kStep * 1.5) return true;
  return false;
}

// Where the eye is inside a torus body, or -1.
int torusHit(const Vec4& eye) {
  for (int i = 0; i < 10; ++i) {
    if (std::fabs(eye.x - (300.0f - 60.0f * i)) >= kTubeHalfWidth) continue;
    const float r = std::hypot(eye.y - kTorusAxisY, eye.z);
    if (r > kHoleRadius && r < kOuterRadius) return i;
  }
  return -1;
}

TEST(ShowCamera, StaysClearAndSteadyThroughTheWholeShow) {
  mountSizedArchive(pathArchive.bytes, pathArchive.size);
  ASSERT_EQ(setupCameraPaths(), 0);
  Timeline timeline;
  ShowCast cast;
  cast.timeline = &timeline;
  cast.eye = &eyeSwitcher;
  cast.aim = &aimSwitcher;
  runShowScript(cast);

  Vec4 eye, aim, lastEye;
  for (double t = 0.0; t <= kShowEnd; t += kStep) {
    timeline.run(t, kStep);
    evaluateCamera(t, kStep, &eye, &aim);
    SCOPED_TRACE(::testing::Message()
                 << "t " << t << " eye (" << eye.x << ", " << eye.y << ", " << eye.z << ") aim ("
                 << aim.x << ", " << aim.y << ", " << aim.z << ")");
    ASSERT_GT(eye.y, kFloorY + 5.0f) << "at or under the floor";
    if (t > kToriFrom && t < kToriUntil) {
      ASSERT_EQ(torusHit(eye), -1) << "inside a torus";
    }
    // The look-at needs a horizontal part of the view direction.
    const float dx = aim.x - eye.x, dy = aim.y - eye.y, dz = aim.z - eye.z;
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    ASSERT_GT(length, 50.0f) << "aim on the eye";
    ASSERT_GT(std::hypot(dx, dz), 0.05f * length) << "looking straight up or down";
    if (t > kStep && !nearCut(t)) {
      const float moved = std::sqrt((eye.x - lastEye.x) * (eye.x - lastEye.x) +
                                    (eye.y - lastEye.y) * (eye.y - lastEye.y) +
                                    (eye.z - lastEye.z) * (eye.z - lastEye.z));
      ASSERT_LT(moved / kStep, 350.0f) << "a leap between frames";
    }
    lastEye = eye;
  }
}

}  // namespace
