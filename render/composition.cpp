// Composition program, plain copy and fade quad.
#include "render/composition.h"

#include "render/gl_entry_points.h"
#include "render/shader_program.h"

namespace {

// Puts the rendered image on the window, through a shader fed with colour and velocity textures or
// as a fixed-function copy, and darkens it with a blended quad. composeFrame builds the program on
// demand and keeps it with its uniform locations in one static record. Both image paths end in
// drawLetterboxQuad, which works in window pixels. GL state is set, not saved: composeFrame turns
// culling back on, while copyFrame leaves blending, lighting, culling and depth test off.
struct CompositionUniforms {
  int32_t texC = -1;
  int32_t texV = -1;
  int32_t resolution = -1;
  int32_t offset = -1;
  int32_t bloomFactor = -1;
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
  // Locations belong to one linked program, so they are fetched again with every build.
  CompositionUniforms& u = composition.compositionUniforms;
  u.texC = uniformLocation(composition.compositionProgram, "texC");
  u.texV = uniformLocation(composition.compositionProgram, "texV");
  u.resolution = uniformLocation(composition.compositionProgram, "resolution");
  u.offset = uniformLocation(composition.compositionProgram, "offset");
  u.bloomFactor = uniformLocation(composition.compositionProgram, "bloomFactor");
}

}  // namespace

void drawLetterboxQuad(float windowWidth, float windowHeight, float targetWidth,
                       float targetHeight) {
  (void)targetWidth;  // the image always spans the window's width
  // Height of each bar: a 1080 window and an 800 target give 140, so the image runs from 140 to
  // 940. A target taller than the window gives a negative value and is cropped equally at both
  // ends.
  const float y0 = (windowHeight - targetHeight) * 0.5f;
  glBegin(GL_QUADS);
  // glVertex2f takes the coordinate current at that moment, so each one is set before its vertex.
  gl.MultiTexCoord2f(GL_TEXTURE0, 0.0f, 0.0f);
  glVertex2f(0.0f, y0);
  gl.MultiTexCoord2f(GL_TEXTURE0, 1.0f, 0.0f);
  glVertex2f(windowWidth, y0);
  gl.MultiTexCoord2f(GL_TEXTURE0, 1.0f, 1.0f);
  glVertex2f(windowWidth, windowHeight - y0);
  gl.MultiTexCoord2f(GL_TEXTURE0, 0.0f, 1.0f);
  glVertex2f(0.0f, windowHeight - y0);
  glEnd();
}

void forgetCompositionProgram() {
  // Zeroes the program too, which is what makes composeFrame build again. It makes no GL call
  // itself.
  composition = CompositionState();
}

void composeFrame(float windowWidth, float windowHeight, float targetWidth, float targetHeight,
                  const RenderTarget* velocity, const RenderTarget* main, float bloomFactor) {
  if (composition.compositionProgram == 0) buildCompositionProgram();
  glDisable(GL_CULL_FACE);
  gl.UseProgram(composition.compositionProgram);
  const CompositionUniforms& u = composition.compositionUniforms;
  // Samplers take texture unit numbers, matching the two binds below. Uniforms go to the program
  // in use, so UseProgram has to come first.
  gl.Uniform1i(u.texC, 0);
  gl.Uniform1i(u.texV, 1);
  gl.Uniform2f(u.resolution, static_cast<float>(main->width), static_cast<float>(main->height));
  // The same formula as y0 in drawLetterboxQuad; keep the two in step.
  gl.Uniform1f(u.offset, (windowHeight - targetHeight) * 0.5f);
  gl.Uniform1f(u.bloomFactor, bloomFactor);

  gl.ActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, main->colorTexture);
  // The minifying filter set below reads the mip levels, so they must be made from this frame's
  // image before the quad is drawn.
  generateTargetMipmaps(main);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);

  gl.ActiveTexture(GL_TEXTURE1);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, velocity->colorTexture);

  drawLetterboxQuad(windowWidth, windowHeight, targetWidth, targetHeight);

  // The enable flag is kept per unit, so both are switched off in turn. Unit 1 stays active on
  // return.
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
  // Under the default modulate mode the texel is multiplied by this colour, so white keeps the
  // image unchanged.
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
  // With a black source this leaves the window's colour times (1 - opacity): 0.25 keeps three
  // quarters, 1 gives full black.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glBegin(GL_QUADS);
  glVertex2f(0.0f, 0.0f);
  glVertex2f(w, 0.0f);
  glVertex2f(w, h);
  glVertex2f(0.0f, h);
  glEnd();
  glDisable(GL_BLEND);
}
