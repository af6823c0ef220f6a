// Modulated stereo delay: the channel chorus (2048-sample lines) and the
// global delay (32768-sample lines). A triangle LFO sweeps the read position
// with linear interpolation; the lines live in the synth's memory.
#pragma once

#include <cstdint>

#include "sound/dsp/dc_blocker.h"
#include "sound/dsp/sample_math.h"

namespace synth {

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
                 int used, int n, float dcCoefficient);

// The leading whole blocks of ModDelay::renderSend in vector registers where
// the build and the processor have them (mod_delay_lanes.cpp); returns the
// samples done, none without them.
int globalDelayBlocks(ModDelay& delay, const float* send, float* mix, int n);

}  // namespace synth
