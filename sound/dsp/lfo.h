// The voice LFO: six waves, optional restart at key-on, and an envelope mode
// that runs one cycle and then holds. Ticks once per control frame; output is
// in parameter units.
#pragma once

#include <cstdint>

#include "sound/dsp/sample_math.h"

namespace synth {

enum LfoWave : int {
  kLfoSaw = 0,
  kLfoTriangle = 1,
  kLfoSquare = 2,
  kLfoSine = 3,
  kLfoSampleHold = 4,
};

struct Lfo {
  float output = 0;
  int mode = 0, keySync = 0, envelopeMode = 0;
  uint32_t rate = 0;  // phase step per frame; one cycle = 2^32
  uint32_t phase = 0;
  uint32_t startPhase = 0;  // phase after a synced key-on
  float gain = 0, offset = 0;
  uint32_t seed = 0;       // sample-and-hold generator
  uint32_t lastPhase = 0;  // sample and hold draws when the phase wraps below it
  CurveMemo rateCurve;
  SetMemo<7> setMemo;

  void init(uint32_t randomSeed);
  // mode, key sync, envelope mode, rate, phase, polarity, amplify (0-128).
  void set(const float* p);
  void keyOn();
  void tick();

 private:
  float wave();
};

}  // namespace synth
