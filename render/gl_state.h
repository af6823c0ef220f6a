// The GL state the frame's passes and the scenes agree on, read back from
// the context: what a pass hands each scene, and what each scene must leave
// behind exactly as it found it.
//
// The contract (checked after every scene's render in debug builds, and in
// the whole-show GL test):
// - every pass hands over depth test on, blend off, back-face culling on and
//   no program bound; depth writes are on except in the overlay pass, where
//   they are off; the active texture unit is whichever the frame last left;
// - the colour pass hands over 2-D texturing on unit 0 with the velocity
//   target's texture bound (the occlusion term reads the eye distances from
//   it); the other passes leave unit 0 as the frame last set it;
// - a scene may change anything while it draws, but leaves depth test and
//   depth mask, blend, culling, the bound program, the active texture unit
//   and the 2-D texture bound on units 0 to 2 as it found them.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kCheckedTextureUnits = 3;

struct GlStateRecord {
  bool depthTest = false;
  bool depthMask = false;
  bool blend = false;
  bool cullFace = false;
  uint32_t program = 0;
  uint32_t activeTexture = 0;  // unit index, 0 = GL_TEXTURE0
  uint32_t texture2d[kCheckedTextureUnits] = {};
};

// Reads the checked state; leaves the active texture unit as it was.
GlStateRecord readGlState();

// Names the fields that differ between `found` and `left` into `out` (at
// most `size` bytes, terminated), e.g. "depth mask on -> off, program 0 -> 7";
// false when they are all equal.
bool describeGlStateChange(const GlStateRecord& found, const GlStateRecord& left, char* out,
                           size_t size);

// The texture units as a scene found them (the active unit and the 2-D
// textures bound on units 0 to kCheckedTextureUnits - 1), for the scenes
// whose drawing binds its own: built before the drawing, `restore` after it.
class FoundTextureUnits {
 public:
  FoundTextureUnits();
  void restore() const;

 private:
  uint32_t active_ = 0;  // unit index
  uint32_t texture2d_[kCheckedTextureUnits] = {};
};
