// One event per call from SDL's queue, never waiting.
#include "platform/events.h"

#include <SDL.h>

PumpResult pumpOneEvent() {
  SDL_Event event;
  if (!SDL_PollEvent(&event)) return PumpResult::None;
  switch (event.type) {
    case SDL_QUIT:  // window close request, SIGINT or SIGTERM
      return PumpResult::Quit;
    case SDL_KEYDOWN:
      if (event.key.keysym.sym == SDLK_ESCAPE) return PumpResult::Quit;
      return PumpResult::Handled;
    default:
      return PumpResult::Handled;
  }
}
