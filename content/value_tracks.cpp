// The value classes' evaluation rules.
#include "content/value_tracks.h"

#include <algorithm>
#include <cmath>

#include "content/frame_state.h"

namespace {

// Evaluates small graphs of numbers by pulling: a node asks its inputs for their value at the same
// t and dt and combines the answers. Integrator and LevelFollower move on with each call, and
// Pulse changes when triggered, so how often and in what order nodes are asked affects the result.
// ValueBinding sits at the end and copies a result into plain floats.
constexpr double kRoughPi = 3.14;
constexpr double kInverseRoughPi = 0.3184713375796178;
constexpr uint16_t kPulseCapacity = 256;

}  // namespace

float Sine::value(double t, double) {
  return static_cast<float>(std::sin(t * frequency * kRoughPi) * amplitude);
}

float ScaleOffset::value(double t, double dt) {
  if (!source) return 0.0f;
  return source->value(t, dt) * scale + offset;
}

float Product::value(double t, double dt) {
  if (!a || !b) return 0.0f;
  float vb = b->value(t, dt);
  float va = a->value(t, dt);
  return va * vb;
}

float Sum::value(double t, double dt) {
  if (!a || !b) return 0.0f;
  float vb = b->value(t, dt);
  float va = a->value(t, dt);
  return va + vb;
}

float Integrator::value(double t, double dt) {
  // Adds the raw value without multiplying by dt, so the growth depends on the frame rate unless
  // the source includes the step.
  if (source) sum += source->value(t, dt);
  return sum;
}

Pulse::Pulse() : envelope(std::make_unique<SplineTrack>(kPulseCapacity, Wrap)) {
  envelope->addKey(0.0f, 0.0f);
  envelope->addKey(0.1f, 0.2f);
  envelope->addKey(0.25f, 1.0f);
  envelope->addKey(0.5f, 0.5f);
  envelope->addKey(1.0f, 0.0f);
}

void Pulse::trigger(double t) {
  // Since lastTrigger starts at 0, triggers up to t = 0.75 are ignored too.
  if (t - lastTrigger > kRetrigger) lastTrigger = t;
}

float Pulse::value(double t, double) {
  // With timeScale 10 the envelope lasts 0.314 s and peaks, at key 0.25, after about 0.08 s.
  const double c = (t - lastTrigger) * timeScale;
  float e = 0;
  if (c > 0 && c < kRoughPi) e = envelope->evaluate(static_cast<float>(c * kInverseRoughPi));
  return (e + add) * scale + offset;
}

LevelFollower::LevelFollower(uint32_t channel, float threshold, float ceiling, float gain,
                             float offset, float smoothing)
    : channel(channel),
      threshold(threshold),
      ceiling(ceiling),
      gain(gain),
      offset(offset),
      smoothing(std::min(smoothing, kMaxSmoothing)) {}

float LevelFollower::value(double, double) {
  // The field may have been overwritten after construction.
  const float s = std::min(smoothing, kMaxSmoothing);
  // A slot outside the table is silent rather than a read past it.
  float level = levels && channel < static_cast<uint32_t>(kLevelSlots)
                    ? levels->left[channel] + levels->right[channel]
                    : 0.0f;
  // Gating precedes the gain, so a silent slot still yields the offset.
  if (threshold > level) level = 0;
  float e = gain * level + offset;
  e = std::min(e, ceiling);
  e = std::max(e, 0.0f);
  // With s = 0.9 and a steady e of 1, the output goes 0.1, 0.19, 0.271.
  const float out = (1 - s) * e + s * previous;
  previous = out;
  return out;
}

float ThresholdTrigger::value(double t, double dt) {
  if (!source || !target) return 0.0f;
  // Triggering before reading lets the target respond in the same frame.
  if (source->value(t, dt) > threshold) target->trigger(t);
  return target->value(t, dt);
}

void ValueBinding::apply(double t, double dt) {
  if (!source) return;
  // Read once for all targets, so a stateful source advances by one step however many there are.
  const float v = source->value(t, dt);
  PtrListCursor it;
  it.begin(targets);
  while (void* p = it.next()) *static_cast<float*>(p) = v;
}
