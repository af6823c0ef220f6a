// Fixed-function light 0 and material state.
#include "render/spot_light.h"

// Fills a light record with the show's fixed colours and cone, and hands lights and materials to
// fixed-function GL. The record is plain data: nothing changes in GL until setSpotLight receives
// it. setMaterial is independent of the light and sets front faces only.
SpotLight showSpotLight(const Vec4& position, const Vec4& direction) {
  SpotLight light;
  light.light = GL_LIGHT0;
  light.position = position;
  light.direction = direction;
  light.diffuse = Vec4(0.8f, 0.75f, 0.6f, 1.0f);
  light.specular = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
  light.ambient = Vec4(0.5f, 0.65f, 0.8f, 1.0f);
  light.spotExponent = 32.0f;
  light.spotCutoff = 38.0f;
  return light;
}

void setSpotLight(SpotLight light) {
  // GL's spot direction points from the scene up towards the light; the
  // shaders compare it with the surface-to-light vector.
  Vec4 direction(-light.direction.x, -light.direction.y, -light.direction.z, -0.0f);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, 1);
  glLightfv(light.light, GL_SPOT_DIRECTION, &direction.x);
  glLightf(light.light, GL_SPOT_EXPONENT, light.spotExponent);
  // GL measures the cutoff from the axis, so 38 opens a cone 76 degrees wide. It accepts 0 to 90,
  // or 180 for no cone.
  glLightf(light.light, GL_SPOT_CUTOFF, light.spotCutoff);
  glLightfv(light.light, GL_AMBIENT, &light.ambient.x);
  glLightfv(light.light, GL_DIFFUSE, &light.diffuse.x);
  glLightfv(light.light, GL_SPECULAR, &light.specular.x);
  // The fourth component counts here: a w of 0 would make the light directional.
  glLightfv(light.light, GL_POSITION, &light.position.x);
  glEnable(GL_LIGHTING);
  glEnable(light.light);
}

void setMaterial(Material material) {
  // Keeps a colour left by earlier drawing from tinting shaders that read gl_Color.
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, &material.diffuse.x);
  glMaterialfv(GL_FRONT, GL_AMBIENT, &material.ambient.x);
  glMaterialfv(GL_FRONT, GL_SPECULAR, &material.specular.x);
  glMaterialf(GL_FRONT, GL_SHININESS, material.shininess);
}
