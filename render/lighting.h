// The values every lit program shares: the crease-occlusion sample table,
// the shadow and fog uniform sets, and the shadow-map binding.
//
// Each lit program caches the locations of both sets once after its build
// (lookup*Uniforms) and uploads them before drawing (set*Uniforms, to the
// current program). Texture units: 0 = the velocity target (eye distance in
// blue), 1 = the shadow map, 2 = noise.
#pragma once

#include <cstdint>

#include "base/math.h"
#include "render/shader_program.h"

constexpr int kOcclusionSampleCount = 24;
// Offsets in texture coordinates, row by row: a 5x5 grid 3 pixels apart,
// from -6 to +6 pixels, without its centre.
// Built for the 800 x 450 picture at every size: the offsets are texture
// coordinates, so a larger picture samples the same neighbourhood.
extern Vec2 occlusionSamples[kOcclusionSampleCount];
bool buildOcclusionSamples(uint16_t width, uint16_t height);

// Height fog: density exp(-fogFalloff * height) scaled by fogDensity.
constexpr float fogFalloff = 0.001218f;  // per unit of height
constexpr float fogDensity = 0.00258f;
// Also the main target's clear colour, so the background is what fog fades into.
constexpr float fogColor[4] = {0.15f, 0.3f, 0.4f, 0.0f};

// Locations, in look-up order.
struct ShadowUniforms {
  int32_t texDepth = -1;
  int32_t texSM = -1;
  int32_t tanfov = -1;
  int32_t aspect = -1;
  int32_t samples = -1;
  int32_t sizeSM = -1;
  int32_t resolution = -1;  // the picture's size in pixels, for gl_FragCoord
};

struct FogUniforms {
  int32_t posCam = -1;
  int32_t rDensityAtViewer = -1;
  int32_t rFalloff = -1;
  int32_t rDensity = -1;
  int32_t vFogColor = -1;
};

void lookupShadowUniforms(ShaderProgram program, ShadowUniforms* out);
void lookupFogUniforms(ShaderProgram program, FogUniforms* out);
// `vertex` and `fragment` joined with the Common shaders, both sets looked
// up; a null `fog` leaves the program's fog unset (zero density).
// InvalidProgram, with nothing looked up, when it cannot be built.
ShaderProgram buildLitProgram(const char* vertex, const char* fragment, ShadowUniforms* shadow,
                              FogUniforms* fog);
// Read the scene camera, so they belong after the frame's look-at.
void setShadowUniforms(const ShadowUniforms& u);
void setFogUniforms(const FogUniforms& u);

// Shadow map on unit 1 as a depth-compare texture, and the unit's texture
// matrix mapping `model` space into it. Leaves unit 1 active.
void bindShadowMap(const Mat4& model);

// The colour program of world-space geometry with both sets uploaded and the
// shadow map bound for an identity model matrix.
void useColoredProgram();
