// show_frame: per-frame cost of the show at chosen moments, split into our
// own CPU work and the GL time.
//
// The show starts as the capture starts it (hidden window, fixed seeds, no
// sound thread) and is advanced in lockstep at 60 fps without drawing to
// each moment; then 120 frames are drawn and measured one by one:
//   cpu: the main thread's CPU time for the timeline, the frame's share of
//        the soundtrack (735 samples), the level sampling and every scene's
//        update (physics, vertex arrays);
//   gl:  the wall time of the passes and of the composition, each up to
//        glFinish (llvmpipe renders on its own threads; LP_NUM_THREADS sets
//        how many).
// Run it under Xvfb:
//   Xvfb :52 -screen 0 800x600x24 & DISPLAY=:52 build/bin/show_frame [T1 T2 ...]
// One line per moment; the last line is `cpu ms per frame: N` for the
// moment with the most CPU work, named in the line before it.
#include <GL/gl.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "content/frame_state.h"
#include "frame/show_entry.h"
#include "frame/show_hooks.h"
#include "render/render_target.h"

namespace {

constexpr int kFps = 60;
constexpr int kMeasuredFrames = 120;
constexpr int kSamplesPerFrame = 44100 / kFps;

double seconds(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

struct Moment {
  double at = 0;
  double cpu = 0;  // ms per frame
  double gl = 0;
};

class Stepper {
 public:
  explicit Stepper(Show& show) : show_(show), pcm_(2 * kSamplesPerFrame) {
    startShowClockSeconds(clock_, 0.0);
  }

  uint32_t frame() const { return frame_; }

  // One frame; drawn ones are timed into *m when it is given.
  void step(bool draw, Moment* m) {
    advanceShowClockSeconds(clock_, static_cast<double>(frame_) / kFps);
    const double t = clock_.showTime, dt = clock_.frameDelta;
    const double cpu0 = seconds(CLOCK_THREAD_CPUTIME_ID);
    runShowFrameEvents(show_, t, dt);
    renderShowSound(pcm_.data(), kSamplesPerFrame);
    double cpu = seconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
    if (!draw) {
      advanceShowFrame(show_, t, dt);
    } else {
      double gl0 = seconds(CLOCK_MONOTONIC);
      beginShowFrame();
      renderShowPasses(show_.stage, t, dt);
      glFinish();
      double gl = seconds(CLOCK_MONOTONIC) - gl0;
      const double cpu1 = seconds(CLOCK_THREAD_CPUTIME_ID);
      advanceShowScenes(show_, t, dt);
      cpu += seconds(CLOCK_THREAD_CPUTIME_ID) - cpu1;
      gl0 = seconds(CLOCK_MONOTONIC);
      composeShowFrame(show_.stage);
      endShowFrame();
      glFinish();
      gl += seconds(CLOCK_MONOTONIC) - gl0;
      if (m) {
        m->cpu += cpu * 1e3 / kMeasuredFrames;
        m->gl += gl * 1e3 / kMeasuredFrames;
      }
    }
    ++frame_;
  }

 private:
  Show& show_;
  ShowClock clock_;
  uint32_t frame_ = 0;
  std::vector<int16_t> pcm_;
};

}  // namespace

int main(int argc, char** argv) {
  std::vector<double> times;
  for (int i = 1; i < argc; ++i) times.push_back(std::atof(argv[i]));
  if (times.empty()) times = {20, 47, 55, 65, 80, 95, 110, 120, 135, 149};
  std::sort(times.begin(), times.end());

  Show* show = &shippedShow();
  if (startShow(*show, ShowMode::Offline) != 0) {
    endShow();
    return 1;
  }
  const DisplayConfig& config = show->stage.frame.config;
  RenderTarget* window = createColorTarget(static_cast<uint16_t>(config.windowWidth),
                                           static_cast<uint16_t>(config.windowHeight));
  if (!window) return 1;
  setWindowFramebuffer(window->drawFramebuffer);
  unbindTarget(window);
  ShowClock unused;
  beginShow(*show, unused, 0.0);

  Stepper stepper(*show);
  std::vector<Moment> moments;
  for (double at : times) {
    const auto first = static_cast<uint32_t>(std::llround(at * kFps));
    if (first < stepper.frame()) continue;  // inside the previous moment's frames
    // Frames before it advance; the one right before is drawn so that the
    // previous-frame values of the passes are as in an unbroken run.
    while (stepper.frame() + 1 < first) stepper.step(false, nullptr);
    if (stepper.frame() < first) stepper.step(true, nullptr);
    Moment m;
    m.at = at;
    for (int i = 0; i < kMeasuredFrames; ++i) stepper.step(true, &m);
    std::printf("at %.1f s: cpu %.2f ms, gl %.2f ms per frame\n", at, m.cpu, m.gl);
    std::fflush(stdout);
    moments.push_back(m);
  }
  setWindowFramebuffer(0);
  endShow();
  if (moments.empty()) return 1;
  const Moment& heaviest =
      *std::max_element(moments.begin(), moments.end(),
                        [](const Moment& a, const Moment& b) { return a.cpu < b.cpu; });
  std::printf("heaviest: %.1f s (gl there %.2f ms per frame)\n", heaviest.at, heaviest.gl);
  std::printf("cpu ms per frame: %.2f\n", heaviest.cpu);
  return 0;
}
