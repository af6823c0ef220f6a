// Glowing points and dark specks: a fixed pool of camera-facing squares with
// a Verlet step, a bounce on the ground and one global square size, drawn in
// the overlay pass.
//
// The show runs two of them: an additive one (light flung off the tori and
// trailing the boxes) and a darkening one (specks falling from the letters),
// switched by `darkening` before start-up. Users write the per-particle
// arrays directly; addFlare is the only way to create a particle.
#pragma once

#include <cstdint>
#include <memory>

#include "base/math.h"
#include "render/gpu_buffer.h"
#include "scenes/scene.h"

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

  // Allocates the arrays at capacity and zeroes the colours; always 0.
  int32_t init() override;
  // Moves (and in darkening mode fades) every particle, when active and moving.
  int32_t update(double t, double dt) override;
  // Draws the squares in the overlay pass only.
  int32_t render(RenderPass pass) override;

  // A black, still particle at `position`; once the pool is full the oldest
  // slots are reused in order, starting with slot 0. Returns its index.
  int32_t addFlare(const Vec4& position);

  bool darkening = false;  // darkening blend and colour fade instead of additive light
  bool moving = false;     // whether update moves the particles
  int32_t count = 0;       // particles in use, at most capacity
  int32_t capacity = kCapacity;
  float size = 10.0f;  // half edge of every square, in world units

  std::unique_ptr<Vec4[]> colors;             // r, g, b, a
  std::unique_ptr<Vec4[]> positions;          // now
  std::unique_ptr<Vec4[]> previousPositions;  // one step earlier
  // 0 = does not move by itself, 1 = full motion; above 0 also marks a live spark.
  std::unique_ptr<float[]> motionFactor;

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

  int32_t nextOverwriteSlot = -1;      // last slot reused once the pool is full
  std::unique_ptr<Corner[]> corners_;  // kCornersPerSquare per particle, refilled per drawn frame
  GpuBuffer cornerBuffer_{0, StreamVertices};
};
