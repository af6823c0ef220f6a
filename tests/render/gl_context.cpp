// Window, context, entry points and shader archive for the GL tests.
#include "tests/render/gl_context.h"

#include <cstdio>

#include "base/resource_archive.h"
#include "data/embedded.h"
#include "frame/show_hooks.h"
#include "platform/gl_procs.h"
#include "platform/gl_window.h"
#include "render/gl_entry_points.h"

// Brings up the GL side in layers: shader archive, window, entry points, then the show's targets
// and shading. Both openers keep their first result in statics, so a failed set-up is not retried
// and its message is printed once.
bool openTestGlContext() {
  static bool tried = false;
  static bool ok = false;
  if (tried) return ok;
  tried = true;
  mountTextArchive(shaderArchive.bytes, shaderArchive.size);
  // A failed test should say why.
  if (!createGlWindow("Vantobel render tests", 800, 600, false)) {
    std::fprintf(stderr, "cannot open the test window: %s\n", glWindowError());
    return false;
  }
  ok = loadGlEntryPoints();
  return ok;
}

bool openTestShowTargets() {
  static bool tried = false;
  static bool ok = false;
  if (tried) return ok;
  tried = true;
  // The && keeps target creation from running without a context; createShowTargets reports success
  // as 0.
  ok = openTestGlContext() && createShowTargets(DisplayConfig()) == 0;
  if (ok) setupShowShading(DisplayConfig());
  return ok;
}

void* testGlProc(const char* name) {
  return platformGlProcAddress(name);
}
