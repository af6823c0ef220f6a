// Reading rendered pixels back into memory and writing them as PNG, for the
// tests and the offline renderer. Not for the live show: a read-back stalls
// the pipeline.
#pragma once

#include <cstdint>
#include <vector>

#include "render/render_target.h"

// 8-bit RGBA, top row first (as an image file stores it).
struct CapturedImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  // x from the left, y from the top.
  const uint8_t* pixel(int x, int y) const { return &rgba[4 * (y * width + x)]; }
};

// The window's back buffer (framebuffer 0), its lower-left width x height.
// Reuses the image's storage when the size does not change.
void captureBackBuffer(int width, int height, CapturedImage* image);
// A width x height rectangle of a target's framebuffer, its lower-left corner
// at (x, y) in GL's coordinates. Leaves the window framebuffer bound.
void captureTargetRegion(const RenderTarget& target, int x, int y, int width, int height,
                         CapturedImage* image);
// Level 0 of a target's colour texture (a multisampled target only after
// its resolve), clamped to 8 bits.
void captureTargetTexture(const RenderTarget& target, CapturedImage* image);
// Level 0 of a target's colour texture as RGBA floats, bottom row first.
void captureTargetFloats(const RenderTarget& target, std::vector<float>* rgba);

// The image as a PNG file (platform/png_file.h); false when it was not written.
bool writePng(const char* path, const CapturedImage& image);
