// Stereo compressor of every channel and of the master: peak or mean-square
// detector, shared or per side, with a look-ahead delay on the signal path.
//
// Levels are measured relative to the threshold (1.0 = at threshold) and the
// signal travels through the look-ahead line already divided by it; the
// output gain multiplies the threshold back in unless auto gain is on.
#pragma once

#include <cstdint>

#include "sound/dsp/dc_blocker.h"
#include "sound/dsp/sample_math.h"

namespace synth {

struct Compressor {
  static constexpr uint32_t kModeMeanSquare = 1;
  static constexpr uint32_t kModeIndependent = 2;
  static constexpr uint32_t kModeOff = 4;
  static constexpr int kHistoryLength = 8192;  // mean-square window
  // k = 128 gives round(128 × 44.1) samples of look-ahead, and the line holds
  // one slot more than the look-ahead.
  static constexpr int kLookAheadSlots = 5646;
  static constexpr float kPeakDecay = 0.9998f;
  static constexpr float kRmsScale = 0.011048543f;  // 1 / sqrt(8192)

  uint32_t bits = kModeIndependent;  // until the first set
  uint32_t previousBits = 0;
  float inverseThreshold = 0, ratio = 0, outputGain = 0;
  float attack = 0, release = 0;  // per-sample gain coefficients
  uint32_t lookAhead = 0;         // samples
  uint32_t lookAheadPos = 0;
  float gain[2] = {0, 0};
  float peak[2] = {0, 0};
  float squareSum[2] = {0, 0};
  uint32_t historyPos = 0;
  float line[kLookAheadSlots][2];
  float history[kHistoryLength][2];

  void init();
  // mode, stereo, auto gain, look-ahead, threshold, ratio, attack, release,
  // output gain (0-128 each).
  void set(const float* p);
  // In place on an interleaved buffer; levels is scratch of 2·n floats.
  void render(float* interleaved, int n, float* levels);
  // `dc` and then the compressor in place, sample by sample in one loop, so
  // that the blocker's, the detector's and the gains' recursions overlap
  // instead of running one block after the other. Same samples as
  // dc.render followed by render.
  void renderAfter(StereoDcBlocker& dc, float coefficient, float* interleaved, int n);
  // The same with any pre-stage: before(l, r) in place on each sample pair
  // (alone when the compressor is off). Same samples as running `before`
  // over the block and then render. Instantiated for the DcAndCutsStep
  // stages.
  template <class Before>
  void renderAfterStage(Before& before, float* interleaved, int n);

 private:
  template <uint32_t Mode, class Before>
  void run(float* interleaved, int n, Before& before);
};

// blockers[k] and then compressors[k] on the interleaved buffers[k], as
// Compressor::renderAfter, for up to kMaxGroupChannels compressors in one
// mode (bits & 7), side by side in vector lanes (compressor_lanes.cpp).
void compressorLanes(Compressor* const* compressors, StereoDcBlocker* const* blockers,
                     float* const* buffers, int used, int n, float dcCoefficient);

}  // namespace synth
