// Letter groups in the depth, shadow and colour passes.
//
// Every glyph is one display-list call at its letter's matrix; the programs
// scale the em-sized glyph by the letter's size before any matrix, so the
// matrices carry no scale and the normals stay unit length.
#include "scenes/logo/logo_scene.h"

#include <GL/gl.h>

#include <algorithm>

#include "render/camera.h"
#include "render/gl_entry_points.h"
#include "render/outline_font.h"
#include "render/pass_programs.h"
#include "scenes/logo/letter_drawing.h"

namespace {

constexpr float kOutlineColour[4] = {0.0f, 0.0f, 0.0f, 0.3f};
// Outlines show where the letter is about to burn: ahead of the solid's holes.
constexpr float kOutlineThreshLead = 0.5f;

void uploadScale(int32_t location, const Vec4& size) {
  gl.Uniform3f(location, size.x, size.y, size.z);
}

}  // namespace

int32_t LogoScene::init() {
  letterProgram_ = buildProgram("LogoFont.vsf", "FontGlowing.fsf", "Common.vsf", "Common.fsf");
  if (letterProgram_ != InvalidProgram) {
    lookupShadowUniforms(letterProgram_, &letter_.shadow);
    lookupFogUniforms(letterProgram_, &letter_.fog);
    letter_.texNoise = uniformLocation(letterProgram_, "texNoise");
    letter_.scale = uniformLocation(letterProgram_, "scale");
    letter_.matModel = uniformLocation(letterProgram_, "matModel");
    letter_.thresh = uniformLocation(letterProgram_, "thresh");
  }
  if (buildFontOutlineProgram() != 0) return 1;
  if (buildEarlyZScaledProgram() != 0) return 1;
  return 0;
}

int32_t LogoScene::update(double, double dt) {
  if (!active) return 0;
  PtrListCursor cursor;
  cursor.begin(groups);
  while (auto* group = static_cast<LetterGroup*>(cursor.next()))
    if (group->fades) group->fade(dt);
  return 0;
}

LetterGroup* LogoScene::addLetterGroup(int key) {
  created_.push_back(std::make_unique<LetterGroup>());
  LetterGroup* group = created_.back().get();
  group->key = key;
  groups.append(group);
  return group;
}

void LogoScene::removeLetterGroup(LetterGroup* group) {
  uint32_t i = 0;
  for (PtrListNode* node = groups.head; node; node = node->next, ++i)
    if (node->data == group) {
      groups.removeAt(i);
      return;
    }
}

int32_t LogoScene::render(RenderPass pass) {
  if (!visible) return 0;
  setMaterial(material);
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

void LogoScene::drawDepth(uint32_t culledFace) const {
  useEarlyZScaledProgram();
  drawLetters(Drawing::DepthOnly, culledFace);
  useNoProgram();
}

void LogoScene::drawColour() const {
  gl.UseProgram(letterProgram_);
  setShadowUniforms(letter_.shadow);
  setFogUniforms(letter_.fog);
  gl.Uniform1i(letter_.texNoise, kLetterNoiseUnit);
  bindLetterTextures();
  drawLetters(Drawing::Solid, GL_BACK);

  gl.UseProgram(fontOutlineProgram);
  gl.Uniform1i(fontOutlineUniforms.texNoise, kLetterNoiseUnit);
  gl.Uniform4fv(fontOutlineUniforms.color, 1, kOutlineColour);
  setFogUniforms(fontOutlineFogUniforms);
  glLineWidth(outlineWidth);
  glPolygonOffset(1.0f, 1.0f);
  glEnable(GL_POLYGON_OFFSET_LINE);
  drawLetters(Drawing::Outline, GL_BACK);
  glDisable(GL_POLYGON_OFFSET_LINE);
  glLineWidth(1.0f);
  unbindLetterTextures();
}

void LogoScene::drawLetters(Drawing drawing, uint32_t culledFace) const {
  const OutlineFont& font = drawing == Drawing::Outline ? arialLines : arialPolygons;
  beginGlyphRun(culledFace);
  for (PtrListNode* node = groups.head; node; node = node->next) {
    const auto* g = static_cast<const LetterGroup*>(node->data);
    if (g->key != 0) continue;
    for (int i = 0; i < g->count; ++i) {
      if (g->shown[i] == 0.0f) continue;
      const Mat4& m = g->matrices[i];
      switch (drawing) {
        case Drawing::DepthOnly:
          uploadScale(earlyZScaledScaleLocation, g->sizes[i]);
          break;
        case Drawing::Solid:
          setShadowTextureMatrix(1, m);
          gl.UniformMatrix4fv(letter_.matModel, 1, GL_FALSE, m.data());
          gl.Uniform1f(letter_.thresh, g->thresh[i]);
          uploadScale(letter_.scale, g->sizes[i]);
          break;
        case Drawing::Outline:
          gl.Uniform1f(fontOutlineUniforms.thresh,
                       std::min(g->thresh[i] + kOutlineThreshLead, 1.0f));
          gl.UniformMatrix4fv(fontOutlineUniforms.matModel, 1, GL_FALSE, m.data());
          uploadScale(fontOutlineUniforms.scale, g->sizes[i]);
          break;
      }
      drawGlyphAt(font, m, g->characters[i]);
    }
  }
  endGlyphRun();
}
