// Content's CPU images handed to GL: a TextureImage as a mip-mapped 2-D
// texture, a noise volume as a 3-D texture.
#pragma once

#include <cstdint>

#include "content/texture_image.h"

// Creates, fills and binds a 2-D texture with automatic mip-maps from the
// image (2-D texturing is left enabled); the name goes into image.glName.
void upload(TextureImage& image);
// Uploads a kNoiseSize³ volume (content/textures.h) as a repeating, linearly
// filtered 3-D red texture; returns its name.
uint32_t uploadNoiseVolume(const float* voxels);
