// Placed glyphs and the letter programs' textures.
#include "scenes/logo/letter_drawing.h"

#include <GL/gl.h>

#include "render/gl_entry_points.h"
#include "render/lighting.h"
#include "render/pass_programs.h"
#include "render/show_textures.h"

namespace {
// Our glyph lists wind their outward faces counter-clockwise.
constexpr GLenum kGlyphFrontFace = GL_CCW;
}  // namespace

// Leaves the model-view matrix mode selected, which the push and multiply in drawGlyphAt depend
// on.
void beginGlyphRun(uint32_t culledFace) {
  glFrontFace(kGlyphFrontFace);
  glCullFace(culledFace);
  glMatrixMode(GL_MODELVIEW);
}

// Sets fixed values rather than what beginGlyphRun found, so runs must not be nested.
void endGlyphRun() {
  glFrontFace(GL_CCW);
  glCullFace(GL_BACK);
}

void drawGlyphAt(const OutlineFont& font, const Mat4& matrix, uint8_t character) {
  // The push and pop keep one letter's matrix from accumulating into the next.
  glPushMatrix();
  glMultMatrixf(matrix.data());
  drawGlyph(font, character);
  glPopMatrix();
}

void bindLetterTextures() {
  bindShadowMap(Mat4());
  // The enable and bind below act on whichever unit is active, so the noise unit is selected
  // first.
  gl.ActiveTexture(GL_TEXTURE0 + kLetterNoiseUnit);
  glEnable(GL_TEXTURE_3D);
  glBindTexture(GL_TEXTURE_3D, showTextures.noiseVolumeTexture);
}

void unbindLetterTextures() {
  gl.ActiveTexture(GL_TEXTURE0 + kLetterNoiseUnit);
  glDisable(GL_TEXTURE_3D);
  resetShadowUnit();
  gl.ActiveTexture(GL_TEXTURE0);
}
