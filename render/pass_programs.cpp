// Slots, build and use functions of the shared pass programs.
#include "render/pass_programs.h"

#include "render/gl_entry_points.h"

ShaderProgram coloredProgram = InvalidProgram;
ShadowUniforms coloredShadowUniforms;
FogUniforms coloredFogUniforms;
ShaderProgram earlyZProgram = InvalidProgram;
ShaderProgram earlyZScaledProgram = InvalidProgram;
int32_t earlyZScaledScaleLocation = -1;
ShaderProgram fontOutlineProgram = InvalidProgram;
FontOutlineUniforms fontOutlineUniforms;
FogUniforms fontOutlineFogUniforms;
ShaderProgram doNothingProgram = InvalidProgram;
ShaderProgram toVelocityProgram = InvalidProgram;
ToVelocityUniforms toVelocityUniforms;

namespace {

float velocityWidth = 0.0f;   // pixels
float velocityHeight = 0.0f;  // pixels

// Builds into `slot` unless it is built already. True when the caller must
// look up the program's locations now (a fresh, successful build).
bool buildInto(ShaderProgram* slot, const char* vertex, const char* fragment,
               const char* extraVertex, const char* extraFragment, int32_t* result) {
  *result = 0;
  if (*slot != InvalidProgram) return false;
  *slot = buildProgram(vertex, fragment, extraVertex, extraFragment);
  if (*slot == InvalidProgram) {
    *result = 1;
    return false;
  }
  return true;
}

}  // namespace

int32_t buildColoredProgram() {
  int32_t result;
  if (buildInto(&coloredProgram, "Colored.vsf", "Colored.fsf", "Common.vsf", "Common.fsf",
                &result)) {
    lookupShadowUniforms(coloredProgram, &coloredShadowUniforms);
    lookupFogUniforms(coloredProgram, &coloredFogUniforms);
  }
  return result;
}

int32_t buildEarlyZProgram() {
  int32_t result;
  buildInto(&earlyZProgram, "EarlyZ.vsf", "EarlyZ.fsf", nullptr, nullptr, &result);
  return result;
}

void useEarlyZProgram() {
  gl.UseProgram(earlyZProgram);
}

int32_t buildEarlyZScaledProgram() {
  int32_t result;
  if (buildInto(&earlyZScaledProgram, "EarlyZScaled.vsf", "EarlyZ.fsf", nullptr, nullptr, &result))
    earlyZScaledScaleLocation = uniformLocation(earlyZScaledProgram, "scale");
  return result;
}

void useEarlyZScaledProgram() {
  gl.UseProgram(earlyZScaledProgram);
}

int32_t buildFontOutlineProgram() {
  int32_t result;
  if (buildInto(&fontOutlineProgram, "FontOutline.vsf", "FontOutline.fsf", "Common.vsf", nullptr,
                &result)) {
    FontOutlineUniforms& u = fontOutlineUniforms;
    u.texNoise = uniformLocation(fontOutlineProgram, "texNoise");
    u.scale = uniformLocation(fontOutlineProgram, "scale");
    u.matModel = uniformLocation(fontOutlineProgram, "matModel");
    u.thresh = uniformLocation(fontOutlineProgram, "thresh");
    u.color = uniformLocation(fontOutlineProgram, "color");
    lookupFogUniforms(fontOutlineProgram, &fontOutlineFogUniforms);
  }
  return result;
}

int32_t buildDoNothingProgram() {
  int32_t result;
  buildInto(&doNothingProgram, "DoNothing.vsf", "DoNothing.fsf", nullptr, nullptr, &result);
  return result;
}

int32_t buildToVelocityProgram() {
  int32_t result;
  if (buildInto(&toVelocityProgram, "ToVelocity.vsf", "ToVelocity.fsf", nullptr, nullptr,
                &result)) {
    ToVelocityUniforms& u = toVelocityUniforms;
    u.dt = uniformLocation(toVelocityProgram, "dt");
    u.matModelviewOld = uniformLocation(toVelocityProgram, "matModelviewOld");
    u.halfRes = uniformLocation(toVelocityProgram, "halfRes");
  }
  return result;
}

void setVelocityResolution(float width, float height) {
  velocityWidth = width;
  velocityHeight = height;
}

Vec2 velocityResolution() {
  return Vec2(velocityWidth, velocityHeight);
}

void useToVelocityProgram(double dt, const Mat4& previousModelview) {
  gl.UseProgram(toVelocityProgram);
  const float step = dt < 0.001 ? 1.0f : static_cast<float>(dt);
  gl.Uniform1f(toVelocityUniforms.dt, step);
  gl.Uniform2f(toVelocityUniforms.halfRes, 0.5f * velocityWidth, 0.5f * velocityHeight);
  gl.UniformMatrix4fv(toVelocityUniforms.matModelviewOld, 1, GL_FALSE, previousModelview.data());
}

void useNoProgram() {
  gl.UseProgram(0);
}

void resetShadowUnit() {
  gl.UseProgram(0);
  gl.ActiveTexture(GL_TEXTURE1);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}
