// The tori in the frame's passes. Every pass draws the ten wheels from the
// same static buffers; the programs rebuild each vertex from the ring
// radius, the extrusion factor and the block heights of the last update.
#include <GL/gl.h>
#include <GL/glext.h>

#include "render/camera.h"
#include "render/gl_entry_points.h"
#include "render/gl_state.h"
#include "render/luminance_texture.h"
#include "render/pass_programs.h"
#include "render/spot_light.h"
#include "scenes/torus/torus_scene.h"

namespace {

const Material kTorusMaterial{Vec4(1, 1, 1, 1), Vec4(0.2f, 0.2f, 0.2f, 1), Vec4(1, 1, 1, 1), 8};
// The lit pass shines a little more.
const Material kLitTorusMaterial{Vec4(1, 1, 1, 1), Vec4(0.5f, 0.5f, 0.5f, 1), Vec4(1, 1, 1, 1), 8};
// A frame without a time step must not divide by zero in the shader.
constexpr float kMinimumStep = 0.001f;

void setMeshUniforms(const TorusMeshUniforms& u, int textureUnit, float radOrg,
                     float globalExtrude) {
  gl.Uniform1i(u.texTetris, textureUnit);
  gl.Uniform1f(u.radOrg, radOrg);
  gl.Uniform1f(u.globalExtrude, globalExtrude);
}

}  // namespace

// Heights on `unit`, brought up to the last update first.
void TorusScene::bindHeights(uint32_t unit) {
  gl.ActiveTexture(GL_TEXTURE0 + unit);
  glEnable(GL_TEXTURE_2D);
  if (uploadedHeightVersion != heightVersion) {
    respecifyLuminanceTexture(heightTexture, 2 * shape.rings, 2 * shape.segments,
                              heightImage_.get());
    uploadedHeightVersion = heightVersion;
  } else {
    glBindTexture(GL_TEXTURE_2D, heightTexture);
  }
}

void TorusScene::endHeights(uint32_t unit) const {
  gl.ActiveTexture(GL_TEXTURE0 + unit);
  glDisable(GL_TEXTURE_2D);
  gl.ActiveTexture(GL_TEXTURE0);
}

void TorusScene::drawTori(const TorusMeshUniforms& u, bool colour) const {
  for (int i = 0; i < kTorusCount; ++i) {
    glPushMatrix();
    gl.Uniform1f(u.rad, state_.rad[i]);
    glMultMatrixf(state_.model[i].data());
    if (colour) {
      setShadowTextureMatrix(1, state_.model[i]);
      gl.UniformMatrix4fv(programs.matModel, 1, GL_FALSE, state_.model[i].data());
    }
    streams.draw();
    glPopMatrix();
  }
}

// Depth only, into the eye-distance channel or the shadow map; the shadow
// casters are pushed back a little so the lit surfaces do not shadow
// themselves.
void TorusScene::renderDepth(bool shadow) {
  gl.UseProgram(programs.depth);
  bindHeights(2);
  setMeshUniforms(programs.depthMesh, 2, shape.majorRadius, state_.globalExtrude);
  streams.bind(false);
  if (shadow) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
  }
  drawTori(programs.depthMesh, false);
  if (shadow) glDisable(GL_POLYGON_OFFSET_FILL);
  streams.unbind();
  useNoProgram();
  endHeights(2);
}

void TorusScene::renderColor() {
  const TorusPrograms& p = programs;
  gl.UseProgram(p.color);
  setShadowUniforms(p.shadow);
  setFogUniforms(p.fog);
  setMaterial(kLitTorusMaterial);
  bindShadowMap(Mat4());
  bindHeights(2);
  setMeshUniforms(p.colorMesh, 2, shape.majorRadius, state_.globalExtrude);
  streams.bind(true);
  drawTori(p.colorMesh, true);
  streams.unbind();
  endHeights(2);
  resetShadowUnit();
  gl.ActiveTexture(GL_TEXTURE0);
}

// The model matrices go in as uniforms, next to last frame's, so that the
// shader can rebuild both positions; the model-view holds only the view.
// Last frame's view is the camera's: it follows frames advanced without
// drawing and reports no motion across a camera cut.
void TorusScene::renderVelocity() {
  const TorusPrograms& p = programs;
  if (p.velocity == InvalidProgram) return;
  const TorusHistory& previous = state_.previous;
  glPushMatrix();
  gl.UseProgram(p.velocity);
  bindHeights(0);
  const Vec2 resolution = velocityResolution();
  gl.Uniform2f(p.halfRes, 0.5f * resolution.u, 0.5f * resolution.v);
  setMeshUniforms(p.velocityMesh, 0, shape.majorRadius, state_.globalExtrude);
  gl.Uniform1f(p.globalExtrudeOld, previous.globalExtrude);
  gl.Uniform1f(p.dt, previous.frameStep < kMinimumStep ? 1.0f : previous.frameStep);
  streams.bind(true);
  glEnable(GL_CULL_FACE);
  for (int i = 0; i < kTorusCount; ++i) {
    glPushMatrix();
    gl.Uniform1f(p.velocityMesh.rad, state_.rad[i]);
    gl.Uniform1f(p.radOld, previous.rad[i]);
    gl.UniformMatrix4fv(p.model, 1, GL_FALSE, state_.model[i].data());
    gl.UniformMatrix4fv(p.modelOld, 1, GL_FALSE, previous.model[i].data());
    gl.UniformMatrix4fv(p.modelviewOld, 1, GL_FALSE, camera.previousView.data());
    streams.draw();
    glPopMatrix();
  }
  streams.unbind();
  useNoProgram();
  glPopMatrix();
  endHeights(0);
}

int32_t TorusScene::render(RenderPass pass) {
  if (!visible || !drawing) return 0;
  // The heights take unit 0 or 2, the shadow map unit 1.
  const FoundTextureUnits units;
  setMaterial(kTorusMaterial);
  switch (pass) {
    case PassDepth:
      renderDepth(false);
      break;
    case PassShadow:
      renderDepth(true);
      break;
    case PassVelocity:
      renderVelocity();
      break;
    case PassColor:
      renderColor();
      break;
    case PassOverlay:
      break;
  }
  units.restore();
  return 0;
}
