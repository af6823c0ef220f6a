// The floor scene: buffers, ripple glow and its two passes.
#include "scenes/floor/floor_scene.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <initializer_list>

#include "render/gl_entry_points.h"
#include "render/gl_state.h"
#include "render/pass_programs.h"
#include "render/show_textures.h"

namespace {

// Scale from a ripple cell's whole-number height to the glow handed to setGlow: a height of 50000
// gives 0.5.
constexpr float kGlowPerHeight = 0.00001f;
// Texture units of the colour pass (0 and 1 hold the eye distances and the
// shadow map for every lit program).
constexpr int kColorUnit = 2;
constexpr int kNormalUnit = 3;

// These byte sizes serve both to create the buffers and to upload into them, so each must match
// its tile array's element type and count.
constexpr uint32_t kVec4Bytes = FloorTiles::kVertices * sizeof(Vec4);
constexpr uint32_t kVec2Bytes = FloorTiles::kVertices * sizeof(Vec2);
// The 16-bit size goes with GL_UNSIGNED_SHORT in drawTiles; change both together. Such indices
// reach vertex 65535 at most.
constexpr uint32_t kIndexBytes = FloorTiles::kIndices * sizeof(uint16_t);

}  // namespace

FloorScene::FloorScene()
    : positionBuffer_(kVec4Bytes, StaticVertices),
      normalBuffer_(kVec4Bytes, StaticVertices),
      texcoordBuffer_(kVec2Bytes, StaticVertices),
      colourBuffer_(kVec4Bytes, StaticVertices),
      indexBuffer_(kIndexBytes, StaticIndices) {}

int32_t FloorScene::init() {
  // A failure here ends init before any buffer is filled.
  if (buildColoredProgram() != 0) return 1;
  // A floor program that fails to build draws nothing; it does not stop the show.
  program_ = buildLitProgram("Floor.vsf", "Floor.fsf", &uniforms_.shadow, &uniforms_.fog);
  // Locations are looked up only in a program that was built; renderColor tests for the same value
  // before it uses them.
  if (program_ != InvalidProgram) {
    uniforms_.texColor = uniformLocation(program_, "texColor");
    uniforms_.texNormal = uniformLocation(program_, "texNormal");
  }
  // Filled even without a floor program, because renderDepth draws from the positions and indices
  // regardless.
  positionBuffer_.upload(kVec4Bytes, tiles_.positions.get());
  normalBuffer_.upload(kVec4Bytes, tiles_.normals.get());
  colourBuffer_.upload(kVec4Bytes, tiles_.colours.get());
  texcoordBuffer_.upload(kVec2Bytes, tiles_.texcoords.get());
  indexBuffer_.upload(kIndexBytes, tiles_.indices.get());
  return 0;
}

// Only x and z count; the height of `position` is ignored. The colours follow in a later update,
// once advance returns non-zero.
void FloorScene::disturb(const Vec4& position, float strength) {
  ripples_.disturb(position.x, position.z, strength);
}

int32_t FloorScene::update(double, double dt) {
  // On 0 the colours and their buffer stay as they were, which saves the upload.
  if (ripples_.advance(dt) == 0) return 0;
  // The first and last rows never change, so their tiles keep no glow.
  const int32_t* heights = ripples_.current();
  // Cell i lights tile i. Skipping kSize cells at both ends leaves out two whole rows: with a
  // kSize of 4 and 16 cells, i would run from 4 to 11.
  for (int i = RippleField::kSize; i < RippleField::kCells - RippleField::kSize; ++i)
    tiles_.setGlow(i, static_cast<float>(heights[i]) * kGlowPerHeight);
  colourBuffer_.upload(kVec4Bytes, tiles_.colours.get());
  return 0;
}

int32_t FloorScene::render(RenderPass pass) {
  switch (pass) {
    case PassDepth:
      renderDepth();
      break;
    case PassColor:
      renderColor();
      break;
    case PassVelocity:
    case PassShadow:
    case PassOverlay:
      break;
  }
  return 0;
}

// Shared by both passes. The caller must have its program, vertex arrays and pointers set up
// first, since only the index buffer is bound here.
void FloorScene::drawTiles() const {
  indexBuffer_.bind();
  gl.DrawRangeElements(GL_TRIANGLES, 0, FloorTiles::kIndices, FloorTiles::kIndices,
                       GL_UNSIGNED_SHORT, nullptr);
  // Left bound, it would make a later draw with indices in client memory read its pointer as an
  // offset into this buffer.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// The tiles face down in their winding, so both passes draw without culling.
void FloorScene::renderDepth() const {
  glDisable(GL_CULL_FACE);
  useEarlyZProgram();
  positionBuffer_.bind();
  glEnableClientState(GL_VERTEX_ARRAY);
  // The null pointer means offset 0 in the buffer bound at this call, so bind has to come first.
  // The stride of a whole Vec4 steps over the unused w.
  glVertexPointer(3, GL_FLOAT, sizeof(Vec4), nullptr);
  drawTiles();
  glDisableClientState(GL_VERTEX_ARRAY);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  useNoProgram();
  glEnable(GL_CULL_FACE);
}

void FloorScene::renderColor() const {
  // Returns before any GL state is touched, so nothing needs restoring.
  if (program_ == InvalidProgram) return;
  const FoundTextureUnits units;  // the shadow map and the tiles take units 1 to 3
  glDisable(GL_CULL_FACE);
  gl.UseProgram(program_);
  setShadowUniforms(uniforms_.shadow);
  setFogUniforms(uniforms_.fog);
  gl.Uniform1i(uniforms_.texColor, kColorUnit);
  gl.Uniform1i(uniforms_.texNormal, kNormalUnit);
  bindShadowMap(Mat4());
  gl.ActiveTexture(GL_TEXTURE0 + kColorUnit);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, showTextures.tileColorTexture.glName);
  gl.ActiveTexture(GL_TEXTURE0 + kNormalUnit);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, showTextures.tileNormalTexture.glName);

  // Texture coordinate arrays belong to the client-active unit, which glActiveTexture does not
  // select.
  gl.ClientActiveTexture(GL_TEXTURE0);
  texcoordBuffer_.bind();
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, sizeof(Vec2), nullptr);
  normalBuffer_.bind();
  glEnableClientState(GL_NORMAL_ARRAY);
  glNormalPointer(GL_FLOAT, sizeof(Vec4), nullptr);
  // Carries the glow that update wrote into the tile colours.
  colourBuffer_.bind();
  glEnableClientState(GL_COLOR_ARRAY);
  glColorPointer(4, GL_FLOAT, sizeof(Vec4), nullptr);
  positionBuffer_.bind();
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(Vec4), nullptr);
  drawTiles();

  // GL_TEXTURE_2D is enabled per unit, so each one has to be made active to switch it off.
  for (int unit : {kColorUnit, kNormalUnit}) {
    gl.ActiveTexture(GL_TEXTURE0 + unit);
    glDisable(GL_TEXTURE_2D);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  gl.BindBuffer(GL_ARRAY_BUFFER, 0);
  resetShadowUnit();
  useNoProgram();
  units.restore();
  glEnable(GL_CULL_FACE);
}
