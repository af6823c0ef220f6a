// show_frame: per-frame cost of the show at chosen moments, stage by stage,
// against the floor of the same frame.
//
// The show starts as the capture starts it (hidden window, fixed seeds, no
// sound thread) and is advanced in lockstep at 60 fps without drawing to
// each moment; then `--frames N` frames (default 20) are drawn and measured:
//   cpu:   the main thread's CPU time for the timeline, the frame's share of
//          the soundtrack (735 samples), the level sampling and every
//          scene's update (physics, vertex arrays);
//   stage: the wall time of each frame stage (shadow, eye distance,
//          velocity, depth pre-pass, colour, overlay, compose), each between
//          two glFinish, and where the driver has pipeline statistics
//          queries its primitives submitted, primitives rasterised (leaving
//          the clipper) and fragment shader invocations;
//   floor: the same number of frames of FrameFloor (frame_floor.h) drawn
//          right after with the moment's figures: the same targets, stages,
//          primitive and fragment counts with trivial shaders.
// llvmpipe renders on its own threads; LP_NUM_THREADS sets how many.
// Run it under Xvfb:
//   Xvfb :52 -screen 0 800x600x24 & DISPLAY=:52 build/bin/show_frame [--frames N] [T1 T2 ...]
// A table per moment; the last line is the ratio show / floor at the moment
// with the longest frame, named in it.
#include <GL/gl.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/frame/frame_floor.h"
#include "bench/frame/pass_meter.h"
#include "content/frame_state.h"
#include "frame/show_entry.h"
#include "frame/show_hooks.h"
#include "render/render_target.h"

namespace {

constexpr int kFps = 60;
constexpr int kSamplesPerFrame = 44100 / kFps;
// Floor frames drawn to match its fragment counts to the show's (the first
// is also its warm-up).
constexpr int kCalibrationRounds = 3;

double seconds(clockid_t clock) {
  timespec ts;
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

void printLoad(const char* when) {
  double one = 0, five = 0, fifteen = 0;
  FILE* f = std::fopen("/proc/loadavg", "r");
  if (f && std::fscanf(f, "%lf %lf %lf", &one, &five, &fifteen) == 3)
    std::printf("load average %s: %.2f %.2f %.2f\n", when, one, five, fifteen);
  if (f) std::fclose(f);
}

struct Moment {
  double at = 0;
  double cpu = 0;  // ms per frame
  FrameFigures show;
  FrameFigures floor;
  double ratio() const { return show.totalMs() / floor.totalMs(); }
};

class Stepper {
 public:
  explicit Stepper(Show& show) : show_(show), pcm_(2 * kSamplesPerFrame) {
    startShowClockSeconds(clock_, 0.0);
  }

  uint32_t frame() const { return frame_; }

  // One frame; a drawn one adds its CPU time to *cpuMs when it is given.
  void step(bool draw, double* cpuMs) {
    advanceShowClockSeconds(clock_, static_cast<double>(frame_) / kFps);
    const double t = clock_.showTime, dt = clock_.frameDelta;
    const double cpu0 = seconds(CLOCK_THREAD_CPUTIME_ID);
    runShowFrameEvents(show_, t, dt);
    renderShowSound(pcm_.data(), kSamplesPerFrame);
    double cpu = seconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
    if (!draw) {
      advanceShowFrame(show_, t, dt);
    } else {
      beginShowFrame();
      renderShowPasses(show_.stage, t, dt);
      const double cpu1 = seconds(CLOCK_THREAD_CPUTIME_ID);
      advanceShowScenes(show_, t, dt);
      cpu += seconds(CLOCK_THREAD_CPUTIME_ID) - cpu1;
      composeShowFrame(show_.stage);
      endShowFrame();
      glFinish();
      if (cpuMs) *cpuMs += cpu * 1e3;
    }
    ++frame_;
  }

 private:
  Show& show_;
  ShowClock clock_;
  uint32_t frame_ = 0;
  std::vector<int16_t> pcm_;
};

void printMoment(const Moment& m, bool statistics) {
  std::printf("at %.1f s: cpu %.2f ms; frame %.1f ms, floor %.1f ms, show / floor %.2f\n", m.at,
              m.cpu, m.show.totalMs(), m.floor.totalMs(), m.ratio());
  std::printf("  %-15s %9s %9s %6s", "stage", "show ms", "floor ms", "share");
  if (statistics)
    std::printf(" %11s %11s %11s %11s", "primitives", "rasterised", "fragments", "floor frags");
  std::printf("\n");
  for (int i = 0; i < kFrameStageCount; ++i) {
    const StageFigures& s = m.show.stage[i];
    if (!s.ran) continue;
    std::printf("  %-15s %9.1f %9.1f %5.1f%%", frameStageName(static_cast<FrameStage>(i)), s.ms,
                m.floor.stage[i].ms, 100.0 * s.ms / m.show.totalMs());
    if (statistics)
      std::printf(" %11.0f %11.0f %11.0f %11.0f", s.primitives, s.rasterised, s.fragments,
                  m.floor.stage[i].fragments);
    std::printf("\n");
  }
  std::fflush(stdout);
}

// Every moment drawn and measured with its floor. The meter's queries and
// the floor's targets are GL objects, so they go before the context does.
bool measureMoments(Show& show, const std::vector<double>& times, int frames, RenderTarget* window,
                    std::vector<Moment>* moments) {
  PassMeter meter;
  if (!meter.hasStatistics())
    std::printf("no pipeline statistics queries: the floor draws each stage's frame time only\n");
  FrameFloor floor(show.stage.frame.config);
  if (!floor.ready()) {
    std::fprintf(stderr, "show_frame: cannot make the floor's targets or programs\n");
    return false;
  }

  Stepper stepper(show);
  for (double at : times) {
    const auto first = static_cast<uint32_t>(std::llround(at * kFps));
    if (first < stepper.frame()) continue;  // inside the previous moment's frames
    // Frames before it advance; the one right before is drawn so that the
    // previous-frame values of the passes are as in an unbroken run.
    while (stepper.frame() + 1 < first) stepper.step(false, nullptr);
    if (stepper.frame() < first) stepper.step(true, nullptr);
    Moment m;
    m.at = at;
    meter.reset();
    setPassProbe(&meter);
    for (int i = 0; i < frames; ++i) {
      stepper.step(true, &m.cpu);
      meter.frameDone();
    }
    setPassProbe(nullptr);
    m.cpu /= frames;
    m.show = meter.figures();

    floor.prepare(m.show);
    for (int round = 0; round < kCalibrationRounds; ++round) {
      meter.reset();
      floor.drawFrame(meter);
      meter.frameDone();
      floor.calibrate(m.show, meter.figures());
    }
    meter.reset();
    for (int i = 0; i < frames; ++i) {
      floor.drawFrame(meter);
      meter.frameDone();
    }
    m.floor = meter.figures();
    unbindTarget(window);
    printMoment(m, meter.hasStatistics());
    moments->push_back(m);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 20;
  std::vector<double> times;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
      frames = std::max(1, std::atoi(argv[++i]));
    else
      times.push_back(std::atof(argv[i]));
  }
  if (times.empty()) times = {20, 46, 60, 70, 105, 132};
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

  std::printf("renderer: %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("LP_NUM_THREADS: %s; %d frames per moment\n", threads ? threads : "(unset)", frames);
  printLoad("at the start");
  std::vector<Moment> moments;
  if (!measureMoments(*show, times, frames, window, &moments)) {
    endShow();
    return 1;
  }
  printLoad("at the end");
  setWindowFramebuffer(0);
  endShow();
  if (moments.empty()) return 1;
  const Moment& heaviest = *std::max_element(
      moments.begin(), moments.end(),
      [](const Moment& a, const Moment& b) { return a.show.totalMs() < b.show.totalMs(); });
  const Moment& busiest =
      *std::max_element(moments.begin(), moments.end(),
                        [](const Moment& a, const Moment& b) { return a.cpu < b.cpu; });
  std::printf("most cpu: %.2f ms per frame at %.1f s\n", busiest.cpu, busiest.at);
  std::printf("show / floor at the heaviest moment (%.1f s, %.1f ms): %.2f\n", heaviest.at,
              heaviest.show.totalMs(), heaviest.ratio());
  return 0;
}
