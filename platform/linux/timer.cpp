// Millisecond timer and cycle counter on SDL2.
#include "platform/timer.h"

#include <SDL.h>

#if defined(__x86_64__) || defined(__i386__)
#include <x86intrin.h>
#endif

uint32_t platformMilliseconds() {
  // SDL_GetTicks64 does not need SDL_Init; the truncation keeps the 32-bit wrap.
  return static_cast<uint32_t>(SDL_GetTicks64());
}

uint64_t platformCycleCounter() {
#if defined(__x86_64__) || defined(__i386__)
  return __rdtsc();
#else
  return SDL_GetPerformanceCounter();
#endif
}

void platformSleep(uint32_t milliseconds) {
  SDL_Delay(milliseconds);
}
