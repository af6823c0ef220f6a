// Composition program, plain copy and fade quad.
#include "render/composition.h"

#include <cmath>

#include "content/picture_size.h"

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
  int32_t bloomLevel = -1;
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
  u.bloomLevel = uniformLocation(composition.compositionProgram, "bloomLevel");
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
  const float x1 = x0 + targetWidth;
  const float y1 = y0 + targetHeight;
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

void composeFrame(float windowWidth, float windowHeight, float targetWidth, float targetHeight,
                  const RenderTarget* velocity, const RenderTarget* main, float bloomFactor) {
  if (composition.compositionProgram == 0) buildCompositionProgram();
  glDisable(GL_CULL_FACE);
  gl.UseProgram(composition.compositionProgram);
  const CompositionUniforms& u = composition.compositionUniforms;
  gl.Uniform1i(u.texC, 0);
  gl.Uniform1i(u.texV, 1);
  gl.Uniform2f(u.resolution, static_cast<float>(main->width), static_cast<float>(main->height));
  gl.Uniform1f(u.offset, bar(windowHeight, targetHeight));
  gl.Uniform1f(u.offsetX, bar(windowWidth, targetWidth));
  gl.Uniform1f(u.bloomFactor, bloomFactor);
  // Level k of a picture s times the 800 x 450 one is as coarse as level
  // k - log2(s) of that one: the bloom gathers the same blur at every size.
  gl.Uniform1f(u.bloomLevel, std::log2(static_cast<float>(main->width) / kReferenceWidth));

  gl.ActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, main->colorTexture);
  generateTargetMipmaps(main);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);

  gl.ActiveTexture(GL_TEXTURE1);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, velocity->colorTexture);

  drawLetterboxQuad(windowWidth, windowHeight, targetWidth, targetHeight);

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
