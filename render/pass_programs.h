// The pass programs shared by several scenes, each built once on the first
// build call, with its uniform locations cached right after.
//
// Build functions return 0 when the program exists (now or already) and 1
// when a source was missing; a scene's init passes that on.
#pragma once

#include <cstdint>

#include "base/math.h"
#include "render/lighting.h"
#include "render/shader_program.h"

struct FontOutlineUniforms {
  int32_t texNoise = -1;
  int32_t scale = -1;
  int32_t matModel = -1;
  int32_t thresh = -1;
  int32_t color = -1;
};

struct ToVelocityUniforms {
  int32_t dt = -1;
  int32_t matModelviewOld = -1;
  int32_t halfRes = -1;
};

// The shared programs, their uniform locations and the velocity programs'
// target size: the module's one record.
struct PassPrograms {
  ShaderProgram coloredProgram = InvalidProgram;
  ShadowUniforms coloredShadowUniforms;
  FogUniforms coloredFogUniforms;

  ShaderProgram earlyZProgram = InvalidProgram;

  ShaderProgram earlyZScaledProgram = InvalidProgram;
  int32_t earlyZScaledScaleLocation = -1;

  ShaderProgram fontOutlineProgram = InvalidProgram;
  FontOutlineUniforms fontOutlineUniforms;
  FogUniforms fontOutlineFogUniforms;

  // Built for completeness of the shared set; nothing draws with it.
  ShaderProgram doNothingProgram = InvalidProgram;

  ShaderProgram toVelocityProgram = InvalidProgram;
  ToVelocityUniforms toVelocityUniforms;

  float velocityWidth = 0.0f;  // pixels, as setVelocityResolution stored them
  float velocityHeight = 0.0f;
};
extern PassPrograms passPrograms;

int32_t buildColoredProgram();
int32_t buildEarlyZProgram();
void useEarlyZProgram();
int32_t buildEarlyZScaledProgram();
void useEarlyZScaledProgram();
int32_t buildFontOutlineProgram();
int32_t buildDoNothingProgram();
int32_t buildToVelocityProgram();

// The target size the velocity programs scale their output by, in pixels.
void setVelocityResolution(float width, float height);
// What setVelocityResolution stored (u = width, v = height).
Vec2 velocityResolution();
// dt below 1 ms is uploaded as 1 s: a frame without a time step must not
// divide by zero in the shader (its motion is zero anyway).
void useToVelocityProgram(double dt, const Mat4& previousModelview);

// Empties every slot (the velocity resolution stays): the next build calls
// make the programs anew. The live show does so before it rebuilds the show.
void forgetPassPrograms();

void useNoProgram();
// Leaves texture unit 1 (the shadow map's) disabled with an identity texture
// matrix, after a scene's shadowed drawing.
void resetShadowUnit();
