// The flare pool: Verlet motion with a lossless ground bounce, and the
// camera-facing square batch of the overlay pass.
#include "scenes/flares/flare_scene.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstddef>

#include "render/camera.h"
#include "render/gl_entry_points.h"
#include "render/gl_state.h"
#include "render/pass_programs.h"
#include "render/show_textures.h"

int32_t FlareScene::init() {
  colors_.reset(new Vec4[kCapacity]);
  positions_.reset(new Vec4[kCapacity]);
  previousPositions_.reset(new Vec4[kCapacity]);
  motionFactor_.reset(new float[kCapacity]());
  corners_.reset(new Corner[static_cast<size_t>(kCapacity) * kCornersPerSquare]);
  cornerBuffer_.capacity = static_cast<uint32_t>(kCapacity) * kCornersPerSquare * sizeof(Corner);
  return 0;
}

int32_t FlareScene::emit(const FlareSpawn& spawn) {
  int32_t index;
  if (count_ < kCapacity) {
    index = count_++;
  } else {
    nextOverwriteSlot_ = nextOverwriteSlot_ == kCapacity - 1 ? 0 : nextOverwriteSlot_ + 1;
    index = nextOverwriteSlot_;
  }
  positions_[index] = spawn.position;
  previousPositions_[index] = spawn.previous;
  colors_[index] = spawn.colour;
  motionFactor_[index] = spawn.motion;
  return index;
}

void FlareScene::hold(int32_t i, const Vec4& at) {
  positions_[i] = previousPositions_[i] = at;
}

void FlareScene::brighten(int32_t i, float by) {
  Vec4& c = colors_[i];
  if (c.x < 1) {
    c.x += by;
    c.y += by;
    c.z += by;
  }
}

void FlareScene::fadeInAll(float by, float below) {
  for (int32_t i = 0; i < count_; ++i)
    if (colors_[i].w < below) colors_[i].w += by;
}

void FlareScene::fling(int32_t i, const Vec4& to) {
  previousPositions_[i] = positions_[i];
  positions_[i] = to;
  motionFactor_[i] = 1.0f;
  colors_[i] = Vec4(1, 1, 1, 0);
}

void FlareScene::fadeSparks(float colourBy, float alphaBy) {
  for (int32_t i = 0; i < count_; ++i) {
    if (motionFactor_[i] <= 0) continue;
    Vec4& c = colors_[i];
    c = Vec4(std::max(c.x - colourBy, 0.0f), std::max(c.y - colourBy, 0.0f),
             std::max(c.z - colourBy, 0.0f), std::max(c.w - alphaBy, 0.0f));
  }
}

// One Verlet step of particle i; `fade` is the colour loss of this step in
// darkening mode.
void FlareScene::step(int32_t i, const Vec4& g, float fade) {
  if (light_ == FlareLight::Darkening) {
    Vec4& c = colors_[i];
    c.x = std::max(c.x - fade, 0.0f);
    c.y = std::max(c.y - fade, 0.0f);
    c.z = std::max(c.z - fade, 0.0f);
    c.w = 0.0f;
  }
  Vec4& p = positions_[i];
  Vec4& previous = previousPositions_[i];
  const float k = motionFactor_[i];
  const Vec4 next(p.x + k * (p.x - previous.x + g.x), p.y + k * (p.y - previous.y + g.y),
                  p.z + k * (p.z - previous.z + g.z), p.w + k * (p.w - previous.w + g.w));
  previous = p;
  p = next;
  if (next.y < kGroundHeight) {
    // Mirror the step just taken upwards: the bounce loses no energy.
    const Vec4 d(next.x - previous.x, previous.y - next.y, next.z - previous.z,
                 next.w - previous.w);
    previous = next;
    p = Vec4(next.x + d.x, next.y + d.y, next.z + d.z, next.w + d.w);
  }
}

int32_t FlareScene::update(double, double dt) {
  if (!active || !moving_) return 0;
  const float dt2 = static_cast<float>(dt * dt);
  const Vec4 gravityStep(0, kGravity * dt2, 0, 0);
  const float fade = static_cast<float>(kDarkeningFadeRate * dt);
  for (int32_t i = 0; i < count_; ++i) step(i, gravityStep, fade);
  return 0;
}

void FlareScene::fillCorners() {
  const Vec4 r = camera.world.column(0);
  const Vec4 u = camera.world.column(1);
  const Vec4 b = camera.world.column(2);
  const float s = size_, n = kTowardsCamera;
  // Corners in the order of the texture coordinates (0,0) (1,0) (1,1) (0,1).
  const float signs[kCornersPerSquare][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};  // (right, up)
  const float texCoords[kCornersPerSquare][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  Vec4 offset[kCornersPerSquare];
  for (int k = 0; k < kCornersPerSquare; ++k) {
    const float sr = signs[k][0] * s, su = signs[k][1] * s;
    offset[k] = Vec4(sr * r.x + su * u.x + n * b.x, sr * r.y + su * u.y + n * b.y,
                     sr * r.z + su * u.z + n * b.z, 0);
  }
  Corner* out = corners_.get();
  for (int32_t i = 0; i < count_; ++i) {
    const Vec4& c = colors_[i];
    const Vec4& p = positions_[i];
    // A black square adds nothing (additive) and multiplies by one
    // (darkening) in all four channels, and most of the pool is black at a
    // time: it is collapsed to its centre, where it covers no pixel. It stays
    // in the batch, because leaving it out moves the squares after it within
    // the batch, and llvmpipe then rounds a few of their pixels differently.
    const bool black = c.x == 0.0f && c.y == 0.0f && c.z == 0.0f && c.w == 0.0f;
    for (int k = 0; k < kCornersPerSquare; ++k, ++out) {
      const Vec4 d = black ? Vec4(0, 0, 0, 0) : offset[k];
      const float* st = texCoords[k];
      *out = Corner{c.x, c.y, c.z, c.w, st[0], st[1], p.x + d.x, p.y + d.y, p.z + d.z};
    }
  }
}

// The squares go to the GL as one draw from a buffer object. Drawn between
// glBegin and glEnd, a batch this long came out different in a few pixels
// depending on how many immediate-mode vertices the process had sent before
// it (Mesa), so a frame depended on the frames drawn before it.
void FlareScene::drawSquares() {
  fillCorners();
  const uint32_t corners = static_cast<uint32_t>(count_) * kCornersPerSquare;
  cornerBuffer_.upload(corners * sizeof(Corner), corners_.get());
  cornerBuffer_.bind();
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_FLOAT, sizeof(Corner), reinterpret_cast<const void*>(offsetof(Corner, r)));
  gl.ClientActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, sizeof(Corner),
                    reinterpret_cast<const void*>(offsetof(Corner, s)));
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(Corner), reinterpret_cast<const void*>(offsetof(Corner, x)));
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(corners));
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
}

int32_t FlareScene::render(RenderPass pass) {
  if (!visible) return 0;
  switch (pass) {
    case PassOverlay: {
      const FoundTextureUnits units;  // the sprite takes unit 0
      useNoProgram();
      gl.ActiveTexture(GL_TEXTURE0);
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, showTextures.spriteTexture.glName);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      glEnable(GL_BLEND);
      if (light_ == FlareLight::Darkening)
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
      else
        glBlendFunc(GL_SRC_COLOR, GL_ONE);
      glDisable(GL_LIGHTING);
      glDisable(GL_CULL_FACE);
      glDepthMask(GL_FALSE);
      drawSquares();
      // Depth writes stay off: the overlay pass turns them on at its end.
      glDisable(GL_BLEND);
      glEnable(GL_CULL_FACE);
      glDisable(GL_TEXTURE_2D);
      units.restore();
      break;
    }
    default:
      break;
  }
  return 0;
}
