// The lockstep host and renderer around the show's frame loop.
#include "capture/lockstep_capture.h"

#include <vector>

#include "capture/capture_output.h"
#include "capture/capture_progress.h"
#include "content/frame_state.h"
#include "frame/frame_loop.h"
#include "frame/show_entry.h"
#include "frame/show_hooks.h"
#include "render/frame_capture.h"
#include "render/render_target.h"

namespace {

// One object is both the loop's host (clock, events, swap) and its renderer,
// because both sides follow the same frame's work.
class LockstepCapture : public FrameHost, public FrameRenderer {
 public:
  LockstepCapture(const CapturePlan& plan, FrameSink& sink, RenderTarget& window,
                  CaptureProgress* progress, CaptureTimes* times)
      : plan_(plan),
        schedule_(plan),
        sink_(sink),
        window_(window),
        progress_(progress),
        times_(*times) {
    audio_.resize(2 * static_cast<size_t>(samplesInFrame(0, plan.fps) + 1));
  }

  bool failed() const { return failed_; }

  // --- FrameHost ---
  PumpResult pumpOneEvent() override {
    if (failed_ || schedule_.done(frame_)) return PumpResult::Quit;
    work_ = schedule_.work(frame_);
    frameStart_ = monotonicSeconds();
    return PumpResult::None;
  }
  uint32_t milliseconds() override { return static_cast<uint32_t>(timerSeconds() * 1000.0); }
  double timerSeconds() override { return frameTime(frame_, plan_.fps); }
  void swapBuffers() override {
    const double end = monotonicSeconds();
    (drawing() ? times_.draw : times_.advance) += end - frameStart_ - frameSound_;
    ++times_.framesRun;
    if (drawing()) ++times_.framesDrawn;
    if (work_ == FrameWork::Write) writeFrame(end);
    ++frame_;
  }

  // --- FrameRenderer ---
  void beginFrame() override {
    if (drawing()) showFrameRenderer().beginFrame();
  }
  void drawFrame(double t, double dt) override {
    renderSound();
    if (drawing())
      showFrameRenderer().drawFrame(t, dt);
    else
      advanceShowFrame(t, dt);
  }
  void endFrame() override {
    if (!drawing()) return;
    showFrameRenderer().endFrame();
    const int y = (displayConfig.windowHeight - displayConfig.targetHeight) / 2;
    captureTargetRegion(window_, 0, y, displayConfig.targetWidth, displayConfig.targetHeight,
                        &image_);
    // The window shows no alpha; the stills should not either.
    for (size_t i = 3; i < image_.rgba.size(); i += 4) image_.rgba[i] = 255;
  }

 private:
  bool drawing() const { return work_ != FrameWork::Advance; }

  // The frame's share of the soundtrack, before the frame samples the levels.
  void renderSound() {
    const double start = monotonicSeconds();
    audioFrames_ = samplesInFrame(frame_, plan_.fps);
    renderShowSound(audio_.data(), audioFrames_);
    frameSound_ = monotonicSeconds() - start;
    times_.sound += frameSound_;
  }

  void writeFrame(double start) {
    CapturedFrame f;
    f.frame = frame_;
    f.image = &image_;
    f.audio = audio_.data();
    f.audioFrames = audioFrames_;
    failed_ = !sink_.write(f);
    times_.write += monotonicSeconds() - start;
    ++times_.framesWritten;
    if (progress_) progress_->written();
  }

  const CapturePlan& plan_;
  FrameSchedule schedule_;
  FrameSink& sink_;
  RenderTarget& window_;
  CaptureProgress* progress_;
  CaptureTimes& times_;
  uint32_t frame_ = 0;
  FrameWork work_ = FrameWork::Advance;
  double frameStart_ = 0;
  double frameSound_ = 0;
  std::vector<int16_t> audio_;
  int audioFrames_ = 0;
  CapturedImage image_;
  bool failed_ = false;
};

}  // namespace

int capturedWidth() {
  return displayConfig.targetWidth;
}
int capturedHeight() {
  return displayConfig.targetHeight;
}

bool runLockstepCapture(const CapturePlan& plan, FrameSink& sink, CaptureProgress* progress,
                        CaptureTimes* times, std::string* error) {
  RenderTarget* window = createColorTarget(static_cast<uint16_t>(displayConfig.windowWidth),
                                           static_cast<uint16_t>(displayConfig.windowHeight));
  if (!window) {
    *error = "cannot create the off-screen image to read the frames from";
    return false;
  }
  setWindowFramebuffer(window->drawFramebuffer);
  unbindTarget(window);
  LockstepCapture capture(plan, sink, *window, progress, times);
  ShowClock clock;
  beginShow(clock, capture.timerSeconds());
  runFrameLoop(capture, capture, clock, runShowFrameEvents);
  setWindowFramebuffer(0);
  unbindTarget(window);
  destroyTarget(window);
  delete window;
  if (capture.failed()) {
    *error = sink.error();
    return false;
  }
  return true;
}
