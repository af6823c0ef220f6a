// Small composable animated numbers: a scene wires a little expression graph
// of these once at start-up (sines multiplied, scaled, switched, driven by the
// music levels) and then only evaluates its root every frame.
//
// Unless a class says otherwise `trigger` and `start` do nothing and a
// missing input makes `value` return 0. All parameters are public so that a
// scene may retune them after construction.
#pragma once

#include <cstdint>
#include <memory>

#include "base/ptr_list.h"
#include "content/frame_state.h"
#include "content/source_switcher.h"
#include "content/spline_track.h"
#include "content/value_source.h"

class Constant : public ValueSource {
 public:
  explicit Constant(float v = 0) : v(v) {}
  float value(double, double) override { return v; }
  float v;
};

class FrameStep : public ValueSource {
 public:
  float value(double, double dt) override { return static_cast<float>(dt); }
};

// Uses 3.14, not pi, for the angular factor: the show's rhythms are tuned to it.
class Sine : public ValueSource {
 public:
  explicit Sine(double amplitude = 1.0, double frequency = 1.0)
      : amplitude(amplitude), frequency(frequency) {}
  float value(double t, double dt) override;
  double amplitude;
  double frequency;  // in half-turns per second (of 3.14 radians)
};

class ScaleOffset : public ValueSource {
 public:
  ScaleOffset(float scale, float offset, ValueSource* source)
      : scale(scale), offset(offset), source(source) {}
  float value(double t, double dt) override;
  float scale;
  float offset;
  ValueSource* source;
};

// `b` is evaluated before `a`: the order matters for stateful inputs.
class Product : public ValueSource {
 public:
  Product(ValueSource* a, ValueSource* b) : a(a), b(b) {}
  float value(double t, double dt) override;
  ValueSource* a;
  ValueSource* b;
};

class Sum : public ValueSource {
 public:
  Sum(ValueSource* a, ValueSource* b) : a(a), b(b) {}
  float value(double t, double dt) override;
  ValueSource* a;
  ValueSource* b;
};

// One addition per `value` call: a graph that asks it n times per frame
// integrates n times.
class Integrator : public ValueSource {
 public:
  explicit Integrator(ValueSource* source) : source(source) {}
  float value(double t, double dt) override;
  ValueSource* source;
  float sum = 0;
};

// A short envelope replayed by `trigger`; triggers within 0.75 s of the last
// accepted one are ignored so that a held threshold does not restart it.
class Pulse : public ValueSource {
 public:
  Pulse();
  void trigger(double t) override;
  float value(double t, double dt) override;

  static constexpr double kRetrigger = 0.75;  // seconds after a start in which triggers are ignored

  std::unique_ptr<SplineTrack> envelope;  // on [0, 1]
  double lastTrigger = 0;                 // so a pulse plays once from show time 0
  double timeScale = 10.0;                // envelope time 3.14 = 3.14 / timeScale s
  float add = 0;
  float scale = 1.0f;
  float offset = 0;
};

// Follows the music level of one slot (left + right), gated, scaled, capped
// and smoothed, from the levels it listens to (silence while there are
// none). Every evaluation advances the smoothing.
class LevelFollower : public ValueSource {
 public:
  LevelFollower(uint32_t channel, float threshold, float ceiling, float gain, float offset,
                float smoothing);
  float value(double t, double dt) override;

  static constexpr float kMaxSmoothing = 0.99f;

  uint32_t channel;  // level slot, 0..31
  float threshold;   // levels below it count as silence
  float ceiling;
  float gain;
  float offset;
  float smoothing;  // weight of the previous output, at most kMaxSmoothing
  float previous = 0;
  const MusicLevels* levels = nullptr;  // the show's, sampled every frame
};

// Triggers its target whenever the source exceeds the threshold, and passes
// the target's value through.
class ThresholdTrigger : public ValueSource {
 public:
  ThresholdTrigger(float threshold, ValueSource* source, ValueSource* target)
      : threshold(threshold), source(source), target(target) {}
  float value(double t, double dt) override;
  double threshold;
  ValueSource* source;
  ValueSource* target;
};

// The camera switcher's cut and cross-fade over float sources.
class ValueSwitcher : public ValueSource {
 public:
  float value(double t, double dt) override { return core.evaluate(t, dt); }
  void reset() { core.reset(); }
  void switchNext(double t, double duration, double offset) {
    core.switchNext(t, duration, offset);
  }
  void addEntry(ValueSource* s) { core.addEntry(s); }

  SourceSwitcher<ValueSource, float> core;
};

// Pushes one source's value into any number of float variables of a scene.
class ValueBinding {
 public:
  explicit ValueBinding(ValueSource* source = nullptr) : source(source) {}
  void addTarget(float* target) { targets.append(target); }
  void clearTargets() { targets.clear(); }
  // Without a source the targets keep their values.
  void apply(double t, double dt);

  ValueSource* source;
  PtrList targets;  // of float*
};
