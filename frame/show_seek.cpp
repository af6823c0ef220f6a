// The run-through before a late start.
#include "frame/show_seek.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "content/frame_state.h"
#include "frame/show_hooks.h"

namespace {

constexpr int kSampleRate = 44100;

uint64_t samplesBefore(uint32_t frame) {
  return static_cast<uint64_t>(frame) * kSampleRate / kSeekFps;
}

}  // namespace

void beginShowAt(Show& show, FrameHost& host, ShowClock& clock, double seconds) {
  show.stage.frame.fadeLevel = 1.0f;
  beginShowSoundSeek();
  const auto frames = static_cast<uint32_t>(std::llround(seconds * kSeekFps));
  std::vector<int16_t> pcm(2 * (samplesBefore(1) + 1));
  ShowClock seek;
  startShowClockSeconds(seek, 0.0);
  for (uint32_t n = 0; n < frames; ++n) {
    advanceShowClockSeconds(seek, static_cast<double>(n) / kSeekFps);
    runShowFrameEvents(show, seek.showTime, seek.frameDelta);
    renderShowSound(pcm.data(), static_cast<int>(samplesBefore(n + 1) - samplesBefore(n)));
    if (n + 1 < frames) {
      advanceShowFrame(show, seek.showTime, seek.frameDelta);
      continue;
    }
    // The last one is drawn (not shown): the values the passes keep from the
    // previous frame are then those of an unbroken run, as in a capture.
    ShowRenderer renderer(show);
    renderer.beginFrame();
    renderer.drawFrame(seek.showTime, seek.frameDelta);
    renderer.endFrame();
  }
  endShowSoundSeek();
  playShowSoundAt(seconds);
  // The first live frame follows the last one run through, one step later.
  startShowClockSeconds(clock, host.timerSeconds() - seconds);
  clock.previousTime = seek.previousTime;
  clock.showTime = seek.showTime;
}
