// TextureImage storage.
#include "content/texture_image.h"

// Allocates width times height pixels in one block, then sets each.
TextureImage::TextureImage(int32_t w, int32_t h)
    : width(w), height(h), pixels(new Vec4[static_cast<size_t>(w) * h]) {
  for (int32_t i = 0; i < w * h; ++i) pixels[i] = Vec4(0, 0, 0, 1);
}
