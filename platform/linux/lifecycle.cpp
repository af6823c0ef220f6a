// Platform teardown.
#include "platform/lifecycle.h"

#include <SDL.h>

// SDL_Quit ends subsystems regardless of how often each was started.
void shutdownPlatform() {
  SDL_Quit();
}
