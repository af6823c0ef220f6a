// Glowing points and dark specks: a fixed pool of camera-facing squares with
// a Verlet step, a bounce on the ground and one global square size. Draws in
// the overlay pass only.
//
// The show runs two of them: an additive one (light flung off the tori and
// trailing the boxes) and a darkening one (specks falling from the letters).
// Its users emit particles and then steer them through the operations below;
// the pool itself stays private.
#pragma once

#include <cstdint>
#include <memory>

#include "base/math.h"
#include "render/gpu_buffer.h"
#include "scenes/scene.h"

enum class FlareLight : uint8_t {
  Additive,   // light added to the picture
  Darkening,  // the picture multiplied down; the colours fade by themselves
};

// One particle as it is let go.
struct FlareSpawn {
  Vec4 position;
  Vec4 previous;            // one step earlier: a moving particle goes on by the difference
  Vec4 colour{0, 0, 0, 0};  // r, g, b, a
  float motion = 0;         // 0 = still, 1 = full motion; above 0 also marks a live spark
};

// A black, still particle at `p`.
inline FlareSpawn stillFlare(const Vec4& p) {
  return FlareSpawn{p, p};
}

class FlareScene : public Scene {
 public:
  static constexpr int32_t kCapacity = 4096;
  // Particles that fall below this height bounce back up.
  static constexpr float kGroundHeight = -20.0f;
  static constexpr float kGravity = -10.0f;  // units per second², along y
  // Darkening specks lose this much of each colour component per second.
  static constexpr float kDarkeningFadeRate = 0.5f;
  // The squares are pulled this far towards the camera so that they are not
  // cut by the geometry they sit on.
  static constexpr float kTowardsCamera = 10.0f;

  explicit FlareScene(FlareLight light = FlareLight::Additive) : light_(light) {}

  // Allocates the arrays at capacity and zeroes the colours; always 0.
  int32_t init() override;
  // Moves (and when darkening fades) every particle, when active and moving.
  int32_t update(double t, double dt) override;
  int32_t render(RenderPass pass) override;

  // A new particle; once the pool is full the oldest slots are reused in
  // order, starting with slot 0. Returns its index.
  int32_t emit(const FlareSpawn& spawn);
  // From now on update moves the particles (until then they stay put).
  void startMoving() { moving_ = true; }
  void setSize(float halfEdge) { size_ = halfEdge; }

  // Particle i kept at `at` without motion of its own.
  void hold(int32_t i, const Vec4& at);
  // Particle i's red, green and blue up by `by`, while its red is below 1.
  void brighten(int32_t i, float by);
  // Every particle's alpha up by `by`, while it is below `below`.
  void fadeInAll(float by, float below);
  // Particle i leaves its place for `to` with full motion, white without
  // alpha (it moves once the pool does).
  void fling(int32_t i, const Vec4& to);
  // Every live spark's colour down by `colourBy` and its alpha by
  // `alphaBy`, to 0 at least.
  void fadeSparks(float colourBy, float alphaBy);

  int32_t count() const { return count_; }  // particles in use, at most kCapacity
  float size() const { return size_; }      // half edge of every square, in world units
  bool moving() const { return moving_; }
  const Vec4& position(int32_t i) const { return positions_[i]; }
  const Vec4& previousPosition(int32_t i) const { return previousPositions_[i]; }
  const Vec4& colour(int32_t i) const { return colors_[i]; }
  float motion(int32_t i) const { return motionFactor_[i]; }

 private:
  // One corner of a square as the batch streams it: colour, texture
  // coordinates, position.
  struct Corner {
    float r, g, b, a;
    float s, t;
    float x, y, z;
  };
  static constexpr int kCornersPerSquare = 4;

  void step(int32_t i, const Vec4& gravityStep, float fade);
  void fillCorners();
  void drawSquares();

  FlareLight light_;
  bool moving_ = false;
  int32_t count_ = 0;
  float size_ = 10.0f;
  int32_t nextOverwriteSlot_ = -1;  // last slot reused once the pool is full

  std::unique_ptr<Vec4[]> colors_;             // r, g, b, a
  std::unique_ptr<Vec4[]> positions_;          // now
  std::unique_ptr<Vec4[]> previousPositions_;  // one step earlier
  std::unique_ptr<float[]> motionFactor_;      // as FlareSpawn::motion
  std::unique_ptr<Corner[]> corners_;  // kCornersPerSquare per particle, refilled per drawn frame
  GpuBuffer cornerBuffer_{0, StreamVertices};
};
