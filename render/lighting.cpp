// Occlusion samples, shadow and fog uniforms, shadow-map binding.
#include "render/lighting.h"

#include <cmath>

#include "render/camera.h"
#include "render/drawn_picture.h"
#include "render/gl_entry_points.h"
#include "render/pass_programs.h"

// Prepares what lit programs share and hands it to GL. The sample offsets are built once into a
// module-wide table, and each program's uniform locations are looked up after its build. Before
// drawing, the set functions upload values from the scene camera, the light camera and the drawn
// picture to the program in use, so that program must be current first. useColoredProgram() shows
// the whole order: program, shadow set, fog set, shadow map.
Vec2 occlusionSamples[kOcclusionSampleCount];

bool buildOcclusionSamples(uint16_t width, uint16_t height) {
  int next = 0;
  for (int j = 0; j < 5; ++j) {
    for (int k = 0; k < 5; ++k) {
      // Skipping the centre leaves 25 - 1 = 24 offsets, exactly the size of the table.
      if (j == 2 && k == 2) continue;
      // k = 0 to 4 gives -0.5 to 0.5, times 12 is -6 to 6 pixels; at width 800 the first offset is
      // -6 / 800 = -0.0075.
      const float x = ((k * 0.25f - 0.5f) * (1.0f / width)) * 12.0f;
      const float y = ((j * 0.25f - 0.5f) * (1.0f / height)) * 12.0f;
      occlusionSamples[next++] = Vec2(x, y);
    }
  }
  return true;
}

void lookupShadowUniforms(ShaderProgram program, ShadowUniforms* out) {
  out->texDepth = uniformLocation(program, "texDepth");
  out->texSM = uniformLocation(program, "texSM");
  out->tanfov = uniformLocation(program, "tanfov");
  out->aspect = uniformLocation(program, "aspect");
  out->samples = uniformLocation(program, "samples");
  out->sizeSM = uniformLocation(program, "sizeSM");
  out->resolution = uniformLocation(program, "resolution");
}

void lookupFogUniforms(ShaderProgram program, FogUniforms* out) {
  out->posCam = uniformLocation(program, "posCam");
  out->rDensityAtViewer = uniformLocation(program, "rDensityAtViewer");
  out->rFalloff = uniformLocation(program, "rFalloff");
  out->rDensity = uniformLocation(program, "rDensity");
  out->vFogColor = uniformLocation(program, "vFogColor");
}

ShaderProgram buildLitProgram(const char* vertex, const char* fragment, ShadowUniforms* shadow,
                              FogUniforms* fog) {
  const ShaderProgram program = buildProgram(vertex, fragment, "Common.vsf", "Common.fsf");
  if (program == InvalidProgram) return program;
  lookupShadowUniforms(program, shadow);
  if (fog) lookupFogUniforms(program, fog);
  return program;
}

void setShadowUniforms(const ShadowUniforms& u) {
  gl.Uniform1i(u.texDepth, 0);
  gl.Uniform1i(u.texSM, 1);
  gl.Uniform1f(u.tanfov, camera.tanFov);
  gl.Uniform1f(u.aspect, camera.aspect);
  // One texel of the shadow map, whose size follows the picture's.
  gl.Uniform1f(u.sizeSM, 1.0f / static_cast<float>(lightCamera.shadowTarget->width));
  const PictureSize& picture = drawnPicture();
  gl.Uniform2f(u.resolution, static_cast<float>(picture.width), static_cast<float>(picture.height));
  // Passes the table as one run of floats, which relies on Vec2 being just two adjacent floats.
  gl.Uniform2fv(u.samples, kOcclusionSampleCount, &occlusionSamples[0].u);
}

void setFogUniforms(const FogUniforms& u) {
  const Vec4 eye = camera.world.translation();
  gl.Uniform3f(u.posCam, eye.x, eye.y, eye.z);
  // The height part of the fog density at the eye, computed once here: 1 at height 0, about 0.54
  // at height 500.
  gl.Uniform1f(u.rDensityAtViewer, std::exp(-fogFalloff * eye.y));
  gl.Uniform1f(u.rFalloff, fogFalloff);
  gl.Uniform1f(u.rDensity, fogDensity);
  gl.Uniform4fv(u.vFogColor, 1, fogColor);
}

void bindShadowMap(const Mat4& model) {
  gl.ActiveTexture(GL_TEXTURE1);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, lightCamera.shadowTarget->colorTexture);
  // Sampling now returns the result of comparing the r coordinate with the stored depth, not the
  // depth itself; with GL_LEQUAL, r at or below the stored depth passes.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  // Intensity mode puts the comparison result in all four channels.
  glTexParameteri(GL_TEXTURE_2D, GL_DEPTH_TEXTURE_MODE, GL_INTENSITY);
  setShadowTextureMatrix(1, model);
}

void useColoredProgram() {
  gl.UseProgram(passPrograms.coloredProgram);
  setShadowUniforms(passPrograms.coloredShadowUniforms);
  setFogUniforms(passPrograms.coloredFogUniforms);
  bindShadowMap(Mat4());
}
