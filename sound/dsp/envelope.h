// The voice envelope: linear attack, exponential decay to a sustain level
// that keeps moving at its own rate, exponential release. Ticks once per
// control frame; levels are in parameter units (0-128).
#pragma once

#include <cstdint>

#include "sound/dsp/sample_math.h"

namespace synth {

enum EnvelopeStage : uint8_t {
  kEnvOff = 0,
  kEnvAttack = 1,
  kEnvDecay = 2,
  kEnvSustain = 3,
  kEnvRelease = 4,
};

struct Envelope {
  // Below this the envelope counts as finished and its voice can be freed.
  static constexpr float kFloor = 1.0f / 8192.0f;  // 2^-13

  float output = 0;  // level × gain, the value modulation and the amplitude read
  uint8_t stage = kEnvOff;
  float level = 0;          // 0-128
  float attackStep = 0;     // added per frame
  float decayFactor = 0;    // per frame, in [0, 1)
  float sustainLevel = 0;   // decay stops here
  float sustainFactor = 1;  // per frame; 1 holds, above rises, below falls
  float releaseFactor = 0;  // per frame, in [0, 1)
  float gain = 0;           // amplify / 128
  CurveMemo attackCurve, decayCurve, sustainCurve, releaseCurve;
  SetMemo<6> setMemo;

  // attack, decay, sustain, sustain time, release, amplify (0-128 each).
  void set(const float* p);
  void tick(bool gate);

 private:
  void attack();
  void release();
};

}  // namespace synth
