// The run-through before a late start.
#include "frame/show_seek.h"

#include <cmath>
#include <cstdint>

#include "content/frame_state.h"
#include "frame/show_hooks.h"

namespace {

// Hands over to the watch when its interval has passed on the host's timer.
class WatchTimer {
 public:
  WatchTimer(FrameHost& host, SeekWatch watch) : host_(host), watch_(watch) {}

  // False once the watch abandons the run.
  bool poll(double done) {
    if (!watch_.poll) return true;
    const double now = host_.timerSeconds();
    if (polled_ && now - last_ < kSeekWatchSeconds) return true;
    polled_ = true;
    last_ = now;
    return watch_.poll(watch_.context, done);
  }

 private:
  FrameHost& host_;
  SeekWatch watch_;
  bool polled_ = false;
  double last_ = 0;
};

}  // namespace

bool runShowFrames(Show& show, FrameHost& host, ShowClock& seek, uint32_t first, uint32_t end,
                   uint32_t drawn, SeekWatch watch) {
  WatchTimer timer(host, watch);
  const uint32_t count = end - first;
  for (uint32_t n = first; n < end; ++n) {
    if (!timer.poll(static_cast<double>(n - first) / count)) return false;
    advanceShowClockSeconds(seek, static_cast<double>(n) / kSeekFps);
    runShowFrameEvents(show, seek.showTime, seek.frameDelta);
    seekShowSoundTo(n);
    if (end - n > drawn) {
      advanceShowFrame(show, seek.showTime, seek.frameDelta);
      continue;
    }
    // The values the passes keep from the previous frame are then those of
    // an unbroken run, as in a capture.
    ShowRenderer renderer(show);
    renderer.beginFrame();
    renderer.drawFrame(seek.showTime, seek.frameDelta);
    renderer.endFrame();
  }
  return true;
}

bool beginShowAt(Show& show, FrameHost& host, ShowClock& clock, double seconds, SeekWatch watch) {
  show.stage.frame.fadeLevel = 1.0f;
  const auto frames = static_cast<uint32_t>(std::llround(seconds * kSeekFps));
  beginShowSoundSeek(frames, kSeekFps);
  ShowClock seek;
  startShowClockSeconds(seek, 0.0);
  // The last frame is drawn (not shown).
  const bool ran = runShowFrames(show, host, seek, 0, frames, 1, watch);
  endShowSoundSeek();
  if (!ran) return false;
  playShowSoundAt(seconds);
  // The first live frame follows the last one run through, one step later.
  startShowClockSeconds(clock, host.timerSeconds() - seconds);
  clock.previousTime = seek.previousTime;
  clock.showTime = seek.showTime;
  return true;
}
