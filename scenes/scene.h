// The interface of one visual part of the show and the numbered render passes.
#pragma once

#include <cstdint>

enum RenderPass : uint8_t {
  PassDepth = 1,     // eye-space distance into blue, depth-only shader
  PassVelocity = 2,  // screen velocity into red and green
  PassShadow = 3,    // shadow casters, light's orthographic camera
  PassColor = 4,     // lit geometry
  PassOverlay = 5,   // transparent additive items, depth writes off
};

class Scene {
 public:
  virtual ~Scene() = default;
  // The part of init that needs no GL and touches nothing but the scene
  // itself and the process-wide random generators. Start-up runs every
  // scene's on a worker thread, in the init order, while the window comes
  // up; init then finds it done, and runs it itself when it was not.
  virtual void prepare() {}
  // 0 = success; anything else ends the program at start-up.
  virtual int32_t init() = 0;
  // Called every frame after rendering; the frame skips it while `active` is 0.
  virtual int32_t update(double t, double dt) = 0;
  // A switch on the pass; the frame skips it while `visible` is 0.
  virtual int32_t render(RenderPass pass) = 0;

  uint8_t active = 0;
  uint8_t visible = 0;
};
