// Nearest-filtered 32-bit float luminance textures.
#include "render/luminance_texture.h"

#include <GL/gl.h>
#include <GL/glext.h>

// Creates float textures and replaces their images; creation sets the filters and leaves the image
// to the same function that later updates use.
uint32_t createLuminanceTexture(int32_t width, int32_t height, const float* texels) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // GL's default minifying filter needs mipmaps, and with only level 0 specified the texture would
  // be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  respecifyLuminanceTexture(name, width, height, texels);
  return name;
}

void respecifyLuminanceTexture(uint32_t texture, int32_t width, int32_t height,
                               const float* texels) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE32F_ARB, width, height, 0, GL_LUMINANCE, GL_FLOAT,
               texels);
}
