// Slots, build and use functions of the shared pass programs.
#include "render/pass_programs.h"

#include "render/gl_entry_points.h"

// Builds the shared shader programs on demand and keeps them, with their uniform locations, in
// this one record. Each build function goes through buildInto, which fills an empty slot and tells
// the caller whether locations must be looked up. The use functions then make a slot's program
// current, so the matching build has to come first. forgetPassPrograms empties the record, after
// which the build calls start over.
PassPrograms passPrograms;

namespace {

// Builds into `slot` unless it is built already. True when the caller must
// look up the program's locations now (a fresh, successful build).
bool buildInto(ShaderProgram* slot, const char* vertex, const char* fragment,
               const char* extraVertex, const char* extraFragment, int32_t* result) {
  *result = 0;
  // An occupied slot counts as success: the result stays 0 and the cached locations are kept,
  // because the caller skips its lookups.
  if (*slot != InvalidProgram) return false;
  *slot = buildProgram(vertex, fragment, extraVertex, extraFragment);
  // The slot still holds InvalidProgram after a failure, so a later build call tries again.
  if (*slot == InvalidProgram) {
    *result = 1;
    return false;
  }
  return true;
}

}  // namespace

int32_t buildColoredProgram() {
  int32_t result;
  if (buildInto(&passPrograms.coloredProgram, "Colored.vsf", "Colored.fsf", "Common.vsf",
                "Common.fsf", &result)) {
    lookupShadowUniforms(passPrograms.coloredProgram, &passPrograms.coloredShadowUniforms);
    lookupFogUniforms(passPrograms.coloredProgram, &passPrograms.coloredFogUniforms);
  }
  return result;
}

int32_t buildEarlyZProgram() {
  int32_t result;
  // The returned flag is dropped because this program has no locations to cache; failure still
  // arrives through result.
  buildInto(&passPrograms.earlyZProgram, "EarlyZ.vsf", "EarlyZ.fsf", nullptr, nullptr, &result);
  return result;
}

void useEarlyZProgram() {
  gl.UseProgram(passPrograms.earlyZProgram);
}

int32_t buildEarlyZScaledProgram() {
  int32_t result;
  // Shares its fragment source with the plain early-Z program; only the vertex source differs.
  if (buildInto(&passPrograms.earlyZScaledProgram, "EarlyZScaled.vsf", "EarlyZ.fsf", nullptr,
                nullptr, &result))
    passPrograms.earlyZScaledScaleLocation =
        uniformLocation(passPrograms.earlyZScaledProgram, "scale");
  return result;
}

void useEarlyZScaledProgram() {
  gl.UseProgram(passPrograms.earlyZScaledProgram);
}

int32_t buildFontOutlineProgram() {
  int32_t result;
  if (buildInto(&passPrograms.fontOutlineProgram, "FontOutline.vsf", "FontOutline.fsf",
                "Common.vsf", nullptr, &result)) {
    FontOutlineUniforms& u = passPrograms.fontOutlineUniforms;
    u.texNoise = uniformLocation(passPrograms.fontOutlineProgram, "texNoise");
    u.scale = uniformLocation(passPrograms.fontOutlineProgram, "scale");
    u.matModel = uniformLocation(passPrograms.fontOutlineProgram, "matModel");
    u.thresh = uniformLocation(passPrograms.fontOutlineProgram, "thresh");
    u.color = uniformLocation(passPrograms.fontOutlineProgram, "color");
    lookupFogUniforms(passPrograms.fontOutlineProgram, &passPrograms.fontOutlineFogUniforms);
  }
  return result;
}

int32_t buildDoNothingProgram() {
  int32_t result;
  buildInto(&passPrograms.doNothingProgram, "DoNothing.vsf", "DoNothing.fsf", nullptr, nullptr,
            &result);
  return result;
}

int32_t buildToVelocityProgram() {
  int32_t result;
  if (buildInto(&passPrograms.toVelocityProgram, "ToVelocity.vsf", "ToVelocity.fsf", nullptr,
                nullptr, &result)) {
    ToVelocityUniforms& u = passPrograms.toVelocityUniforms;
    u.dt = uniformLocation(passPrograms.toVelocityProgram, "dt");
    u.matModelviewOld = uniformLocation(passPrograms.toVelocityProgram, "matModelviewOld");
    u.halfRes = uniformLocation(passPrograms.toVelocityProgram, "halfRes");
  }
  return result;
}

void setVelocityResolution(float width, float height) {
  // Only stored here; the shader sees the new size at the next useToVelocityProgram call.
  passPrograms.velocityWidth = width;
  passPrograms.velocityHeight = height;
}

Vec2 velocityResolution() {
  return Vec2(passPrograms.velocityWidth, passPrograms.velocityHeight);
}

void useToVelocityProgram(double dt, const Mat4& previousModelview) {
  // Must come first: the uniform calls below write to whichever program is current.
  gl.UseProgram(passPrograms.toVelocityProgram);
  // A dt of 0.0005 becomes 1.0, while 0.001 and above pass through unchanged.
  const float step = dt < 0.001 ? 1.0f : static_cast<float>(dt);
  gl.Uniform1f(passPrograms.toVelocityUniforms.dt, step);
  // Half the target size: 1024 x 512 is uploaded as 512 and 256.
  gl.Uniform2f(passPrograms.toVelocityUniforms.halfRes, 0.5f * passPrograms.velocityWidth,
               0.5f * passPrograms.velocityHeight);
  gl.UniformMatrix4fv(passPrograms.toVelocityUniforms.matModelviewOld, 1, GL_FALSE,
                      previousModelview.data());
}

void forgetPassPrograms() {
  // Saved first, because assigning a fresh record sets the size back to zero. The function works
  // on the record alone and makes no GL call.
  const Vec2 resolution = velocityResolution();
  passPrograms = PassPrograms();
  setVelocityResolution(resolution.u, resolution.v);
}

void useNoProgram() {
  gl.UseProgram(0);
}

void resetShadowUnit() {
  gl.UseProgram(0);
  // The disable and the texture matrix below apply to the active unit, so unit 1 is selected
  // first. It is still the active unit on return.
  gl.ActiveTexture(GL_TEXTURE1);
  glDisable(GL_TEXTURE_2D);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  // Later matrix calls expect the model-view stack, so the mode is not left on the texture matrix.
  glMatrixMode(GL_MODELVIEW);
}
