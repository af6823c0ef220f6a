// Saving and restoring the state around flat window drawing.
#include "render/window_overlay.h"

#include <initializer_list>

#include "render/gl_entry_points.h"

// A WindowOverlay keeps GL in a flat state measured in window pixels for as long as it lives. The
// constructor saves attributes and both matrices on GL's stacks and the current program in
// program_, because glPushAttrib does not cover it; the destructor undoes this. GL guarantees only
// two projection matrices on the stack, so overlays should not be nested.
WindowOverlay::WindowOverlay(float windowWidth, float windowHeight) {
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  program_ = program;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, windowWidth, 0.0, windowHeight, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  gl.UseProgram(0);
  glViewport(0, 0, static_cast<GLsizei>(windowWidth), static_cast<GLsizei>(windowHeight));
  for (GLenum cap : {GL_DEPTH_TEST, GL_CULL_FACE, GL_LIGHTING, GL_BLEND, GL_SCISSOR_TEST,
                     GL_STENCIL_TEST, GL_ALPHA_TEST, GL_FOG})
    glDisable(cap);
  for (GLenum unit : {GL_TEXTURE0, GL_TEXTURE1, GL_TEXTURE2}) {
    gl.ActiveTexture(unit);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_3D);
  }
  gl.ActiveTexture(GL_TEXTURE0);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_FALSE);
}

// The attributes come back after the matrices, because glPopAttrib also restores the matrix mode
// that the pops above it change.
WindowOverlay::~WindowOverlay() {
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopAttrib();
  gl.UseProgram(static_cast<GLuint>(program_));
}

// With x0 < x1 and y0 < y1 the corners run counter-clockwise from the lower left.
void overlayQuad(float x0, float y0, float x1, float y1) {
  glBegin(GL_QUADS);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
}
