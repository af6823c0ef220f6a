// The multimedia millisecond timer and the time-stamp counter.
#include "platform/timer.h"

#include <windows.h>
#include <x86intrin.h>

uint32_t platformMilliseconds() {
  // The timer's default granularity is the scheduler's tick (10 to 16 ms);
  // asked once, it counts every millisecond for the rest of the process.
  static const bool fine = timeBeginPeriod(1) == TIMERR_NOERROR;
  (void)fine;
  return timeGetTime();
}

uint64_t platformCycleCounter() {
  return __rdtsc();
}

void platformSleep(uint32_t milliseconds) {
  Sleep(milliseconds);
}
