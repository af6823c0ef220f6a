// An RGBA float image, generated on the CPU; render/texture_upload.h turns it
// into a mip-mapped GL texture.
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
  uint32_t glName = 0;             // 0 until uploaded (render/texture_upload.h)
  std::unique_ptr<Vec4[]> pixels;  // row-major, rows from y = 0
};
