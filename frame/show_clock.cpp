// Show clock arithmetic.
#include "frame/show_clock.h"

// Millisecond readings are turned into seconds here and handed to the seconds versions, which do
// all the arithmetic on the clock.
static double timerSeconds(uint32_t milliseconds) {
  return static_cast<double>(milliseconds) * 0.001;
}

void startShowClock(ShowClock& clock, uint32_t milliseconds) {
  startShowClockSeconds(clock, timerSeconds(milliseconds));
}

void startShowClockSeconds(ShowClock& clock, double timerSeconds) {
  clock = ShowClock();
  clock.startSeconds = timerSeconds;
}

void advanceShowClock(ShowClock& clock, uint32_t milliseconds) {
  advanceShowClockSeconds(clock, timerSeconds(milliseconds));
}

void advanceShowClockSeconds(ShowClock& clock, double timerSeconds) {
  double t = timerSeconds - clock.startSeconds;
  double dt = t - clock.previousTime;
  // previousTime stays put as well, so short steps add up: readings 0.4 ms apart move t on the
  // third, by 1.2 ms.
  if (dt < 0.001) {
    dt = 0;
    t = clock.previousTime;
  }
  clock.previousTime = t;
  clock.showTime = t;
  clock.frameDelta = dt;
}
