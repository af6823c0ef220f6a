// Drawing placed glyphs, shared by the scenes that draw 3-D letters (the
// logo and the title logo): the face set-up around a run of letters, one
// glyph at its own matrix, and the textures of the letter programs.
#pragma once

#include <cstdint>

#include "base/math.h"
#include "render/outline_font.h"

// Texture unit of the letters' noise volume (the shaders' texNoise).
constexpr int kLetterNoiseUnit = 2;

// Winds glyph faces as our lists do and culls `culledFace` (GL_BACK or
// GL_FRONT) until endGlyphRun restores counter-clockwise back-face culling.
void beginGlyphRun(uint32_t culledFace);
void endGlyphRun();
// One glyph at `matrix` times the current model-view matrix.
void drawGlyphAt(const OutlineFont& font, const Mat4& matrix, uint8_t character);

// The shadow map on unit 1 and the noise volume on the noise unit, for the
// lit letter programs; unbind leaves unit 0 active with both units off.
void bindLetterTextures();
void unbindLetterTextures();
