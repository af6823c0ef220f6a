// The lockstep host and renderer around the show's frame loop.
#include "capture/lockstep_capture.h"

#include <vector>

#include "capture/capture_output.h"
#include "capture/capture_progress.h"
#include "content/frame_state.h"
#include "content/picture_size.h"
#include "frame/frame_loop.h"
#include "frame/show_entry.h"
#include "frame/show_hooks.h"
#include "render/frame_capture.h"
#include "render/pixel_readback.h"
#include "render/render_target.h"

namespace {

// One object is both the loop's host (clock, events, swap) and its renderer,
// because both sides follow the same frame's work.
class LockstepCapture : public FrameHost, public FrameRenderer {
 public:
  LockstepCapture(Show& show, const CapturePlan& plan, FrameSink& sink, RenderTarget& window,
                  CaptureProgress* progress, CaptureTimes* times)
      : show_(show),
        renderer_(show),
        plan_(plan),
        schedule_(plan),
        sink_(sink),
        window_(window),
        progress_(progress),
        times_(*times) {
    const size_t samples = 2 * static_cast<size_t>(samplesInFrame(0, plan.fps) + 1);
    audio_.resize(samples);
    for (Pending& p : pending_) p.audio.resize(samples);
  }

  bool failed() const { return failed_; }
  // The failure was reading a frame back, not the sink.
  bool readFailed() const { return readError_; }

  // Writes the frames whose read-backs are still queued.
  void flush() {
    while (readback_.queued() > 0 && !failed_) writeOldest();
  }

  // --- FrameHost ---
  PumpResult pumpOneEvent() override {
    if (schedule_.done(frame_)) flush();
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
    // The read just queued overlaps the next frame; the one before it is
    // written now (waiting for it only if it is still being drawn).
    if (readback_.queued() == PixelReadback::kBuffers) writeOldest();
    ++frame_;
  }

  // --- FrameRenderer ---
  void beginFrame() override {
    if (drawing()) renderer_.beginFrame();
  }
  void drawFrame(double t, double dt) override {
    renderSound();
    if (drawing())
      renderer_.drawFrame(t, dt);
    else
      advanceShowFrame(show_, t, dt);
  }
  void endFrame() override {
    if (!drawing()) return;
    renderer_.endFrame();
    if (work_ != FrameWork::Write) return;
    const DisplayConfig& c = show_.stage.frame.config;
    const int y = (c.windowHeight - c.targetHeight) / 2;
    Pending& p = pending_[(oldest_ + readback_.queued()) % PixelReadback::kBuffers];
    p.frame = frame_;
    p.audio.swap(audio_);
    p.audioFrames = audioFrames_;
    readback_.start(window_, 0, y, c.targetWidth, c.targetHeight);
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

  // The oldest queued read-back, with the sound of its frame, to the sink.
  void writeOldest() {
    const double start = monotonicSeconds();
    Pending& p = pending_[oldest_];
    oldest_ = (oldest_ + 1) % PixelReadback::kBuffers;
    if (!readback_.finish(&image_)) {
      failed_ = true;
      readError_ = true;
      return;
    }
    // The window shows no alpha; the stills should not either.
    for (size_t i = 3; i < image_.rgba.size(); i += 4) image_.rgba[i] = 255;
    CapturedFrame f;
    f.frame = p.frame;
    f.image = &image_;
    f.audio = p.audio.data();
    f.audioFrames = p.audioFrames;
    failed_ = !sink_.write(f);
    times_.write += monotonicSeconds() - start;
    ++times_.framesWritten;
    if (progress_) progress_->written();
  }

  Show& show_;
  ShowRenderer renderer_;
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
  // A written frame whose read-back is queued: its number and its sound.
  struct Pending {
    uint32_t frame = 0;
    std::vector<int16_t> audio;
    int audioFrames = 0;
  };
  std::vector<int16_t> audio_;  // this frame's sound, swapped into its Pending
  int audioFrames_ = 0;
  PixelReadback readback_;
  Pending pending_[PixelReadback::kBuffers];
  int oldest_ = 0;
  CapturedImage image_;
  bool failed_ = false;
  bool readError_ = false;
};

}  // namespace

void prepareCaptureShow(Show& show, const CapturePlan& plan) {
  layOutLetterboxed(plan.picture, &show.stage.frame.config);
}

bool runLockstepCapture(Show& show, const CapturePlan& plan, FrameSink& sink,
                        CaptureProgress* progress, CaptureTimes* times, std::string* error) {
  const DisplayConfig& c = show.stage.frame.config;
  RenderTarget* window = createColorTarget(static_cast<uint16_t>(c.windowWidth),
                                           static_cast<uint16_t>(c.windowHeight));
  if (!window) {
    *error = "cannot create the off-screen image to read the frames from";
    return false;
  }
  setWindowFramebuffer(window->drawFramebuffer);
  unbindTarget(window);
  LockstepCapture capture(show, plan, sink, *window, progress, times);
  ShowClock clock;
  beginShow(show, clock, capture.timerSeconds());
  ShowEvents events(show);
  runFrameLoop(capture, capture, clock, &events);
  capture.flush();  // the loop may also end at the show's end
  setWindowFramebuffer(0);
  unbindTarget(window);
  destroyTarget(window);
  delete window;
  if (capture.failed()) {
    *error = capture.readFailed() ? "cannot read a frame back from the GL" : sink.error();
    return false;
  }
  return true;
}

int captureInThisProcess(const CapturePlan& plan, FrameSink& sink, CaptureProgress* progress,
                         CaptureTimes* times, std::string* error) {
  Show& show = shippedShow();
  prepareCaptureShow(show, plan);
  if (startShow(show, ShowMode::Offline) != 0) {
    endShow();
    return 1;
  }
  const bool ok = runLockstepCapture(show, plan, sink, progress, times, error);
  endShow();
  return ok ? 0 : 2;
}
