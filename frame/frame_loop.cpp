// The frame loop: one pending event or one frame per iteration, never waiting.
#include "frame/frame_loop.h"

FrameLoopResult runFrameLoop(FrameHost& host, FrameRenderer& renderer, ShowClock& clock,
                             FrameEvents* events) {
  FrameLoopResult result;
  bool quit = false;
  while (!quit) {
    PumpResult event = host.pumpOneEvent();
    if (event == PumpResult::Quit) {
      quit = true;
      continue;
    }
    if (event == PumpResult::Handled) continue;  // no frame in an iteration with an event

    renderer.beginFrame();
    advanceShowClockSeconds(clock, host.timerSeconds());
    const double t = clock.showTime;
    const double dt = clock.frameDelta;
    if (t > kShowLength) {
      quit = true;
      result.showEnded = true;
    }
    if (events) events->run(t, dt);
    renderer.drawFrame(t, dt);
    renderer.endFrame();
    host.swapBuffers();
    ++result.framesDrawn;
  }
  return result;
}
