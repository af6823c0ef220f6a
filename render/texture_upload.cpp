// The texture uploads: RGBA float images and the red noise volume.
#include "render/texture_upload.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include "content/textures.h"
#include "render/gl_entry_points.h"

// Both functions create a new texture, set its filters and send the pixels, leaving it bound on
// the active texture unit. GL has read client memory when the image call returns, so the caller
// may then free its copy, as buildTextures does with the voxels.
void upload(TextureImage& image) {
  glEnable(GL_TEXTURE_2D);
  GLuint name = 0;
  glGenTextures(1, &name);
  image.glName = name;
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Must come before glTexImage2D, since specifying level 0 is what triggers building the smaller
  // levels.
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 4, image.width, image.height, 0, GL_RGBA, GL_FLOAT,
               image.pixels.get());
}

uint32_t uploadNoiseVolume(const float* voxels) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_3D, name);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_REPEAT);
  // Only level 0 is uploaded; GL's default minifying filter expects mip levels and would leave the
  // texture incomplete.
  glTexParameterf(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, static_cast<float>(GL_LINEAR));
  glTexParameterf(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, static_cast<float>(GL_LINEAR));
  gl.TexImage3D(GL_TEXTURE_3D, 0, 1, kNoiseSize, kNoiseSize, kNoiseSize, 0, GL_RED, GL_FLOAT,
                voxels);
  return name;
}
