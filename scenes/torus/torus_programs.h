// The tori's three programs: lit colour, depth-only and velocity. Each
// rebuilds a vertex from the static mesh the same way: scaled by rad /
// radOrg and pushed along its extrusion vector by its block's height.
#pragma once

#include <cstdint>

#include "render/lighting.h"
#include "render/shader_program.h"

// The uniforms every torus program shares.
struct TorusMeshUniforms {
  int32_t globalExtrude = -1;
  int32_t rad = -1;
  int32_t radOrg = -1;
  int32_t texTetris = -1;
};

struct TorusPrograms {
  ShaderProgram color = InvalidProgram;
  TorusMeshUniforms colorMesh;
  int32_t matModel = -1;
  ShadowUniforms shadow;
  FogUniforms fog;

  ShaderProgram depth = InvalidProgram;
  TorusMeshUniforms depthMesh;

  ShaderProgram velocity = InvalidProgram;
  TorusMeshUniforms velocityMesh;
  int32_t model = -1;
  int32_t modelOld = -1;
  int32_t modelviewOld = -1;
  int32_t globalExtrudeOld = -1;
  int32_t radOld = -1;
  int32_t dt = -1;
  int32_t halfRes = -1;

  // Colour and depth first: 1 when either cannot be built. The velocity
  // program's failure is not reported (the tori then leave no trails).
  int32_t build();
};
