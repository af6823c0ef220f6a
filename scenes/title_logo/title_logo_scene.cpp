// The title letters: following the tori, gliding into the row, drawn in the
// depth, shadow and colour passes.
#include "scenes/title_logo/title_logo_scene.h"

#include <GL/gl.h>

#include "content/frame_state.h"
#include "render/camera.h"
#include "render/gl_entry_points.h"
#include "render/outline_font.h"
#include "render/pass_programs.h"
#include "render/spot_light.h"
#include "scenes/logo/letter_drawing.h"

const char TitleLogoScene::kText[kTitleLetters + 1] = "POLDROXL08";

namespace {

// Beside the torus: out along its x axis and past its ring on the spin axis.
constexpr float kAnchorSide = 25.0f;
constexpr float kAnchorBeyondRing = 36.0f;
// The row: x from 300 down in steps of 60, at this height.
constexpr float kRowStartX = 300.0f;
constexpr float kRowStep = 60.0f;
constexpr float kRowHeight = 240.0f;
// The letters leave their tori at this time after the show's offset.
constexpr double kSwitchAfterOffset = 104.8;
constexpr double kGlideSeconds = 4.0;
constexpr float kOutlineThresh = 0.2f;
constexpr float kOutlineColour[4] = {0.0f, 0.0f, 0.0f, 0.3f};

const Material kWhite{Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1), 2.0f};

int glideIntoRow(double t, double, uintptr_t path, uintptr_t, uintptr_t, uintptr_t) {
  reinterpret_cast<CameraSwitcher*>(path)->switchNext(t, kGlideSeconds, 0.0);
  return 0;
}

void uploadScale(int32_t location, const Vec4& size) {
  gl.Uniform3f(location, size.x, size.y, size.z);
}

}  // namespace

Vec4 TitleLogoScene::letterSize(int i) {
  // The "P" and the "08" stand taller.
  const bool tall = i == 0 || i == 8 || i == 9;
  return Vec4(40, tall ? 80.0f : 50.0f, 25, 0);
}

int32_t TitleLogoScene::init() {
  letterProgram_ = buildProgram("LogoFont.vsf", "LogoFont.fsf", "Common.vsf", "Common.fsf");
  if (letterProgram_ != InvalidProgram) {
    lookupShadowUniforms(letterProgram_, &letter_.shadow);
    letter_.texNoise = uniformLocation(letterProgram_, "texNoise");
    letter_.scale = uniformLocation(letterProgram_, "scale");
    letter_.matModel = uniformLocation(letterProgram_, "matModel");
  }
  if (buildEarlyZScaledProgram() != 0 || buildFontOutlineProgram() != 0) return 1;
  setupLetterPaths(*timeline);
  return 0;
}

void TitleLogoScene::setupLetterPaths(Timeline& events) {
  const double switchAt = displayConfig.timeOffset + kSwitchAfterOffset;
  for (int i = 0; i < kTitleLetters; ++i) {
    besideTorus_[i] = std::make_unique<TransformedPoint>(&torusAnchor[i], &anchorPoint[i]);
    inRow_[i] = std::make_unique<FixedPoint>(
        Vec4(kRowStartX - kRowStep * static_cast<float>(i), kRowHeight, 0, 0));
    CameraSwitcher& path = letterPath[i];
    path.core.entries.clear();
    path.addEntry(besideTorus_[i].get());
    path.addEntry(inRow_[i].get());
    path.reset();
    events.add(glideIntoRow, reinterpret_cast<uintptr_t>(&path), 0, 0, 0, kEventOnce, switchAt, 0.0,
               0.0);
  }
}

int32_t TitleLogoScene::update(double t, double dt) {
  if (!active) return 0;
  for (int i = 0; i < kTitleLetters; ++i) {
    Mat4& anchor = torusAnchor[i];
    anchor.identity();
    if (tori.model && tori.angle && tori.rad) {
      const Vec4 at = tori.model[i].translation();
      anchor.setRotation(tori.angle[i]);
      anchor.setTranslation(at.x, at.y, at.z);
      anchorPoint[i] = Vec4(kAnchorSide, 0, tori.rad[i] + kAnchorBeyondRing, 0);
    }
    const Vec4 p = letterPath[i].value(t, dt);
    Mat4& m = letterMatrix[i];
    m.identity();
    m.setRotation(0, 180, 0);  // facing along -z
    m.setTranslation(p.x, p.y, p.z);
  }
  return 0;
}

int32_t TitleLogoScene::render(RenderPass pass) {
  if (!visible) return 0;
  setMaterial(kWhite);
  switch (pass) {
    case PassDepth:
      drawDepth(GL_BACK);
      break;
    case PassShadow:
      drawDepth(GL_FRONT);
      break;
    case PassColor:
      drawColour();
      break;
    case PassVelocity:
    case PassOverlay:
      break;
  }
  return 0;
}

void TitleLogoScene::drawDepth(uint32_t culledFace) const {
  useEarlyZScaledProgram();
  drawLetters(Drawing::DepthOnly, culledFace);
  useNoProgram();
}

void TitleLogoScene::drawColour() const {
  gl.UseProgram(letterProgram_);
  setShadowUniforms(letter_.shadow);
  gl.Uniform1i(letter_.texNoise, kLetterNoiseUnit);
  bindLetterTextures();
  drawLetters(Drawing::Solid, GL_BACK);

  gl.UseProgram(fontOutlineProgram);
  gl.Uniform1i(fontOutlineUniforms.texNoise, kLetterNoiseUnit);
  gl.Uniform4fv(fontOutlineUniforms.color, 1, kOutlineColour);
  setFogUniforms(fontOutlineFogUniforms);
  glLineWidth(1.0f);
  glPolygonOffset(1.0f, 1.0f);
  glEnable(GL_POLYGON_OFFSET_LINE);
  drawLetters(Drawing::Outline, GL_BACK);
  glDisable(GL_POLYGON_OFFSET_LINE);
  unbindLetterTextures();
}

void TitleLogoScene::drawLetters(Drawing drawing, uint32_t culledFace) const {
  const OutlineFont& font = drawing == Drawing::Outline ? tinsnipsLines : tinsnipsPolygons;
  beginGlyphRun(culledFace);
  for (int i = 0; i < kTitleLetters; ++i) {
    const Mat4& m = letterMatrix[i];
    const Vec4 size = letterSize(i);
    switch (drawing) {
      case Drawing::DepthOnly:
        uploadScale(earlyZScaledScaleLocation, size);
        break;
      case Drawing::Solid:
        // The shadow lookup takes the glyph's own coordinates, not the
        // letter's place in the world.
        setShadowTextureMatrix(1, Mat4());
        uploadScale(letter_.scale, size);
        gl.UniformMatrix4fv(letter_.matModel, 1, GL_FALSE, m.data());
        break;
      case Drawing::Outline:
        gl.Uniform1f(fontOutlineUniforms.thresh, kOutlineThresh);
        gl.UniformMatrix4fv(fontOutlineUniforms.matModel, 1, GL_FALSE, m.data());
        uploadScale(fontOutlineUniforms.scale, size);
        break;
    }
    drawGlyphAt(font, m, static_cast<uint8_t>(kText[i]));
  }
  endGlyphRun();
}
