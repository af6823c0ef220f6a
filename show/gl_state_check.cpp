// Checking the pass's hand-over and the scene's leave-as-found rule.
#include "show/gl_state_check.h"

#include <cassert>
#include <cstdio>

#include "render/render_target.h"

namespace {

// What every pass hands a scene (render/gl_state.h).
GlStateRecord handedState(RenderPass pass, const GlStateRecord& found) {
  GlStateRecord s = found;  // what the contract leaves open stays as found
  s.depthTest = true;
  s.depthMask = pass != PassOverlay;
  s.blend = false;
  s.cullFace = true;
  s.program = 0;
  // Only the colour pass with a velocity target fixes unit 0's texture. In other cases the field
  // stays as found and so cannot count as a breach.
  if (pass == PassColor && showTargets.velocityTarget)
    s.texture2d[0] = showTargets.velocityTarget->colorTexture;
  return s;
}

}  // namespace

void GlStateCheck::before(SceneId scene, RenderPass pass) {
  // Kept for after(), which compares against it, so each after() needs the before() of the same
  // scene and pass just ahead of it.
  found_ = readGlState();
  char change[256];
  if (describeGlStateChange(handedState(pass, found_), found_, change, sizeof change))
    breach(scene, pass, "was handed", change);
}

void GlStateCheck::after(SceneId scene, RenderPass pass) {
  ++checked_;
  char change[256];
  if (describeGlStateChange(found_, readGlState(), change, sizeof change))
    breach(scene, pass, "left", change);
}

void GlStateCheck::breach(SceneId scene, RenderPass pass, const char* what, const char* change) {
  char line[400];
  std::snprintf(line, sizeof line, "%s in pass %d %s: %s", rowOf(scene).name,
                static_cast<int>(pass), what, change);
  // Recorded before the assert, so the list is complete either way. With NDEBUG the assert
  // vanishes, and the show prints the line and runs on.
  breaches_.push_back(line);
  if (stopAtBreach_) {
    std::fprintf(stderr, "GL state contract broken: %s\n", line);
    assert(!"a scene must leave the GL state of render/gl_state.h as it found it");
  }
}
