// Modulated stereo delay: the channel chorus (2048-sample lines) and the
// global delay (32768-sample lines). A triangle LFO sweeps the read position
// with linear interpolation; the lines live in the synth's memory.
#pragma once

#include <cstdint>

#include "sound/dsp/dc_blocker.h"
#include "sound/dsp/sample_math.h"

namespace synth {

struct LaneScratch;  // lanes/rows.h

// The delay's per-sample steps. U and F are uint32_t and float for one side
// of one delay, or vectors of them for one side per lane; each value sees the
// same operations in the same order either way.

// The LFO's sweep of the read position at `phase`: the triangle of the
// phase times the depth, a 64-bit product taken as two 32-bit halves (the
// depth is below 2^10, so neither partial product overflows), split into
// whole samples back and the interpolation weight between the two slots read.
template <typename U, typename F>
inline void delaySweep(const U& phase, const U& depth, U& whole, F& weight) {
  typedef typename Bits<U>::I I;
  const U doubled = phase << 1;
  // The falling half (phase ≥ 2^31) inverts the doubled phase.
  const U triangle = doubled ^ U(I(phase) >> 31);
  const U high = (triangle >> 16) * depth, low = (triangle & 0xFFFFu) * depth;
  whole = (high + (low >> 16)) >> 16;
  // The fraction's top 23 bits as the mantissa of a float in [1, 2).
  const U fraction = (high << 16) + low;
  F unit;
  sameBits(U((fraction >> 9) | 0x3F800000u), unit);
  weight = 1.0f - (unit - 1.0f);
}

// A read between slots a (the nearer) and b.
template <typename F>
inline void delayRead(const F& a, const F& b, const F& weight, F& read) {
  read = a + (b - a) * weight;
}

// What goes back into the line for the input x (already with its ε) and the
// line's read.
template <typename F>
inline void delayFeedback(const F& x, const F& read, const F& feedback, F& back) {
  back = x + read * feedback;
}

// What a chorus plays for the input x and its line's read, and what goes
// back into the line.
template <typename F>
inline void chorusMix(const F& x, const F& read, const F& dry, const F& wet, const F& feedback,
                      F& out, F& back) {
  out = x * dry + read * wet;
  delayFeedback(x, read, feedback, back);
}

struct ModDelay {
  float* left = nullptr;
  float* right = nullptr;
  uint32_t mask = 0;  // line length − 1 (a power of two minus one)
  uint32_t writePos = 0;
  int32_t leftDelay = 0, rightDelay = 0;               // samples
  uint32_t phase = 0, phaseStep = 0, phaseOffset = 0;  // LFO; offset moves the right side
  uint32_t depth = 0;                                  // samples of sweep
  float feedback = 0, dry = 0, wet = 0;

  // Attaches the two lines and clears them.
  void init(float* leftLine, float* rightLine, uint32_t length);
  // amount, feedback, left length, right length, rate, depth, stereo phase.
  void set(const float* p, const RateConstants& rates);
  bool active() const { return wet != 0.0f; }
  // Chorus: in place on an interleaved buffer, input + ε.
  void renderInPlace(float* interleaved, int n);
  // `dc` and then the chorus, sample by sample in one loop, so that the
  // chorus works in the shadow of the blocker's recursion. Same samples as
  // dc.render followed by renderInPlace.
  void renderInPlaceAfter(StereoDcBlocker& dc, float coefficient, float* interleaved, int n);
  // Global delay: mono send + ε on both sides, added to the interleaved mix
  // without the dry signal.
  void renderSend(const float* send, float* mix, int n);
  // The same one sample at a time: the scalar form of the send's blocks.
  void renderSendScalar(const float* send, float* mix, int n);

 private:
  // One side's read at delay `base` plus the LFO offset of `lfoPhase`.
  float read(const float* line, uint32_t base, uint32_t lfoPhase) const;
  template <class Before>
  void chorus(float* interleaved, int n, Before& before);
};

// Up to kMaxGroupChannels active choruses side by side in vector lanes: as
// ModDelay::renderInPlace on each buffers[k], or, with blockers, as
// renderInPlaceAfter blockers[k].
void chorusLanes(ModDelay* const* delays, StereoDcBlocker* const* blockers, float* const* buffers,
                 int used, int n, float dcCoefficient, LaneScratch& scratch);

// The leading whole blocks of ModDelay::renderSend in vector registers where
// the build and the processor have them (mod_delay_lanes.cpp); returns the
// samples done, none without them.
int globalDelayBlocks(ModDelay& delay, const float* send, float* mix, int n);

}  // namespace synth
