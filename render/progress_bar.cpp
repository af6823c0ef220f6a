// The progress bar: three flat quads in the window's own pixels.
#include "render/progress_bar.h"

#include <initializer_list>

#include "render/drawn_picture.h"
#include "render/gl_entry_points.h"

namespace {

// Pixels of the 800 x 450 picture: the bar grows with the picture.
constexpr float kBarWidth = 400.0f;
constexpr float kBarHeight = 14.0f;
constexpr float kBorder = 2.0f;
constexpr float kFrameGrey = 0.45f;
constexpr float kFillGrey = 0.85f;

void quad(float x0, float y0, float x1, float y1, float grey) {
  glColor4f(grey, grey, grey, 1.0f);
  glBegin(GL_QUADS);
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
  glEnd();
}

}  // namespace

void drawProgressBar(float done, float windowWidth, float windowHeight) {
  done = done < 0.0f ? 0.0f : done > 1.0f ? 1.0f : done;
  GLint program = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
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
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);

  const float scale = drawnPictureScale();
  const float w = kBarWidth * scale;
  const float h = kBarHeight * scale;
  const float border = kBorder * scale;
  const float x0 = (windowWidth - w) / 2;
  const float y0 = (windowHeight - h) / 2;
  quad(x0 - border, y0 - border, x0 + w + border, y0 + h + border, kFrameGrey);
  quad(x0, y0, x0 + w, y0 + h, 0.0f);
  if (done > 0.0f) quad(x0, y0, x0 + w * done, y0 + h, kFillGrey);

  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopAttrib();
  gl.UseProgram(static_cast<GLuint>(program));
}
