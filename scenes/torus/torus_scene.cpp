// Set-up, the per-frame update of the ten wheels and the block heights, and
// the interfaces the box drop uses.
#include "scenes/torus/torus_scene.h"

#include <algorithm>
#include <cmath>

#include "content/random.h"
#include "render/luminance_texture.h"
#include "scenes/music_cues.h"

namespace {

constexpr double kTimeLag = 0.05;  // seconds between neighbouring wheels
constexpr float kExtrusionScale = 0.01f;
constexpr double kPulseKickTime = cues::kRadiusPulseKick;
// Spin angle added to each wheel, so that their blocks do not line up.
constexpr float kAngleOffset[kTorusCount] = {0, 123, 26, -70, 70, 270, 198, 45, 352, 111};
constexpr float kPhaseScale = 0.00030525032f;  // Lcg output 0..32767 to a phase in [0, 10]
constexpr float kFullHeight = 255.0f;
constexpr int kPreRollSteps = 10;

Vec4 wheelPosition(int i) {
  return Vec4(300.0f - 60.0f * i, 170.0f, 0.0f, 0.0f);
}

}  // namespace

int32_t TorusScene::init() {
  return setUp(true);
}

int32_t TorusScene::initWithoutDrawing() {
  return setUp(false);
}

void TorusScene::prepare() {
  shape = TorusBlockShape();
  buildTorusBlockMesh(shape, globalLcg(), &mesh);
  fillCellPhases();
  prepared_ = true;
}

int32_t TorusScene::setUp(bool withDrawing) {
  drawing = withDrawing;
  layEvents();
  if (!prepared_) prepare();
  prepared_ = false;
  std::fill(sparkCounts, sparkCounts + kTorusCount, 0);
  sparkLists.reset(new int32_t[kTorusCount * kSparkCapacity]);
  state_ = TorusState();

  const uint32_t cells = static_cast<uint32_t>(shape.rings * shape.segments);
  if (drawing) {
    MeshArrays arrays;
    arrays.vertexCount = mesh.vertexCount;
    arrays.vertexCapacity = cells * TorusBlockMesh::kVerticesPerCell;
    arrays.triangleCount = mesh.triangleCount;
    arrays.positions = mesh.positions.get();
    arrays.normals = mesh.normals.get();
    arrays.extrusion = mesh.extrusion.get();
    arrays.texcoords = mesh.texcoords.get();
    arrays.triangles = mesh.triangles.get();
    streams.upload(arrays);
    if (programs.build() != 0) return 1;
  }

  const int32_t texels = 4 * shape.rings * shape.segments;
  heightImage_.reset(new float[texels]());
  for (int r = 0; r < shape.rings; ++r)
    for (int s = 0; s < shape.segments; ++s)
      heightImage_[2 * s * 2 * shape.rings + 2 * r] = kFullHeight;
  if (drawing) {
    heightTexture = createLuminanceTexture(2 * shape.rings, 2 * shape.segments, heightImage_.get());
    uploadedHeightVersion = heightVersion;
  }

  values = std::make_unique<TorusValues>();
  values->reset();
  values->listenTo(links_.levels);

  // One second of motion, so that the first shown frame has settled values
  // and a previous state for the velocity pass.
  active = 1;
  const double step = static_cast<double>(0.1f);
  for (int k = 0; k < kPreRollSteps; ++k) update(step * k, step);
  active = 0;
  return 0;
}

// The mesh drew its piece choices from the same generator just before.
void TorusScene::fillCellPhases() {
  lcgSeed(static_cast<uint32_t>(lcgNext()));
  const int cells = shape.rings * shape.segments;
  cellPhase.reset(new float[cells]);
  for (int c = 0; c < cells; ++c) cellPhase[c] = lcgNext() * kPhaseScale;
}

// Each block follows its own sine; the half below zero keeps it down.
void TorusScene::updateHeights(double t) {
  const int R = shape.rings, S = shape.segments;
  for (int r = 0; r < R; ++r) {
    for (int s = 0; s < S; ++s) {
      const int v = static_cast<int>(std::sin(t + cellPhase[r * S + s]) * kFullHeight);
      heightImage_[2 * s * 2 * R + 2 * r] = static_cast<float>(std::clamp(v, 0, 255));
    }
  }
  ++heightVersion;
}

// Wheel i lags 0.05 s behind wheel i - 1, so swells and turns run along the row.
void TorusScene::updateWheels(double t, double dt) {
  TorusState& s = state_;
  for (int i = 0; i < kTorusCount; ++i) {
    const double ti = t - kTimeLag * i;
    s.previous.rad[i] = s.rad[i];
    s.rad[i] = values->radius.value(ti, dt);
    s.position[i] = wheelPosition(i);
    s.angle[i].x = values->angle.value(ti, dt);
    s.angle[i].w = 0;
    s.previous.model[i] = s.model[i];
    s.model[i].setColumn(3, s.position[i]);
    s.model[i].setRotation(s.angle[i].x + kAngleOffset[i], s.angle[i].y, s.angle[i].z);
  }
}

int32_t TorusScene::update(double t, double dt) {
  if (!active) return 0;
  if (!pulseKicked_ && t >= kPulseKickTime) {
    pulseKicked_ = true;
    values->radiusPulse.trigger(t);
  }
  state_.previous.frameStep = frameStep;
  frameStep = static_cast<float>(dt);
  updateHeights(t);
  state_.previous.globalExtrude = state_.globalExtrude;
  state_.globalExtrude = values->extrusion.value(t, dt) * kExtrusionScale;
  updateWheels(t, dt);
  return 0;
}

void TorusScene::queryTori(int32_t* count, const Vec4** positions, const float** radii,
                           const float** minorRadii) {
  *count = kTorusCount;
  std::fill(state_.minorRadii, state_.minorRadii + kTorusCount, shape.minorRadius);
  *positions = state_.position;
  *radii = state_.rad;
  *minorRadii = state_.minorRadii;
}

void TorusScene::addSpark(int32_t torus, int32_t particle) {
  if (torus < 0 || torus >= kTorusCount || sparkCounts[torus] >= kSparkCapacity) return;
  sparkLists[torus * kSparkCapacity + sparkCounts[torus]++] = particle;
}
