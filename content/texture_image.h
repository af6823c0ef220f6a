// An RGBA float image that becomes a mip-mapped GL texture.
#pragma once

#include <cstdint>
#include <memory>

#include "base/math.h"

struct TextureImage {
  TextureImage() = default;
  // Every pixel starts as opaque black (0, 0, 0, 1).
  TextureImage(int32_t width, int32_t height);

  Vec4& at(int x, int y) { return pixels[y * width + x]; }
  const Vec4& at(int x, int y) const { return pixels[y * width + x]; }

  int32_t width = 0;
  int32_t height = 0;
  int32_t components = 4;
  uint32_t glName = 0;             // 0 until uploaded
  std::unique_ptr<Vec4[]> pixels;  // row-major, rows from y = 0
};

// Creates, fills and binds a 2-D texture with automatic mip-maps from the
// image (2-D texturing is left enabled); the name goes into image.glName.
void upload(TextureImage& image);
