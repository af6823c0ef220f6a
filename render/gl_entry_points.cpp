// Fetches the GL entry points through the platform's procedure query.
#include "render/gl_entry_points.h"

#include "platform/gl_procs.h"

// Fills the global table from one macro list, which also yields the names below in the same order.
// A failed load keeps the members fetched before it.
GlEntryPoints gl;

// A table entry beyond kGlEntryPointCount fails to compile.
const char* const kGlEntryPointNames[kGlEntryPointCount] = {
#define VANTOBEL_GL_NAME(member, name, type) name,
    VANTOBEL_GL_ENTRY_POINTS(VANTOBEL_GL_NAME)
#undef VANTOBEL_GL_NAME
};

void forgetGlEntryPoints() {
  gl = GlEntryPoints();
}

bool loadGlEntryPoints() {
  void* address = nullptr;
#define VANTOBEL_GL_FETCH(member, name, type) \
  address = platformGlProcAddress(name);      \
  if (!address) return false;                 \
  gl.member = reinterpret_cast<type>(address);
  VANTOBEL_GL_ENTRY_POINTS(VANTOBEL_GL_FETCH)
#undef VANTOBEL_GL_FETCH
  return true;
}
