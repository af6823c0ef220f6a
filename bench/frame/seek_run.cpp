// seek_run: how fast the live show runs through to a late start.
//
// `vantobel --start T` runs the show from 0 to T at 60 fps without drawing
// (beginShowAt) before it shows anything; this times that run-through on
// the show started as the capture starts it (hidden window, fixed seeds, no
// sound thread). With --parts it runs the same frames step by step instead
// and times each step (then the steps do not overlap):
//   sound:  the wait for the levels after the frame's share of the song
//           (735 samples), which a thread of their own renders ahead;
//   events: the timeline and the one-shot hand-overs;
//   scenes: the scene camera, the level sampling and every scene's update
//           (box physics, vertex arrays).
// Run it under Xvfb:
//   Xvfb :52 -screen 0 800x600x24 & DISPLAY=:52 build/bin/seek_run [T] [--parts]
// T defaults to 150 s. The last line is `no-draw frames per second: N`.
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/show_entry.h"
#include "frame/show_hooks.h"
#include "frame/show_seek.h"

namespace {

double monotonic() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

// The run-through reads the timer only once, at its end.
class WallHost : public FrameHost {
 public:
  PumpResult pumpOneEvent() override { return PumpResult::None; }
  uint32_t milliseconds() override { return static_cast<uint32_t>(timerSeconds() * 1000.0); }
  double timerSeconds() override { return monotonic(); }
  void swapBuffers() override {}
};

struct Parts {
  double sound = 0, events = 0, scenes = 0;  // seconds in all
};

// The steps of the run-through one by one, each timed; `sound` is the wait
// for the song's levels (rendered ahead on a thread of their own).
Parts timeParts(uint32_t frames) {
  Parts parts;
  ShowClock clock;
  startShowClockSeconds(clock, 0.0);
  beginShowSoundSeek(frames, kSeekFps);
  for (uint32_t n = 0; n < frames; ++n) {
    advanceShowClockSeconds(clock, static_cast<double>(n) / kSeekFps);
    const double t0 = monotonic();
    runShowFrameEvents(clock.showTime, clock.frameDelta);
    const double t1 = monotonic();
    seekShowSoundTo(n);
    const double t2 = monotonic();
    advanceShowFrame(clock.showTime, clock.frameDelta);
    const double t3 = monotonic();
    parts.events += t1 - t0;
    parts.sound += t2 - t1;
    parts.scenes += t3 - t2;
  }
  endShowSoundSeek();
  return parts;
}

}  // namespace

int main(int argc, char** argv) {
  double until = 150.0;
  bool parts = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--parts")
      parts = true;
    else
      until = std::atof(argv[i]);
  }
  if (!(until > 0.0 && until <= kShowLength)) {
    std::fprintf(stderr, "usage: seek_run [T] [--parts]   (0 < T <= 156)\n");
    return 2;
  }
  const auto frames = static_cast<uint32_t>(std::llround(until * kSeekFps));
  if (startShow(ShowMode::Offline) != 0) {
    endShow();
    return 1;
  }
  const double start = monotonic();
  if (parts) {
    const Parts p = timeParts(frames);
    const double perFrame = 1e3 / frames;
    std::printf("per frame: sound %.3f ms, events %.3f ms, scenes %.3f ms\n", p.sound * perFrame,
                p.events * perFrame, p.scenes * perFrame);
  } else {
    WallHost host;
    ShowClock clock;
    beginShowAt(host, clock, until);
  }
  const double seconds = monotonic() - start;
  endShow();
  std::printf("run-through to %.1f s: %u frames in %.2f s\n", until, frames, seconds);
  std::printf("no-draw frames per second: %.0f\n", frames / seconds);
  return 0;
}
