// GL procedure addresses through WGL, answered only for what the current
// context offers.
#include "platform/gl_procs.h"

#include <windows.h>

#include <cstdint>

#include "platform/common/gl_capability.h"

void* platformGlProcAddress(const char* name) {
  if (!name || !wglGetCurrentContext()) return nullptr;
  if (!glContextProvides(name)) return nullptr;
  PROC address = wglGetProcAddress(name);
  // Some drivers answer a missing name with a small number instead of null.
  const intptr_t value = reinterpret_cast<intptr_t>(address);
  if (value >= -1 && value <= 3) return nullptr;
  return reinterpret_cast<void*>(address);
}
