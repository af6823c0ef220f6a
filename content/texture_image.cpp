// TextureImage storage and its upload as a mip-mapped RGBA float texture.
#include "content/texture_image.h"

#include <GL/gl.h>
#include <GL/glext.h>

TextureImage::TextureImage(int32_t w, int32_t h)
    : width(w), height(h), pixels(new Vec4[static_cast<size_t>(w) * h]) {
  for (int32_t i = 0; i < w * h; ++i) pixels[i] = Vec4(0, 0, 0, 1);
}

void upload(TextureImage& image) {
  glEnable(GL_TEXTURE_2D);
  GLuint name = 0;
  glGenTextures(1, &name);
  image.glName = name;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 4, image.width, image.height, 0, GL_RGBA, GL_FLOAT,
               image.pixels.get());
}
