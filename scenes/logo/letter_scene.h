// A scene of lit 3-D letters (the logo's groups, the title's row): the
// noise-burnt solid program, the outline program drawn over it and the
// scaled depth-only program, and the passes drawn with them. The scene
// itself says which letters there are, where, and how far they have burnt.
//
// The programs scale each em-sized glyph by its letter's size before any
// matrix, so the letters' matrices carry no scale and normals stay unit.
#pragma once

#include <cstdint>

#include "base/math.h"
#include "render/lighting.h"
#include "render/shader_program.h"
#include "render/spot_light.h"
#include "scenes/scene.h"

class LetterScene : public Scene {
 protected:
  enum class Drawing { DepthOnly, Solid, Outline };

  // How the solid letters look: the fragment shader after LogoFont.vsf, and
  // whether the fog's uniforms are looked up and set (left unset, the
  // program's fog stays at zero density).
  struct LetterLook {
    const char* fragmentShader;
    bool fogged;
  };

  // Builds the solid program and the shared scaled depth-only and outline
  // programs; 1 when either shared one cannot be built.
  int32_t buildLetterPrograms(const LetterLook& look);

  // The depth, shadow and colour passes with `material`; the outlines are
  // `outlineWidth` pixels of the 800 x 450 picture wide.
  void renderLetters(RenderPass pass, const Material& material, float outlineWidth) const;

  // Every letter of the scene, each one after setLetterUniforms, between
  // beginGlyphRun(culledFace) and endGlyphRun.
  virtual void drawLetters(Drawing drawing, uint32_t culledFace) const = 0;

  // One letter's uniforms for `drawing`: its place `matrix`, the model
  // matrix of its shadow lookup, its em scale and its burn thresholds (the
  // solid's, where its program has one, and the outline's).
  void setLetterUniforms(Drawing drawing, const Mat4& matrix, const Mat4& shadowModel,
                         const Vec4& size, float thresh, float outlineThresh) const;

 private:
  struct LetterUniforms {
    ShadowUniforms shadow;
    FogUniforms fog;
    int32_t texNoise = -1;
    int32_t scale = -1;
    int32_t matModel = -1;
    int32_t thresh = -1;
  };

  void drawDepth(uint32_t culledFace) const;
  void drawColour(float outlineWidth) const;

  ShaderProgram letterProgram_ = InvalidProgram;
  LetterUniforms letter_;
};
