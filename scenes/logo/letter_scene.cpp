// The letter programs' set-up around a scene's letters, pass by pass.
#include "scenes/logo/letter_scene.h"

#include <GL/gl.h>

#include "render/camera.h"
#include "render/drawn_picture.h"
#include "render/gl_entry_points.h"
#include "render/gl_state.h"
#include "render/pass_programs.h"
#include "scenes/logo/letter_drawing.h"

namespace {

constexpr float kOutlineColour[4] = {0.0f, 0.0f, 0.0f, 0.3f};

void uploadScale(int32_t location, const Vec4& size) {
  gl.Uniform3f(location, size.x, size.y, size.z);
}

}  // namespace

// A failed solid program does not change the result: its locations just stay at -1. The return
// value depends on the two shared programs alone, and the first failure ends the build.
int32_t LetterScene::buildLetterPrograms(const LetterLook& look) {
  letterProgram_ = buildLitProgram("LogoFont.vsf", look.fragmentShader, &letter_.shadow,
                                   look.fogged ? &letter_.fog : nullptr);
  if (letterProgram_ != InvalidProgram) {
    letter_.texNoise = uniformLocation(letterProgram_, "texNoise");
    letter_.scale = uniformLocation(letterProgram_, "scale");
    letter_.matModel = uniformLocation(letterProgram_, "matModel");
    letter_.thresh = uniformLocation(letterProgram_, "thresh");
  }
  if (buildFontOutlineProgram() != 0) return 1;
  if (buildEarlyZScaledProgram() != 0) return 1;
  return 0;
}

void LetterScene::renderLetters(RenderPass pass, const Material& material,
                                float outlineWidth) const {
  setMaterial(material);
  switch (pass) {
    case PassDepth:
      drawDepth(GL_BACK);
      break;
    case PassShadow:
      // Culling front faces stores the depth of the letters' far sides, which keeps their lit
      // faces from shadowing themselves.
      drawDepth(GL_FRONT);
      break;
    case PassColor:
      drawColour(outlineWidth);
      break;
    case PassVelocity:
    case PassOverlay:
      break;
  }
}

void LetterScene::drawDepth(uint32_t culledFace) const {
  // Must come before drawLetters: setLetterUniforms uploads the scale to whichever program is
  // current.
  useEarlyZScaledProgram();
  drawLetters(Drawing::DepthOnly, culledFace);
  useNoProgram();
}

void LetterScene::drawColour(float outlineWidth) const {
  // Has to be constructed before any texture is bound here, because restore() at the end puts back
  // the units as they were found.
  const FoundTextureUnits units;  // the shadow map takes unit 1
  gl.UseProgram(letterProgram_);
  setShadowUniforms(letter_.shadow);
  // Locations left at -1 (an unfogged look) upload nothing.
  setFogUniforms(letter_.fog);
  gl.Uniform1i(letter_.texNoise, kLetterNoiseUnit);
  bindLetterTextures();
  // The solids go first so that the outlines are drawn over them. The textures stay bound across
  // both runs, as the outline program samples the same noise unit.
  drawLetters(Drawing::Solid, GL_BACK);

  gl.UseProgram(passPrograms.fontOutlineProgram);
  gl.Uniform1i(passPrograms.fontOutlineUniforms.texNoise, kLetterNoiseUnit);
  gl.Uniform4fv(passPrograms.fontOutlineUniforms.color, 1, kOutlineColour);
  setFogUniforms(passPrograms.fontOutlineFogUniforms);
  // The width is meant for the 800 x 450 picture: 2 pixels at a drawn scale of 1.5 become 3. It is
  // set back to 1 below because line width is global GL state.
  glLineWidth(outlineWidth * drawnPictureScale());
  glPolygonOffset(1.0f, 1.0f);
  glEnable(GL_POLYGON_OFFSET_LINE);
  drawLetters(Drawing::Outline, GL_BACK);
  glDisable(GL_POLYGON_OFFSET_LINE);
  glLineWidth(1.0f);
  unbindLetterTextures();
  units.restore();
}

// The program that belongs to `drawing` must already be in use. Depth-only letters need just the
// scale here; their placement reaches GL through the model-view matrix in drawGlyphAt.
void LetterScene::setLetterUniforms(Drawing drawing, const Mat4& matrix, const Mat4& shadowModel,
                                    const Vec4& size, float thresh, float outlineThresh) const {
  switch (drawing) {
    case Drawing::DepthOnly:
      uploadScale(passPrograms.earlyZScaledScaleLocation, size);
      break;
    case Drawing::Solid:
      // Each letter has its own model matrix, so the shadow lookup on unit 1 must be set again
      // before every solid glyph.
      setShadowTextureMatrix(1, shadowModel);
      gl.UniformMatrix4fv(letter_.matModel, 1, GL_FALSE, matrix.data());
      gl.Uniform1f(letter_.thresh, thresh);
      uploadScale(letter_.scale, size);
      break;
    case Drawing::Outline:
      gl.Uniform1f(passPrograms.fontOutlineUniforms.thresh, outlineThresh);
      gl.UniformMatrix4fv(passPrograms.fontOutlineUniforms.matModel, 1, GL_FALSE, matrix.data());
      uploadScale(passPrograms.fontOutlineUniforms.scale, size);
      break;
  }
}
