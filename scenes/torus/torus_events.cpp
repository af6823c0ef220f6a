// The tori's part of the timeline, as one table of typed rows: the sparks
// flung through their section, the switches between the value entries, and
// the hand-back to the box drop.
#include <cmath>
#include <iterator>

#include "content/frame_state.h"
#include "scenes/music_cues.h"
#include "scenes/torus/torus_scene.h"

namespace {

constexpr double T0 = kTimeOffset;
constexpr TorusValue kRadius = TorusValue::Radius;
constexpr TorusValue kAngle = TorusValue::Angle;
constexpr TorusValue kExtrusion = TorusValue::Extrusion;

// Colour and alpha a live spark loses per second.
constexpr float kSparkColourFade = 2.5999999046325684f;
constexpr float kSparkAlphaFade = 2.0f;

ValueSwitcher& switcherOf(TorusValues& v, TorusValue which) {
  switch (which) {
    case TorusValue::Radius:
      return v.radius;
    case TorusValue::Angle:
      return v.angle;
    case TorusValue::Extrusion:
      break;
  }
  return v.extrusion;
}

}  // namespace

// Rows with equal starts fire in table order. The switches that open and
// close a music cue take their times from the cues.
// clang-format off
const TorusRow kTorusEvents[] = {
  {during(50.0, 100.0),               FlingSparks{}},
  {at(cues::kHeightsFrom),            SwitchValue{kExtrusion, 6}},
  {at(cues::kRadiusPulsesEnd),        SwitchValue{kRadius, 4}},
  {at(cues::kHeightsTo),              SwitchValue{kExtrusion, 2}},
  {at(cues::kSpinFrom),               SwitchValue{kAngle, 2}},
  {at(cues::kHeightsAgainFrom),       SwitchValue{kExtrusion, 4}},
  {at(78.0),                          SwitchValue{kRadius, 0.5f}},
  {at(cues::kRadiusPulsesAgain),      SwitchValue{kRadius, 1}},
  {at(cues::kHeightsAgainTo),         SwitchValue{kExtrusion, 2}},
  {at(cues::kRadiusPulsesEndAgain),   SwitchValue{kRadius, 0.5f}},
  {at(cues::kSpinTo),                 SwitchValue{kAngle, 0}},
  {at(102.5 + T0),                    SwitchValue{kRadius, 2}},
  {at(104.6 + T0),                    HandOverToBoxes{}},
};
// clang-format on
const size_t kTorusEventRows = std::size(kTorusEvents);

void TorusScene::layEvents() {
  if (links_.timeline) addEventRows(*links_.timeline, *this, kTorusEvents, kTorusEventRows);
}

int TorusScene::handle(const SwitchValue& change, double t, double) {
  // The switchers exist once init has built them; the row reads them only
  // when it fires.
  if (values) switcherOf(*values, change.value).switchNext(t, change.seconds, 0.0);
  return 1;
}

int TorusScene::handle(const FlingSparks&, double, double dt) {
  smoothedStep_ = dt * 0.1 + smoothedStep_ * 0.9;
  if (active) flingSparks(dt);
  return 0;
}

int TorusScene::handle(const HandOverToBoxes&, double t, double) {
  if (links_.boxHandOver) links_.boxHandOver->burstFromTorus(t);
  return 0;
}

// Registered flares of a swollen torus are kicked outwards from its centre,
// lit white and set moving; every live spark then fades.
void TorusScene::flingSparks(double dt) {
  FlareScene* flares = links_.flares;
  if (!flares) return;
  // Before any frame step has been seen the kick length is unbounded: the
  // sparks wait.
  const bool canKick = smoothedStep_ > 0;
  const float kick = canKick ? static_cast<float>(0.25 / smoothedStep_) : 0.0f;
  for (int i = 0; i < kTorusCount && canKick; ++i) {
    if (state_.rad[i] - shape.majorRadius <= kSparkThreshold) continue;
    flares->startMoving();
    const Vec4 centre = state_.model[i].translation();
    while (sparkCounts[i] > 0) {
      const int32_t p = sparkLists[i * kSparkCapacity + --sparkCounts[i]];
      const Vec4& at = flares->position(p);
      Vec4 d(at.x - centre.x, at.y - centre.y, at.z - centre.z, at.w - centre.w);
      d.normalize();
      flares->fling(
          p, Vec4(at.x + d.x * kick, at.y + d.y * kick, at.z + d.z * kick, at.w + d.w * kick));
    }
  }
  flares->fadeSparks(kSparkColourFade * static_cast<float>(dt),
                     kSparkAlphaFade * static_cast<float>(dt));
}
