// The last steps of a frame onto the window: the letterboxed image with
// motion blur and bloom (or a plain copy), and the black fade quad.
//
// Call them in the window's 2-D view (setOrtho2D) with depth test, depth
// writes and culling off.
#pragma once

#include "render/render_target.h"

// Blurs `main`'s resolved image along the velocities of `velocity` and adds
// a bloom from the mip levels of `main` weighted by its alpha. Builds its
// program on the first call and regenerates `main`'s mipmaps every call.
void composeFrame(float windowWidth, float windowHeight, float targetWidth, float targetHeight,
                  const RenderTarget* velocity, const RenderTarget* main, float bloomFactor);
// The next composed frame builds the program again (from the sources the
// shader table then holds).
void forgetCompositionProgram();
// The image unchanged, letterboxed (post-processing off).
void copyFrame(const RenderTarget* main, float windowWidth, float windowHeight, float targetWidth,
               float targetHeight);
// Black over the whole window; the frame passes fadeLevel as the opacity.
// (The sizes and the level are arguments because the frame state lives in a
// layer above this one.)
void drawFadeQuad(float opacity, float windowWidth, float windowHeight);
// A target-sized image centred vertically in the window, texture unit 0's
// coordinates spanning [0, 1].
void drawLetterboxQuad(float windowWidth, float windowHeight, float targetWidth,
                       float targetHeight);
