// View and projection set-ups of the frame: the 2-D window view, the scene
// camera (with last frame's matrices, for the velocity pass) and the
// orthographic light camera of the shadow pass.
//
// The set-ups load the fixed-function matrices and keep copies as Mat4 for
// the shaders' uniforms and the shadow lookup.
#pragma once

#include <cstdint>

#include "base/math.h"
#include "render/render_target.h"

struct Camera {
  // Look-at updates still to come that must report no camera motion; a
  // camera cut sets it to 1 before the frame's look-at.
  int32_t cutFrames = 0;
  // Frustum of the last perspective set-up, at the near plane.
  float left = 0, right = 0, bottom = 0, top = 0;
  float aspect = 0;       // width / height
  float fieldOfView = 0;  // vertical, degrees
  float nearPlane = 0, farPlane = 0;
  // -1 / tan(fieldOfView / 2): eye-space z of the ray through the screen's
  // top edge at unit height (the shaders' tanfov).
  float tanFov = 0;
  uint16_t viewportWidth = 0, viewportHeight = 0;
  Mat4 world;  // camera to world: columns right, up, back, eye
  Mat4 view;   // world to camera
  Mat4 projection;
  Mat4 previousWorld;
  Mat4 previousView;
  Mat4 previousProjection;

  // The world's up is fixed at +y: looking straight up or down is not
  // supported. Multiplies the view onto the (reset) model-view matrix.
  void lookAt(const Vec4& eye, const Vec4& target);
};

struct LightCamera {
  RenderTarget* shadowTarget = nullptr;
  float nearPlane = 0, farPlane = 0;
  Vec4 toLight;  // unit vector from the scene towards the light
  Mat4 world;
  Mat4 view;
  Mat4 projection;  // orthographic
};

extern Camera camera;
extern LightCamera lightCamera;

// Pixel view of a width x height window, identity model-view.
void setOrtho2D(int32_t width, int32_t height);
// Perspective projection of the scene camera; leaves model-view mode current.
void setPerspective(int32_t width, int32_t height, float fieldOfView, float nearPlane,
                    float farPlane);

// Light view along `direction` (from the light into the scene): binds and
// clears the shadow target for the shadow pass.
void beginLightCamera(const Vec4& direction);
// Identity matrices and the window framebuffer again.
void endLightCamera();
// Loads bias * light projection * light view * model into the texture
// matrix of `unit`, so the shaders map a model-space vertex into the shadow
// map. Leaves `unit` the active (and client-active) texture unit.
void setShadowTextureMatrix(int unit, const Mat4& model);
