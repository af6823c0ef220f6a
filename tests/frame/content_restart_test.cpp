// The show record made anew from changed content, as the live show's reload
// makes it: a camera path changed in the table moves the camera, and with
// the shipped path back the picture is the first one again; programs
// forgotten and built again draw the same picture.
#include "frame/show_restart.h"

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
#include "render/shader_reload.h"

namespace {

// A clock that stands still: the run-through is driven by its frame count.
class StillHost : public FrameHost {
 public:
  PumpResult pumpOneEvent() override { return PumpResult::None; }
  uint32_t milliseconds() override { return 0; }
  void swapBuffers() override {}
};

class ContentRestart : public ::testing::Test {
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
    owned_.reset();
    setWindowFramebuffer(0);
    endShow();
  }

  // A record made anew, as the reload makes it after a change.
  static void restart() {
    owned_.reset();
    owned_ = restartShow();
    ASSERT_NE(owned_, nullptr);
    show_ = owned_.get();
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
  static std::unique_ptr<Show> owned_;
  static RenderTarget* window_;
};
Show* ContentRestart::show_ = nullptr;
std::unique_ptr<Show> ContentRestart::owned_;
RenderTarget* ContentRestart::window_ = nullptr;

constexpr double kMoment = 2.5;  // the tree fades in (treecam2)

TEST_F(ContentRestart, ProgramsBuiltAgainDrawTheSamePicture) {
  const CapturedImage first = frameAt(kMoment);
  const std::vector<BuiltProgram> old = forgetShowPrograms();
  restart();
  deleteShowPrograms(old);
  const CapturedImage again = frameAt(kMoment);
  ASSERT_EQ(first.rgba.size(), again.rgba.size());
  EXPECT_TRUE(first.rgba == again.rgba) << "the rebuilt show ran differently";
}

TEST_F(ContentRestart, AChangedCameraPathMovesTheCamera) {
  uint32_t size = 0;
  const unsigned char* bytes = findFile("treecam2.anm", &size);
  ASSERT_NE(bytes, nullptr);
  const std::vector<unsigned char> shipped(bytes, bytes + size);
  const CapturedImage before = frameAt(kMoment);

  std::vector<unsigned char> anm;
  std::string error;
  ASSERT_TRUE(compilePathSource("0 0 300 -600\n100 0 300 -601\n", "far.txt", &anm, &error))
      << error;
  ASSERT_TRUE(storeFile("treecam2.anm", anm.data(), static_cast<uint32_t>(anm.size())));
  restart();
  const CapturedImage moved = frameAt(kMoment);
  EXPECT_FALSE(before.rgba == moved.rgba) << "the camera did not move";

  storeFile("treecam2.anm", shipped.data(), static_cast<uint32_t>(shipped.size()));
  restart();
  EXPECT_TRUE(frameAt(kMoment).rgba == before.rgba) << "back on the shipped path";
}

}  // namespace
