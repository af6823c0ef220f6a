// Light 0 as the show's spot light, and the material of lit fixed-function
// state that the shaders read through gl_LightSource / gl_FrontMaterial.
#pragma once

#include <GL/gl.h>

#include "base/math.h"

struct SpotLight {
  GLenum light;
  Vec4 position;
  Vec4 direction;  // from the light into the scene; handed to GL negated
  Vec4 diffuse;
  Vec4 specular;
  Vec4 ambient;
  float spotExponent;
  float spotCutoff;  // degrees
};

struct Material {
  Vec4 diffuse;
  Vec4 specular;
  Vec4 ambient;
  float shininess;
};

// The sun of the show: light 0 at `position`, shining along `direction`.
SpotLight showSpotLight(const Vec4& position, const Vec4& direction);

// GL transforms position and direction by the current model-view, so call
// it after the camera's look-at: the shaders then read them in eye space.
void setSpotLight(SpotLight light);
void setMaterial(Material material);
