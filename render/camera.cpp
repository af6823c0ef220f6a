// Window, scene and light camera set-ups.
#include "render/camera.h"

#include <cmath>

#include "render/gl_entry_points.h"

Camera camera;
LightCamera lightCamera;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Half the side of the square the light camera sees, in world units.
constexpr float kLightHalfExtent = 512.0f;

// Maps clip space [-1, 1] onto texture space [0, 1] on x, y and z.
const float kShadowBias[16] = {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f,
                               0.0f, 0.0f, 0.5f, 0.0f, 0.5f, 0.5f, 0.5f, 1.0f};

Vec4 cross(const Vec4& a, const Vec4& b) {
  return Vec4(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

// An orthonormal frame around `back` with the world's +y as up hint.
void frameAround(const Vec4& back, Vec4* right, Vec4* up) {
  *right = Vec4(back.z, 0.0f, -back.x, 0.0f);  // cross((0, 1, 0), back)
  right->normalize();
  *up = cross(back, *right);
  up->normalize();
}

Mat4 frameMatrix(const Vec4& right, const Vec4& up, const Vec4& back, const Vec4& origin) {
  Mat4 m;
  m.setColumn(0, right);
  m.setColumn(1, up);
  m.setColumn(2, back);
  m.setColumn(3, origin);
  return m;
}

}  // namespace

void setOrtho2D(int32_t width, int32_t height) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glViewport(0, 0, width, height);
  glOrtho(0, width, 0, height, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void setPerspective(int32_t width, int32_t height, float fieldOfView, float nearPlane,
                    float farPlane) {
  Camera& c = camera;
  c.previousProjection = c.projection;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glViewport(0, 0, width, height);
  const double aspect = static_cast<double>(width) / height;
  const double top = std::tan(fieldOfView * kPi / 360.0) * nearPlane;
  const double right = aspect * top;
  glFrustum(-right, right, -top, top, nearPlane, farPlane);
  glGetFloatv(GL_PROJECTION_MATRIX, c.projection.data());
  c.left = static_cast<float>(-right);
  c.right = static_cast<float>(right);
  c.bottom = static_cast<float>(-top);
  c.top = static_cast<float>(top);
  c.aspect = static_cast<float>(aspect);
  c.fieldOfView = fieldOfView;
  c.nearPlane = nearPlane;
  c.farPlane = farPlane;
  c.viewportWidth = static_cast<uint16_t>(width);
  c.viewportHeight = static_cast<uint16_t>(height);
  c.tanFov = static_cast<float>(-1.0 / std::tan(fieldOfView * kPi / 360.0));
  glMatrixMode(GL_MODELVIEW);
}

void Camera::lookAt(const Vec4& eye, const Vec4& target) {
  previousWorld = world;
  previousView = view;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  Vec4 back(eye.x - target.x, eye.y - target.y, eye.z - target.z, 0.0f);
  back.normalize();
  Vec4 right, up;
  frameAround(back, &right, &up);
  world = frameMatrix(right, up, back, eye);
  view = world.inverse();
  glMultMatrixf(view.data());
  if (cutFrames > 0) {
    // A cut: nothing moved as far as the velocity pass is concerned.
    previousWorld = world;
    previousView = view;
    --cutFrames;
  }
}

void beginLightCamera(const Vec4& direction) {
  LightCamera& c = lightCamera;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glViewport(0, 0, c.shadowTarget->width, c.shadowTarget->height);
  c.nearPlane = 10.0f;
  c.farPlane = 1000.0f;
  // The same square whatever the map's size: larger maps, made for larger
  // pictures, cover it more finely.
  glOrtho(-kLightHalfExtent, kLightHalfExtent, -kLightHalfExtent, kLightHalfExtent, c.nearPlane,
          c.farPlane);
  glGetFloatv(GL_PROJECTION_MATRIX, c.projection.data());

  Vec4 toLight(-direction.x, -direction.y, -direction.z, -direction.w);
  toLight.normalize();
  c.toLight = toLight;
  Vec4 right, up;
  frameAround(toLight, &right, &up);
  // 400 units out towards the light, raised by 40, looking back along -L.
  const Vec4 origin(400.0f * toLight.x, 400.0f * toLight.y + 40.0f, 400.0f * toLight.z, 1.0f);
  c.world = frameMatrix(right, up, toLight, origin);
  c.view = c.world.inverse();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glMultMatrixf(c.view.data());

  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, c.shadowTarget->drawFramebuffer);
  clearTargetDepth(c.shadowTarget);
}

void endLightCamera() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gl.BindFramebufferEXT(GL_FRAMEBUFFER_EXT, windowFramebuffer());
}

void setShadowTextureMatrix(int unit, const Mat4& model) {
  gl.ActiveTexture(GL_TEXTURE0 + unit);
  gl.ClientActiveTexture(GL_TEXTURE0 + unit);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glLoadMatrixf(kShadowBias);
  glMultMatrixf(lightCamera.projection.data());
  glMultMatrixf(lightCamera.view.data());
  glMultMatrixf(model.data());
  glMatrixMode(GL_MODELVIEW);
}
