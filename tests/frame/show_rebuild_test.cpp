// The show built again in the same process: run to a moment it gives the
// picture the first build gave there, and a camera path changed in the table
// before the rebuild moves the camera.
#include "frame/show_rebuild.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/resource_archive.h"
#include "content/path_source.h"
#include "frame/show_entry.h"
#include "frame/show_hooks.h"
#include "frame/show_seek.h"
#include "render/frame_capture.h"
#include "render/render_target.h"

namespace {

// A clock that stands still: the run-through is driven by its frame count.
class StillHost : public FrameHost {
 public:
  PumpResult pumpOneEvent() override { return PumpResult::None; }
  uint32_t milliseconds() override { return 0; }
  void swapBuffers() override {}
};

class ShowRebuild : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    show_ = new Show;
    ASSERT_EQ(startShow(*show_, ShowMode::Offline), 0);
    const DisplayConfig& c = show_->stage.frame.config;
    window_ = createColorTarget(static_cast<uint16_t>(c.windowWidth),
                                static_cast<uint16_t>(c.windowHeight));
    ASSERT_NE(window_, nullptr);
    setWindowFramebuffer(window_->drawFramebuffer);
  }
  static void TearDownTestSuite() {
    setWindowFramebuffer(0);
    endShow();
  }

  // The show run to `seconds` and the next frame drawn and read back.
  static CapturedImage frameAt(double seconds) {
    StillHost host;
    ShowClock clock;
    EXPECT_TRUE(beginShowAt(*show_, host, clock, seconds));
    advanceShowClockSeconds(clock, seconds + 1.0 / kSeekFps);
    runShowFrameEvents(*show_, clock.showTime, clock.frameDelta);
    ShowRenderer renderer(*show_);
    renderer.beginFrame();
    renderer.drawFrame(clock.showTime, clock.frameDelta);
    renderer.endFrame();
    const DisplayConfig& c = show_->stage.frame.config;
    CapturedImage image;
    captureTargetRegion(*window_, 0, (c.windowHeight - c.targetHeight) / 2, c.targetWidth,
                        c.targetHeight, &image);
    return image;
  }

  static Show* show_;
  static RenderTarget* window_;
};
Show* ShowRebuild::show_ = nullptr;
RenderTarget* ShowRebuild::window_ = nullptr;

constexpr double kMoment = 4.0;  // the tree fades in (treecam2)

TEST_F(ShowRebuild, ARebuiltShowGivesTheSamePictureAsTheFirstBuild) {
  const CapturedImage first = frameAt(kMoment);
  ASSERT_EQ(rebuildShow(*show_), 0);
  const CapturedImage again = frameAt(kMoment);
  ASSERT_EQ(first.rgba.size(), again.rgba.size());
  EXPECT_TRUE(first.rgba == again.rgba) << "the rebuilt show ran differently";
}

TEST_F(ShowRebuild, AChangedCameraPathMovesTheCamera) {
  uint32_t size = 0;
  const unsigned char* bytes = findFile("treecam2.anm", &size);
  ASSERT_NE(bytes, nullptr);
  const std::vector<unsigned char> shipped(bytes, bytes + size);
  ASSERT_EQ(rebuildShow(*show_), 0);
  const CapturedImage before = frameAt(kMoment);

  std::vector<unsigned char> anm;
  std::string error;
  ASSERT_TRUE(compilePathSource("0 0 300 -600\n100 0 300 -601\n", "far.txt", &anm, &error))
      << error;
  ASSERT_TRUE(storeFile("treecam2.anm", anm.data(), static_cast<uint32_t>(anm.size())));
  ASSERT_EQ(rebuildShow(*show_), 0);
  const CapturedImage moved = frameAt(kMoment);
  EXPECT_FALSE(before.rgba == moved.rgba) << "the camera did not move";

  storeFile("treecam2.anm", shipped.data(), static_cast<uint32_t>(shipped.size()));
  ASSERT_EQ(rebuildShow(*show_), 0);
  EXPECT_TRUE(frameAt(kMoment).rgba == before.rgba) << "back on the shipped path";
}

}  // namespace
