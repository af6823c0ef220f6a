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

struct LaneScratch;  // lanes/rows.h

// The compressor's per-sample steps. T is float for one side or a vector
// of floats for one side per lane; each value sees the same operations in
// the same order either way.

// The peak follower on x (a side, or the mean of both for a shared
// detector): its level relative to the threshold.
template <typename T>
inline void peakLevelStep(const T& x, T& env, const T& inverseThreshold, T& level);
// The running sum of squares of the mean-square window: x2 enters it and
// `leaving` (the square a window back, which x2 may overwrite) leaves it. A shared detector
// squares the mean of both sides plus ε; a side of its own adds ε on its own.
template <typename T>
inline void sharedSquareStep(const T& mean, const T& leaving, T& sum, T& x2);
template <typename T>
inline void sideSquareStep(const T& x, const T& leaving, T& sum, T& x2);
// The level of a running square sum, relative to the threshold.
template <typename T>
inline void meanSquareLevel(const T& sum, const T& inverseThreshold, T& level);
// The look-ahead line's output through the output gain and the gain.
template <typename T>
inline void compressorOutput(const T& delayed, const T& outputGain, const T& gain, T& y) {
  y = delayed * outputGain * gain;
}
// The gain moving towards the ratio's target for `level`.
template <typename T>
inline void gainStep(const T& level, const T& ratio, const T& attack, const T& release, T& gain);

struct Compressor {
  static constexpr uint32_t kModeMeanSquare = 1;
  static constexpr uint32_t kModeIndependent = 2;
  static constexpr uint32_t kModeOff = 4;
  static constexpr uint32_t kModeCount = 8;    // every combination of the three bits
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

template <typename T>
inline void peakLevelStep(const T& x, T& env, const T& inverseThreshold, T& level) {
  T a;
  magnitude(x, a);
  larger(a, T(env * Compressor::kPeakDecay + kEpsilon), env);
  level = env * inverseThreshold;
}

template <typename T>
inline void sharedSquareStep(const T& mean, const T& leaving, T& sum, T& x2) {
  const T x = mean + kEpsilon;
  const T square = x * x;
  sum += square - leaving;
  x2 = square;
}

template <typename T>
inline void sideSquareStep(const T& x, const T& leaving, T& sum, T& x2) {
  sum += kEpsilon - leaving;
  const T square = x * x;
  sum += square;
  x2 = square;
}

template <typename T>
inline void meanSquareLevel(const T& sum, const T& inverseThreshold, T& level) {
  // Rounding can leave a running square sum a hair below zero.
  T clamped, root;
  larger(sum, T{}, clamped);
  squareRoot(clamped, root);
  level = root * Compressor::kRmsScale * inverseThreshold;
}

template <typename T>
inline void gainStep(const T& level, const T& ratio, const T& attack, const T& release, T& gain) {
  const T one = T{} + 1.0f;
  const T target = level < one ? one : T(1.0f / (1.0f + (level - 1.0f) * ratio));
  const T coefficient = target >= gain ? release : attack;
  gain += (target - gain) * coefficient;
}

// blockers[k] and then compressors[k] on the interleaved buffers[k], as
// Compressor::renderAfter, for up to kMaxGroupChannels compressors in one
// mode (bits & 7), side by side in vector lanes (compressor_lanes.cpp).
void compressorLanes(Compressor* const* compressors, StereoDcBlocker* const* blockers,
                     float* const* buffers, int used, int n, float dcCoefficient,
                     LaneScratch& scratch);

}  // namespace synth
