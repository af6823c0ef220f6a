// GL procedure addresses through SDL, answered only for what the current
// context offers.
#include "platform/gl_procs.h"

#include <SDL.h>

#include "platform/common/gl_capability.h"

void* platformGlProcAddress(const char* name) {
  if (!name || !SDL_GL_GetCurrentContext()) return nullptr;
  if (!glContextProvides(name)) return nullptr;
  return SDL_GL_GetProcAddress(name);
}
