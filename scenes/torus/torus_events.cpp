// The tori's part of the timeline, as one table: the spark handler running
// through their section, the switches between the value entries, and the
// hand-back to the box drop.
#include <cmath>

#include "content/frame_state.h"
#include "scenes/music_cues.h"
#include "scenes/torus/torus_scene.h"

namespace {

enum class TorusEventKind : uint8_t { Sparks, Switch, HandOver };
enum class TorusSwitcher : uint8_t { None, Radius, Angle, Extrusion };

struct TorusEvent {
  TorusEventKind kind;
  double start;          // show seconds
  bool afterTimeOffset;  // start counts from the show's time offset
  double end;            // continuous events only
  TorusSwitcher switcher;
  float duration;  // of the switcher's fade, seconds; 0 = a cut
};

using K = TorusEventKind;
using W = TorusSwitcher;

// Events with equal starts fire in table order.
// The switches that open and close a music cue take its times from the cues.
const TorusEvent kTorusEvents[] = {
    {K::Sparks, 50.0, false, 100.0, W::None, 0},
    {K::Switch, cues::kHeightsFrom, false, 0, W::Extrusion, 6},
    {K::Switch, cues::kRadiusPulsesEnd, false, 0, W::Radius, 4},
    {K::Switch, cues::kHeightsTo, false, 0, W::Extrusion, 2},
    {K::Switch, cues::kSpinFrom, false, 0, W::Angle, 2},
    {K::Switch, cues::kHeightsAgainFrom, false, 0, W::Extrusion, 4},
    {K::Switch, 78.0, false, 0, W::Radius, 0.5f},
    {K::Switch, cues::kRadiusPulsesAgain, false, 0, W::Radius, 1},
    {K::Switch, cues::kHeightsAgainTo, false, 0, W::Extrusion, 2},
    {K::Switch, cues::kRadiusPulsesEndAgain, false, 0, W::Radius, 0.5f},
    {K::Switch, cues::kSpinTo, false, 0, W::Angle, 0},
    {K::Switch, 102.5, true, 0, W::Radius, 2},
    {K::HandOver, 104.6, true, 0, W::None, 0},
};

ValueSwitcher* switcherOf(TorusValues& v, TorusSwitcher w) {
  switch (w) {
    case W::Radius:
      return &v.radius;
    case W::Angle:
      return &v.angle;
    case W::Extrusion:
      return &v.extrusion;
    default:
      return nullptr;
  }
}

uintptr_t word(const void* p) {
  return reinterpret_cast<uintptr_t>(p);
}

}  // namespace

void TorusScene::registerEvents() {
  if (!timeline) return;
  for (const TorusEvent& e : kTorusEvents) {
    const double start = e.start + (e.afterTimeOffset ? kTimeOffset : 0.0);
    switch (e.kind) {
      case K::Sparks:
        timeline->add(sparkEvent, word(this), 0, 0, 0, kEventContinuous, start, e.end, 0);
        break;
      case K::Switch:
        // The switchers exist once init has built them; the event reads
        // them only when it fires.
        timeline->add(switchEvent, word(this), static_cast<uintptr_t>(e.switcher),
                      word(&e.duration), 0, kEventOnce, start, 0, 0);
        break;
      case K::HandOver:
        timeline->add(handOverEvent, word(this), 0, 0, 0, kEventOnce, start, 0, 0);
        break;
    }
  }
}

int TorusScene::switchEvent(double t, double dt, uintptr_t scene, uintptr_t switcher,
                            uintptr_t duration, uintptr_t) {
  auto* self = reinterpret_cast<TorusScene*>(scene);
  ValueSwitcher* s = switcherOf(*self->values, static_cast<TorusSwitcher>(switcher));
  return switchValueEvent(t, dt, word(s), duration, 0, 0);
}

int TorusScene::sparkEvent(double, double dt, uintptr_t scene, uintptr_t, uintptr_t, uintptr_t) {
  auto* self = reinterpret_cast<TorusScene*>(scene);
  self->smoothedStep = dt * 0.1 + self->smoothedStep * 0.9;
  if (self->active) self->flingSparks(dt);
  return 0;
}

int TorusScene::handOverEvent(double t, double, uintptr_t scene, uintptr_t, uintptr_t, uintptr_t) {
  auto* self = reinterpret_cast<TorusScene*>(scene);
  if (self->boxHandOver) self->boxHandOver->burstFromTorus(t);
  return 0;
}

// Registered flares of a swollen torus are kicked outwards from its centre,
// lit white and set moving; every live spark then fades.
void TorusScene::flingSparks(double dt) {
  if (!flares) return;
  // Before any frame step has been seen the kick length is unbounded: the
  // sparks wait.
  const bool canKick = smoothedStep > 0;
  const float kick = canKick ? static_cast<float>(0.25 / smoothedStep) : 0.0f;
  for (int i = 0; i < kTorusCount && canKick; ++i) {
    if (state_.rad[i] - shape.majorRadius <= kSparkThreshold) continue;
    flares->moving = true;
    const Vec4 centre = state_.model[i].translation();
    while (sparkCounts[i] > 0) {
      const int32_t p = sparkLists[i * kSparkCapacity + --sparkCounts[i]];
      Vec4& at = flares->positions[p];
      Vec4 d(at.x - centre.x, at.y - centre.y, at.z - centre.z, at.w - centre.w);
      d.normalize();
      flares->previousPositions[p] = at;
      at = Vec4(at.x + d.x * kick, at.y + d.y * kick, at.z + d.z * kick, at.w + d.w * kick);
      flares->motionFactor[p] = 1.0f;
      flares->colors[p] = Vec4(1, 1, 1, 0);
    }
  }
  const float colourFade = 2.5999999046325684f * static_cast<float>(dt);
  const float alphaFade = 2.0f * static_cast<float>(dt);
  for (int32_t j = 0; j < flares->count; ++j) {
    if (flares->motionFactor[j] <= 0) continue;
    Vec4& c = flares->colors[j];
    c = Vec4(std::max(c.x - colourFade, 0.0f), std::max(c.y - colourFade, 0.0f),
             std::max(c.z - colourFade, 0.0f), std::max(c.w - alphaFade, 0.0f));
  }
}
