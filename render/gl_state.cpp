// Reading back the checked GL state and naming what changed.
#include "render/gl_state.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>

#include "render/gl_entry_points.h"

namespace {

// Takes snapshots of the GL state that scenes must preserve, and compares two of them field by
// field into readable text. The snapshot switches texture units to see each binding, then puts the
// active unit back. FoundTextureUnits takes the same snapshot when built but keeps only the
// texture part, which restore() binds again. All of it needs a current context and a loaded
// entry-point table, except the comparison, which works on the records alone.
uint32_t integer(GLenum name) {
  GLint v = 0;
  glGetIntegerv(name, &v);
  return static_cast<uint32_t>(v);
}

// Appends one difference; keeps `out` terminated when it runs out of room.
void note(char* out, size_t size, size_t* used, const char* what, uint32_t was, uint32_t is,
          bool flag) {
  if (was == is || *used >= size) return;
  const char* sep = *used ? ", " : "";
  const int n = flag
                    ? std::snprintf(out + *used, size - *used, "%s%s %s -> %s", sep, what,
                                    was ? "on" : "off", is ? "on" : "off")
                    : std::snprintf(out + *used, size - *used, "%s%s %u -> %u", sep, what, was, is);
  // snprintf returns the length the full text would have had, so a cut-off note pushes `used` to
  // `size` or beyond and later notes are skipped. "depth mask on -> off" counts 20 even when only
  // 15 characters fitted.
  if (n > 0) *used += static_cast<size_t>(n);
}

}  // namespace

GlStateRecord readGlState() {
  GlStateRecord s;
  s.depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
  GLboolean mask = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
  s.depthMask = mask == GL_TRUE;
  s.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
  s.cullFace = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
  s.program = integer(GL_CURRENT_PROGRAM);
  const uint32_t active = integer(GL_ACTIVE_TEXTURE);
  // GL reports the unit as an enum; GL_TEXTURE2 becomes index 2.
  s.activeTexture = active - GL_TEXTURE0;
  for (int unit = 0; unit < kCheckedTextureUnits; ++unit) {
    // The 2-D binding query answers for the active unit only, so each unit is made active before
    // it is asked.
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    s.texture2d[unit] = integer(GL_TEXTURE_BINDING_2D);
  }
  gl.ActiveTexture(active);
  return s;
}

bool describeGlStateChange(const GlStateRecord& found, const GlStateRecord& left, char* out,
                           size_t size) {
  size_t used = 0;
  if (size) out[0] = '\0';
  note(out, size, &used, "depth test", found.depthTest, left.depthTest, true);
  note(out, size, &used, "depth mask", found.depthMask, left.depthMask, true);
  note(out, size, &used, "blend", found.blend, left.blend, true);
  note(out, size, &used, "cull face", found.cullFace, left.cullFace, true);
  note(out, size, &used, "program", found.program, left.program, false);
  note(out, size, &used, "active texture unit", found.activeTexture, left.activeTexture, false);
  static const char* const kUnits[kCheckedTextureUnits] = {"texture on unit 0", "texture on unit 1",
                                                           "texture on unit 2"};
  for (int unit = 0; unit < kCheckedTextureUnits; ++unit)
    note(out, size, &used, kUnits[unit], found.texture2d[unit], left.texture2d[unit], false);
  // Any noted difference makes `used` positive, even one that was cut short.
  return used > 0;
}

FoundTextureUnits::FoundTextureUnits() {
  const GlStateRecord found = readGlState();
  active_ = found.activeTexture;
  for (int unit = 0; unit < kCheckedTextureUnits; ++unit) texture2d_[unit] = found.texture2d[unit];
}

void FoundTextureUnits::restore() const {
  for (int unit = 0; unit < kCheckedTextureUnits; ++unit) {
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, texture2d_[unit]);
  }
  // Comes last because the loop leaves the highest checked unit active.
  gl.ActiveTexture(GL_TEXTURE0 + active_);
}
