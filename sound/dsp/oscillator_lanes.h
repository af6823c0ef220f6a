// The noise generators of many voices side by side, one per vector lane
// (lanes/rows.h). Each lane does exactly the scalar arithmetic of its own
// oscillator, so the samples are bit-identical to rendering the voices one
// after another.
#pragma once

#include "sound/dsp/oscillator.h"

namespace synth {

struct LaneScratch;  // lanes/rows.h

struct NoiseJob {
  Oscillator* oscillator;  // in noise mode
  float* buffer;           // the voice buffer it adds or rings into
};

// The noise oscillators' generator and filter, the same samples as
// Oscillator::render in noise mode, over n samples (n ≤ kMaxFrameSize).
void renderNoiseJobs(NoiseJob* jobs, int count, int n, LaneScratch& scratch);

}  // namespace synth
