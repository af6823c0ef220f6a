// The show clock: one time source for everything visual.
#pragma once

#include <cstdint>

struct ShowClock {
  double startSeconds = 0;  // timer reading in seconds, taken right after the song started
  double showTime = 0;      // t, seconds since startSeconds
  double frameDelta = 0;    // dt, seconds since the previous frame's t
  double previousTime = 0;  // t of the previous frame
};

// The show ends on the first frame whose t passes this (that frame is still drawn).
constexpr double kShowLength = 156.0;

// The timer is read as the 32-bit millisecond count, or in seconds by hosts
// that keep finer time.
void startShowClock(ShowClock& clock, uint32_t milliseconds);
void startShowClockSeconds(ShowClock& clock, double timerSeconds);

// Reads the timer into t and dt. A step under a millisecond (or a negative
// one) counts as no time passing: dt = 0 and t stays where it was.
void advanceShowClock(ShowClock& clock, uint32_t milliseconds);
void advanceShowClockSeconds(ShowClock& clock, double timerSeconds);
