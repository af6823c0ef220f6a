// Single-channel float textures sampled texel by texel (nearest filtering),
// re-specified whole whenever their image changes.
#pragma once

#include <cstdint>

// Creates the texture from width x height floats; returns its GL name and
// leaves it bound on the active unit.
uint32_t createLuminanceTexture(int32_t width, int32_t height, const float* texels);
// Specifies the whole image of `texture` again (binds it on the active unit).
void respecifyLuminanceTexture(uint32_t texture, int32_t width, int32_t height,
                               const float* texels);
