// Show clock arithmetic.
#include "frame/show_clock.h"

static double timerSeconds(uint32_t milliseconds) {
  return static_cast<double>(milliseconds) * 0.001;
}

void startShowClock(ShowClock& clock, uint32_t milliseconds) {
  clock = ShowClock();
  clock.startSeconds = timerSeconds(milliseconds);
}

void advanceShowClock(ShowClock& clock, uint32_t milliseconds) {
  double t = timerSeconds(milliseconds) - clock.startSeconds;
  double dt = t - clock.previousTime;
  if (dt < 0.001) {
    dt = 0;
    t = clock.previousTime;
  }
  clock.previousTime = t;
  clock.showTime = t;
  clock.frameDelta = dt;
}
