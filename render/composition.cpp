// Composition program, plain copy and fade quad.
#include "render/composition.h"

#include <cmath>
#include <initializer_list>

#include "render/gl_entry_points.h"
#include "render/shader_program.h"

namespace {

struct CompositionUniforms {
  int32_t texC = -1;
  int32_t texV = -1;
  int32_t resolution = -1;
  int32_t offset = -1;
  int32_t offsetX = -1;
  int32_t bloomFactor = -1;
  int32_t texB = -1;
};

// The module's one record.
struct CompositionState {
  ShaderProgram compositionProgram = 0;  // 0 until the first composed frame
  CompositionUniforms compositionUniforms;
};
CompositionState composition;

void buildCompositionProgram() {
  // Not tested: a broken program is used anyway and shows what the driver draws.
  composition.compositionProgram =
      buildProgram("DoNothing.vsf", "MotionblurAndBloom.fsf", nullptr, nullptr);
  CompositionUniforms& u = composition.compositionUniforms;
  u.texC = uniformLocation(composition.compositionProgram, "texC");
  u.texV = uniformLocation(composition.compositionProgram, "texV");
  u.resolution = uniformLocation(composition.compositionProgram, "resolution");
  u.offset = uniformLocation(composition.compositionProgram, "offset");
  u.offsetX = uniformLocation(composition.compositionProgram, "offsetX");
  u.bloomFactor = uniformLocation(composition.compositionProgram, "bloomFactor");
  u.texB = uniformLocation(composition.compositionProgram, "texB");
}

// (x0, y0)-(x1, y1) with texture unit 0's coordinates spanning [0, 1].
void texturedQuad(float x0, float y0, float x1, float y1) {
  glBegin(GL_QUADS);
  gl.MultiTexCoord2f(GL_TEXTURE0, 0.0f, 0.0f);
  glVertex2f(x0, y0);
  gl.MultiTexCoord2f(GL_TEXTURE0, 1.0f, 0.0f);
  glVertex2f(x1, y0);
  gl.MultiTexCoord2f(GL_TEXTURE0, 1.0f, 1.0f);
  glVertex2f(x1, y1);
  gl.MultiTexCoord2f(GL_TEXTURE0, 0.0f, 1.0f);
  glVertex2f(x0, y1);
  glEnd();
}

// The picture brought down to the bloom source's 800 x 450 with trilinear
// filtering (GL takes the level between the two its reduction lies
// between) and the source's mipmaps made. Its levels then blur as far as
// the 800 x 450 picture's own do. Mixing the larger picture's own levels
// at a fraction instead would overweight thin bright lines: their glow
// grows with the square of how concentrated they are, so the finer of the
// two levels counts for more than its share.
void reduceForBloom(const RenderTarget& main, const RenderTarget& bloom) {
  // The state below is the attributes' and the texture's, restored after.
  glPushAttrib(GL_ENABLE_BIT | GL_VIEWPORT_BIT | GL_CURRENT_BIT | GL_TEXTURE_BIT);
  gl.UseProgram(0);
  for (GLenum cap : {GL_LIGHTING, GL_BLEND, GL_CULL_FACE, GL_DEPTH_TEST}) glDisable(cap);
  gl.ActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, main.colorTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);  // a smaller picture grows
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  bindTarget(&bloom);
  glViewport(0, 0, static_cast<GLsizei>(bloom.width), static_cast<GLsizei>(bloom.height));
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  texturedQuad(0.0f, 0.0f, 1.0f, 1.0f);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, windowFramebuffer());
  glPopAttrib();
  glBindTexture(GL_TEXTURE_2D, bloom.colorTexture);
  generateTargetMipmaps(&bloom);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}

// Whole pixels, so that window pixels fall on the image's pixel centres.
float bar(float window, float image) {
  return std::floor((window - image) * 0.5f);
}

}  // namespace

void drawLetterboxQuad(float windowWidth, float windowHeight, float targetWidth,
                       float targetHeight) {
  const float x0 = bar(windowWidth, targetWidth);
  const float y0 = bar(windowHeight, targetHeight);
  texturedQuad(x0, y0, x0 + targetWidth, y0 + targetHeight);
}

void forgetCompositionProgram() {
  composition = CompositionState();
}

void composeFrame(float windowWidth, float windowHeight, float targetWidth, float targetHeight,
                  const RenderTarget* velocity, const RenderTarget* main, float bloomFactor,
                  const RenderTarget* bloomSource) {
  if (composition.compositionProgram == 0) buildCompositionProgram();
  gl.ActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, main->colorTexture);
  generateTargetMipmaps(main);
  if (bloomSource) reduceForBloom(*main, *bloomSource);
  glBindTexture(GL_TEXTURE_2D, main->colorTexture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);

  glDisable(GL_CULL_FACE);
  gl.UseProgram(composition.compositionProgram);
  const CompositionUniforms& u = composition.compositionUniforms;
  gl.Uniform1i(u.texC, 0);
  gl.Uniform1i(u.texV, 1);
  gl.Uniform1i(u.texB, 2);
  gl.Uniform2f(u.resolution, static_cast<float>(main->width), static_cast<float>(main->height));
  gl.Uniform1f(u.offset, bar(windowHeight, targetHeight));
  gl.Uniform1f(u.offsetX, bar(windowWidth, targetWidth));
  gl.Uniform1f(u.bloomFactor, bloomFactor);

  // The bloom's levels: the picture's own at 800 x 450, else its reduction.
  gl.ActiveTexture(GL_TEXTURE2);
  GLint unit2 = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &unit2);
  glBindTexture(GL_TEXTURE_2D, bloomSource ? bloomSource->colorTexture : main->colorTexture);

  gl.ActiveTexture(GL_TEXTURE1);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, velocity->colorTexture);

  drawLetterboxQuad(windowWidth, windowHeight, targetWidth, targetHeight);

  gl.ActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(unit2));
  gl.ActiveTexture(GL_TEXTURE0);
  glDisable(GL_TEXTURE_2D);
  gl.ActiveTexture(GL_TEXTURE1);
  glDisable(GL_TEXTURE_2D);
  gl.UseProgram(0);
  glEnable(GL_CULL_FACE);
}

void copyFrame(const RenderTarget* main, float windowWidth, float windowHeight, float targetWidth,
               float targetHeight) {
  gl.UseProgram(0);
  gl.ActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, main->colorTexture);
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  drawLetterboxQuad(windowWidth, windowHeight, targetWidth, targetHeight);
  glDisable(GL_TEXTURE_2D);
}

void drawFadeQuad(float opacity, float windowWidth, float windowHeight) {
  const float w = windowWidth;
  const float h = windowHeight;
  gl.UseProgram(0);
  // The colour pass leaves light 0 on; a lit quad would take the material's
  // colour and opacity instead of black at the asked opacity.
  glDisable(GL_LIGHTING);
  glColor4f(0.0f, 0.0f, 0.0f, opacity);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBegin(GL_QUADS);
  glVertex2f(0.0f, 0.0f);
  glVertex2f(w, 0.0f);
  glVertex2f(w, h);
  glVertex2f(0.0f, h);
  glEnd();
  glDisable(GL_BLEND);
}
