// Envelope stage machine. A gate change takes effect in the same tick: the
// new stage runs its step at once.
#include "sound/dsp/envelope.h"

#include <cmath>

namespace synth {

// Converts parameters into per-tick steps and factors, then moves one level through its stages as
// the gate dictates. The attack and release helpers both enter their stage and do one step of it,
// so tick uses them to start a stage as well as to continue it. Both work from the current level,
// so a retrigger or an early release does not restart from zero or full.
void Envelope::set(const float* p) {
  if (setMemo.repeats([p](int i) { return p[i]; })) return;
  attackStep = attackCurve(7.0f - 0.09375f * p[0], exp2Curve);
  decayFactor = 1.0f - decayCurve(-11.0f * p[1] / 128.0f, exp2Curve);
  sustainLevel = p[2];
  // At 64 the exponent is 0 and the level holds; 0 and 128 give exponents of -0.124 and +0.124.
  sustainFactor = sustainCurve((p[3] - 64.0f) * 0.0019375f, exp2Curve);
  releaseFactor = 1.0f - releaseCurve(-11.0f * p[4] / 128.0f, exp2Curve);
  gain = p[5] / 128.0f;
}

void Envelope::attack() {
  stage = kEnvAttack;
  level += attackStep;
  if (level >= 128.0f) {
    level = 128.0f;
    stage = kEnvDecay;
  }
}

void Envelope::release() {
  stage = kEnvRelease;
  level *= releaseFactor;
  if (level <= kFloor) {
    level = 0;
    stage = kEnvOff;
  }
}

void Envelope::tick(bool gate) {
  switch (stage) {
    case kEnvOff:
      if (gate) {
        attack();
      } else {
        level = 0;
      }
      break;
    case kEnvAttack:
      if (gate) {
        attack();
      } else {
        release();
      }
      break;
    case kEnvDecay:
      if (!gate) {
        release();
        break;
      }
      level *= decayFactor;
      if (level <= sustainLevel) {
        level = sustainLevel;
        stage = kEnvSustain;
      } else if (level <= kFloor) {
        level = 0;
        stage = kEnvOff;
      }
      break;
    case kEnvSustain:
      if (!gate) {
        release();
        break;
      }
      level *= sustainFactor;
      if (level <= kFloor) {
        level = 0;
        stage = kEnvOff;
      }
      // A factor above 1 would otherwise grow the level without bound.
      if (level >= 128.0f) level = 128.0f;
      break;
    default:  // release
      if (gate) {
        attack();
      } else {
        release();
      }
      break;
  }
  output = level * gain;
}

}  // namespace synth
