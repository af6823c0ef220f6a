// Time sources of the platform.
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start, as a wrapping 32-bit count.
uint32_t platformMilliseconds();

// A fast-moving hardware counter (time-stamp counter where there is one),
// used only as a seed where the synth wants one.
uint64_t platformCycleCounter();

// Gives the processor away for about this long.
void platformSleep(uint32_t milliseconds);
